// Text forms of dates, times and doubles shared by the value conversions,
// the host functions and the display formats.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/value.h"

namespace host::detail {

// "yyyy-mm-dd", "yyyy/mm/dd", "yyyy.mm.dd", "yyyymmdd" (a two-digit year is
// 1950..2049), optionally followed by a time which is then ignored.
std::optional<Date> parseDate(std::string_view text);
// "hh:mm[:ss[.ffffff]]", or a date with an optional time.
std::optional<Time> parseTime(std::string_view text);
// A date with an optional time ("yyyy-mm-dd hh:mm:ss").
std::optional<DateTime> parseDateTime(std::string_view text);

std::string dateText(const Date& d);   // "yyyy-mm-dd"
std::string timeText(const Time& t);   // "hh:mm:ss", ".ffffff" when not zero
std::string doubleText(double d);      // up to 15 significant digits

}  // namespace host::detail
