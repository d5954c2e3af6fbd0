// The grid expression language: evaluation of a bound tree for one row.
//
// Null logic is the grid's, not the script's: arithmetic and concatenation
// with null give null; a comparison with null is false; AND, OR and NOT see
// null as false, so NOT (null > 5) is true. Only isnull() tests for null.
// Numbers are exact decimals unless a double takes part; a quotient and a
// product keep 16 significant digits (the whole-number part stays exact).
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/expr_impl.h"
#include "host/functions.h"

#if __has_include("host/format.h")
#include "host/format.h"
#define HOST_EXPR_HAVE_FORMAT 1
#endif

namespace host::expr {

namespace {

constexpr long long kMaxTextLength = 16 * 1024 * 1024;  // fill()/space() beyond this give null

// ------------------------------------------------------------- numbers

int digitCount(__int128 m) {
    if (m < 0) m = -m;
    int n = 0;
    while (m > 0) {
        m /= 10;
        ++n;
    }
    return n;
}

// Rounds to `sig` significant digits; the whole-number part stays exact.
Decimal roundSignificant(const Decimal& d, int sig) {
    int nd = digitCount(d.mantissa());
    if (nd <= sig) return d;
    int scale = d.scale() - (nd - sig);
    if (scale < 0) scale = 0;
    if (scale >= d.scale()) return d;
    return d.round(scale);
}

bool isDouble(const Value& v) { return v.type() == VType::Double; }

Value doubleResult(double r) {
    if (!std::isfinite(r)) return Value::null(VType::Double);
    return Value(r);
}

Value arithmeticUnguarded(Op op, const Value& a, const Value& b) {
    if (op == Op::Add && (a.isText() || b.isText())) {
        if (a.isNull() || b.isNull() || !a.isText() || !b.isText()) return Value::null(VType::String);
        // Joined text is capped like fill() and space(): beyond it, null.
        if (a.str().size() + b.str().size() > static_cast<std::size_t>(kMaxTextLength))
            return Value::null(VType::String);
        return Value(a.str() + b.str());
    }
    const bool dbl = isDouble(a) || isDouble(b);
    const VType nullType = dbl ? VType::Double : VType::Decimal;
    if (a.isNull() || b.isNull() || !a.isNumeric() || !b.isNumeric()) return Value::null(nullType);
    if (op == Op::Pow) {
        double r = std::pow(a.dbl(), b.dbl());
        if (!std::isfinite(r)) return Value::null(nullType);
        if (dbl) return Value(r);
        return Value(Decimal::fromDouble(r));
    }
    if (dbl) {
        double x = a.dbl(), y = b.dbl();
        switch (op) {
            case Op::Add: return doubleResult(x + y);
            case Op::Sub: return doubleResult(x - y);
            case Op::Mul: return doubleResult(x * y);
            case Op::Div: return y == 0 ? Value::null(VType::Double) : doubleResult(x / y);
            default: return Value::null(VType::Double);
        }
    }
    Decimal x = a.dec(), y = b.dec();
    switch (op) {
        case Op::Add: return Value(x + y);
        case Op::Sub: return Value(x - y);
        case Op::Mul: return Value(roundSignificant(x * y, 16));
        case Op::Div:
            if (y.isZero()) return Value::null(VType::Decimal);
            return Value(roundSignificant(x / y, 16));
        default: return Value::null(VType::Decimal);
    }
}

Value arithmetic(Op op, const Value& a, const Value& b) {
    try {
        return arithmeticUnguarded(op, a, b);
    } catch (...) {
        // beyond the decimal range
        return Value::null(isDouble(a) || isDouble(b) ? VType::Double : VType::Decimal);
    }
}

// ---------------------------------------------------------- comparison

DateTime asDateTime(const Value& v) {
    if (v.type() == VType::Date) return DateTime{v.date(), Time{}};
    return v.datetime();
}

// <0, 0, >0; empty when either side is null or the two cannot be compared.
std::optional<int> order(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    if (a.isText() && b.isText()) {
        int c = compareText(a.str(), b.str());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const bool aDate = a.type() == VType::Date || a.type() == VType::DateTime;
    const bool bDate = b.type() == VType::Date || b.type() == VType::DateTime;
    if (aDate && bDate && a.type() != b.type()) {
        auto c = asDateTime(a) <=> asDateTime(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    auto c = compare(a, b);
    if (!c) return std::nullopt;
    return *c < 0 ? -1 : (*c > 0 ? 1 : 0);
}

bool relation(Op op, const Value& a, const Value& b) {
    auto c = order(a, b);
    if (!c) return false;
    switch (op) {
        case Op::Eq: return *c == 0;
        case Op::Ne: return *c != 0;
        case Op::Lt: return *c < 0;
        case Op::Gt: return *c > 0;
        case Op::Le: return *c <= 0;
        case Op::Ge: return *c >= 0;
        default: return false;
    }
}

// ---------------------------------------------------------------- text

// Bytes in the UTF-8 character that starts at s[i] (1 for a stray byte).
size_t charLength(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) return 1;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return len;
}

// LIKE with % (any run) and _ (one character). Works on the UTF-8 bytes;
// `_` and the backtracking of `%` step over whole characters.
bool likeMatch(std::string_view s, std::string_view p) {
    size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '%') {
            star = pi++;
            mark = si;
            continue;
        }
        if (pi < p.size() && p[pi] == '_') {
            si += charLength(s, si);
            ++pi;
            continue;
        }
        if (pi < p.size()) {
            size_t len = charLength(p, pi);
            if (s.compare(si, len, p.substr(pi, len)) == 0) {
                si += len;
                pi += len;
                continue;
            }
        }
        if (star == std::string_view::npos) return false;
        pi = star + 1;
        mark += charLength(s, mark);
        si = mark;
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    return pi == p.size();
}

// A character of the text with its width in the 8-bit code page.
struct Glyph {
    size_t at, len;  // bytes in the UTF-8 text
    int width;       // 1 or 2
};

std::vector<Glyph> glyphs(std::string_view s) {
    std::vector<Glyph> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        bool ok = i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) len = 1;
        int width = 1;
        if (len > 1) width = static_cast<int>(std::max<size_t>(1, gbkLength(s.substr(i, len))));
        out.push_back({i, len, width});
        i += len;
    }
    return out;
}

long long widthOf(std::string_view s) {
    long long w = 0;
    for (const Glyph& g : glyphs(s)) w += g.width;
    return w;
}

// The characters from 1-based width position `start` (a character that
// starts before it is left out) with at most `count` width units.
std::string midText(std::string_view s, long long start, long long count) {
    if (start < 1 || count <= 0) return {};
    std::string out;
    long long posn = 1, taken = 0;
    for (const Glyph& g : glyphs(s)) {
        if (posn >= start) {
            if (taken + g.width > count) break;
            out.append(s.substr(g.at, g.len));
            taken += g.width;
        }
        posn += g.width;
    }
    return out;
}

std::string rightText(std::string_view s, long long count) {
    if (count <= 0) return {};
    std::vector<Glyph> gs = glyphs(s);
    long long taken = 0;
    size_t from = s.size();
    for (size_t i = gs.size(); i-- > 0;) {
        if (taken + gs[i].width > count) break;
        taken += gs[i].width;
        from = gs[i].at;
    }
    return std::string(s.substr(from));
}

// 1-based width position of `sub` in `s` from width position `start`; 0 none.
long long posText(std::string_view s, std::string_view sub, long long start) {
    if (start < 1 || sub.empty()) return 0;
    std::vector<Glyph> gs = glyphs(s);
    long long posn = 1;
    size_t i = 0;
    while (i < gs.size() && posn < start) posn += gs[i++].width;
    if (i >= gs.size()) return 0;
    size_t found = s.find(sub, gs[i].at);
    if (found == std::string_view::npos) return 0;
    for (; i < gs.size(); ++i) {
        if (gs[i].at == found) return posn;
        posn += gs[i].width;
    }
    return 0;
}

std::string trimText(std::string_view s, bool left, bool right) {
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == ' ') ++b;
    if (right)
        while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string caseText(std::string s, bool upper) {
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

Value fillText(std::string_view s, long long n) {
    if (n > kMaxTextLength) return Value::null(VType::String);
    if (n <= 0 || s.empty()) return Value(std::string());
    std::vector<Glyph> gs = glyphs(s);
    std::string out;
    long long taken = 0;
    while (true) {
        for (const Glyph& g : gs) {
            if (taken + g.width > n) return Value(out);
            out.append(s.substr(g.at, g.len));
            taken += g.width;
        }
    }
}

// ---------------------------------------------------------------- dates

long long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp + (mp < 10 ? 3 : -9);
    return Date{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

bool readInt(std::string_view s, size_t& i, int maxDigits, int& out) {
    size_t start = i;
    long long v = 0;
    while (i < s.size() && i - start < static_cast<size_t>(maxDigits) && s[i] >= '0' && s[i] <= '9')
        v = v * 10 + (s[i++] - '0');
    out = static_cast<int>(v);
    return i > start;
}

// "yyyy-mm-dd", "yyyy/mm/dd" or "yyyy.mm.dd", optionally followed by
// " hh:mm[:ss[.ffffff]]".
std::optional<DateTime> parseDateTime(std::string_view text, bool allowTime) {
    std::string t = trimText(text, true, true);
    std::string_view s = t;
    size_t i = 0;
    DateTime dt;
    if (!readInt(s, i, 4, dt.date.year) || i >= s.size()) return std::nullopt;
    char sep = s[i];
    if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
    ++i;
    if (!readInt(s, i, 2, dt.date.month) || i >= s.size() || s[i] != sep) return std::nullopt;
    ++i;
    if (!readInt(s, i, 2, dt.date.day)) return std::nullopt;
    if (!dt.date.valid()) return std::nullopt;
    if (i == s.size()) return dt;
    if (!allowTime || (s[i] != ' ' && s[i] != 'T')) return std::nullopt;
    while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
    Time& tm = dt.time;
    if (!readInt(s, i, 2, tm.hour) || i >= s.size() || s[i] != ':') return std::nullopt;
    ++i;
    if (!readInt(s, i, 2, tm.minute)) return std::nullopt;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readInt(s, i, 2, tm.second)) return std::nullopt;
        if (i < s.size() && s[i] == '.') {
            ++i;
            size_t st = i;
            int frac = 0;
            if (!readInt(s, i, 6, frac)) return std::nullopt;
            for (size_t k = i - st; k < 6; ++k) frac *= 10;
            tm.micro = frac;
        }
    }
    if (i != s.size() || tm.hour > 23 || tm.minute > 59 || tm.second > 59) return std::nullopt;
    return dt;
}

std::optional<Time> parseTime(std::string_view text) {
    std::string t = trimText(text, true, true);
    std::string_view s = t;
    size_t i = 0;
    Time tm;
    if (!readInt(s, i, 2, tm.hour) || i >= s.size() || s[i] != ':') return std::nullopt;
    ++i;
    if (!readInt(s, i, 2, tm.minute)) return std::nullopt;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readInt(s, i, 2, tm.second)) return std::nullopt;
    }
    if (i != s.size() || tm.hour > 23 || tm.minute > 59 || tm.second > 59) return std::nullopt;
    return tm;
}

