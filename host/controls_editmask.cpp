// Edit masks: the layouts of date, time, number and text masks, what they
// accept, and the edit-mask control. Date and time masks read their
// tokens as the display formats do (host/date_tokens.h).
#include "host/text.h"
#include "host/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "host/date_tokens.h"
#include "host/format.h"
#include "host/window.h"
#include "host/controls_internal.h"

namespace host {

using namespace detail;

namespace {

// --- edit masks ----------------------------------------------------------------

struct MaskToken {
    // In the two functions below, a kind of 0 marks literal text that must match or is written as
    // is; the other kinds name the field of DateTime that the digits go to or come from.
    char kind;          // 'y','M'(month),'d','h','m'(minute),'s','f', or 0 literal
    // It caps how many digits parseDateTime reads for the field and is the least number of digits
    // formatDateTime writes, padded with zeros.
    int width;          // letters in the mask
    std::string lit;    // literal text
};

// The mask's tokens as the display formats read them, so that "mm" is
// minutes wherever a format shows minutes ("hh:mm", "mm:ss").
std::vector<MaskToken> dateTokens(const std::string& mask) {
    std::vector<MaskToken> r;
    auto literal = [&](const std::string& text) {
        // Neighbouring literals join into one token, so readers of the list compare or write each
        // run of literal text in one step.
        if (!r.empty() && r.back().kind == 0) r.back().lit += text;
        else r.push_back({0, 0, text});
    };
    for (const auto& t : detail::dateFormatTokens(mask)) {
        switch (t.kind) {
        case 0: literal(t.text); break;
        case 'a': literal("am/pm"); break;
        case 'p': literal("a/p"); break;
        // The display tokens mark minutes with 'n'; here they become 'm', which leaves 'M' for the
        // month.
        case 'n': r.push_back({'m', t.count, {}}); break;
        default: r.push_back({t.kind, t.count, {}}); break;
        }
    }
    return r;
}

// The number and string types have no default layout and get an empty text.
std::string defaultMask(MaskType t) {
    switch (t) {
    case MaskType::Date: return "yyyy-mm-dd";
    case MaskType::DateTime: return "yyyy-mm-dd hh:mm:ss";
    case MaskType::Time: return "hh:mm:ss";
    default: return {};
    }
}

// Parses the text in the mask's layout; false when it does not fit.
bool parseDateTime(const std::string& mask, const std::string& text, DateTime& out, bool needDate, bool needTime) {
    // An empty mask falls back to the default layout that the two need flags choose; with a mask
    // given, the flags play no part.
    auto tokens = dateTokens(mask.empty() ? defaultMask(needDate && needTime ? MaskType::DateTime
                                                      : needDate           ? MaskType::Date
                                                                           : MaskType::Time)
                                          : mask);
    // Fields the mask does not name keep these values. A time mask therefore still carries a real
    // date and passes the validity check at the end.
    DateTime dt{Date{1900, 1, 1}, Time{}};
    std::size_t pos = 0;
    for (auto& t : tokens) {
        if (t.kind == 0) {
            // A text that ends too early fails here as well, because the missing part compares as
            // empty against the literal.
            if (text.compare(pos, t.lit.size(), t.lit) != 0) return false;
            pos += t.lit.size();
            continue;
        }
        std::size_t start = pos;
        // The run of digits stops at the token's width, which is what splits "20240105" under
        // "yyyymmdd" into 2024, 01 and 05. Fewer digits are enough when a literal follows:
        // "2024-1-5" under "yyyy-mm-dd" gives month 1 and day 5.
        while (pos < text.size() && pos - start < static_cast<std::size_t>(t.width) &&
               std::isdigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos == start) return false;
        int v = std::stoi(text.substr(start, pos - start));
        switch (t.kind) {
        case 'y':
            // The century depends on the digits typed, not on the mask's width: 49 becomes 2049,
            // 50 becomes 1950, and "24" typed under "yyyy" becomes 2024.
            if (pos - start <= 2) v += v < 50 ? 2000 : 1900;
            dt.date.year = v;
            break;
        case 'M': dt.date.month = v; break;
        case 'd': dt.date.day = v; break;
        case 'h': dt.time.hour = v; break;
        case 'm': dt.time.minute = v; break;
        case 's': dt.time.second = v; break;
        case 'f': {
            int digits = static_cast<int>(pos - start);
            // The digits are a decimal fraction of a second, so they are scaled to microseconds:
            // "25" has two digits and grows to 250000.
            while (digits < 6) { v *= 10; ++digits; }
            dt.time.micro = v;
            break;
        }
        }
    }
    // Text left over after the last token means that it does not fit the layout.
    if (pos != text.size()) return false;
    if (!dt.date.valid()) return false;
    if (dt.time.hour > 23 || dt.time.minute > 59 || dt.time.second > 59) return false;
    // The result is handed over only once every check has passed; on a refusal the caller's value
    // is unchanged.
    out = dt;
    return true;
}

}  // namespace

// An empty mask gives an empty text here, since no default layout is filled in; callers choose one
// first.
std::string detail::formatDateTime(const std::string& mask, const DateTime& dt) {
    std::string r;
    for (auto& t : dateTokens(mask)) {
        if (t.kind == 0) {
            r += t.lit;
            continue;
        }
        int v = 0;
        switch (t.kind) {
        // A year token of one or two letters shows the year within its century, so 2024 under "yy"
        // reads 24. parseDateTime puts the century back by its rule for short years.
        case 'y': v = t.width <= 2 ? dt.date.year % 100 : dt.date.year; break;
        case 'M': v = dt.date.month; break;
        case 'd': v = dt.date.day; break;
        case 'h': v = dt.time.hour; break;
        case 'm': v = dt.time.minute; break;
        case 's': v = dt.time.second; break;
        case 'f': v = dt.time.micro; break;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", t.width, v);
        r += buf;
    }
    return r;
}

namespace {

// Counts the unbroken run of '0' and '#' after the first dot: "#,##0.00" gives 2, and a mask
// without a dot gives 0.
int maskDecimals(const std::string& mask) {
    auto dot = mask.find('.');
    if (dot == std::string::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < mask.size() && (mask[i] == '0' || mask[i] == '#'); ++i) ++n;
    return n;
}

std::string numberText(const std::string& text) {
    std::string r;
    // Blanks of unfilled mask positions go; grouping commas stay, so that
    // the number reader refuses a misplaced one ("1,5").
    for (char c : text)
        if (c != ' ') r += c;
    return r;
}

// Compares position by position in code points, so a multi-byte character takes one mask position.
// '#' wants a digit, 'a' a letter or digit, 'x', '!' and '^' take anything, and other mask
// characters must match exactly.
bool stringFits(const std::string& mask, const std::string& text) {
    auto m = chars(mask);
    auto t = chars(text);
    // Only a longer text is refused for its length. A partly filled one fits, such as "12-" under
    // "##-aa".
    if (t.size() > m.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string& mc = m[i];
        const std::string& tc = t[i];
        // Characters of more than one byte cannot be a digit or letter here, which also keeps them
        // away from the single-byte ctype calls.
        bool ascii = tc.size() == 1;
        unsigned char c = ascii ? static_cast<unsigned char>(tc[0]) : 0;
        if (mc == "#") {
            if (!ascii || !std::isdigit(c)) return false;
        } else if (mc == "a") {
            if (!ascii || !std::isalnum(c)) return false;
        } else if (mc == "x" || mc == "!" || mc == "^") {
            // any character
        } else if (mc != tc) {
            return false;
        }
    }
    return true;
}

// Changes case where the mask has '!' (upper) or '^' (lower): "abC" under "!!^" gives "ABc".
// Multi-byte characters and those past the mask's end stay as they are, so an empty mask changes
// nothing.
std::string applyCase(const std::string& mask, const std::string& text) {
    auto m = chars(mask);
    auto t = chars(text);
    std::string r;
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::string c = t[i];
        if (i < m.size() && c.size() == 1) {
            if (m[i] == "!") c[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
            if (m[i] == "^") c[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
        }
        r += c;
    }
    return r;
}

}  // namespace

// Answers whether a text may stand in the control. The mask check comes first when there is a
// mask; then the text must also read as a value of the type, or fit the mask's positions for a
// string.
bool EditMaskAccepts(const std::string& mask, MaskType type, const std::string& text) {
    // An empty text passes for every type, so that a field can be cleared.
    if (text.empty()) return true;
    if (!mask.empty() && !MaskAccepts(mask, text)) return false;
    DateTime dt;
    switch (type) {
    case MaskType::Date: return parseDateTime(mask, text, dt, true, false);
    case MaskType::DateTime: return parseDateTime(mask, text, dt, true, true);
    case MaskType::Time: return parseDateTime(mask, text, dt, false, true);
    case MaskType::Number:
    case MaskType::Decimal: return Decimal::parse(numberText(text)).has_value();
    case MaskType::String: return mask.empty() || stringFits(mask, text);
    }
    return false;
}

// Turns a text into a value of the mask's type. A text that does not read gives a null of that
// type rather than an error, so a caller that must tell empty from refused asks EditMaskAccepts
// first, as GetData does.
Value EditMaskData(const std::string& mask, MaskType type, const std::string& text) {
    DateTime dt;
    switch (type) {
    case MaskType::Date:
        return !text.empty() && parseDateTime(mask, text, dt, true, false) ? Value(dt.date) : Value::null(VType::Date);
    case MaskType::DateTime:
        return !text.empty() && parseDateTime(mask, text, dt, true, true) ? Value(dt)
                                                                          : Value::null(VType::DateTime);
    case MaskType::Time:
        return !text.empty() && parseDateTime(mask, text, dt, false, true) ? Value(dt.time)
                                                                           : Value::null(VType::Time);
    case MaskType::Number:
    case MaskType::Decimal: {
        auto d = text.empty() ? std::nullopt : Decimal::parse(numberText(text));
        return d ? Value(*d) : Value::null(VType::Decimal);
    }
    case MaskType::String:
        if (!mask.empty() && !stringFits(mask, text)) return Value::null(VType::String);
        // An empty text gives an empty string here, not a null as the other types do.
        return Value(applyCase(mask, text));
    }
    return {};
}

EditMask::EditMask(std::string name, std::string mask, MaskType type)
    : Control(std::move(name)), Mask(std::move(mask)), Type(type) {
    declare("modified");
    declare("getfocus");
    declare("losefocus");
}

namespace {

// A number in the layout of a number mask: its decimals, and "," between
// groups of three digits when the mask groups them.
std::string numberLayout(const std::string& mask, const Decimal& d) {
    std::string s = d.toString(maskDecimals(mask));
    if (mask.find(',') == std::string::npos) return s;
    // The sign stays outside the grouping, so that -123456 becomes -123,456 and no comma follows
    // the minus.
    std::size_t start = (s[0] == '-') ? 1 : 0;
    std::size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    std::string grouped = s.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        // A comma goes in where a multiple of three digits remains before the decimal point. For
        // 1234567.50, end is 7, so commas land before index 1 (six left) and index 4 (three left):
        // 1,234,567.50.
        if (i > start && (end - i) % 3 == 0) grouped += ',';
        grouped += s[i];
    }
    return grouped + s.substr(end);
}

}  // namespace

void EditMask::SetText(const std::string& t) {
    // Text set by a script does not count as the operator's change; OperatorType raises the flag
    // again for typed text.
    Modified = false;
    Control::SetText(t);
}

void EditMask::SetData(const Value& v) {
    if (v.isNull()) {
        SetText("");
        return;
    }
    // formatDateTime needs a real layout, so the same default that parseDateTime assumes is filled
    // in. The text written can then be read back.
    std::string mask = Mask.empty() ? defaultMask(Type) : Mask;
    switch (Type) {
    case MaskType::Date: SetText(formatDateTime(mask, DateTime{v.date(), Time{}})); break;
    case MaskType::DateTime: SetText(formatDateTime(mask, v.datetime())); break;
    case MaskType::Time: SetText(formatDateTime(mask, DateTime{Date{}, v.time()})); break;
    case MaskType::Number:
    case MaskType::Decimal: SetText(numberLayout(Mask, v.dec())); break;
    case MaskType::String: SetText(v.str()); break;
    }
}

int EditMask::GetData(Value& out) const {
    // `out` is left alone when the text is refused.
    if (!EditMaskAccepts(Mask, Type, text_)) return -1;
    out = Data();
    return 1;
}

// Stricter than GetData, which accepts an empty text.
bool EditMask::IsValid() const { return !text_.empty() && EditMaskAccepts(Mask, Type, text_); }

long EditMask::OperatorType(const std::string& text) {
    if (!usable(*this) || DisplayOnly) return -1;
    // The text is judged before the focus moves, so refused typing leaves both the focus and the
    // old text in place.
    if (!EditMaskAccepts(Mask, Type, text)) return -1;
    if (!takeFocus(*this)) return -1;
    // A number typed into a number mask is shown in the mask's layout
    // (1000 under "#,##0.00" reads 1,000.00).
    std::string shown = text;
    if ((Type == MaskType::Number || Type == MaskType::Decimal) && !text.empty()) {
        Value d = EditMaskData(Mask, Type, text);
        if (!d.isNull()) shown = numberLayout(Mask, d.dec());
    }
    // The comparison uses the laid-out text: typing 1000 where 1,000.00 already stands under
    // "#,##0.00" is no change and raises no event, though the focus has moved.
    if (shown == text_) return 0;
    // The base setter is called directly because EditMask::SetText would mark the text unmodified.
    // The flag is set before the event so that its script already sees it.
    Control::SetText(shown);
    Modified = true;
    return operatorEvent(*this, "modified");
}

}  // namespace host
