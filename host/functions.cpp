// The host's script functions.
#include "host/functions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "host/format.h"
#include "host/value_text.h"

namespace host {

namespace {

// Fill and Space beyond this many characters give null, not a text that
// exhausts the memory.
constexpr long long kMaxFillLength = 16 * 1024 * 1024;

// Guards g_pinned, which setClock writes and clockNow reads, possibly from different threads.
std::mutex g_clockMutex;
// While set, this is the time clockNow reports, so Today and Now give fixed results; empty means
// the system clock.
std::optional<host::DateTime> g_pinned;

// Used by functions of several arguments to make the result null as soon as one argument is. It
// takes pointers so that no Value is copied into the list.
bool anyNull(std::initializer_list<const Value*> vs) {
    for (const Value* v : vs)
        if (v->isNull()) return true;
    return false;
}

// Byte offsets where the characters of a UTF-8 text begin, plus the end.
std::vector<std::size_t> charStarts(std::string_view s) {
    std::vector<std::size_t> r;
    r.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size();) {
        r.push_back(i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of the sequence. A byte that cannot lead one counts as a
        // character of its own.
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        // A sequence cut off by the end of the text is taken byte by byte, which keeps every
        // offset within the text.
        if (i + len > s.size()) len = 1;
        for (std::size_t k = 1; k < len; ++k) {
            // A missing continuation byte also reduces the lead to a single character, and the
            // next round starts on the byte after it.
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                len = 1;
                break;
            }
        }
        i += len;
    }
    // The closing entry makes the size one more than the number of characters, and gives the last
    // character an end like the others.
    r.push_back(s.size());
    return r;
}

std::size_t charCount(std::string_view s) { return charStarts(s).size() - 1; }

// Characters [first, first + count) (0-based, clamped).
std::string charRange(const std::string& s, long long first, long long count) {
    auto starts = charStarts(s);
    long long n = static_cast<long long>(starts.size()) - 1;
    // A negative first moves to the beginning without shortening count.
    if (first < 0) first = 0;
    if (first >= n || count <= 0) return {};
    // Compares with what is left instead of adding first, because Mid passes the largest long long
    // as count and the sum would overflow.
    long long last = count >= n - first ? n : first + count;
    return s.substr(starts[static_cast<std::size_t>(first)], starts[static_cast<std::size_t>(last)] - starts[static_cast<std::size_t>(first)]);
}

// GBK byte widths of the characters of s.
std::vector<int> gbkWidths(const std::string& s, const std::vector<std::size_t>& starts) {
    std::vector<int> w;
    w.reserve(starts.size());
    // One width for each character, so the result is one shorter than starts and shares its index.
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        std::string_view ch(s.data() + starts[k], starts[k + 1] - starts[k]);
        w.push_back(static_cast<int>(gbkLength(ch)));
    }
    return w;
}

// Characters that lie wholly within GBK bytes [from, to) (0-based).
std::string byteRange(const std::string& s, long long from, long long to) {
    auto starts = charStarts(s);
    auto widths = gbkWidths(s, starts);
    long long pos = 0;
    std::string out;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        long long end = pos + widths[k];
        // A character that straddles either end is left out whole. With widths 1, 2, 1 and the
        // range [0, 2), only the first character is kept.
        if (pos >= from && end <= to) out.append(s, starts[k], starts[k + 1] - starts[k]);
        pos = end;
    }
    return out;
}

bool isSpace(char c, bool all) {
    // A plain blank counts either way; tabs, line ends and the other control blanks count only
    // when all is set.
    return c == ' ' || (all && (c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'));
}

Value trimText(const Value& s, const Value& all, bool left, bool right) {
    // A null flag makes the result null too, not just a null text.
    if (anyNull({&s, &all})) return Value::null(VType::String);
    std::string t = s.str();
    bool a = all.boolean();
    std::size_t b = 0, e = t.size();
    if (left)
        while (b < e && isSpace(t[b], a)) ++b;
    // The right end stops at b, so a text of blanks alone ends up empty rather than with crossed
    // bounds.
    if (right)
        while (e > b && isSpace(t[e - 1], a)) --e;
    return Value(t.substr(b, e - b));
}

// A value in another type; a null stays null, of that type.
Value converted(const Value& v, VType type) { return v.isNull() ? Value::null(type) : v.as(type); }

Value makeLong(long long v) { return Value(static_cast<long>(v)); }

long long clampCount(const Value& v) {
    // The count is passed on as it is, negatives included; charRange and the tests in Right deal
    // with the ends.
    long long n = v.lng();
    return n;
}

// A date that does not exist turns into the default Date, not into a null.
Value dateValue(const host::Date& d) { return d.valid() ? Value(d) : Value(host::Date{}); }

// The date carried by a value: a date, the date of a datetime, or a text.
std::optional<host::Date> dateOf(const Value& v) {
    // A time or a number carries no date and gives nullopt, as does a text parseDate cannot read.
    // Callers choose what that becomes.
    switch (v.type()) {
        case VType::Date:
        case VType::DateTime: return v.date();
        case VType::String: return detail::parseDate(v.str());
        default: return std::nullopt;
    }
}

}  // namespace

void setClock(std::optional<host::DateTime> fixed) {
    // Passing an empty optional hands the clock back to the system.
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_pinned = fixed;
}

host::DateTime clockNow() {
    {
        // The lock covers just the reading of the pinned time and is released before the system
        // clock is asked.
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_pinned) return *g_pinned;
    }
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // Local time, not UTC, written to a tm of its own so that threads do not share a buffer. The
    // tm counts years from 1900 and months from 0, hence the additions below.
    localtime_r(&t, &tm);
    // Whole seconds: a stamp of 23:59:59.5 would fall outside the day's
    // "00:00:00 to 23:59:59" that every period query reads.
    return host::DateTime{host::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday},
                          host::Time{tm.tm_hour, tm.tm_min, tm.tm_sec, 0}};
}