bool isDateType(const Value& v) { return v.type() == VType::Date || v.type() == VType::DateTime; }

// The date of a value: a date, the date part of a datetime, or a text.
std::optional<Date> dateOf(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.type() == VType::Date) return v.date();
    if (v.type() == VType::DateTime) return v.datetime().date;
    if (v.isText()) {
        if (auto dt = parseDateTime(v.str(), true)) return dt->date;
        return Date{1900, 1, 1};
    }
    return std::nullopt;
}

std::optional<Time> timeOf(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.type() == VType::Time) return v.time();
    if (v.type() == VType::DateTime) return v.datetime().time;
    if (v.isText()) {
        if (auto t = parseTime(v.str())) return t;
        if (auto dt = parseDateTime(v.str(), true)) return dt->time;
        return Time{};
    }
    return std::nullopt;
}

// ------------------------------------------------------------- helpers

long long wholeArg(const Value& v) {
    if (isDouble(v)) {
        double d = v.dbl();
        if (!std::isfinite(d)) return 0;
        return static_cast<long long>(std::clamp(d, -9.0e15, 9.0e15));
    }
    Decimal d = v.dec();
    if (d.abs() > Decimal(1000000000000000000LL)) return d.sign() < 0 ? -1000000000000000000LL : 1000000000000000000LL;
    return d.toLong();
}


