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
    // Zero comes out as 0 digits, so roundSignificant() takes it as short enough and returns it
    // unchanged.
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
    // With sig 4, 123.456 has mantissa 123456 and scale 3: six digits, two too many, so the scale
    // drops to 1 and the result is 123.5.
    int nd = digitCount(d.mantissa());
    if (nd <= sig) return d;
    int scale = d.scale() - (nd - sig);
    // Digits are dropped only behind the point. With sig 4, 12345.6 would need scale -1; held at 0
    // it becomes 12346 and keeps all five whole digits.
    if (scale < 0) scale = 0;
    if (scale >= d.scale()) return d;
    return d.round(scale);
}

bool isDouble(const Value& v) { return v.type() == VType::Double; }

// Infinity and NaN never leave double arithmetic: an overflowing sum, product or quotient becomes
// a null of type Double.
Value doubleResult(double r) {
    if (!std::isfinite(r)) return Value::null(VType::Double);
    return Value(r);
}

// Picks the rule by operand type: text joining first, then nulls and non-numbers, then powers,
// then doubles, and exact decimals last. Decimal operations may throw, so eval() goes through
// arithmetic(), which catches that.
Value arithmeticUnguarded(Op op, const Value& a, const Value& b) {
    if (op == Op::Add && (a.isText() || b.isText())) {
        // Nothing is converted to text here: '5' + 1 gives a null String, neither '51' nor 6. A
        // caller that wants them joined has to convert the number first.
        if (a.isNull() || b.isNull() || !a.isText() || !b.isText()) return Value::null(VType::String);
        // Joined text is capped like fill() and space(): beyond it, null.
        if (a.str().size() + b.str().size() > static_cast<std::size_t>(kMaxTextLength))
            return Value::null(VType::String);
        return Value(a.str() + b.str());
    }
    // One double operand makes the whole operation double. The null type follows the same rule, so
    // a null result still tells later operations and typeOf() users which kind of number it stands
    // for.
    const bool dbl = isDouble(a) || isDouble(b);
    const VType nullType = dbl ? VType::Double : VType::Decimal;
    if (a.isNull() || b.isNull() || !a.isNumeric() || !b.isNumeric()) return Value::null(nullType);
    // Powers are computed in double even for two decimals, and the result is turned back into a
    // Decimal only when neither operand was a double. An exception from that conversion ends as
    // null in arithmetic().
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
    // Sums and differences keep all their digits; only products and quotients, whose digits can
    // pile up, are cut by roundSignificant().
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

// The form eval() uses: one row whose numbers go out of range yields null for that row instead of
// ending the evaluation of the whole expression.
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
    // A Date gets a default-constructed time of day, so it equals a DateTime of the same day only
    // when that one holds the same time.
    if (v.type() == VType::Date) return DateTime{v.date(), Time{}};
    return v.datetime();
}