long long dayNumber(const host::Date& d) {
    using namespace std::chrono;
    // Days since 1970-01-01, negative before it. RelativeDate and DaysAfter do their arithmetic on
    // this count, so month lengths and leap years need no care there.
    return sys_days(year(d.year) / month(static_cast<unsigned>(d.month)) / day(static_cast<unsigned>(d.day)))
        .time_since_epoch()
        .count();
}

host::Date dateFromDayNumber(long long n) {
    using namespace std::chrono;
    // Undoes dayNumber. The calendar year type has a limited range, so a caller has to bound n
    // first, as RelativeDate does.
    year_month_day ymd{sys_days{std::chrono::days{n}}};
    return host::Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                      static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

namespace fn {

// --- conversions -----------------------------------------------------------

Value Dec(const Value& v) { return converted(v, VType::Decimal); }

Value Long(const Value& v) { return converted(v, VType::Long); }

Value Integer(const Value& v) { return converted(v, VType::Integer); }

Value Double(const Value& v) { return converted(v, VType::Double); }

Value String(const Value& v) {
    // A null stays null here, while String with a format turns a value that does not fit into an
    // empty text.
    if (v.isNull()) return Value::null(VType::String);
    return Value(v.str());
}

Value String(const Value& v, const Value& format) {
    // A null format also gives null. FormatValue therefore never sees a null from here, and a
    // format's fourth section is not reached this way.
    if (anyNull({&v, &format})) return Value::null(VType::String);
    return Value(FormatValue(v, format.str()));
}

// --- text ------------------------------------------------------------------

Value Trim(const Value& s, const Value& all) { return trimText(s, all, true, true); }
Value LeftTrim(const Value& s, const Value& all) { return trimText(s, all, true, false); }
Value RightTrim(const Value& s, const Value& all) { return trimText(s, all, false, true); }

Value Left(const Value& s, const Value& n) {
    if (anyNull({&s, &n})) return Value::null(VType::String);
    // Counts characters, not bytes. Zero or less gives an empty text, and more than the length
    // gives all of it.
    return Value(charRange(s.str(), 0, clampCount(n)));
}

Value Right(const Value& s, const Value& n) {
    if (anyNull({&s, &n})) return Value::null(VType::String);
    std::string t = s.str();
    long long len = static_cast<long long>(charCount(t));
    long long k = clampCount(n);
    if (k <= 0) return Value(std::string());
    // Returning early keeps len - k from going negative: the last 2 of 5 characters are the range
    // from 3.
    if (k >= len) return Value(t);
    return Value(charRange(t, len - k, k));
}

Value Mid(const Value& s, const Value& start) {
    if (anyNull({&s, &start})) return Value::null(VType::String);
    long long st = start.lng();
    // Positions start at 1. This test is needed because charRange would move a start below zero to
    // the beginning and return text.
    if (st < 1) return Value(std::string());
    return Value(charRange(s.str(), st - 1, std::numeric_limits<long long>::max()));
}

Value Mid(const Value& s, const Value& start, const Value& length) {
    if (anyNull({&s, &start, &length})) return Value::null(VType::String);
    long long st = start.lng();
    if (st < 1) return Value(std::string());
    // A length of zero or less gives an empty text, and one past the end is cut there, both by
    // charRange.
    return Value(charRange(s.str(), st - 1, length.lng()));
}

Value Pos(const Value& s, const Value& search) { return Pos(s, search, Value(1)); }

Value Pos(const Value& s, const Value& search, const Value& start) {
    if (anyNull({&s, &search, &start})) return Value::null(VType::Long);
    std::string t = s.str(), f = search.str();
    long long st = start.lng();
    // An empty search text is never found, and a start before the first character gives 0 as well.
    if (f.empty() || st < 1) return makeLong(0);
    auto starts = charStarts(t);
    // Has to come before the lookup below, which uses the start as an index into the offsets.
    if (st > static_cast<long long>(starts.size()) - 1) return makeLong(0);
    // The search runs on bytes, so the starting character is first turned into its byte offset.
    std::size_t at = t.find(f, starts[static_cast<std::size_t>(st - 1)]);
    while (at != std::string::npos) {
        // A match must begin on a character boundary.
        auto it = std::lower_bound(starts.begin(), starts.end(), at);
        // The offsets are in rising order, so a binary search finds the character. Its index plus
        // one is the position returned.
        if (it != starts.end() && *it == at) return makeLong(static_cast<long long>(it - starts.begin()) + 1);
        // A hit in the middle of a character is dropped and the search resumes one byte later.
        at = t.find(f, at + 1);
    }
    return makeLong(0);
}

Value Len(const Value& s) {
    if (s.isNull()) return Value::null(VType::Long);
    return makeLong(static_cast<long long>(charCount(s.str())));
}

Value LenA(const Value& s) {
    if (s.isNull()) return Value::null(VType::Long);
    // The length in GBK bytes, not in the UTF-8 bytes held in memory: a common Chinese character
    // counts 2 here, although it takes 3 in UTF-8.
    return makeLong(static_cast<long long>(gbkLength(s.str())));
}

Value LeftA(const Value& s, const Value& n) {
    if (anyNull({&s, &n})) return Value::null(VType::String);
    long long k = n.lng();
    if (k <= 0) return Value(std::string());
    // A character cut by the limit is left out, so asking for 1 byte of a text that begins with a
    // two-byte character gives an empty text.
    return Value(byteRange(s.str(), 0, k));
}

Value RightA(const Value& s, const Value& n) {
    if (anyNull({&s, &n})) return Value::null(VType::String);
    std::string t = s.str();
    long long k = n.lng();
    if (k <= 0) return Value(std::string());
    long long len = static_cast<long long>(gbkLength(t));
    // If k exceeds the length the range starts below zero, which byteRange reads as the whole
    // text. A character straddling the cut makes the result shorter than k.
    return Value(byteRange(t, len - k, len));
}

Value MidA(const Value& s, const Value& start) {
    if (anyNull({&s, &start})) return Value::null(VType::String);
    long long st = start.lng();
    if (st < 1) return Value(std::string());
    // The largest long long stands for "to the end", since no character can end beyond it.
    return Value(byteRange(s.str(), st - 1, std::numeric_limits<long long>::max()));
}

Value MidA(const Value& s, const Value& start, const Value& length) {
    if (anyNull({&s, &start, &length})) return Value::null(VType::String);
    long long st = start.lng(), len = length.lng();
    if (st < 1 || len <= 0) return Value(std::string());
    // Avoids overflow for very large lengths. Start 3 with length 4 becomes the range [2, 6).
    long long to = len > std::numeric_limits<long long>::max() - st ? std::numeric_limits<long long>::max() : st - 1 + len;
    return Value(byteRange(s.str(), st - 1, to));
}

Value PosA(const Value& s, const Value& search) { return PosA(s, search, Value(1)); }

Value PosA(const Value& s, const Value& search, const Value& start) {
    if (anyNull({&s, &search, &start})) return Value::null(VType::Long);
    // The search is done in characters: the byte start becomes a character index, Pos looks from
    // there, and its answer is turned back into a byte position.
    std::string t = s.str();
    auto starts = charStarts(t);
    auto widths = gbkWidths(t, starts);
    // Character index of the first character at or after byte `start`.
    long long st = start.lng();
    if (st < 1) return makeLong(0);
    // The 1-based byte at which character k begins. The loop stops at the first one not before st,
    // so a start inside a two-byte character moves on to the next character.
    long long pos = 1;
    std::size_t k = 0;
    while (k < widths.size() && pos < st) pos += widths[k++];
    // When the start lies beyond the text, k equals the number of characters, and Pos answers 0
    // for the position after them.
    Value found = Pos(s, search, Value(static_cast<long long>(k) + 1));
    long long c = found.lng();
    if (c <= 0) return makeLong(0);
    // Adds the widths of the characters before the match. A match on the third character after
    // widths 2 and 2 gives 1 + 2 + 2 = 5.
    long long bytes = 1;
    for (long long i = 0; i < c - 1; ++i) bytes += widths[static_cast<std::size_t>(i)];
    return makeLong(bytes);
}

Value Upper(const Value& s) {
    if (s.isNull()) return Value::null(VType::String);
    std::string t = s.str();
    // ASCII letters alone change. The bytes of longer UTF-8 characters are all 0x80 or above, so
    // they are never touched.
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return Value(t);
}

Value Lower(const Value& s) {
    if (s.isNull()) return Value::null(VType::String);
    std::string t = s.str();
    // The same ASCII-only rule as in Upper, whatever the locale.
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return Value(t);
}

Value Replace(const Value& s, const Value& start, const Value& n, const Value& replacement) {
    if (anyNull({&s, &start, &n, &replacement})) return Value::null(VType::String);
    std::string t = s.str();
    auto starts = charStarts(t);
    long long len = static_cast<long long>(starts.size()) - 1;
    // A start below 1 counts as 1, and one past the end is moved to the end, where the replacement
    // is appended.
    long long st = std::max(1LL, start.lng()) - 1;
    if (st > len) st = len;
    long long cnt = std::max(0LL, n.lng());
    // Written without a sum that could overflow. A count of zero removes nothing, so the call
    // becomes an insertion.
    long long end = cnt >= len - st ? len : st + cnt;
    std::size_t b = starts[static_cast<std::size_t>(st)], e = starts[static_cast<std::size_t>(end)];
    // Cuts at character offsets, so no character is split. "abcdef" with start 2, count 3 and "X"
    // gives "aXef".
    return Value(t.substr(0, b) + replacement.str() + t.substr(e));
}

Value Fill(const Value& chars, const Value& n) {
    if (anyNull({&chars, &n})) return Value::null(VType::String);
    std::string c = chars.str();
    long long k = n.lng();
    // Checked before the test for empty characters, so too large a count gives null even when
    // there is nothing to repeat.
    if (k > kMaxFillLength) return Value::null(VType::String);
    if (c.empty() || k <= 0) return Value(std::string());
    auto starts = charStarts(c);
    // Not zero, because an empty text has already returned, so the remainder below is defined.
    std::size_t per = starts.size() - 1;
    std::string out;
    for (long long i = 0; i < k; ++i) {
        // Repeats the pattern by characters and stops at k, even partway through it: "ab" with 5
        // gives "ababa".
        std::size_t j = static_cast<std::size_t>(i) % per;
        out.append(c, starts[j], starts[j + 1] - starts[j]);
    }
    return Value(out);
}

Value Space(const Value& n) {
    if (n.isNull()) return Value::null(VType::String);
    long long k = n.lng();
    // The same limit as in Fill, tested before any memory is taken.
    if (k > kMaxFillLength) return Value::null(VType::String);
    return Value(k > 0 ? std::string(static_cast<std::size_t>(k), ' ') : std::string());
}

// --- tests -----------------------------------------------------------------

Value IsNumber(const Value& v) {
    // A null is neither a number nor not one, so the answer is a null boolean; a caller should not
    // take it for false.
    if (v.isNull()) return Value::null(VType::Boolean);
    if (v.isNumeric()) return Value(true);
    if (v.isText()) return Value(Decimal::parse(v.str()).has_value());
    return Value(false);
}

Value IsDate(const Value& v) {
    if (v.isNull()) return Value::null(VType::Boolean);
    // A value of type Time is not a date and ends at false below.
    if (v.type() == VType::Date || v.type() == VType::DateTime) return Value(true);
    if (v.isText()) return Value(detail::parseDate(v.str()).has_value());
    return Value(false);
}

// The one test here that answers a null with true instead of passing the null on.
Value IsNull(const Value& v) { return Value(v.isNull()); }

// --- dates -----------------------------------------------------------------

Value Today() { return Value(clockNow().date); }
// Just the time of day. Today takes the date from its own reading of the same clock, so a pinned
// clock fixes both.
Value Now() { return Value(clockNow().time); }

Value Date(const Value& v) {
    if (v.isNull()) return Value::null(VType::Date);
    auto d = dateOf(v);
    // What cannot be read as a date gives the default Date; null comes back only for a null.
    return Value(d.value_or(host::Date{}));
}

Value Date(const Value& year, const Value& month, const Value& day) {
    if (anyNull({&year, &month, &day})) return Value::null(VType::Date);
    long long y = year.lng(), m = month.lng(), d = day.lng();
    // The limits are tested on the long long values, before the casts to int could change them. A
    // day such as April 31 passes here and is left to dateValue.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return Value(host::Date{});
    return dateValue(host::Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)});
}