// Key of a row for DISTINCT: equal values give equal keys whatever the
// numeric type.
void appendKey(std::string& key, const Value& v) {
    if (v.isNull()) {
        key += "\x01";
    } else if (v.isNumeric()) {
        key += "n";
        key += v.dec().toString();
    } else if (v.isText()) {
        key += "s";
        key += v.str();
    } else {
        key += "o";
        key += v.str();
    }
    key += '\x1f';
}

Value formatValue(const Value& v, const Value& fmt) {
    if (v.isNull() || fmt.isNull()) return Value::null(VType::String);
#ifdef HOST_EXPR_HAVE_FORMAT
    Value r = FormatValue(v, fmt.str());
    return r;
#else
    return Value(v.str());
#endif
}

Value nameValue(const Node& n, const EvalContext& ctx, long row) {
    long r = row;
    if (n.hasOffset) {
        r = row + n.rowOffset;
        if (r < 1 || r > ctx.rowCount()) return Value::null(n.ref.type);
    } else if (r < 1) {
        return Value::null(n.ref.type);
    }
    if (n.ref.kind == NameRef::Computed) return ctx.computedValue(n.ref.index, r);
    return ctx.columnValue(n.ref.index, r);
}

Value aggregate(const Node& n, const EvalContext& ctx, long row) {
    auto [first, last] = ctx.aggregateRange(n.scope, n.level, row);
    first = std::max(first, 1L);
    last = std::min(last, ctx.rowCount());
    const Node& arg = *n.kids[0];

    std::unordered_set<std::string> seen;
    long long count = 0;
    bool useDouble = false, overflow = false;
    Decimal sum;
    double dsum = 0;
    Value best;

    for (long r = first; r <= last; ++r) {
        Value v = eval(arg, ctx, r);
        if (n.distinct) {
            std::string key;
            if (n.kids.size() > 1) {
                for (size_t k = 1; k < n.kids.size(); ++k) appendKey(key, eval(*n.kids[k], ctx, r));
            } else {
                appendKey(key, v);
            }
            if (!seen.insert(std::move(key)).second) continue;
        }
        if (v.isNull()) continue;
        switch (n.agg) {
            case AggFn::Count:
                ++count;
                break;
            case AggFn::Sum:
            case AggFn::Avg:
                if (!v.isNumeric()) break;
                ++count;
                if (isDouble(v) && !useDouble) {
                    useDouble = true;
                    dsum = sum.toDouble();
                }
                if (useDouble) {
                    dsum += v.dbl();
                } else if (!overflow) {
                    try {
                        sum = sum + v.dec();
                    } catch (...) {
                        overflow = true;
                    }
                }
                break;
            case AggFn::Max:
            case AggFn::Min: {
                if (best.isNull()) {
                    best = v;
                    break;
                }
                auto c = order(v, best);
                if (c && ((n.agg == AggFn::Max && *c > 0) || (n.agg == AggFn::Min && *c < 0))) best = v;
                break;
            }
        }
    }
    switch (n.agg) {
        case AggFn::Count: return Value(static_cast<long>(count));
        case AggFn::Sum:
            if (useDouble) return doubleResult(dsum);
            if (overflow) return Value::null(VType::Decimal);
            return Value(sum);
        case AggFn::Avg:
            if (count == 0) return Value::null(useDouble ? VType::Double : VType::Decimal);
            if (useDouble) return doubleResult(dsum / static_cast<double>(count));
            if (overflow) return Value::null(VType::Decimal);
            try {
                return Value(roundSignificant(sum / Decimal(count), 16));
            } catch (...) {
                return Value::null(VType::Decimal);
            }
        case AggFn::Max:
        case AggFn::Min:
            return best.isNull() ? Value::null(typeOf(arg)) : best;
    }
    return Value::null();
}

