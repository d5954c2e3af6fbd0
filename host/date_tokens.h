// The date and time tokens that display formats and edit masks share
// (host/format.cpp reads them): one reading of "mm" for both.
#pragma once

#include <string>
#include <vector>

namespace host::detail {

struct DateToken {
    char kind = 0;  // 0 literal, 'y' 'M' (month) 'n' (minute) 'd' 'h' 's' 'f' 'a' (am/pm) 'p' (a/p)
    int count = 0;  // letters in the format
    std::string text;  // literal text
};

// The tokens of a date format: yyyy yy mmmm mmm mm m dddd ddd dd d hh h ss s
// f..ffffff am/pm a/p, "quoted" and \x literals, [shortdate] [longdate]
// [date] [time]; "mm" and "m" are minutes after an hour or before seconds.
std::vector<DateToken> dateFormatTokens(const std::string& format);

}  // namespace host::detail
