// Display formats and edit masks.
#include "host/text.h"
#include "host/format.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/date_tokens.h"
#include "host/functions.h"
#include "host/value_text.h"

namespace host {

namespace {



// Splits on ';' outside quotes and escapes.
std::vector<std::string> splitSections(const std::string& f) {
    // Starting with one empty section means even an empty format gives one element, so compile can
    // read index 0. "0.00;;" gives three sections, the last two empty.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        // The quote itself stays in the section, because parseNumberSection and tokenizeDate need
        // it to tell literal text from placeholders.
        if (c == '"') quoted = !quoted;
        // Backslash and follower are copied together, so "\;" does not split and an escaped quote
        // does not open a quoted run. The backslash is kept for the parser that reads the section
        // next.
        if (!quoted && c == '\\' && i + 1 < f.size()) {
            out.back() += c;
            out.back() += f[++i];
            continue;
        }
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// Scans a format's characters outside quotes, escapes and [brackets].
template <typename F>
void scanPlain(const std::string& f, F&& visit) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"') {
            // A quote that is never closed takes the rest of the format as literal, the same
            // reading as in the parsers below.
            std::size_t e = f.find('"', i + 1);
            i = e == std::string::npos ? f.size() : e;
        } else if (c == '\\') {
            ++i;
        } else if (c == '[') {
            std::size_t e = f.find(']', i + 1);
            // An unclosed '[' is an ordinary character: it is visited and the scan goes on right
            // after it, so a "#" that follows still counts.
            if (e == std::string::npos) {
                visit(c);
            } else {
                i = e;
            }
        } else {
            visit(c);
        }
    }
}

// One # or 0 outside literals is enough. "[red]0" is a number mask, while a 0 inside quotes does
// not make one.
bool isNumberMask(const std::string& f) {
    bool any = false;
    scanPlain(f, [&](char c) { any = any || c == '#' || c == '0'; });
    return any;
}

bool isTextMask(const std::string& f) {
    bool any = false;
    scanPlain(f, [&](char c) { any = any || c == '@'; });
    return any;
}

bool isDateMask(const std::string& f) {
    // The bracketed names are searched for directly because scanPlain skips everything between
    // brackets and would never report their letters.
    std::string l = text::lowerAscii(f);
    if (l.find("[shortdate]") != std::string::npos || l.find("[longdate]") != std::string::npos ||
        l.find("[date]") != std::string::npos || l.find("[time]") != std::string::npos)
        return true;
    // A lone 'f' or 'a' does not make a date mask; one of y, m, d, h or s has to be there too.
    bool any = false;
    scanPlain(l, [&](char c) { any = any || c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's'; });
    return any;
}

// ---------------------------------------------------------------------------
// Numbers

struct NumberSection {
    std::string prefix, suffix;
    // Stays false for a section of literals alone; formatMagnitude then shows just those literals
    // and no number.
    bool hasDigits = false;
    // Counts the 0 placeholders before the point; '#' adds nothing here, so "#,##0" gives 1.
    int minInt = 0;
    bool group = false;
    // maxFrac counts the places after the point and minFrac is the position of the last 0 among
    // them: "0.0#" gives 1 and 2.
    int minFrac = 0, maxFrac = 0;
    bool percent = false;
};