Value evalCase(const Node& n, const EvalContext& ctx, long row) {
    Value subject = eval(*n.kids[0], ctx, row);
    for (const CaseWhen& w : n.whens) {
        bool hit = false;
        switch (w.kind) {
            case CaseWhen::Values:
                for (const NodePtr& v : w.values) {
                    if (relation(Op::Eq, subject, eval(*v, ctx, row))) {
                        hit = true;
                        break;
                    }
                }
                break;
            case CaseWhen::Range:
                hit = relation(Op::Ge, subject, eval(*w.values[0], ctx, row)) &&
                      relation(Op::Le, subject, eval(*w.values[1], ctx, row));
                break;
            case CaseWhen::Is:
                hit = relation(w.relop, subject, eval(*w.values[0], ctx, row));
                break;
        }
        if (hit) return eval(*w.result, ctx, row);
    }
    if (n.elseResult) return eval(*n.elseResult, ctx, row);
    return Value::null();
}

// dec(), long(), ...: a text that is not a number gives 0, null stays null.
Value toNumber(const Value& v, VType t) { return v.as(t); }

Value call(const Node& n, const EvalContext& ctx, long row) {
    const auto& k = n.kids;
    auto arg = [&](size_t i) { return eval(*k[i], ctx, row); };

    switch (n.fn) {
        case Fn::IsNull: return Value(arg(0).isNull());
        case Fn::Dec: return toNumber(arg(0), VType::Decimal);
        case Fn::Number: {
            Value v = arg(0);
            if (isDouble(v)) return v;
            return toNumber(v, VType::Decimal);
        }
        case Fn::Long: return toNumber(arg(0), VType::Long);
        case Fn::Integer: return toNumber(arg(0), VType::Integer);
        case Fn::Real: return toNumber(arg(0), VType::Double);
        case Fn::String: {
            Value v = arg(0);
            if (k.size() == 2) return formatValue(v, arg(1));
            if (v.isNull()) return Value::null(VType::String);
            return Value(v.str());
        }
        case Fn::Len: {
            Value v = arg(0);
            if (v.isNull()) return Value::null(VType::Long);
            return Value(static_cast<long>(widthOf(v.str())));
        }
        case Fn::Left: {
            Value s = arg(0), c = arg(1);
            if (s.isNull() || c.isNull()) return Value::null(VType::String);
            return Value(midText(s.str(), 1, wholeArg(c)));
        }
        case Fn::Right: {
            Value s = arg(0), c = arg(1);
            if (s.isNull() || c.isNull()) return Value::null(VType::String);
            return Value(rightText(s.str(), wholeArg(c)));
        }
        case Fn::Mid: {
            Value s = arg(0), st = arg(1);
            Value c = k.size() > 2 ? arg(2) : Value(kMaxTextLength);
            if (s.isNull() || st.isNull() || c.isNull()) return Value::null(VType::String);
            return Value(midText(s.str(), wholeArg(st), wholeArg(c)));
        }
        case Fn::Pos: {
            Value s = arg(0), sub = arg(1);
            Value st = k.size() > 2 ? arg(2) : Value(1);
            if (s.isNull() || sub.isNull() || st.isNull()) return Value::null(VType::Long);
            return Value(static_cast<long>(posText(s.str(), sub.str(), wholeArg(st))));
        }
        case Fn::Trim:
        case Fn::LTrim:
        case Fn::RTrim: {
            Value s = arg(0);
            if (s.isNull()) return Value::null(VType::String);
            return Value(trimText(s.str(), n.fn != Fn::RTrim, n.fn != Fn::LTrim));
        }
        case Fn::Upper:
        case Fn::Lower: {
            Value s = arg(0);
            if (s.isNull()) return Value::null(VType::String);
            return Value(caseText(s.str(), n.fn == Fn::Upper));
        }
        case Fn::Fill: {
            Value s = arg(0), c = arg(1);
            if (s.isNull() || c.isNull()) return Value::null(VType::String);
            return fillText(s.str(), wholeArg(c));
        }
        case Fn::Space: {
            Value c = arg(0);
            if (c.isNull()) return Value::null(VType::String);
            return fillText(" ", wholeArg(c));
        }
        case Fn::Replace: {
            Value s = arg(0), st = arg(1), c = arg(2), with = arg(3);
            if (s.isNull() || st.isNull() || c.isNull() || with.isNull()) return Value::null(VType::String);
            long long start = wholeArg(st), cnt = wholeArg(c);
            if (start < 1 || cnt < 0) return Value::null(VType::String);
            std::string text = s.str();
            std::string head = midText(text, 1, start - 1);
            long long headWidth = widthOf(head);
            std::string tail = midText(text, headWidth + 1 + cnt, kMaxTextLength);
            return Value(head + with.str() + tail);
        }
        case Fn::IsNumber: {
            Value v = arg(0);
            if (v.isNull()) return Value(false);
            if (v.isNumeric()) return Value(true);
            if (!v.isText()) return Value(false);
            return Value(Decimal::parse(trimText(v.str(), true, true)).has_value());
        }
        case Fn::IsDate: {
            Value v = arg(0);
            if (v.isNull()) return Value(false);
            if (isDateType(v)) return Value(true);
            return Value(v.isText() && parseDateTime(v.str(), false).has_value());
        }
        case Fn::Today: return Value(clockNow().date);
        case Fn::Now: return Value(clockNow().time);
        case Fn::Date: {
            if (k.size() == 1) {
                auto d = dateOf(arg(0));
                return d ? Value(*d) : Value::null(VType::Date);
            }
            if (k.size() != 3) return Value::null(VType::Date);
            Value y = arg(0), m = arg(1), d = arg(2);
            if (y.isNull() || m.isNull() || d.isNull()) return Value::null(VType::Date);
            long long yy = wholeArg(y), mm = wholeArg(m), dd = wholeArg(d);
            // numbers that make no valid date give 1900-01-01, as in scripts
            if (yy < 1 || yy > 9999 || mm < 1 || mm > 12 || dd < 1 || dd > 31) return Value(Date{1900, 1, 1});
            Date date{static_cast<int>(yy), static_cast<int>(mm), static_cast<int>(dd)};
            if (!date.valid()) return Value(Date{1900, 1, 1});
            return Value(date);
        }
        case Fn::DateTime: {
            Value a = arg(0);
            if (a.isNull()) return Value::null(VType::DateTime);
            if (k.size() == 1) {
                if (a.type() == VType::DateTime) return a;
                if (a.isText()) {
                    if (auto dt = parseDateTime(a.str(), true)) return Value(*dt);
                    return Value(DateTime{});
                }
                auto d = dateOf(a);
                return d ? Value(DateTime{*d, Time{}}) : Value::null(VType::DateTime);
            }
            Value b = arg(1);
            auto d = dateOf(a);
            auto t = timeOf(b);
            if (!d || !t) return Value::null(VType::DateTime);
            return Value(DateTime{*d, *t});
        }
        case Fn::Time: {
            if (k.size() == 1) {
                auto t = timeOf(arg(0));
                return t ? Value(*t) : Value::null(VType::Time);
            }
            if (k.size() == 2) return Value::null(VType::Time);
            std::vector<Value> parts;
            for (size_t i = 0; i < k.size(); ++i) parts.push_back(arg(i));
            for (const Value& p : parts)
                if (p.isNull()) return Value::null(VType::Time);
            long long h = wholeArg(parts[0]), mi = wholeArg(parts[1]), s = wholeArg(parts[2]);
            long long us = parts.size() > 3 ? wholeArg(parts[3]) : 0;
            if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || us < 0 || us > 999999)
                return Value::null(VType::Time);
            return Value(Time{static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(us)});
        }
        case Fn::RelativeDate: {
            auto d = dateOf(arg(0));
            Value c = arg(1);
            if (!d || c.isNull() || !d->valid()) return Value::null(VType::Date);
            long long days = daysFromCivil(d->year, d->month, d->day) + std::clamp(wholeArg(c), -4000000LL, 4000000LL);
            Date r = civilFromDays(days);
            if (r.year < 1 || r.year > 9999) return Value::null(VType::Date);
            return Value(r);
        }
        case Fn::DaysAfter: {
            auto a = dateOf(arg(0));
            auto b = dateOf(arg(1));
            if (!a || !b) return Value::null(VType::Long);
            return Value(static_cast<long>(daysFromCivil(b->year, b->month, b->day) -
                                           daysFromCivil(a->year, a->month, a->day)));
        }
        case Fn::Year:
        case Fn::Month:
        case Fn::Day:
        case Fn::DayNumber: {
            auto d = dateOf(arg(0));
            if (!d) return Value::null(VType::Integer);
            if (n.fn == Fn::Year) return Value::integer(d->year);
            if (n.fn == Fn::Month) return Value::integer(d->month);
            if (n.fn == Fn::Day) return Value::integer(d->day);
            // 1 = Sunday; 1970-01-01 was a Thursday
            long long z = daysFromCivil(d->year, d->month, d->day);
            long long wd = ((z % 7) + 7 + 4) % 7;  // 0 = Sunday
            return Value::integer(static_cast<int>(wd + 1));
        }
        case Fn::Hour:
        case Fn::Minute:
        case Fn::Second: {
            auto t = timeOf(arg(0));
            if (!t) return Value::null(VType::Integer);
            return Value::integer(n.fn == Fn::Hour ? t->hour : n.fn == Fn::Minute ? t->minute : t->second);
        }
        case Fn::Round:
        case Fn::Truncate: {
            Value x = arg(0), p = arg(1);
            bool dbl = isDouble(x);
            if (x.isNull() || p.isNull() || !x.isNumeric()) return Value::null(dbl ? VType::Double : VType::Decimal);
            int places = static_cast<int>(std::clamp(wholeArg(p), -30LL, static_cast<long long>(Decimal::kMaxScale)));
            try {
                Decimal d = dbl ? Decimal::fromDouble(x.dbl()) : x.dec();
                Decimal r = n.fn == Fn::Round ? d.round(places) : d.truncate(places);
                return dbl ? doubleResult(r.toDouble()) : Value(r);
            } catch (...) {
                return Value::null(dbl ? VType::Double : VType::Decimal);
            }
        }
        case Fn::Abs: {
            Value x = arg(0);
            bool dbl = isDouble(x);
            if (x.isNull() || !x.isNumeric()) return Value::null(dbl ? VType::Double : VType::Decimal);
            if (dbl) return Value(std::fabs(x.dbl()));
            return Value(x.dec().abs());
        }
        case Fn::Int:
        case Fn::Ceiling: {
            Value x = arg(0);
            bool dbl = isDouble(x);
            if (x.isNull() || !x.isNumeric()) return Value::null(dbl ? VType::Double : VType::Decimal);
            if (dbl) return doubleResult(n.fn == Fn::Int ? std::floor(x.dbl()) : std::ceil(x.dbl()));
            Decimal d = x.dec();
            Decimal t = d.truncate(0);
            if (t != d) {
                if (n.fn == Fn::Int && d.sign() < 0) t = t - Decimal(1);
                if (n.fn == Fn::Ceiling && d.sign() > 0) t = t + Decimal(1);
            }
            return Value(t);
        }
        case Fn::Sign: {
            Value x = arg(0);
            if (x.isNull() || !x.isNumeric()) return Value::null(VType::Integer);
            if (isDouble(x)) return Value::integer(x.dbl() < 0 ? -1 : (x.dbl() > 0 ? 1 : 0));
            return Value::integer(x.dec().sign());
        }
        case Fn::Sqrt: {
            Value x = arg(0);
            bool dbl = isDouble(x);
            if (x.isNull() || !x.isNumeric() || x.dbl() < 0) return Value::null(dbl ? VType::Double : VType::Decimal);
            double r = std::sqrt(x.dbl());
            return dbl ? doubleResult(r) : Value(Decimal::fromDouble(r));
        }
        case Fn::Mod: {
            Value x = arg(0), y = arg(1);
            bool dbl = isDouble(x) || isDouble(y);
            if (x.isNull() || y.isNull() || !x.isNumeric() || !y.isNumeric())
                return Value::null(dbl ? VType::Double : VType::Decimal);
            if (dbl) {
                if (y.dbl() == 0) return Value::null(VType::Double);
                return doubleResult(std::fmod(x.dbl(), y.dbl()));
            }
            try {
                Decimal a = x.dec(), b = y.dec();
                if (b.isZero()) return Value::null(VType::Decimal);
                Decimal q = (a / b).truncate(0);
                Decimal r = a - b * q;
                // the quotient was rounded: bring the remainder back inside (-|b|, |b|) with a's sign
                Decimal ab = b.abs();
                if (!r.isZero() && r.sign() != a.sign()) r = r + (a.sign() < 0 ? -ab : ab);
                if (r.abs() >= ab) r = r - (r.sign() < 0 ? -ab : ab);
                return Value(r);
            } catch (...) {
                return Value::null(VType::Decimal);
            }
        }
        case Fn::Rgb: {
            Value r = arg(0), g = arg(1), b = arg(2);
            if (r.isNull() || g.isNull() || b.isNull()) return Value::null(VType::Long);
            auto c = [](const Value& v) { return std::clamp(wholeArg(v), 0LL, 255LL); };
            return Value(static_cast<long>(c(r) + 256 * c(g) + 65536 * c(b)));
        }
        case Fn::GetRow: return Value(row);
        case Fn::CurrentRow: return Value(ctx.currentRow());
        case Fn::GetText: return ctx.editText();
        case Fn::LookupDisplay: {
            const Node& col = *k[0];
            if (row < 1) return Value::null(VType::String);
            return ctx.lookupDisplay(col.ref.index, row);
        }
        case Fn::Describe: {
            Value w = arg(0);
            if (w.isNull()) return Value::null(VType::String);
            return Value(ctx.describe(w.str()));
        }
        case Fn::Bitmap: {
            Value f = arg(0);
            if (f.isNull()) return Value::null(VType::String);
            return Value(f.str());
        }
        case Fn::CrosstabSum: {
            Value c = arg(0);
            if (c.isNull()) return Value::null(VType::Decimal);
            return ctx.crosstabSum(static_cast<int>(std::clamp(wholeArg(c), -1000000LL, 1000000LL)), row);
        }
    }
    return Value::null();
}

