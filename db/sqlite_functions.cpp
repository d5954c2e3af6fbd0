/*
 * Gives SQLite a set of T-SQL style functions, written as C callbacks that registerSqliteFunctions
 * binds to a connection. A callback reads its arguments straight from SQLite's values, measures
 * strings in characters rather than bytes, and hands back one result, null or error. Dates travel
 * as text in both directions: dateArg parses them into host::DateTime and dt::text writes them
 * out. The callbacks keep no state between calls; getdate alone looks beyond its arguments, at the
 * system clock.
 */
#include "db/sqlite_functions.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "db/datetime_sql.h"
#include "host/text.h"
#include "host/value.h"

namespace db::detail {

namespace {

// The text call comes first because it may convert the value to UTF-8, and the byte count then
// belongs to that converted form. The view points into SQLite's memory, so it must not outlive the
// callback. SQL null gives an empty view.
std::string_view textArg(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    int n = sqlite3_value_bytes(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string_view();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, since callers pass temporaries that are gone when
// the callback returns.
void resultText(sqlite3_context* c, const std::string& s) {
    sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Makes the calling SQL statement fail. SQLite copies the message, so a temporary will do.
void error(sqlite3_context* c, const std::string& msg) {
    sqlite3_result_error(c, msg.data(), static_cast<int>(msg.size()));
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// A date argument: the stored text form.
bool dateArg(sqlite3_context* c, sqlite3_value* v, const char* fn, host::DateTime& out) {
    // Only text values qualify; a number is refused without being parsed. On failure the error is
    // already set and out is untouched, so callers just return.
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        if (auto d = dt::parse(textArg(v))) {
            out = *d;
            return true;
        }
    }
    error(c, std::string(fn) + ": not a date: '" + std::string(textArg(v)) + "'");
    return false;
}

// Byte offset of the character `chars` characters into UTF-8 text s.
std::size_t charOffset(std::string_view s, long long chars) {
    // Each round steps over one lead byte and then its continuation bytes (10xxxxxx). In "é1" (C3
    // A9 31) one character gives offset 2. A count past the end gives s.size(), and zero or less
    // gives 0.
    std::size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --chars;
    }
    return i;
}

// Continuation bytes are left out, so the three bytes of "é1" count as 2.
long long charCount(std::string_view s) {
    long long n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// T-SQL substring: characters start .. start+len-1, counted from 1; the
// part before the first character is simply missing.
std::string substringOf(std::string_view s, long long start, long long len) {
    // The end is worked out before start is clamped, so positions before the first character still
    // use up length: "hello" with start 0 and length 3 has end 3, start becomes 1, and the result
    // is "he".
    long long end = start + len;  // exclusive
    if (start < 1) start = 1;
    if (end <= start) return {};
    std::size_t b = charOffset(s, start - 1);
    std::size_t e = charOffset(s, end - 1);
    return std::string(s.substr(b, e - b));
}

void fnGetdate(sqlite3_context* c, int, sqlite3_value**) {
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&secs, &tm);
    // The time is local to the process, not UTC. std::tm counts years from 1900 and months from 0,
    // hence the two corrections.
    host::DateTime v{host::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday},
                     host::Time{tm.tm_hour, tm.tm_min, tm.tm_sec, 0}};  // whole seconds, as the host's clock
    resultText(c, dt::text(v));
}

void fnDateadd(sqlite3_context* c, int argc, sqlite3_value** argv) {
    std::string unit(textArg(argv[0]));
    // Checked before the null test, so a bad date part is an error even when another argument is
    // null.
    if (!dt::unit(unit)) return error(c, "dateadd: unknown date part '" + unit + "'");
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    host::DateTime x;
    if (!dateArg(c, argv[2], "dateadd", x)) return;
    long long n = sqlite3_value_int64(argv[1]);
    auto r = dt::add(unit, n, x);
    if (!r) return error(c, "dateadd: the result is out of the date range");
    resultText(c, dt::text(*r));
}

void fnDatediff(sqlite3_context* c, int argc, sqlite3_value** argv) {
    std::string unit(textArg(argv[0]));
    if (!dt::unit(unit)) return error(c, "datediff: unknown date part '" + unit + "'");
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    host::DateTime a, b;
    // The short circuit stops at the first bad date, so the error names that one.
    if (!dateArg(c, argv[1], "datediff", a) || !dateArg(c, argv[2], "datediff", b)) return;
    sqlite3_result_int64(c, *dt::diff(unit, a, b));
}

void fnLen(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    sqlite3_result_int64(c, charCount(host::text::paddingTrimmed(textArg(argv[0]))));
}

void fnLeft(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    long long n = sqlite3_value_int64(argv[1]);
    if (n < 0) return error(c, "left: the length must not be negative");
    std::string_view s = textArg(argv[0]);
    // When n exceeds the length, charOffset stops at the end and the whole text comes back.
    resultText(c, std::string(s.substr(0, charOffset(s, n))));
}

void fnRight(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    long long n = sqlite3_value_int64(argv[1]);
    if (n < 0) return error(c, "right: the length must not be negative");
    std::string_view s = textArg(argv[0]);
    long long total = charCount(s);
    // Five characters with n = 2 are cut after the third; n of 5 or more cuts at 0 and keeps the
    // whole text.
    resultText(c, std::string(s.substr(charOffset(s, total > n ? total - n : 0))));
}

void fnSubstring(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    long long len = sqlite3_value_int64(argv[2]);
    // Only the length is refused when negative; a start of zero or below is legal and handled by
    // substringOf.
    if (len < 0) return error(c, "substring: the length must not be negative");
    resultText(c, substringOf(textArg(argv[0]), sqlite3_value_int64(argv[1]), len));
}

void fnDatetime(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(c);
    host::DateTime x;
    if (!dateArg(c, argv[0], "convert", x)) return;
    resultText(c, dt::text(x));
}

// bo_convert_text(x, style, n): convert(char(n), x, style).
void fnConvertText(sqlite3_context* c, int, sqlite3_value** argv) {
    // A null style is not a null result: it means that no style was given.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    long long n = sqlite3_value_int64(argv[2]);
    bool styled = sqlite3_value_type(argv[1]) != SQLITE_NULL;
    std::string out;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER: out = std::to_string(sqlite3_value_int64(argv[0])); break;
        case SQLITE_FLOAT:
            try {
                // If the decimal conversion throws, the number still becomes text, with the six
                // decimals of std::to_string.
                out = host::Decimal::fromDouble(sqlite3_value_double(argv[0])).toString();
            } catch (const std::exception&) {
                out = std::to_string(sqlite3_value_double(argv[0]));
            }
            break;
        default: {
            std::string_view s = textArg(argv[0]);
            auto d = dt::parse(s);
            // A stored date-time without a style reads as style 120.
            if (d && (styled || s.size() > 10)) {
                int style = styled ? sqlite3_value_int(argv[1]) : 120;
                auto f = dt::format(*d, style);
                if (!f) return error(c, "convert: unsupported date style " + std::to_string(style));
                out = *f;
            } else {
                out = std::string(s);
            }
        }
    }
    // Cuts to n characters but does not pad shorter text with blanks.
    resultText(c, out.substr(0, charOffset(out, n)));
    // Text, even when it looks like a stored date-time (style 120).
    sqlite3_result_subtype(c, kPlainTextSubtype);
}

}  // namespace

int registerSqliteFunctions(sqlite3* db) {
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so getdate, whose
    // answer changes, is registered without it.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Fn {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"getdate", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, fnGetdate},
        {"dateadd", 3, pure, fnDateadd},
        {"datediff", 3, pure, fnDatediff},
        {"len", 1, pure, fnLen},
        {"bo_left", 2, pure, fnLeft},
        {"bo_right", 2, pure, fnRight},
        {"substring", 3, pure, fnSubstring},
        {"bo_datetime", 1, pure, fnDatetime},
        {"bo_convert_text", 3, pure, fnConvertText},
    };
    for (const Fn& f : fns) {
        // Registration belongs to this one connection, so another connection needs its own call. A
        // failure ends the loop and leaves the functions before it registered.
        int rc = sqlite3_create_function_v2(db, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace db::detail
