// Date arithmetic and the date texts of the database layer: the form dates
// are stored in on SQLite, and the Transact-SQL dateadd/datediff/convert
// semantics both backends supply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/value.h"

namespace db::dt {

// "yyyy-mm-dd" or "yyyy/mm/dd", optionally followed by ' ' or 'T' and
// "hh:mm[:ss[.ffffff]]". Answers nothing for any other text or a date that
// does not exist.
std::optional<host::DateTime> parse(std::string_view text);

// Stored form: "yyyy-mm-dd hh:mm:ss", with ".ffffff" when there are
// microseconds.
std::string text(const host::DateTime& v);
std::string text(const host::Date& d);   // "yyyy-mm-dd 00:00:00"
std::string text(const host::Time& t);   // "hh:mm:ss[.ffffff]"

int daysInMonth(int year, int month);
long long daysFromCivil(int y, int m, int d);  // days since 1970-01-01
host::Date civilFromDays(long long days);

// Canonical unit name ("day", "month", ...) for a T-SQL date part name,
// or nullptr.
const char* unit(std::string_view name);

// dateadd(unit, n, v); a month/quarter/year step keeps the day but clamps
// it to the last day of the target month. Empty when the unit is unknown or
// the result leaves years 1..9999.
std::optional<host::DateTime> add(std::string_view unit, long long n, const host::DateTime& v);
// datediff(unit, a, b): the number of unit boundaries crossed from a to b.
std::optional<long long> diff(std::string_view unit, const host::DateTime& a, const host::DateTime& b);

// convert(char(n), v, style) for the date styles; empty for an unknown style.
std::optional<std::string> format(const host::DateTime& v, int style);

}  // namespace db::dt
