// Dates and times of the window host: validity and the texts they are
// read from and written as.
#include "host/value.h"
#include "host/text.h"
#include "host/value_text.h"

#include <chrono>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace host {

// ---------------------------------------------------------------------------
// Dates

namespace {
// Reads "yyyy-mm-dd" / "yyyy/mm/dd" / "yyyy.mm.dd" / "yyyymmdd", optionally
// followed by a time; answers the number of characters used.
bool parseDatePart(std::string_view s, std::size_t& i, Date& d) {
    // Reads at most maxDigits digits from position i and moves i past them; it fails only when
    // there is no digit at all, so "5" is taken where two digits are allowed. The small limits
    // keep v far from overflow.
    auto num = [&](int maxDigits, int& out) {
        std::size_t start = i;
        int v = 0;
        while (i < s.size() && i - start < static_cast<std::size_t>(maxDigits) && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
        out = v;
        return i > start;
    };
    std::size_t start = i;
    int y, m, dd;
    if (!num(4, y)) return false;
    // A fifth digit straight after the first four selects the form without separators, so
    // "20240506" reads as 2024, 05, 06.
    if (i - start == 4 && i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // yyyymmdd
        if (!num(2, m) || !num(2, dd)) return false;
    } else {
        if (i - start != 4 && i - start != 2) return false;
        // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950. Years of one or
        // three digits have already been refused.
        if (i - start == 2) y += (y < 50 ? 2000 : 1900);
        if (i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != '.')) return false;
        // The first separator fixes the second, so "2024-05/06" is refused.
        char sep = s[i++];
        if (!num(2, m)) return false;
        if (i >= s.size() || s[i] != sep) return false;
        ++i;
        if (!num(2, dd)) return false;
    }
    // d is filled in even when the date turns out invalid, and i has moved by then, so callers
    // must go by the result before using either.
    d = Date{y, m, dd};
    return d.valid();
}

bool parseTimePart(std::string_view s, std::size_t& i, Time& t) {
    auto num = [&](int maxDigits, int& out) {
        std::size_t start = i;
        int v = 0;
        while (i < s.size() && i - start < static_cast<std::size_t>(maxDigits) && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
        out = v;
        return i > start;
    };
    // Minutes are required; seconds and the fraction stay zero when the text ends before them.
    int h, m = 0, sec = 0, micro = 0;
    if (!num(2, h)) return false;
    if (i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!num(2, m)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!num(2, sec)) return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            std::size_t start = i;
            int v = 0;
            if (!num(6, v)) return false;
            // Pads the fraction to microseconds: ".25" gives v = 25 from two digits, and four more
            // factors of ten make it 250000.
            for (std::size_t k = i - start; k < 6; ++k) v *= 10;
            micro = v;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;  // finer digits ignored
        }
    }
    if (h > 23 || m > 59 || sec > 59) return false;
    t = Time{h, m, sec, micro};
    return true;
}

std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

bool Date::valid() const {
    // The plain range check comes first so that only small positive numbers reach the unsigned
    // casts and chrono types; ok() then settles month lengths and leap years, refusing 30
    // February.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    return std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day))}
        .ok();
}

namespace detail {

std::optional<Date> parseDate(std::string_view text) {
    std::string_view s = host::text::spaceTrimmed(text);
    std::size_t i = 0;
    Date d;
    if (!parseDatePart(s, i, d)) return std::nullopt;
    if (i == s.size()) return d;
    // A datetime text gives its date.
    if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
    while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
    Time t;
    // The time is discarded but must still be well formed and end the text: "2024-05-06 25:00"
    // gives no date.
    if (!parseTimePart(s, i, t) || i != s.size()) return std::nullopt;
    return d;
}

std::optional<Time> parseTime(std::string_view text) {
    std::string_view s = host::text::spaceTrimmed(text);
    std::size_t i = 0;
    Time t;
    if (parseTimePart(s, i, t) && i == s.size()) return t;
    // The failed attempt may have moved i: "2024-05-06" stops after "20" for want of a colon, so
    // the date reading has to start over.
    i = 0;
    Date d;
    if (parseDatePart(s, i, d)) {
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
        // A date alone counts as a time here, giving the default Time.
        if (i == s.size()) return Time{};
        if (parseTimePart(s, i, t) && i == s.size()) return t;
    }
    return std::nullopt;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    std::string_view s = host::text::spaceTrimmed(text);
    std::size_t i = 0;
    Date d;
    if (!parseDatePart(s, i, d)) return std::nullopt;
    DateTime dt{d, Time{}};
    if (i == s.size()) return dt;
    if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
    while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
    // Reads straight into dt; a partial or overlong time drops the whole value, date included.
    if (!parseTimePart(s, i, dt.time) || i != s.size()) return std::nullopt;
    return dt;
}

std::string dateText(const Date& d) {
    // Padding the year to four digits lets parseDatePart read the text back: year 5 is written
    // "0005", not taken for a short year.
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
    return b;
}

std::string timeText(const Time& t) {
    std::string s = two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
    // The fraction appears only when it is not zero, and then with all six digits: 5000
    // microseconds is written ".005000".
    if (t.micro) {
        char b[16];
        std::snprintf(b, sizeof b, ".%06d", t.micro);
        s += b;
    }
    return s;
}

std::string doubleText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 is written "0.3"; large
    // values take exponent form, as in "1e+15".
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s = buf;
    if (s == "-0") s = "0";
    return s;
}

}  // namespace detail

}  // namespace host