VType numericType(VType a, VType b) {
    return (a == VType::Double || b == VType::Double) ? VType::Double : VType::Decimal;
}

}  // namespace

bool truth(const Value& v) {
    if (v.isNull()) return false;
    if (v.type() == VType::Boolean) return v.boolean();
    if (isDouble(v)) return v.dbl() != 0;
    if (v.isNumeric()) return !v.dec().isZero();
    return false;
}

Value eval(const Node& n, const EvalContext& ctx, long row) {
    switch (n.op) {
        case Op::Literal: return n.literal;
        case Op::Name: return nameValue(n, ctx, row);
        case Op::Neg: {
            Value v = eval(*n.kids[0], ctx, row);
            if (v.isNull() || !v.isNumeric()) return Value::null(isDouble(v) ? VType::Double : VType::Decimal);
            if (isDouble(v)) return Value(-v.dbl());
            return Value(-v.dec());
        }
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Pow: {
            Value a = eval(*n.kids[0], ctx, row);
            Value b = eval(*n.kids[1], ctx, row);
            return arithmetic(n.op, a, b);
        }
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            Value a = eval(*n.kids[0], ctx, row);
            Value b = eval(*n.kids[1], ctx, row);
            return Value(relation(n.op, a, b));
        }
        case Op::And:
            return Value(truth(eval(*n.kids[0], ctx, row)) && truth(eval(*n.kids[1], ctx, row)));
        case Op::Or:
            return Value(truth(eval(*n.kids[0], ctx, row)) || truth(eval(*n.kids[1], ctx, row)));
        case Op::Not:
            return Value(!truth(eval(*n.kids[0], ctx, row)));
        case Op::Like: {
            Value s = eval(*n.kids[0], ctx, row);
            Value p = eval(*n.kids[1], ctx, row);
            bool hit = !s.isNull() && !p.isNull() && s.isText() && p.isText() && likeMatch(s.str(), p.str());
            return Value(n.negated ? !hit : hit);
        }
        case Op::In: {
            Value x = eval(*n.kids[0], ctx, row);
            bool hit = false;
            for (size_t i = 1; i < n.kids.size() && !hit; ++i) hit = relation(Op::Eq, x, eval(*n.kids[i], ctx, row));
            return Value(n.negated ? !hit : hit);
        }
        case Op::Between: {
            Value x = eval(*n.kids[0], ctx, row);
            bool hit = relation(Op::Ge, x, eval(*n.kids[1], ctx, row)) &&
                       relation(Op::Le, x, eval(*n.kids[2], ctx, row));
            return Value(n.negated ? !hit : hit);
        }
        case Op::If:
            return truth(eval(*n.kids[0], ctx, row)) ? eval(*n.kids[1], ctx, row) : eval(*n.kids[2], ctx, row);
        case Op::Case: return evalCase(n, ctx, row);
        case Op::Call: return call(n, ctx, row);
        case Op::Aggregate: return aggregate(n, ctx, row);
    }
    return Value::null();
}