// One pass over the section, gathering literals around a single run of placeholders. "$#,##0.00 x"
// gives prefix "$", grouping, minInt 1, two required decimals and suffix " x".
NumberSection parseNumberSection(const std::string& s) {
    NumberSection r;
    // The state moves forward only. Once a literal follows the digits the number is closed and
    // later placeholders are plain text, so "0-0" has the suffix "-0".
    enum { Before, In, After } state = Before;
    bool inFraction = false;
    auto literal = [&](char c) {
        if (state == Before) {
            r.prefix += c;
        } else {
            state = After;
            r.suffix += c;
        }
    };
    auto isPlaceholder = [](char c) { return c == '#' || c == '0'; };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            std::size_t e = s.find('"', i + 1);
            std::string lit = s.substr(i + 1, (e == std::string::npos ? s.size() : e) - i - 1);
            for (char x : lit) literal(x);
            i = e == std::string::npos ? s.size() : e;
        } else if (c == '\\' && i + 1 < s.size()) {
            // Goes straight to the literal, past the '%' test below: "0\%" shows a percent sign
            // without multiplying the value by 100. Quoted text behaves the same way.
            literal(s[++i]);
        } else if (c == '[') {
            std::size_t e = s.find(']', i + 1);
            if (e == std::string::npos) literal(c);
            else i = e;  // colours and the like do not show
        } else if (isPlaceholder(c) && state != After) {
            state = In;
            r.hasDigits = true;
            if (inFraction) {
                ++r.maxFrac;
                // A required place makes the places before it required as well, so "0.#0" has
                // minFrac 2.
                if (c == '0') r.minFrac = r.maxFrac;
            } else if (c == '0') {
                ++r.minInt;
            }
        } else if (c == ',' && state != After && !inFraction &&
                   (state == In || (i + 1 < s.size() && isPlaceholder(s[i + 1])))) {
            // Ahead of the digits a comma groups only when a placeholder comes next; otherwise it
            // falls through and becomes prefix text.
            r.group = true;
        } else if (c == '.' && state != After && !inFraction &&
                   (state == In || (i + 1 < s.size() && isPlaceholder(s[i + 1])))) {
            // A point may open the number itself: in ".00" there are no integer places, so 0.5
            // shows as ".50".
            state = In;
            inFraction = true;
        } else {
            // The sign is both an instruction and visible text, so it sets the flag and is still
            // added as a literal.
            if (c == '%') r.percent = true;
            literal(c);
        }
    }
    return r;
}

