// The host's script functions: conversions, text, dates and numbers.
//
// Every function takes and answers Values and follows the host's null rule:
// a null argument gives a null result (of the function's result type),
// except IsNull. Positions and lengths are 1-based and count characters;
// the ...A variants (LenA, LeftA, RightA, MidA, PosA) count the bytes of the
// GBK form, a Chinese character counting two.
//
// The functions live in host::fn. All of them except Date, Time and
// DateTime are also brought into host itself (host::Dec, host::Mid, ...);
// those three share their names with the value types and are called as
// host::fn::Date(...), host::fn::Time(...), host::fn::DateTime(...).
#pragma once

#include <optional>
#include <string_view>

#include "host/value.h"

namespace host {

// The clock that Today and Now read, and every stamp the system writes. A
// pinned time stays until it is cleared with nullopt (back to the system's
// local time, in whole seconds).
void setClock(std::optional<DateTime> fixed);
DateTime clockNow();

// Days since 1970-01-01 of a date, and back (proleptic Gregorian).
long long dayNumber(const Date& d);
Date dateFromDayNumber(long long days);

namespace fn {

// --- conversions -----------------------------------------------------------
Value Dec(const Value& v);      // text that is not a number gives 0
Value Long(const Value& v);     // truncates; 32-bit like the host
Value Integer(const Value& v);  // truncates; 16-bit like the host
Value Double(const Value& v);
Value String(const Value& v);
// Formatted with a display format (see host/format.h); a value that does
// not fit the format gives the empty text.
Value String(const Value& v, const Value& format);

// --- text ------------------------------------------------------------------
// Blanks at both ends (or at one end) removed; with allWhitespace true also
// tabs and line ends.
Value Trim(const Value& s, const Value& allWhitespace = Value(false));
Value LeftTrim(const Value& s, const Value& allWhitespace = Value(false));
Value RightTrim(const Value& s, const Value& allWhitespace = Value(false));
Value Left(const Value& s, const Value& n);    // n <= 0 gives ""
Value Right(const Value& s, const Value& n);   // n <= 0 gives ""
// From start (1-based) to the end, or length characters; a start before 1
// or past the end, or a negative length, gives "".
Value Mid(const Value& s, const Value& start);
Value Mid(const Value& s, const Value& start, const Value& length);
// Position of the first occurrence of search in s at or after start; 0
// when not found, for an empty search, and for a start before 1.
Value Pos(const Value& s, const Value& search);
Value Pos(const Value& s, const Value& search, const Value& start);
Value Len(const Value& s);
Value LenA(const Value& s);
// Byte variants: a character that would be cut in half is left out.
Value LeftA(const Value& s, const Value& n);
Value RightA(const Value& s, const Value& n);
Value MidA(const Value& s, const Value& start);
Value MidA(const Value& s, const Value& start, const Value& length);
Value PosA(const Value& s, const Value& search);
Value PosA(const Value& s, const Value& search, const Value& start);
Value Upper(const Value& s);  // ASCII letters; Chinese text is unchanged
Value Lower(const Value& s);
// Replaces n characters from start with replacement; a start past the end
// appends, a start before 1 counts as 1, a negative n as 0.
Value Replace(const Value& s, const Value& start, const Value& n, const Value& replacement);
Value Fill(const Value& chars, const Value& n);  // n characters of chars repeated
Value Space(const Value& n);

// --- tests -----------------------------------------------------------------
Value IsNumber(const Value& v);  // text that Dec reads as a number; numbers
Value IsDate(const Value& v);    // text holding a valid date; dates
Value IsNull(const Value& v);    // never null

// --- dates -----------------------------------------------------------------
Value Today();  // the date of the clock
Value Now();    // the time of day of the clock (a Time, as in the host)
// Date of a text ("yyyy-mm-dd", "yyyy/mm/dd", with or without a time), of
// a datetime, or of year, month and day. A text or numbers that are not a
// valid date give 1900-01-01.
Value Date(const Value& v);
Value Date(const Value& year, const Value& month, const Value& day);
Value DateTime(const Value& v);  // text, date (at 00:00:00) or datetime
Value DateTime(const Value& date, const Value& time);
Value Time(const Value& v);      // text ("hh:mm:ss") or datetime
Value Time(const Value& hour, const Value& minute, const Value& second);
Value RelativeDate(const Value& date, const Value& days);  // a Date
Value DaysAfter(const Value& from, const Value& to);       // to - from in days
Value Year(const Value& date);
Value Month(const Value& date);
Value Day(const Value& date);

Value Hour(const Value& time);    // of a time, a datetime or a text
Value Minute(const Value& time);
Value Second(const Value& time);
Value DayNumber(const Value& date);  // the day of the week, 1 Sunday .. 7 Saturday

// --- numbers ---------------------------------------------------------------
// A number as it is: a double stays a double, anything else is a decimal.
Value Number(const Value& v);
// Rounded (half away from zero) or truncated to n decimal places (n may be
// negative); the result is a decimal.
Value Round(const Value& x, const Value& n);
Value Truncate(const Value& x, const Value& n);
Value Abs(const Value& x);
// Remainder of x / y with the sign of x; null when y is 0.
Value Mod(const Value& x, const Value& y);
// The largest whole number not above x / the smallest not below it.
Value Int(const Value& x);
Value Ceiling(const Value& x);
Value Sign(const Value& x);  // -1, 0 or 1
Value Sqrt(const Value& x);  // null for a negative x
// A colour of red, green and blue (0..255 each): r + 256 g + 65536 b.
Value Rgb(const Value& r, const Value& g, const Value& b);

}  // namespace fn

// --- the table of functions ---------------------------------------------------
// Every function above once, by its name in lower case, with its argument
// counts: scripts that call a function by name and the grid's expression
// language both find it here, so the two never differ. `numericResult`:
// the result is a double for a double argument, a decimal otherwise.
struct FunctionEntry {
    const char* name;
    int minArgs, maxArgs;
    VType result;             // VType::Any: see numericResult
    bool numericResult;
    Value (*call)(const Values& args);
};
// nullptr when there is no function of that name (any case).
const FunctionEntry* findFunction(std::string_view name);
// Calls a function by name; null when there is none or the count of
// arguments does not fit.
Value callFunction(std::string_view name, const Values& args);


using fn::Abs;
using fn::Ceiling;
using fn::DayNumber;
using fn::Hour;
using fn::Int;
using fn::Minute;
using fn::Number;
using fn::Rgb;
using fn::Second;
using fn::Sign;
using fn::Sqrt;
using fn::DaysAfter;
using fn::Day;
using fn::Dec;
using fn::Double;
using fn::Fill;
using fn::Integer;
using fn::IsDate;
using fn::IsNull;
using fn::IsNumber;
using fn::Left;
using fn::LeftA;
using fn::LeftTrim;
using fn::Len;
using fn::LenA;
using fn::Long;
using fn::Lower;
using fn::Mid;
using fn::MidA;
using fn::Mod;
using fn::Month;
using fn::Now;
using fn::Pos;
using fn::PosA;
using fn::RelativeDate;
using fn::Replace;
using fn::Right;
using fn::RightA;
using fn::RightTrim;
using fn::Round;
using fn::Space;
using fn::String;
using fn::Today;
using fn::Trim;
using fn::Truncate;
using fn::Upper;
using fn::Year;

}  // namespace host
