/*
 * Does SQL Server style date arithmetic and formatting on host date values. Texts are parsed into
 * a DateTime; adding and differencing first reduce the unit's name to one canonical word, then
 * work on month counts or on day and second counts from the host's calendar. Bad input, an unknown
 * unit or an unknown style gives an empty result, not an exception, so callers must test for it.
 * No state is kept between calls.
 */
#include "db/datetime_sql.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "host/functions.h"
#include "host/text.h"
#include "host/value_text.h"

namespace db::dt {

namespace {

// Reads exactly n digits from position i. A text that is too short or holds another character
// gives false and leaves `out` untouched, so callers may ask past the end.
bool digits(std::string_view s, std::size_t i, std::size_t n, int& out) {
    if (i + n > s.size()) return false;
    int v = 0;
    for (std::size_t k = i; k < i + n; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
        v = v * 10 + (s[k] - '0');
    }
    out = v;
    return true;
}

// Rounds towards minus infinity where plain division rounds towards zero: -1 / 86400 is 0, but
// here it gives -1. Counts below zero need this to land in the right day, week or hour.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string four(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}

long long secondsOf(const host::DateTime& v) {
    return daysFromCivil(v.date.year, v.date.month, v.date.day) * 86400LL + v.time.hour * 3600LL +
           v.time.minute * 60LL + v.time.second;
}

}  // namespace

// The host's one calendar.
int daysInMonth(int year, int month) {
    // An invalid month gives 0 days instead of reading outside the table.
    if (month < 1 || month > 12) return 0;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2) return days[month - 1];
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
}

long long daysFromCivil(int y, int m, int d) { return host::dayNumber(host::Date{y, m, d}); }

host::Date civilFromDays(long long z) { return host::dateFromDayNumber(z); }

std::optional<host::DateTime> parse(std::string_view text) {
    // Blanks cut at both ends, as a view: every value read from the
    // database passes here.
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    host::DateTime v;
    // The order matters: the length is tested before s[4] and s[7] are read. Both separators must
    // be the same, so "2026-11/05" is refused.
    if (!digits(s, 0, 4, v.date.year) || s.size() < 10 || (s[4] != '-' && s[4] != '/') || s[7] != s[4] ||
        !digits(s, 5, 2, v.date.month) || !digits(s, 8, 2, v.date.day))
        return std::nullopt;
    if (v.date.year < 1 || v.date.month < 1 || v.date.month > 12 || v.date.day < 1 ||
        v.date.day > daysInMonth(v.date.year, v.date.month))
        return std::nullopt;
    if (s.size() == 10) return v;
    // A time needs at least hour and minute: "2026-11-05 09" is refused. The length test again
    // comes before s[13] is read.
    if ((s[10] != ' ' && s[10] != 'T') || !digits(s, 11, 2, v.time.hour) || s.size() < 16 || s[13] != ':' ||
        !digits(s, 14, 2, v.time.minute))
        return std::nullopt;
    std::size_t i = 16;
    if (i < s.size()) {
        if (s[i] != ':' || !digits(s, i + 1, 2, v.time.second)) return std::nullopt;
        i += 3;
        if (i < s.size()) {
            if (s[i] != '.') return std::nullopt;
            ++i;
            // The fraction is brought to six digits: ".5" becomes 500000 microseconds, and digits
            // after the sixth are read but dropped, not rounded. A point without digits is
            // refused.
            int micro = 0, n = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                if (n < 6) micro = micro * 10 + (s[i] - '0'), ++n;
                ++i;
            }
            if (n == 0 || i != s.size()) return std::nullopt;
            while (n < 6) micro *= 10, ++n;
            v.time.micro = micro;
        }
    }
    if (v.time.hour > 23 || v.time.minute > 59 || v.time.second > 59) return std::nullopt;
    return v;
}

std::string text(const host::Time& t) { return host::detail::timeText(t); }

std::string text(const host::Date& d) { return host::detail::dateText(d) + " 00:00:00"; }

std::string text(const host::DateTime& v) {
    return host::detail::dateText(v.date) + " " + host::detail::timeText(v.time);
}

// Case does not matter. Look-alikes need care: "m" and "mm" are months, "mi" and "n" minutes, and
// "y" is a day, not a year. The answer is a string literal, so views of it stay valid; an unknown
// name gives nullptr.
const char* unit(std::string_view n) {
    const std::string w = host::text::lowerAscii(std::string(n));
    if (w == "year" || w == "yy" || w == "yyyy") return "year";
    if (w == "quarter" || w == "qq" || w == "q") return "quarter";
    if (w == "month" || w == "mm" || w == "m") return "month";
    if (w == "week" || w == "wk" || w == "ww") return "week";
    if (w == "day" || w == "dd" || w == "d" || w == "dy" || w == "y" || w == "dayofyear") return "day";
    if (w == "hour" || w == "hh") return "hour";
    if (w == "minute" || w == "mi" || w == "n") return "minute";
    if (w == "second" || w == "ss" || w == "s") return "second";
    return nullptr;
}