Value DateTime(const Value& v) {
    if (v.isNull()) return Value::null(VType::DateTime);
    switch (v.type()) {
        case VType::Date:
        // A Date is widened to a DateTime and a DateTime is passed through; other types, apart
        // from text, give the default value.
        case VType::DateTime: return Value(v.datetime());
        case VType::String: return Value(detail::parseDateTime(v.str()).value_or(host::DateTime{}));
        default: return Value(host::DateTime{});
    }
}

Value DateTime(const Value& date, const Value& time) {
    if (anyNull({&date, &time})) return Value::null(VType::DateTime);
    auto d = dateOf(date);
    // The two halves are read separately. If one is unreadable, that half takes its default while
    // the other is kept.
    host::Time t{};
    if (time.type() == VType::Time || time.type() == VType::DateTime) t = time.time();
    else if (time.isText()) t = detail::parseTime(time.str()).value_or(host::Time{});
    return Value(host::DateTime{d.value_or(host::Date{}), t});
}

Value Time(const Value& v) {
    if (v.isNull()) return Value::null(VType::Time);
    switch (v.type()) {
        case VType::Time:
        // A DateTime gives up its time part, whereas a plain Date falls to the default time.
        case VType::DateTime: return Value(v.time());
        case VType::String: return Value(detail::parseTime(v.str()).value_or(host::Time{}));
        default: return Value(host::Time{});
    }
}