// <0, 0, >0; empty when either side is null or the two cannot be compared.
std::optional<int> order(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    const std::string* ta = a.textPtr();
    const std::string* tb = b.textPtr();
    // Two texts are ordered by compareText() and not by their bytes, so texts with different bytes
    // may still count as equal. The result is reduced to -1, 0 or 1, like every other answer of
    // this function.
    if (ta && tb) {
        int c = compareText(*ta, *tb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const bool aDate = a.type() == VType::Date || a.type() == VType::DateTime;
    const bool bDate = b.type() == VType::Date || b.type() == VType::DateTime;
    // Only the mixed pair of a Date and a DateTime needs converting; two values of the same kind
    // go on to compare().
    if (aDate && bDate && a.type() != b.type()) {
        auto c = asDateTime(a) <=> asDateTime(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    auto c = compare(a, b);
    if (!c) return std::nullopt;
    return *c < 0 ? -1 : (*c > 0 ? 1 : 0);
}

// No order means false for every operator, so with a null both x = null and x <> null are false.
// Code that rewrites <> as NOT (=) would therefore change the result for null rows.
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
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
    // 14, so three. A continuation byte met on its own counts as one.
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A character cut off by the end of the text counts as a single byte. The length is thus at
    // least 1 and never runs past the end, which likeMatch() relies on to advance and stop.
    if (i + len > s.size()) return 1;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return len;
}

// LIKE with % (any run) and _ (one character). Works on the UTF-8 bytes;
// `_` and the backtracking of `%` step over whole characters.
bool likeMatch(std::string_view s, std::string_view p) {
    // One backtracking point is enough: star is the last % met and mark the text position where
    // the pattern after it is being tried. For 'abcbd' against '%bd', mark moves from 0 to 3,
    // where 'bd' fits and both ends are reached together.
    size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        // Tested before the literal comparison, so a % in the pattern is a wildcard even where the
        // text holds a % too. It first stands for nothing and grows only when the rest fails.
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
        // Literal characters must match byte for byte, so LIKE distinguishes case and does not use
        // the compareText() order that = uses.
        if (pi < p.size()) {
            size_t len = charLength(p, pi);
            if (s.compare(si, len, p.substr(pi, len)) == 0) {
                si += len;
                pi += len;
                continue;
            }
        }
        // Reached on a mismatch, and also when the pattern is used up while text remains. Without
        // an earlier % there is nothing left to stretch: 'ab' is not like 'a'.
        if (star == std::string_view::npos) return false;
        pi = star + 1;
        // The last % takes one more whole character and the pattern behind it starts over.
        // Stepping by bytes could let _ begin in the middle of a character.
        mark += charLength(s, mark);
        si = mark;
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    // An empty text skips the main loop, so it matches an empty pattern or one made only of %
    // signs.
    return pi == p.size();
}

// ------------------------------------------------------------- helpers

// A whole-number argument, clamped into range.
long long wholeArg(const Value& v) {
    // The clamp comes before the cast because converting a double outside the range of long long
    // is undefined in C++. NaN and infinity give 0; otherwise the fraction is cut off, so 2.9
    // gives 2 and -2.9 gives -2.
    if (isDouble(v)) {
        double d = v.dbl();
        if (!std::isfinite(d)) return 0;
        return static_cast<long long>(std::clamp(d, -9.0e15, 9.0e15));
    }
    Decimal d = v.dec();
    // The bound of 10^18 fits in a long long, so larger decimals stop there with their sign kept.
    if (d.abs() > Decimal(1000000000000000000LL)) return d.sign() < 0 ? -1000000000000000000LL : 1000000000000000000LL;
    return d.toLong();
}

// Key of a row for DISTINCT: equal values give equal keys whatever the
// numeric type.
void appendKey(std::string& key, const Value& v) {
    // The leading tag keeps kinds apart: the number 1 and the text '1' get different keys. All
    // nulls share one key, so DISTINCT sees them as duplicates of each other.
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
    // The closing byte marks where each part ends. Without it and the tags, the key pairs ('a',
    // 'b') and ('ab', '') would run together into the same text.
    key += '\x1f';
}

// Reads a column or computed field at the row or at an offset from it. A row that does not exist
// gives a null of the name's own type, so an offset of -1 on row 1 is null.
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

// An operand read where it lies (a literal, a column of the row) or
// evaluated into `tmp`: comparisons read the row's values without copies.
const Value& operand(const Node& n, const EvalContext& ctx, long row, Value& tmp) {
    // The returned reference may point into the tree, into the grid or at tmp. Use it before tmp
    // is written again, and give two operands that are compared with each other a tmp of their
    // own.
    if (n.op == Op::Literal) return n.literal;
    if (n.op == Op::Name && !n.hasOffset && n.ref.kind == NameRef::Column && row >= 1)
        if (const Value* v = ctx.columnRef(n.ref.index, row)) return *v;
    tmp = eval(n, ctx, row);
    return tmp;
}

// Runs over the rows of the scope, evaluating the argument afresh for each, and keeps one running
// state for all five functions. Max and Min go by order(), so they work for texts and dates as
// well as numbers.
Value aggregate(const Node& n, const EvalContext& ctx, long row) {
    auto [first, last] = ctx.aggregateRange(n.scope, n.level, row);
    // The range is cut to rows that exist. If nothing remains the loop does not run: Count and Sum
    // give 0, while Avg, Max and Min give null.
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
        // Only the first row of each key takes part. Keys come from the further arguments if there
        // are some, otherwise from the value itself: amounts 10, 10, 5 with order numbers 1, 1, 2
        // sum to 15.
        if (n.distinct) {
            std::string key;
            if (n.kids.size() > 1) {
                for (size_t k = 1; k < n.kids.size(); ++k) appendKey(key, eval(*n.kids[k], ctx, r));
            } else {
                appendKey(key, v);
            }
            if (!seen.insert(std::move(key)).second) continue;
        }
        // Nulls take no part in any aggregate: the average of 4, null and 8 is 6, with a count of
        // 2.
        if (v.isNull()) continue;
        switch (n.agg) {
            case AggFn::Count:
                ++count;
                break;
            case AggFn::Sum:
            case AggFn::Avg:
                // Values that are not numbers are passed over before the count goes up, so they do
                // not enlarge the divisor of Avg.
                if (!v.isNumeric()) break;
                ++count;
                // The first double moves the exact sum so far into dsum, and all later rows are
                // added there. Until then the sum stays decimal, so columns without doubles lose
                // no digits.
                if (isDouble(v) && !useDouble) {
                    useDouble = true;
                    dsum = sum.toDouble();
                }
                if (useDouble) {
                    dsum += v.dbl();
                } else if (!overflow) {
                    // A decimal sum that goes out of range only sets a flag: a partial sum must
                    // not pass for the total, so the result becomes null after the loop.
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
                // Equal values and values that cannot be compared leave best as it is, so among
                // equals the earliest row's value is returned.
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
            // With no value found, the null carries the type typeOf() gives the argument, so the
            // result still agrees with the declared type.
            return best.isNull() ? Value::null(typeOf(arg)) : best;
    }
    return Value::null();
}

Value evalCase(const Node& n, const EvalContext& ctx, long row) {
    // The subject is evaluated once, and the branches are tried in order until the first hit;
    // later branches are not evaluated. Since relation() is false for null, a null subject hits no
    // branch and goes to the else result.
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
                // Both ends belong to the range. The order matters: a range written from 10 to 1
                // holds nothing.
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

Value call(const Node& n, const EvalContext& ctx, long row) {
    const auto& k = n.kids;
    // Arguments are evaluated when asked for, so functions that need only the row or a column
    // index do no extra work.
    auto arg = [&](size_t i) { return eval(*k[i], ctx, row); };

    switch (n.fn) {
        case Fn::Host: {
            Values args;
            args.reserve(k.size());
            for (size_t i = 0; i < k.size(); ++i) args.push_back(arg(i));
            // An exception from the host function passes out through eval(), since only arithmetic
            // and aggregation catch their own.
            return n.host->call(args);
        }
        // This is the row being evaluated, which inside an aggregate is the row of its loop,
        // whereas currentRow() is the grid's own and stays the same throughout.
        case Fn::GetRow: return Value(row);
        case Fn::CurrentRow: return Value(ctx.currentRow());
        case Fn::GetText: return ctx.editText();
        case Fn::LookupDisplay: {
            // The argument is taken as a column name and not evaluated: only its index is used, so
            // it must be a bound column node.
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
            // Clamped before narrowing to int, so a huge argument cannot wrap around into a valid
            // crosstab number.
            return ctx.crosstabSum(static_cast<int>(std::clamp(wholeArg(c), -1000000LL, 1000000LL)), row);
        }
    }
    return Value::null();
}

// Whatever is not Double counts as Decimal, so two Longs also give Decimal, as
// arithmeticUnguarded() computes them.
VType numericType(VType a, VType b) {
    return (a == VType::Double || b == VType::Double) ? VType::Double : VType::Decimal;
}

}  // namespace

// Decides conditions that are not comparisons: a number is true when it is not zero. Texts and
// dates are false whatever they hold, even the text 'true'.
bool truth(const Value& v) {
    if (v.isNull()) return false;
    if (v.type() == VType::Boolean) return v.boolean();
    if (isDouble(v)) return v.dbl() != 0;
    if (v.isNumeric()) return !v.dec().isZero();
    return false;
}

// A direct comparison (see Node::direct): -2 when the row's value is not of
// the literal's kind (the general rules decide then).
int directOrder(const Node& n, const Value& v) {
    // Relies on markDirect() having put the literal at kids[1] with the kind that direct names, so
    // its pointer is not tested. The caller must have dealt with a null row value first.
    if (n.direct == Node::Direct::Decimal) {
        const Decimal* d = v.decimalPtr();
        if (!d) return -2;
        auto c = *d <=> *n.kids[1]->literal.decimalPtr();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const std::string* t = v.textPtr();
    if (!t) return -2;
    const std::string& lit = *n.kids[1]->literal.textPtr();
    // Identical bytes settle = and <> without the dearer compareText(). Different bytes settle
    // nothing, since compareText() may still call the two equal.
    if ((n.directOp == Op::Eq || n.directOp == Op::Ne) && *t == lit) return 0;
    int c = compareText(*t, lit);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Turns the sign of a comparison into the operator's answer. The row path and the column path both
// use it, so they agree.
bool holds(Op op, int c) {
    switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
        default: return false;
    }
}

// Answers boolean nodes without building a Value for each step. eval() sends those nodes here and
// this function sends the others to eval(), so an operator must be handled in one of the two or
// they would call each other forever.
bool test(const Node& n, const EvalContext& ctx, long row) {
    switch (n.op) {
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            // The fast path compares the row's value in place. If the grid cannot lend it, or it
            // is of another kind than the literal, control falls through to the general comparison
            // below.
            if (n.direct != Node::Direct::None && row >= 1) {
                if (const Value* v = ctx.columnRef(n.directColumn, row)) {
                    if (v->isNull()) return false;
                    int c = directOrder(n, *v);
                    if (c != -2) return holds(n.directOp, c);
                }
            }
            Value ta, tb;
            return relation(n.op, operand(*n.kids[0], ctx, row, ta), operand(*n.kids[1], ctx, row, tb));
        }
        // The right side is evaluated only when the left has not decided the result, so a cheap
        // test placed first spares a costly one.
        case Op::And: return test(*n.kids[0], ctx, row) && test(*n.kids[1], ctx, row);
        case Op::Or: return test(*n.kids[0], ctx, row) || test(*n.kids[1], ctx, row);
        case Op::Not: return !test(*n.kids[0], ctx, row);
        case Op::Like: {
            Value ts, tp;
            const Value& s = operand(*n.kids[0], ctx, row, ts);
            const Value& p = operand(*n.kids[1], ctx, row, tp);
            // A null or non-text side is simply no match, so NOT LIKE is true for a null value,
            // unlike <>, which is false for it.
            bool hit = s.textPtr() && p.textPtr() && likeMatch(*s.textPtr(), *p.textPtr());
            return n.negated ? !hit : hit;
        }
        case Op::In: {
            Value tx, ti;
            const Value& x = operand(*n.kids[0], ctx, row, tx);
            bool hit = false;
            // The temporary can be reused because each candidate is done with before the next is
            // read. A null candidate equals nothing, and a null x gives false for IN and true for
            // NOT IN.
            for (size_t i = 1; i < n.kids.size() && !hit; ++i) hit = relation(Op::Eq, x, operand(*n.kids[i], ctx, row, ti));
            return n.negated ? !hit : hit;
        }
        case Op::Between: {
            Value tx, tl, th;
            const Value& x = operand(*n.kids[0], ctx, row, tx);
            // Both bounds are included, and the upper one is read only when the lower one holds.
            // With a null value BETWEEN is false and NOT BETWEEN true.
            bool hit = relation(Op::Ge, x, operand(*n.kids[1], ctx, row, tl)) &&
                       relation(Op::Le, x, operand(*n.kids[2], ctx, row, th));
            return n.negated ? !hit : hit;
        }
        default: return truth(eval(n, ctx, row));
    }
}

namespace {

// Whether the comparisons and logic of a node can be computed a column at a
// time from the columns' typed forms (and each such column has one).
// pos(column, 'text') > 0 or pos('text', column) > 0: whether a column's
// value holds the text (or lies within it), the column's index and the
// text; false for any other node.
struct PosTerm {
    int column = -1;
    // Points into the literal of the tree, so it is valid only while the node lives unchanged.
    const std::string* text = nullptr;
    bool valueWithinText = false;
};

bool posTerm(const Node& n, PosTerm& t) {
    // Only this written form is recognised: 0 < pos(...) or pos(...) >= 1 mean the same but are
    // left to the row by row evaluation.
    if (n.op != Op::Gt || n.direct != Node::Direct::None || n.kids.size() != 2) return false;
    const Node& call = *n.kids[0];
    const Node& zero = *n.kids[1];
    if (zero.op != Op::Literal || zero.literal.isNull() || !zero.literal.isNumeric() || isDouble(zero.literal) ||
        !zero.literal.dec().isZero())
        return false;
    // pos() of the grid is the host's byte form: its answer is above 0 where
    // the character form's is
    if (call.op != Op::Call || call.fn != Fn::Host || !call.host || call.kids.size() != 2) return false;
    if (const std::string_view name = call.host->name; name != "pos" && name != "posa") return false;
    auto isColumn = [](const Node& k) { return k.op == Op::Name && !k.hasOffset && k.ref.kind == NameRef::Column; };
    auto isText = [](const Node& k) { return k.op == Op::Literal && k.literal.textPtr(); };
    // The first argument of pos() is the text searched. So pos(column, 'ab') looks for 'ab' in
    // each value, while pos('abcd', column) looks for each value in 'abcd'.
    if (isColumn(*call.kids[0]) && isText(*call.kids[1])) {
        t = {call.kids[0]->ref.index, call.kids[1]->literal.textPtr(), false};
        return true;
    }
    if (isText(*call.kids[0]) && isColumn(*call.kids[1])) {
        t = {call.kids[1]->ref.index, call.kids[0]->literal.textPtr(), true};
        return true;
    }
    return false;
}

// Whether pos(within, text) > 0, as the host's pos() answers it: a text
// found at the start of a character of `within`.
bool occursIn(std::string_view within, std::string_view text) {
    // An empty search text is never found, although std::string_view::find() would report it at
    // position 0.
    if (text.empty()) return false;
    // A text that begins with a character's first byte is found only where
    // a character begins; the host's own pos() decides the rest.
    if ((static_cast<unsigned char>(text[0]) & 0xC0) != 0x80) return within.find(text) != std::string_view::npos;
    Value at = fn::Pos(Value(std::string(within)), Value(std::string(text)));
    return !at.isNull() && at.lng() > 0;
}

// The columns whose typed forms the comparisons of a node read.
void comparedColumns(const Node& n, std::vector<int>& out) {
    // Columns used only by pos() terms are left out on purpose, so that prepare() does not build
    // typed forms for texts that are read just once. A column compared twice is listed twice.
    switch (n.op) {
        case Op::And:
        case Op::Or: comparedColumns(*n.kids[0], out), comparedColumns(*n.kids[1], out); return;
        case Op::Not: comparedColumns(*n.kids[0], out); return;
        default: break;
    }
    if (n.direct != Node::Direct::None) out.push_back(n.directColumn);
}

// Checks the whole tree before anything is computed; one unsuitable node sends the entire
// expression to the row by row path. columnTruth() relies on these checks and repeats few of them.
bool columnsFit(const Node& n, ColumnSource& columns, int part, size_t rows) {
    if (PosTerm t; posTerm(n, t)) {
        // the typed form where a filter made it, else the rows' values
        const TypedColumn* c = columns.madeColumn(t.column);
        if (c) return c->kind == TypedColumn::Kind::Text;
        // Looking at the first row only tells whether the source lends values at all. Whether each
        // one is a text shows up later in columnTruth(), which can still give up.
        return rows == 0 || columns.value(t.column, part, 0);
    }
    switch (n.op) {
        case Op::And:
        case Op::Or: return columnsFit(*n.kids[0], columns, part, rows) && columnsFit(*n.kids[1], columns, part, rows);
        case Op::Not: return columnsFit(*n.kids[0], columns, part, rows);
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge: {
            if (n.direct == Node::Direct::None) return false;
            const TypedColumn* c = columns.column(n.directColumn);
            if (!c) return false;
            if (n.direct == Node::Direct::Text) return c->kind == TypedColumn::Kind::Text;
            // only what directOrder reads as decimals, with the literal at the column's scale
            if (c->kind != TypedColumn::Kind::Number || !c->decimals) return false;
            const Decimal* lit = n.kids[1]->literal.decimalPtr();
            if (!lit) return false;
            // Tries out the scaling that columnTruth() will do: 12.5 has mantissa 125 at scale 1,
            // so for a column of scale 3 it becomes 12500. Stopping at 2^62 keeps the scaled
            // literal within a long long.
            __int128 m = lit->mantissa();
            const __int128 limit = static_cast<__int128>(1) << 62;
            for (int p = lit->scale(); p < c->scale; ++p) {
                m *= 10;
                if (m >= limit || m <= -limit) return false;
            }
            return true;
        }
        default: return false;
    }
}

// false when a value turns out not to be a text (the rows are then tested
// one by one).
bool columnTruth(const Node& n, ColumnSource& columns, int part, size_t rows, std::vector<char>& out) {
    switch (n.op) {
        case Op::And:
        case Op::Or: {
            // Both sides are computed for all rows before they are joined, so the right side needs
            // its own buffer. Unlike in test(), nothing is skipped.
            std::vector<char> other(rows);
            if (!columnTruth(*n.kids[0], columns, part, rows, out) ||
                !columnTruth(*n.kids[1], columns, part, rows, other))
                return false;
            if (n.op == Op::And)
                for (size_t i = 0; i < rows; ++i) out[i] = out[i] && other[i];
            else
                for (size_t i = 0; i < rows; ++i) out[i] = out[i] || other[i];
            return true;
        }
        case Op::Not:
            if (!columnTruth(*n.kids[0], columns, part, rows, out)) return false;
            // The flip covers null rows too: their false comparison becomes true, just as in
            // test().
            for (size_t i = 0; i < rows; ++i) out[i] = !out[i];
            return true;
        default: break;
    }
    if (PosTerm t; posTerm(n, t)) {
        auto holdsText = [&](std::string_view value) {
            return t.valueWithinText ? occursIn(*t.text, value) : occursIn(value, *t.text);
        };
        if (const TypedColumn* c = columns.madeColumn(t.column)) {
            // each distinct text is searched once; a null is false
            const TypedColumn::Part& p = c->part[part];
            std::vector<char> hit(c->texts.size());
            for (size_t k = 0; k < c->texts.size(); ++k) hit[k] = holdsText(c->texts[k]);
            // The null test must come first, so that the key of a null row is not used as an index
            // into the texts.
            for (size_t i = 0; i < rows; ++i) out[i] = !p.null[i] && hit[static_cast<size_t>(p.key[i])];
            return true;
        }
        // texts mostly differ from row to row: each row's own, read once
        for (size_t i = 0; i < rows; ++i) {
            const Value* v = columns.value(t.column, part, i);
            // Giving up here discards the whole attempt, even if other terms or earlier rows were
            // already filled in.
            if (!v) return false;
            if (v->isNull()) {
                out[i] = 0;
                continue;
            }
            const std::string* text = v->textPtr();
            if (!text) return false;
            out[i] = holdsText(*text);
        }
        return true;
    }
    // a comparison of a column with a literal; a null is false
    const TypedColumn& c = *columns.column(n.directColumn);
    const TypedColumn::Part& p = c.part[part];
    const Op op = n.directOp;
    if (n.direct == Node::Direct::Text) {
        // each distinct text is compared with the literal once, as directOrder does
        const std::string& lit = *n.kids[1]->literal.textPtr();
        // The answer is worked out per distinct text and then looked up per row: 100000 rows with
        // 5 different texts cost 5 comparisons.
        std::vector<char> hit(c.texts.size());
        for (size_t t = 0; t < c.texts.size(); ++t) {
            int o = 0;
            if (!((op == Op::Eq || op == Op::Ne) && c.texts[t] == lit)) {
                int r = compareText(c.texts[t], lit);
                o = r < 0 ? -1 : (r > 0 ? 1 : 0);
            }
            hit[t] = holds(op, o);
        }
        for (size_t i = 0; i < rows; ++i) out[i] = !p.null[i] && hit[static_cast<size_t>(p.key[i])];
        return true;
    }
    // decimals at the column's scale against the literal at that scale
    // (columnsFit made sure it fits)
    const Decimal& lit = *n.kids[1]->literal.decimalPtr();
    // The literal is brought to the column's scale so that plain integers can be compared: against
    // scale 2, 12.5 becomes 1250 and the value 12.49, stored as 1249, lies below it.
    __int128 m = lit.mantissa();
    for (int s = lit.scale(); s < c.scale; ++s) m *= 10;
    // a literal finer than the column's scale lies between two keys:
    // below it are the keys up to its floor, above it the others
    bool exact = true;
    // At column scale 2, the literal 12.345 becomes 1234 and is not exact: 12.34 (key 1234) lies
    // below it and 12.35 (key 1235) above, so = holds for no row. Trailing zeros do no harm, as
    // 12.340 stays exact.
    for (int s = c.scale; s < lit.scale(); ++s) {
        __int128 q = m / 10;
        if (q * 10 != m) exact = false;
        // C++ division cuts toward zero, so a negative literal needs one more step down: -12.345
        // goes from -1234 to -1235, and then -12.35 is rightly below it and -12.34 above.
        if (m < 0 && q * 10 != m) --q;  // toward minus infinity
        m = q;
    }
    // beyond every key (keys stay within 2^62): above or below them all
    const __int128 limit = static_cast<__int128>(1) << 62;
    if (m >= limit || m <= -limit) {
        m = m >= limit ? limit : -limit;
        exact = true;
    }
    const long long t = static_cast<long long>(m);
    for (size_t i = 0; i < rows; ++i) {
        if (p.null[i]) {
            out[i] = 0;
            continue;
        }
        const long long k = p.key[i];
        // A key equal to the floor of an inexact literal is really smaller than the literal, hence
        // -1 and not 0.
        const int o = k < t ? -1 : (k > t ? 1 : (exact ? 0 : -1));
        out[i] = holds(op, o);
    }
    return true;
}

}  // namespace

// The order matters: prepare() makes the typed forms, columnsFit() judges them, and only then is
// out sized for columnTruth() to write into. The contents of out count only when the answer is
// true; otherwise the caller tests row by row.
bool testColumns(const Node& n, ColumnSource& columns, int part, size_t rows, std::vector<char>& out) {
    std::vector<int> compared;
    comparedColumns(n, compared);
    columns.prepare(compared);
    if (!columnsFit(n, columns, part, rows)) return false;
    out.assign(rows, 0);
    return columnTruth(n, columns, part, rows, out);
}

// Computes the value of a node by recursion, for one row. The tree is only read, so the same tree
// serves every row.
Value eval(const Node& n, const EvalContext& ctx, long row) {
    switch (n.op) {
        case Op::Literal: return n.literal;
        case Op::Name: return nameValue(n, ctx, row);
        case Op::Neg: {
            Value v = eval(*n.kids[0], ctx, row);
            // The negative of a text or date is null, not an error, and a null double keeps its
            // type.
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
        case Op::Ge:
        case Op::And:
        case Op::Or:
        case Op::Not:
        case Op::Like:
        case Op::In:
        case Op::Between:
            // Conditions always come out as true or false, never null, because test() has already
            // turned nulls into false.
            return Value(test(n, ctx, row));
        case Op::If:
            // Only the chosen branch is evaluated, so a costly or failing expression in the other
            // one has no effect on the row.
            return truth(eval(*n.kids[0], ctx, row)) ? eval(*n.kids[1], ctx, row) : eval(*n.kids[2], ctx, row);
        case Op::Case: return evalCase(n, ctx, row);
        case Op::Call: return call(n, ctx, row);
        case Op::Aggregate: return aggregate(n, ctx, row);
    }
    return Value::null();
}

// Works out the result type from the tree alone, without reading a row. It has to follow the rules
// of eval(): a change to the result of an operator there needs the same change here.
VType typeOf(const Node& n) {
    switch (n.op) {
        case Op::Literal: return n.literal.type();
        case Op::Name: return n.ref.type;
        case Op::Neg: return numericType(typeOf(*n.kids[0]), VType::Decimal);
        case Op::Add: {
            VType a = typeOf(*n.kids[0]), b = typeOf(*n.kids[1]);
            // A text on either side is enough, because adding a text to a number gives a null
            // String.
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
            // The first branch with a known type decides, even if the other has a different one;
            // the second is asked only when the first is Any.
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
                case Fn::Host:
                    // For functions marked numericResult the type follows the first argument,
                    // Double for a double and Decimal otherwise, so such a function must have at
                    // least one argument.
                    if (!n.host->numericResult) return n.host->result;
                    return numericType(typeOf(*n.kids[0]), VType::Decimal);
                case Fn::GetText: case Fn::Describe: case Fn::Bitmap: case Fn::LookupDisplay: return VType::String;
                case Fn::GetRow: case Fn::CurrentRow: return VType::Long;
                case Fn::CrosstabSum: return VType::Any;
            }
            return VType::Any;
    }
    return VType::Any;
}

// Children go first, so that a dec('...') has become a literal by the time the comparison above it
// is examined. It rewrites nodes in place, so it must be finished before the tree is evaluated or
// a PosTerm points into it.
void markDirect(Node& n) {
    for (auto& k : n.kids)
        if (k) markDirect(*k);
    for (auto& w : n.whens) {
        for (auto& v : w.values) markDirect(*v);
        if (w.result) markDirect(*w.result);
    }
    if (n.elseResult) markDirect(*n.elseResult);
    // dec() of a literal text is a literal number: a comparison with it
    // reads the row's value straight (and a column at a time).
    if (n.op == Op::Call && n.fn == Fn::Host && n.host && std::string_view(n.host->name) == "dec" &&
        n.kids.size() == 1 && n.kids[0]->op == Op::Literal && n.kids[0]->literal.textPtr()) {
        try {
            // The result is computed before the node is touched, so if the call throws, the node
            // is still the complete function call.
            Value v = n.host->call({n.kids[0]->literal});
            n.op = Op::Literal;
            n.literal = std::move(v);
            n.kids.clear();
            n.height = 1;
        } catch (...) {
            // left to the row's evaluation
        }
        return;
    }
    switch (n.op) {
        case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: break;
        default: return;
    }
    auto isColumn = [](const Node& k) { return k.op == Op::Name && !k.hasOffset && k.ref.kind == NameRef::Column; };
    int col = -1, lit = -1;
    // Exactly one side has to be a plain column and the other a literal. Two columns, a computed
    // field or a column with a row offset keep the general comparison.
    if (isColumn(*n.kids[0]) && n.kids[1]->op == Op::Literal) col = 0, lit = 1;
    else if (isColumn(*n.kids[1]) && n.kids[0]->op == Op::Literal) col = 1, lit = 0;
    if (col < 0) return;
    const Value& l = n.kids[lit]->literal;
    // Literals that are neither Decimal nor text, such as doubles, are not marked, because
    // directOrder() knows only these two kinds.
    Node::Direct d = l.decimalPtr() ? Node::Direct::Decimal : l.textPtr() ? Node::Direct::Text : Node::Direct::None;
    if (d == Node::Direct::None) return;
    if (lit == 0) {
        // literal op column: the literal goes right, the operator turns.
        std::swap(n.kids[0], n.kids[1]);
        // Swapping the sides mirrors the operator: 5 < qty becomes qty > 5, and 5 >= qty becomes
        // qty <= 5. Equal and unequal read the same both ways.
        switch (n.op) {
            case Op::Lt: n.directOp = Op::Gt; break;
            case Op::Gt: n.directOp = Op::Lt; break;
            case Op::Le: n.directOp = Op::Ge; break;
            case Op::Ge: n.directOp = Op::Le; break;
            default: n.directOp = n.op; break;
        }
        // The node's own operator must turn with the swapped children, since test() falls back to
        // it when the direct path does not apply; otherwise 5 < qty would be tested as qty < 5.
        n.op = n.directOp;
    } else {
        n.directOp = n.op;
    }
    n.direct = d;
    // Read after the swap, when kids[0] is the column in both cases.
    n.directColumn = n.kids[0]->ref.index;
}

}  // namespace host::expr