VType typeOf(const Node& n) {
    switch (n.op) {
        case Op::Literal: return n.literal.type();
        case Op::Name: return n.ref.type;
        case Op::Neg: return numericType(typeOf(*n.kids[0]), VType::Decimal);
        case Op::Add: {
            VType a = typeOf(*n.kids[0]), b = typeOf(*n.kids[1]);
            if (a == VType::String || b == VType::String) return VType::String;
            return numericType(a, b);
        }
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Pow: return numericType(typeOf(*n.kids[0]), typeOf(*n.kids[1]));
        case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge:
        case Op::And: case Op::Or: case Op::Not:
        case Op::Like: case Op::In: case Op::Between:
            return VType::Boolean;
        case Op::If: {
            VType t = typeOf(*n.kids[1]);
            return t != VType::Any ? t : typeOf(*n.kids[2]);
        }
        case Op::Case: {
            for (const CaseWhen& w : n.whens) {
                VType t = typeOf(*w.result);
                if (t != VType::Any) return t;
            }
            return n.elseResult ? typeOf(*n.elseResult) : VType::Any;
        }
        case Op::Aggregate:
            switch (n.agg) {
                case AggFn::Count: return VType::Long;
                case AggFn::Sum:
                case AggFn::Avg: return numericType(typeOf(*n.kids[0]), VType::Decimal);
                case AggFn::Max:
                case AggFn::Min: return typeOf(*n.kids[0]);
            }
            return VType::Any;
        case Op::Call:
            switch (n.fn) {
                case Fn::IsNull: case Fn::IsNumber: case Fn::IsDate: return VType::Boolean;
                case Fn::Dec: return VType::Decimal;
                case Fn::Number: return typeOf(*n.kids[0]) == VType::Double ? VType::Double : VType::Decimal;
                case Fn::Long: return VType::Long;
                case Fn::Integer: return VType::Integer;
                case Fn::Real: return VType::Double;
                case Fn::String: case Fn::Left: case Fn::Right: case Fn::Mid: case Fn::Trim: case Fn::LTrim:
                case Fn::RTrim: case Fn::Upper: case Fn::Lower: case Fn::Fill: case Fn::Space: case Fn::Replace:
                case Fn::GetText: case Fn::Describe: case Fn::Bitmap:
                    return VType::String;
                case Fn::LookupDisplay: return VType::String;
                case Fn::Len: case Fn::Pos: case Fn::DaysAfter: case Fn::Rgb: case Fn::GetRow: case Fn::CurrentRow:
                    return VType::Long;
                case Fn::Today: case Fn::Date: case Fn::RelativeDate: return VType::Date;
                case Fn::Now: case Fn::Time: return VType::Time;
                case Fn::DateTime: return VType::DateTime;
                case Fn::Year: case Fn::Month: case Fn::Day: case Fn::Hour: case Fn::Minute: case Fn::Second:
                case Fn::DayNumber: case Fn::Sign:
                    return VType::Integer;
                case Fn::Round: case Fn::Truncate: case Fn::Abs: case Fn::Int: case Fn::Ceiling: case Fn::Sqrt:
                    return numericType(typeOf(*n.kids[0]), VType::Decimal);
                case Fn::Mod: return numericType(typeOf(*n.kids[0]), typeOf(*n.kids[1]));
                case Fn::CrosstabSum: return VType::Any;
            }
            return VType::Any;
    }
    return VType::Any;
}

}  // namespace host::expr