std::optional<host::DateTime> add(std::string_view unitName, long long n, const host::DateTime& v) {
    const char* u = unit(unitName);
    if (!u) return std::nullopt;
    std::string_view un(u);
    // Keeps the multiplications below in range: the largest, ten billion weeks in seconds, is
    // about 6 * 10^15 and fits a long long.
    if (n > 10'000'000'000LL || n < -10'000'000'000LL) return std::nullopt;
    host::DateTime r = v;
    if (un == "year" || un == "quarter" || un == "month") {
        long long months = un == "year" ? n * 12 : un == "quarter" ? n * 3 : n;
        // Months are counted from year 0 with January as 0. 2026-11 plus 3 months is 24322 + 3 =
        // 24325; divided by 12 that is year 2027 with 1 left over, so February.
        long long m0 = static_cast<long long>(v.date.year) * 12 + (v.date.month - 1) + months;
        long long y = floorDiv(m0, 12);
        if (y < 1 || y > 9999) return std::nullopt;
        r.date.year = static_cast<int>(y);
        r.date.month = static_cast<int>(m0 - y * 12) + 1;
        // A day the target month lacks becomes its last day: 2026-01-31 plus one month is
        // 2026-02-28.
        r.date.day = std::min(v.date.day, daysInMonth(r.date.year, r.date.month));
        return r;
    }
    long long secs = un == "week" ? n * 7 * 86400 : un == "day" ? n * 86400 : un == "hour" ? n * 3600
                   : un == "minute" ? n * 60 : n;
    // Works in whole seconds; the microseconds stay as copied from v. Because the division rounds
    // down, `rest` lies between 0 and 86399 even for a negative total.
    long long total = secondsOf(v) + secs;
    long long days = floorDiv(total, 86400);
    long long rest = total - days * 86400;
    r.date = civilFromDays(days);
    if (r.date.year < 1 || r.date.year > 9999) return std::nullopt;
    r.time.hour = static_cast<int>(rest / 3600);
    r.time.minute = static_cast<int>(rest / 60 % 60);
    r.time.second = static_cast<int>(rest % 60);
    return r;
}

// Counts the unit boundaries crossed from a to b, not the time elapsed: 10:59:59 to 11:00:00 is
// one hour, and 2026-12-31 to 2027-01-01 is one year. The result is negative when b is earlier.
std::optional<long long> diff(std::string_view unitName, const host::DateTime& a, const host::DateTime& b) {
    const char* u = unit(unitName);
    if (!u) return std::nullopt;
    std::string_view un(u);
    if (un == "year") return static_cast<long long>(b.date.year) - a.date.year;
    if (un == "quarter")
        return (b.date.year * 4LL + (b.date.month - 1) / 3) - (a.date.year * 4LL + (a.date.month - 1) / 3);
    if (un == "month") return (b.date.year * 12LL + b.date.month) - (a.date.year * 12LL + a.date.month);
    long long da = daysFromCivil(a.date.year, a.date.month, a.date.day);
    long long db = daysFromCivil(b.date.year, b.date.month, b.date.day);
    if (un == "day") return db - da;
    // Weeks start on Sunday; 1970-01-04 was one.
    if (un == "week") return floorDiv(db - 3, 7) - floorDiv(da - 3, 7);
    // Microseconds are left out, so two moments within the same second differ by 0.
    long long sa = secondsOf(a), sb = secondsOf(b);
    if (un == "hour") return floorDiv(sb, 3600) - floorDiv(sa, 3600);
    if (un == "minute") return floorDiv(sb, 60) - floorDiv(sa, 60);
    return sb - sa;
}

std::optional<std::string> format(const host::DateTime& v, int style) {
    const auto& d = v.date;
    const auto& t = v.time;
    std::string y = four(d.year), m = two(d.month), dd = two(d.day), yy = two(d.year % 100);
    std::string hms = two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
    char ms[16];
    // Milliseconds are cut, not rounded: 999999 microseconds print as 999, so the text never runs
    // into the next second.
    std::snprintf(ms, sizeof ms, "%03d", (t.micro / 1000) % 1000);
    switch (style) {
        case 23: return y + "-" + m + "-" + dd;
        case 111: return y + "/" + m + "/" + dd;
        case 11: return yy + "/" + m + "/" + dd;
        case 120: case 20: return y + "-" + m + "-" + dd + " " + hms;
        case 121: case 21: return y + "-" + m + "-" + dd + " " + hms + "." + ms;
        case 112: return y + m + dd;
        case 12: return yy + m + dd;
        case 102: return y + "." + m + "." + dd;
        case 101: return m + "/" + dd + "/" + y;
        case 103: return dd + "/" + m + "/" + y;
        case 108: case 8: return hms;
    }
    return std::nullopt;
}

}  // namespace db::dt