Value Time(const Value& hour, const Value& minute, const Value& second) {
    if (anyNull({&hour, &minute, &second})) return Value::null(VType::Time);
    long long h = hour.lng(), m = minute.lng(), s = second.lng();
    // One part out of range discards all three and gives the default Time; nothing is carried over
    // into the next unit, so 60 seconds do not become a minute.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return Value(host::Time{});
    return Value(host::Time{static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), 0});
}

Value RelativeDate(const Value& date, const Value& days) {
    if (anyNull({&date, &days})) return Value::null(VType::Date);
    auto d = dateOf(date);
    if (!d) return Value(host::Date{});
    long long n = days.lng();
    // Limits the shift to about 10,950 years, so the sum stays within what the calendar year type
    // can hold. dateValue then handles results that are not valid dates.
    if (n > 4000000 || n < -4000000) return Value(host::Date{});
    // Goes through the day count so month ends work out by themselves: 2024-02-28 plus 2 is
    // 2024-03-01.
    host::Date r = dateFromDayNumber(dayNumber(*d) + n);
    return dateValue(r);
}

Value DaysAfter(const Value& from, const Value& to) {
    if (anyNull({&from, &to})) return Value::null(VType::Long);
    auto a = dateOf(from), b = dateOf(to);
    // An unreadable date gives 0, the same answer as for two equal dates; only a null argument
    // gives null.
    if (!a || !b) return makeLong(0);
    // Positive when the second date is later than the first, negative when it is earlier.
    return makeLong(dayNumber(*b) - dayNumber(*a));
}

