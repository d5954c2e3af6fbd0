// Display formats and edit masks of the host.
//
// Number formats are built from # (optional digit), 0 (required digit),
// ',' (group the integer digits by three) and '.' (decimal point), with
// literal text before and after ("\x", "quoted" or plain characters), '%'
// (the value times 100), and up to four sections separated by ';':
// positive;negative;zero;null. "0.##" drops a decimal point with no digit
// after it. Date formats use yyyy yy mmmm mmm mm m dddd ddd dd d hh h mm m
// (minutes after an hour or before seconds) ss s f..ffffff am/pm, and the
// names [shortdate] (yyyy-mm-dd), [longdate], [date], [time] (hh:mm:ss).
// "[general]" or an empty format gives the value's plain text.
#pragma once

#include <string>

#include "host/value.h"

namespace host {

// The text of a value in a display format. A value that does not fit the
// format (a date in a number format, a text that is not a number in a
// number format, ...) gives "". A null gives "" (or the fourth section of
// a number format when it has one).
std::string FormatValue(const Value& v, const std::string& format);

// Whether an edit-mask control accepts an entered text: date and time
// masks ("yyyy-mm-dd", "hh:mm:ss") need a valid date or time laid out as
// the mask; numeric masks ("#,##0.00", "0.000") take an optional sign, at
// most as many integer digits as the mask has places (group separators
// ignored) and at most its decimals; text masks take '#' digit, 'a' letter
// or digit, 'x' '!' '^' any character, others literally. An empty or blank
// text (no entry) is accepted.
bool MaskAccepts(const std::string& mask, const std::string& text);

}  // namespace host