std::string groupDigits(const std::string& digits) {
    std::string out;
    std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For "1234567"
        // that is before index 1 (6 left) and index 4 (3 left), giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The magnitude of v in one section (no sign).
std::string formatMagnitude(const Decimal& v, const NumberSection& sec) {
    if (!sec.hasDigits) return sec.prefix + sec.suffix;
    std::string text = v.abs().toString(sec.maxFrac);
    // With no point in the text, fp stays empty. The loop further down then removes trailing zeros
    // beyond minFrac, so 1234.5 in "#,##0.0#" ends as "1,234.5".
    std::string ip = text, fp;
    std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        ip = text.substr(0, dot);
        fp = text.substr(dot + 1);
    }
    while (static_cast<int>(fp.size()) > sec.minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    // Without a required integer place a lone zero is dropped: 0.5 in "#.##" shows ".5", and zero
    // in "#" shows no digit.
    if (ip == "0" && sec.minInt == 0) ip.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 7 in "0,000" becomes
    // "0007", then "0,007".
    if (static_cast<int>(ip.size()) < sec.minInt) ip.insert(0, static_cast<std::size_t>(sec.minInt) - ip.size(), '0');
    if (sec.group) ip = groupDigits(ip);
    std::string out = sec.prefix + ip;
    // The point is written only with a digit behind it, so 5 in "0.##" shows "5".
    if (!fp.empty()) out += "." + fp;
    return out + sec.suffix;
}

// Picks the section, scales for percent, then settles the sign. secs must hold at least one
// section, which splitSections provides.
std::string formatNumber(const Decimal& value, const std::vector<NumberSection>& secs, bool hasNegative) {
    Decimal v = value;
    std::size_t pick = 0;
    bool sign = false;
    // The test is on the value as given, before scaling or rounding, so a tiny positive amount
    // uses the first section even if its digits come out as zeros.
    if (v.isZero() && secs.size() >= 3) {
        pick = 2;
    } else if (v.sign() < 0 && hasNegative) {
        // No minus is added here, since formatMagnitude works on the absolute value. The section
        // brings its own marks: -5 in "0;(0)" shows "(5)".
        pick = 1;
    } else if (v.sign() < 0) {
        // Without a negative section the first one is reused and the minus goes ahead of its
        // prefix: -5 in "$0" shows "-$5".
        sign = true;
    }
    const NumberSection& sec = secs[pick];
    // Scaling has to precede the sign test below. -0.004 in "0%" becomes -0.4, rounds to zero and
    // so shows no minus.
    if (sec.percent) v = v * Decimal(100);
    if (sign && v.abs().round(sec.maxFrac).isZero()) sign = false;  // no "-0.00"
    std::string out = formatMagnitude(v, sec);
    return sign ? "-" + out : out;
}

// Types without a numeric reading, such as dates and booleans, give nullopt. So does a conversion
// that throws, which lets FormatValue fall back instead of failing.
std::optional<Decimal> numberOf(const Value& v) {
    try {
        switch (v.type()) {
            case VType::Integer:
            case VType::Long:
            case VType::LongLong:
            case VType::Decimal: return v.dec();
            case VType::Double: return Decimal::fromDouble(v.dbl());
            case VType::String: return Decimal::parse(v.str());
            default: return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Dates

using detail::DateToken;

const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Both day tables start at Sunday to match the index that weekday() computes in formatDateTime.
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Appends to out without clearing it, which lets a bracketed name splice its own tokens in place.
// Kind 0 is literal text; other kinds are a letter with its run length, so "yyyy-mm-dd" gives y4,
// "-", M2, "-", d2.
void tokenizeDate(const std::string& f, std::vector<DateToken>& out, int depth = 0) {
    // Neighbouring literals are merged into one token, so acceptsDate compares them in one step.
    auto lit = [&](const std::string& s) {
        if (!out.empty() && out.back().kind == 0) out.back().text += s;
        else out.push_back(DateToken{0, 0, s});
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (c == '"') {
            std::size_t e = f.find('"', i + 1);
            lit(f.substr(i + 1, (e == std::string::npos ? f.size() : e) - i - 1));
            i = e == std::string::npos ? f.size() : e;
        } else if (c == '\\' && i + 1 < f.size()) {
            lit(std::string(1, f[++i]));
        } else if (c == '[') {
            std::size_t e = f.find(']', i + 1);
            if (e == std::string::npos) {
                lit("[");
                continue;
            }
            std::string name = text::lowerAscii(f.substr(i + 1, e - i - 1));
            i = e;
            // Names inside an expanded name are ignored, which limits the recursion to one level.
            if (depth > 0) continue;
            if (name == "shortdate" || name == "date") tokenizeDate("yyyy-mm-dd", out, depth + 1);
            else if (name == "longdate") tokenizeDate("yyyy\"年\"m\"月\"d\"日\"", out, depth + 1);
            else if (name == "time") tokenizeDate("hh:mm:ss", out, depth + 1);
            // colours and other names do not show
        } else if (lc == 'a' && text::lowerAscii(f.substr(i, 5)) == "am/pm") {
            // The marker is matched before the letter runs, since otherwise its 'm' would be taken
            // for a month. The loop's own ++i covers the fifth character.
            out.push_back(DateToken{'a', 1, {}});
            i += 4;
        } else if (lc == 'a' && text::lowerAscii(f.substr(i, 3)) == "a/p") {
            out.push_back(DateToken{'p', 1, {}});
            i += 2;
        } else if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's' || lc == 'f') {
            // A run may mix cases, so "Yy" is one token of count 2 and "MM" equals "mm".
            std::size_t j = i;
            while (j < f.size() && (f[j] == c || f[j] == (lc == c ? static_cast<char>(c - 'a' + 'A') : lc))) ++j;
            // Every m run starts out as a month 'M'; resolveMinutes later turns some into minutes
            // 'n', once the neighbours are known.
            out.push_back(DateToken{lc == 'm' ? 'M' : lc, static_cast<int>(j - i), {}});
            i = j - 1;
        } else {
            lit(std::string(1, c));
        }
    }
}

void resolveMinutes(std::vector<DateToken>& toks) {
    for (std::size_t k = 0; k < toks.size(); ++k) {
        // Runs of three or more are month names and can never be minutes.
        if (toks[k].kind != 'M' || toks[k].count > 2) continue;
        char prev = 0, next = 0;
        for (std::size_t j = k; j-- > 0;)
            if (toks[j].kind) {
                prev = toks[j].kind;
                break;
            }
        for (std::size_t j = k + 1; j < toks.size(); ++j)
            if (toks[j].kind) {
                next = toks[j].kind;
                break;
            }
        // Literals were skipped, so the neighbours are real fields. In "yyyy-mm-dd hh:mm" the
        // first mm sits between y and d and stays a month; the second follows h and becomes
        // minutes.
        if (prev == 'h' || next == 's') toks[k].kind = 'n';
    }
}

// Appends v (not negative) with at least `width` digits.
void put(std::string& out, long long v, int width) {
    char buf[24];
    int n = 0;
    // A negative value is written as 0. Width is a minimum: a value with more digits is written in
    // full.
    unsigned long long u = v < 0 ? 0 : static_cast<unsigned long long>(v);
    do {
        // Digits arrive lowest first and the last loop writes them out backwards. The do-while
        // makes zero give one digit.
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u && n < 20);
    for (int k = n; k < width && k < 20; ++k) out += '0';
    while (n) out += buf[--n];
}

std::string formatDateTime(const DateTime& dt, const std::vector<DateToken>& toks, bool twelve) {
    std::string out;
    out.reserve(24);
    // Adding 11 keeps the sum positive for days before 1970, where the remainder can reach -6. Day
    // 0 gives 11 % 7 = 4, Thursday; day -1 gives 3, Wednesday.
    auto weekday = [&] { return static_cast<int>(((dayNumber(dt.date) % 7) + 11) % 7); };  // 1970-01-01 was a Thursday
    for (const auto& t : toks) {
        switch (t.kind) {
            case 0: out += t.text; break;
            case 'y':
                // One or two y give two digits, so 2005 shows "05"; three or more give at least
                // four.
                if (t.count <= 2) put(out, dt.date.year % 100, 2);
                else put(out, dt.date.year, 4);
                break;
            case 'M':
                // Adding 11 modulo 12 turns month 1 into index 0 and month 12 into index 11, and
                // keeps a month of 0 within the table.
                if (t.count >= 4) out += kMonthLong[(dt.date.month + 11) % 12];
                else if (t.count == 3) out += kMonthShort[(dt.date.month + 11) % 12];
                else put(out, dt.date.month, t.count);
                break;
            case 'd':
                if (t.count >= 4) out += kDayLong[weekday()];
                else if (t.count == 3) out += kDayShort[weekday()];
                else put(out, dt.date.day, t.count);
                break;
            case 'h': {
                int h = dt.time.hour;
                if (twelve) {
                    // On the twelve-hour clock both 0 and 12 show as 12, and 13 shows as 1.
                    h %= 12;
                    if (h == 0) h = 12;
                }
                put(out, h, std::min(t.count, 2));
                break;
            }
            case 'n': put(out, dt.time.minute, std::min(t.count, 2)); break;
            case 's': put(out, dt.time.second, std::min(t.count, 2)); break;
            case 'f': {
                // The micros are padded to six digits first, then cut, not rounded: 45000 under
                // "fff" is "045000" and shows "045".
                std::string micro;
                put(micro, dt.time.micro, 6);
                out += micro.substr(0, static_cast<std::size_t>(std::min(t.count, 6)));
                break;
            }
            case 'a': out += dt.time.hour < 12 ? "AM" : "PM"; break;
            case 'p': out += dt.time.hour < 12 ? "A" : "P"; break;
        }
    }
    return out;
}

std::optional<DateTime> dateTimeOf(const Value& v) {
    switch (v.type()) {
        case VType::Date:
        case VType::DateTime:
        case VType::Time: return v.datetime();
        case VType::String: {
            std::string s = v.str();
            // The fuller reading is tried first. A text holding just a time gets the default date,
            // so a time mask can still show it.
            if (auto dt = detail::parseDateTime(s)) return dt;
            if (auto t = detail::parseTime(s)) return DateTime{Date{}, *t};
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Text masks

std::string formatText(const std::string& text, const std::string& f) {
    // Offsets of the bytes that begin a UTF-8 character, with the text's end added below so that
    // each character's length is a difference of two entries.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    std::size_t next = 0;
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '@') {
            // When the text runs out, '@' adds nothing but the mask's literals still appear: "12"
            // in "@@-@@" gives "12-".
            if (next + 1 < starts.size()) {
                out.append(text, starts[next], starts[next + 1] - starts[next]);
                ++next;
            }
        } else if (c == '\\' && i + 1 < f.size()) {
            out += f[++i];
        } else if (c == '"') {
            std::size_t e = f.find('"', i + 1);
            out += f.substr(i + 1, (e == std::string::npos ? f.size() : e) - i - 1);
            i = e == std::string::npos ? f.size() : e;
        } else {
            out += c;
        }
    }
    // Characters beyond the last '@' are appended rather than lost: "12345" in "@@-@@" gives
    // "12-345".
    if (next + 1 < starts.size()) out.append(text, starts[next], std::string::npos);
    return out;
}

std::string generalText(const Value& v) { return v.str(); }

}  // namespace

std::vector<DateToken> detail::dateFormatTokens(const std::string& format) {
    std::vector<DateToken> toks;
    // Takes the format whole, without splitting sections. Minutes can be resolved only after all
    // tokens exist, because the test looks both ways.
    tokenizeDate(format, toks);
    resolveMinutes(toks);
    return toks;
}

namespace {

// A display format read once: what kind it is and its parsed parts.
struct CompiledFormat {
    enum Kind { General, Number, DateMask, TextMask, Plain } kind = General;
    // By position: positive, negative, zero, null. Filled for number masks alone.
    std::vector<NumberSection> sections;
    bool hasNegative = false;
    std::vector<DateToken> tokens;
    // Set when the mask has an am/pm or a/p token anywhere, because the hour usually comes before
    // the marker and has to know of it.
    bool twelve = false;
    std::string text;
};

CompiledFormat compile(const std::string& format) {
    CompiledFormat c;
    std::string f = text::trimBlanks(format);
    std::string lf = text::lowerAscii(f);
    c.text = f;
    if (f.empty() || lf == "[general]" || lf == "general") {
        c.kind = CompiledFormat::General;
    } else if (isNumberMask(f)) {
        c.kind = CompiledFormat::Number;
        auto parts = splitSections(f);
        for (const auto& p : parts) c.sections.push_back(parseNumberSection(p));
        // An empty second section does not count: in "0;;" a negative value uses the first section
        // with a minus.
        c.hasNegative = parts.size() >= 2 && !parts[1].empty();
    } else if (isDateMask(f)) {
        c.kind = CompiledFormat::DateMask;
        // A date mask uses its first section alone; anything after a ';' outside quotes is
        // ignored.
        tokenizeDate(splitSections(f)[0], c.tokens);
        resolveMinutes(c.tokens);
        c.twelve = std::any_of(c.tokens.begin(), c.tokens.end(), [](const DateToken& t) { return t.kind == 'a' || t.kind == 'p'; });
    } else if (isTextMask(f)) {
        c.kind = CompiledFormat::TextMask;
    } else {
        c.kind = CompiledFormat::Plain;
    }
    return c;
}

// Grids show many cells in few formats: keep the compiled ones per thread.
const CompiledFormat& compiled(const std::string& format) {
    // One cache for each thread needs no lock. The returned reference lives in it and survives
    // later insertions, but not the clear below, so use it before asking for another format.
    thread_local std::unordered_map<std::string, CompiledFormat> cache;
    auto it = cache.find(format);
    if (it != cache.end()) return it->second;
    // Dropping everything at 512 entries caps the memory when formats are built on the fly;
    // formats still in use are simply compiled again.
    if (cache.size() >= 512) cache.clear();
    return cache.emplace(format, compile(format)).first->second;
}

}  // namespace

std::string FormatValue(const Value& v, const std::string& format) {
    const CompiledFormat& c = compiled(format);
    if (v.isNull()) {
        // Zero is run through the fourth section, so a literal there, such as "n/a" in quotes, is
        // what a null shows.
        if (c.kind == CompiledFormat::Number && c.sections.size() >= 4) return formatMagnitude(Decimal(), c.sections[3]);
        return {};
    }
    switch (c.kind) {
        case CompiledFormat::General:
        case CompiledFormat::Plain:  // a format with no placeholder shows the plain text
            return generalText(v);
        case CompiledFormat::Number: {
            if (v.type() == VType::Boolean) return {};
            auto n = numberOf(v);
            if (!n) {
                if (v.type() == VType::Double) return detail::doubleText(v.dbl());  // beyond the decimal range
                return {};
            }
            // The percent scaling and the rounding are decimal arithmetic that may throw; the
            // result is then an empty text.
            try {
                return formatNumber(*n, c.sections, c.hasNegative);
            } catch (const std::exception&) {
                return {};
            }
        }
        case CompiledFormat::DateMask: {
            auto dt = dateTimeOf(v);
            if (!dt) return {};
            return formatDateTime(*dt, c.tokens, c.twelve);
        }
        case CompiledFormat::TextMask:
            if (!v.isText()) return {};
            return formatText(v.str(), c.text);
    }
    return {};
}

// ---------------------------------------------------------------------------
// Edit masks

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool acceptsNumber(const std::string& mask, const std::string& rawText) {
    // Places on either side of the mask's point: "#,##0.00" gives 4 and 2.
    int intPlaces = 0, fracPlaces = 0;
    bool fraction = false;
    for (char c : mask) {
        if (c == '.') fraction = true;
        else if (c == '#' || c == '0') (fraction ? fracPlaces : intPlaces)++;
    }
    std::string t = text::trimBlanks(rawText);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    int intDigits = 0, fracDigits = 0;
    bool point = false, any = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (isDigit(c)) {
            any = true;
            if (point) ++fracDigits;
            else if (intDigits > 0 || c != '0') ++intDigits;
        } else if (c == ',' && !point) {
            continue;
        } else if (c == '.' && !point && fracPlaces > 0) {
            // A second point, or a point under a mask without decimals, falls through to the
            // rejection.
            point = true;
        } else {
            return false;
        }
    }
    if (!any) return false;
    // A comma counts only where it groups thousands ("1,000", not "1,5").
    if (t.find(',') != std::string::npos && !Decimal::parse(t)) return false;
    // One integer digit is allowed even when the mask has no integer place, so "5.25" fits ".00".
    return intDigits <= std::max(intPlaces, 1) && fracDigits <= fracPlaces;
}

bool acceptsDate(const std::string& mask, const std::string& rawText) {
    std::vector<DateToken> toks;
    tokenizeDate(mask, toks);
    resolveMinutes(toks);
    std::string t = text::trimBlanks(rawText);
    std::size_t i = 0;
    // Fields the mask does not mention keep these values, so a mask with only a time still passes
    // the date check at the end.
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool twelve = false, pm = false;
    for (const auto& tok : toks) {
        if (tok.kind == 0) {
            // Separators must match byte for byte. The index moves on only after a match, so it
            // never passes the end of the text.
            if (t.compare(i, tok.text.size(), tok.text) != 0) return false;
            i += tok.text.size();
            continue;
        }
        if (tok.kind == 'a' || tok.kind == 'p') {
            twelve = true;
            // Both halves of a marker have the same length, so one width serves for reading
            // either, in upper or lower case.
            std::string want = tok.kind == 'a' ? "am" : "a";
            std::string rest = text::lowerAscii(t.substr(i, want.size()));
            if (rest == want) {
                i += want.size();
            } else if (rest == (tok.kind == 'a' ? "pm" : "p")) {
                pm = true;
                i += want.size();
            } else {
                return false;
            }
            continue;
        }
        if ((tok.kind == 'M' || tok.kind == 'd') && tok.count >= 3) return false;  // names are not typed
        int width = tok.kind == 'y' ? (tok.count <= 2 ? 2 : 4) : tok.kind == 'f' ? tok.count : 2;
        // A single m, d, h or s takes one or two digits, while a doubled one needs both: "5" fits
        // "d" but not "dd".
        bool exact = tok.count >= 2 || tok.kind == 'y' || tok.kind == 'f';
        std::size_t start = i;
        int v = 0;
        while (i < t.size() && i - start < static_cast<std::size_t>(width) && isDigit(t[i])) v = v * 10 + (t[i++] - '0');
        std::size_t got = i - start;
        if (got == 0 || (exact && got != static_cast<std::size_t>(width))) return false;
        switch (tok.kind) {
            // Two-digit years split at 50: 49 is read as 2049 and 50 as 1950.
            case 'y': year = tok.count <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v; break;
            case 'M': month = v; break;
            case 'd': day = v; break;
            case 'h': hour = v; break;
            case 'n': minute = v; break;
            case 's': second = v; break;
            default: break;
        }
    }
    if (i != t.size()) return false;
    if (twelve) {
        // Done after the loop, since the marker may stand before or after the hour. 12 AM becomes
        // 0, 12 PM stays 12, and 13 is refused.
        if (hour < 1 || hour > 12) return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (!Date{year, month, day}.valid()) return false;
    return hour <= 23 && minute <= 59 && second <= 59;
}

bool acceptsText(const std::string& mask, const std::string& text) {
    // The text is cut into UTF-8 characters so that each one, whatever its byte length, uses one
    // mask position.
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i + 1;
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
        chars.push_back(text.substr(i, j - i));
        i = j;
    }
    // Too long is refused, too short is not: "12" fits "###", so a partly filled entry passes.
    if (chars.size() > mask.size()) return false;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        char m = mask[k];
        const std::string& c = chars[k];
        switch (m) {
            case '#':
                if (c.size() != 1 || !isDigit(c[0])) return false;
                break;
            case 'a':
                if (c.size() != 1 || !(isDigit(c[0]) || (c[0] >= 'a' && c[0] <= 'z') || (c[0] >= 'A' && c[0] <= 'Z'))) return false;
                break;
            case 'x':
            case '!':
            case '^': break;
            // Any other mask character stands for itself and is compared with its case.
            default:
                if (c.size() != 1 || c[0] != m) return false;
        }
    }
    return true;
}

}  // namespace

bool MaskAccepts(const std::string& mask, const std::string& text) {
    if (text::trimBlanks(text).empty()) return true;
    std::string m = text::trimBlanks(mask);
    if (m.empty()) return true;
    // A mask is numeric only if nothing else is in it; "###-####" contains a dash and is handled
    // as text.
    bool numeric = std::all_of(m.begin(), m.end(), [](char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }) &&
                   m.find_first_of("#0") != std::string::npos;
    if (numeric) return acceptsNumber(m, text);
    std::string lm = text::lowerAscii(m);
    // The text-mask signs rule out a date even when date letters are present, so "d##" is checked
    // as text.
    bool dateLike = lm.find_first_of("ymdhs") != std::string::npos && m.find_first_of("#!^@") == std::string::npos &&
                    lm.find('x') == std::string::npos;
    if (dateLike) return acceptsDate(m, text);
    return acceptsText(m, text);
}

}  // namespace host