Value Year(const Value& date) {
    if (date.isNull()) return Value::null(VType::Integer);
    // An unreadable date gives the year of the default Date, not a null. Month and Day follow the
    // same rule, unlike DayNumber.
    return Value::integer(dateOf(date).value_or(host::Date{}).year);
}

Value Month(const Value& date) {
    if (date.isNull()) return Value::null(VType::Integer);
    return Value::integer(dateOf(date).value_or(host::Date{}).month);
}

Value Day(const Value& date) {
    if (date.isNull()) return Value::null(VType::Integer);
    return Value::integer(dateOf(date).value_or(host::Date{}).day);
}

// --- numbers ---------------------------------------------------------------

Value Round(const Value& x, const Value& n) {
    if (anyNull({&x, &n})) return Value::null(VType::Decimal);
    // Bounds the places before the cast to int, so a huge number of places acts like 40 and does
    // not wrap around.
    long long k = std::clamp(n.lng(), -40LL, 40LL);
    try {
        return Value(x.dec().round(static_cast<int>(k)));
    } catch (const std::exception&) {
        return Value::null(VType::Decimal);  // beyond the decimal range
    }
}

Value Truncate(const Value& x, const Value& n) {
    if (anyNull({&x, &n})) return Value::null(VType::Decimal);
    // The same bounds as in Round.
    long long k = std::clamp(n.lng(), -40LL, 40LL);
    try {
        return Value(x.dec().truncate(static_cast<int>(k)));
    } catch (const std::exception&) {
        return Value::null(VType::Decimal);  // beyond the decimal range
    }
}

Value Abs(const Value& x) {
    // Handed back as it is, so the null keeps the type it came with.
    if (x.isNull()) return x;
    switch (x.type()) {
        case VType::Integer:
        case VType::Long:
        case VType::LongLong: return x.lng() < 0 ? -x : x;
        case VType::Decimal: return Value(x.dec().abs());
        case VType::Double: return Value(std::fabs(x.dbl()));
        // A text is read as a decimal, so the result is a Decimal and not a String.
        case VType::String: return Value(x.dec().abs());
        default: return Value::null(x.type());
    }
}

Value Mod(const Value& x, const Value& y) {
    bool dbl = x.type() == VType::Double || y.type() == VType::Double;
    bool ints = (x.type() == VType::Integer || x.type() == VType::Long || x.type() == VType::LongLong) &&
                (y.type() == VType::Integer || y.type() == VType::Long || y.type() == VType::LongLong);
    // One Double makes the result Double, two whole numbers make it Long, and the rest is Decimal.
    // This is settled before the null and zero tests so that their nulls carry the right type.
    VType rt = dbl ? VType::Double : ints ? VType::Long : VType::Decimal;
    if (anyNull({&x, &y})) return Value::null(rt);
    if (dbl) {
        double b = y.dbl();
        if (b == 0.0) return Value::null(rt);
        // The remainder takes the sign of x, as % does for the whole numbers below: -7 and 3 give
        // -1.
        return Value(std::fmod(x.dbl(), b));
    }
    if (ints) {
        long long a = x.lng(), b = y.lng();
        if (b == 0) return Value::null(rt);
        // The remainder is 0 for every a, and dividing the smallest long long by -1 would
        // overflow.
        if (b == -1) return makeLong(0);
        return makeLong(a % b);
    }
    Decimal a = x.dec(), b = y.dec();
    if (b.isZero()) return Value::null(rt);
    try {
        // a - b * trunc(a / b), exact on the common scale.
        int s = std::max(a.scale(), b.scale());
        // Adding a zero of scale s brings both numbers to the same number of decimals, so their
        // mantissas can be divided as whole numbers. 5.5 and 1.25 become 550 and 125, remainder
        // 50, which is 0.50.
        Decimal as = a + Decimal::fromMantissa(0, s);
        Decimal bs = b + Decimal::fromMantissa(0, s);
        // Used only if both sums really have the scale s; otherwise the formula with the quotient
        // below is the fallback.
        if (as.scale() == s && bs.scale() == s) return Value(Decimal::fromMantissa(as.mantissa() % bs.mantissa(), s));
        return Value(a - b * (a / b).truncate(0));
    } catch (const std::exception&) {
        return Value::null(rt);
    }
}

// --- further functions of the table -----------------------------------------

Value Hour(const Value& time) {
    if (time.isNull()) return Value::null(VType::Integer);
    // Going through Time lets a datetime or a text be passed as well; what cannot be read counts
    // as the default Time.
    return Value::integer(Time(time).time().hour);
}

Value Minute(const Value& time) {
    if (time.isNull()) return Value::null(VType::Integer);
    return Value::integer(Time(time).time().minute);
}

Value Second(const Value& time) {
    if (time.isNull()) return Value::null(VType::Integer);
    return Value::integer(Time(time).time().second);
}

Value DayNumber(const Value& date) {
    if (date.isNull()) return Value::null(VType::Integer);
    auto d = dateOf(date);
    // Unlike Year, Month and Day, an unreadable date gives null here, so no weekday is reported
    // for it.
    if (!d || !d->valid()) return Value::null(VType::Integer);
    using namespace std::chrono;
    // c_encoding counts from 0 for Sunday, so with the 1 added below the results run to 7 for
    // Saturday. 1970-01-01, a Thursday, gives 5.
    weekday wd{sys_days(std::chrono::days(dayNumber(*d)))};
    return Value::integer(static_cast<int>(wd.c_encoding()) + 1);  // 1 = Sunday
}

Value Number(const Value& v) {
    // A Double is left alone, which avoids squeezing it into the decimal range. Other types become
    // Decimal, a null included.
    if (v.type() == VType::Double) return v;
    return Dec(v);
}

namespace {

// Whole numbers of Int and Ceiling: toward minus / plus infinity.
Value wholeOf(const Value& x, bool up) {
    bool dbl = x.type() == VType::Double;
    // A text is not converted even if it looks like a number; it gives null, as do dates and
    // booleans.
    if (x.isNull() || !x.isNumeric()) return Value::null(dbl ? VType::Double : VType::Decimal);
    if (dbl) return Value(up ? std::ceil(x.dbl()) : std::floor(x.dbl()));
    Decimal d = x.dec();
    Decimal t = d.truncate(0);
    // truncate cuts toward zero, so only a fraction on the far side needs a step: rounding -2.5
    // down goes from -2 to -3, and rounding 2.5 up goes from 2 to 3.
    if (t != d) {
        if (!up && d.sign() < 0) t = t - Decimal(1);
        if (up && d.sign() > 0) t = t + Decimal(1);
    }
    return Value(t);
}

}  // namespace

Value Int(const Value& x) { return wholeOf(x, false); }
Value Ceiling(const Value& x) { return wholeOf(x, true); }

Value Sign(const Value& x) {
    // As in wholeOf, a text gives null and is not parsed.
    if (x.isNull() || !x.isNumeric()) return Value::null(VType::Integer);
    if (x.type() == VType::Double) return Value::integer(x.dbl() < 0 ? -1 : (x.dbl() > 0 ? 1 : 0));
    return Value::integer(x.dec().sign());
}

Value Sqrt(const Value& x) {
    bool dbl = x.type() == VType::Double;
    // The tests run from left to right, so dbl() is called only on a value known to be a number. A
    // negative one has no real root and gives null.
    if (x.isNull() || !x.isNumeric() || x.dbl() < 0) return Value::null(dbl ? VType::Double : VType::Decimal);
    double r = std::sqrt(x.dbl());
    // The root is worked out in double even for a Decimal, so the decimal result has no more
    // precision than a double.
    return dbl ? Value(r) : Value(Decimal::fromDouble(r));
}

Value Rgb(const Value& r, const Value& g, const Value& b) {
    if (anyNull({&r, &g, &b})) return Value::null(VType::Long);
    auto c = [](const Value& v) { return std::clamp(v.lng(), 0LL, 255LL); };
    // Red is in the lowest byte and blue in the highest of the three. 255, 128, 0 gives 255 + 256
    // * 128 = 33023. Clamping keeps one channel from spilling into the next.
    return makeLong(c(r) + 256 * c(g) + 65536 * c(b));
}

}  // namespace fn

// --- the table of functions -------------------------------------------------------

namespace {

using A = const Values&;
// Marks entries whose result type follows from their arguments, as with Mod, and is not fixed in
// advance.
constexpr VType kNum = VType::Any;

// Must stay sorted by name in lower case, because findFunction searches it by halves and a
// misplaced entry may not be found. The lambdas index their arguments without checking;
// callFunction tests the number first. "date" and "time" accept 1 to 3 by count, so they answer
// two arguments with a null themselves.
const FunctionEntry kTable[] = {
    {"abs", 1, 1, kNum, true, [](A a) { return fn::Abs(a[0]); }},
    {"ceiling", 1, 1, kNum, true, [](A a) { return fn::Ceiling(a[0]); }},
    {"date", 1, 3, VType::Date, false,
     [](A a) { return a.size() == 1 ? fn::Date(a[0]) : a.size() == 3 ? fn::Date(a[0], a[1], a[2]) : Value::null(VType::Date); }},
    {"datetime", 1, 2, VType::DateTime, false,
     [](A a) { return a.size() == 1 ? fn::DateTime(a[0]) : fn::DateTime(a[0], a[1]); }},
    {"day", 1, 1, VType::Integer, false, [](A a) { return fn::Day(a[0]); }},
    {"daynumber", 1, 1, VType::Integer, false, [](A a) { return fn::DayNumber(a[0]); }},
    {"daysafter", 2, 2, VType::Long, false, [](A a) { return fn::DaysAfter(a[0], a[1]); }},
    {"dec", 1, 1, VType::Decimal, false, [](A a) { return fn::Dec(a[0]); }},
    {"double", 1, 1, VType::Double, false, [](A a) { return fn::Double(a[0]); }},
    {"fill", 2, 2, VType::String, false, [](A a) { return fn::Fill(a[0], a[1]); }},
    {"hour", 1, 1, VType::Integer, false, [](A a) { return fn::Hour(a[0]); }},
    {"int", 1, 1, kNum, true, [](A a) { return fn::Int(a[0]); }},
    {"integer", 1, 1, VType::Integer, false, [](A a) { return fn::Integer(a[0]); }},
    {"isdate", 1, 1, VType::Boolean, false, [](A a) { return fn::IsDate(a[0]); }},
    {"isnull", 1, 1, VType::Boolean, false, [](A a) { return fn::IsNull(a[0]); }},
    {"isnumber", 1, 1, VType::Boolean, false, [](A a) { return fn::IsNumber(a[0]); }},
    {"left", 2, 2, VType::String, false, [](A a) { return fn::Left(a[0], a[1]); }},
    {"lefta", 2, 2, VType::String, false, [](A a) { return fn::LeftA(a[0], a[1]); }},
    {"lefttrim", 1, 2, VType::String, false,
     [](A a) { return a.size() == 1 ? fn::LeftTrim(a[0]) : fn::LeftTrim(a[0], a[1]); }},
    {"len", 1, 1, VType::Long, false, [](A a) { return fn::Len(a[0]); }},
    {"lena", 1, 1, VType::Long, false, [](A a) { return fn::LenA(a[0]); }},
    {"long", 1, 1, VType::Long, false, [](A a) { return fn::Long(a[0]); }},
    {"lower", 1, 1, VType::String, false, [](A a) { return fn::Lower(a[0]); }},
    {"mid", 2, 3, VType::String, false,
     [](A a) { return a.size() == 2 ? fn::Mid(a[0], a[1]) : fn::Mid(a[0], a[1], a[2]); }},
    {"mida", 2, 3, VType::String, false,
     [](A a) { return a.size() == 2 ? fn::MidA(a[0], a[1]) : fn::MidA(a[0], a[1], a[2]); }},
    {"minute", 1, 1, VType::Integer, false, [](A a) { return fn::Minute(a[0]); }},
    {"mod", 2, 2, kNum, true, [](A a) { return fn::Mod(a[0], a[1]); }},
    {"month", 1, 1, VType::Integer, false, [](A a) { return fn::Month(a[0]); }},
    {"now", 0, 0, VType::Time, false, [](A) { return fn::Now(); }},
    {"number", 1, 1, kNum, true, [](A a) { return fn::Number(a[0]); }},
    {"pos", 2, 3, VType::Long, false,
     [](A a) { return a.size() == 2 ? fn::Pos(a[0], a[1]) : fn::Pos(a[0], a[1], a[2]); }},
    {"posa", 2, 3, VType::Long, false,
     [](A a) { return a.size() == 2 ? fn::PosA(a[0], a[1]) : fn::PosA(a[0], a[1], a[2]); }},
    {"relativedate", 2, 2, VType::Date, false, [](A a) { return fn::RelativeDate(a[0], a[1]); }},
    {"replace", 4, 4, VType::String, false, [](A a) { return fn::Replace(a[0], a[1], a[2], a[3]); }},
    {"rgb", 3, 3, VType::Long, false, [](A a) { return fn::Rgb(a[0], a[1], a[2]); }},
    {"right", 2, 2, VType::String, false, [](A a) { return fn::Right(a[0], a[1]); }},
    {"righta", 2, 2, VType::String, false, [](A a) { return fn::RightA(a[0], a[1]); }},
    {"righttrim", 1, 2, VType::String, false,
     [](A a) { return a.size() == 1 ? fn::RightTrim(a[0]) : fn::RightTrim(a[0], a[1]); }},
    {"round", 2, 2, kNum, true, [](A a) { return fn::Round(a[0], a[1]); }},
    {"second", 1, 1, VType::Integer, false, [](A a) { return fn::Second(a[0]); }},
    {"sign", 1, 1, VType::Integer, false, [](A a) { return fn::Sign(a[0]); }},
    {"space", 1, 1, VType::String, false, [](A a) { return fn::Space(a[0]); }},
    {"sqrt", 1, 1, kNum, true, [](A a) { return fn::Sqrt(a[0]); }},
    {"string", 1, 2, VType::String, false,
     [](A a) { return a.size() == 1 ? fn::String(a[0]) : fn::String(a[0], a[1]); }},
    {"time", 1, 3, VType::Time, false,
     [](A a) { return a.size() == 1 ? fn::Time(a[0]) : a.size() == 3 ? fn::Time(a[0], a[1], a[2]) : Value::null(VType::Time); }},
    {"today", 0, 0, VType::Date, false, [](A) { return fn::Today(); }},
    {"trim", 1, 2, VType::String, false, [](A a) { return a.size() == 1 ? fn::Trim(a[0]) : fn::Trim(a[0], a[1]); }},
    {"truncate", 2, 2, kNum, true, [](A a) { return fn::Truncate(a[0], a[1]); }},
    {"upper", 1, 1, VType::String, false, [](A a) { return fn::Upper(a[0]); }},
    {"year", 1, 1, VType::Integer, false, [](A a) { return fn::Year(a[0]); }},
};

}  // namespace

const FunctionEntry* findFunction(std::string_view name) {
    // Names are matched without regard to ASCII case, on a lowered copy, since the table is in
    // lower case.
    std::string n(name);
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto it = std::lower_bound(std::begin(kTable), std::end(kTable), n,
                               [](const FunctionEntry& e, const std::string& k) { return std::string_view(e.name) < k; });
    // lower_bound gives the first name not less than n, which may be a different one, hence the
    // comparison. The pointer leads into the static table, so callers do not free it.
    return it != std::end(kTable) && it->name == n ? &*it : nullptr;
}

Value callFunction(std::string_view name, const Values& args) {
    const FunctionEntry* f = findFunction(name);
    // An unknown name and a wrong number of arguments both give a default Value instead of an
    // exception. Callers that must tell them apart can ask findFunction first.
    if (!f || static_cast<int>(args.size()) < f->minArgs || static_cast<int>(args.size()) > f->maxArgs) return Value();
    return f->call(args);
}

}  // namespace host
