// Display formats and edit masks.
#include <gtest/gtest.h>

#include "host/format.h"

using host::Date;
using host::DateTime;
using host::Decimal;
using host::FormatValue;
using host::MaskAccepts;
using host::Time;
using host::Value;
using host::VType;

namespace {
// Checks two uses of format strings: FormatValue turns a value into display text, and MaskAccepts
// decides whether typed text fits an edit mask. Tables pair each value or text with a format and
// the exact expected answer, and a last test crosses broken formats with varied values to show
// that neither call throws. A value that does not suit its format gives empty text. The helper dec
// needs text that parses, since it reads the result directly.
Value dec(const char* s) { return Value(*Decimal::parse(s)); }
}  // namespace

TEST(DisplayFormat, Numbers) {
    struct Case { Value v; const char* format; const char* want; };
    // Sections parted by semicolons serve positive, negative and zero values. A negative section
    // supplies its own sign, so -5 becomes "(5.00)" without a minus. The value is rounded before
    // the sign is chosen, which is why -0.001 gives "0.00". A # shows no digit where there is none
    // to show: 0.5 in "#.00" is ".50", and 2 in "0.##" loses its point too. A % multiplies by 100
    // first, so 0.125 becomes 12.50%.
    const Case cases[] = {
        {dec("1234.5"), "#,##0.00", "1,234.50"},
        {dec("-1234.5"), "#,##0.00", "-1,234.50"},
        {dec("0"), "#,##0.00", "0.00"},
        {dec("-0.001"), "#,##0.00", "0.00"},  // no negative zero
        {dec("0.005"), "#,##0.00", "0.01"},   // half away from zero
        {dec("-0.005"), "#,##0.00", "-0.01"},
        {dec("999.999"), "#,##0.00", "1,000.00"},
        {dec("1234567.891"), "#,###0.00", "1,234,567.89"},
        {dec("12"), "#,###0.00", "12.00"},
        {dec("1234"), "#,##0", "1,234"},
        {dec("0.5"), "#,##0", "1"},
        {dec("-0.4"), "#,##0", "0"},
        {dec("1234.56789"), "#,##0.0000", "1,234.5679"},
        {dec("2"), "#0.0000", "2.0000"},
        {dec("12345.6"), "#0.0000", "12345.6000"},
        {dec("0.25"), "#0.0000", "0.2500"},
        {dec("0.17"), "0.##", "0.17"},
        {dec("2"), "0.##", "2"},
        {dec("2.5"), "0.##", "2.5"},
        {dec("2.999"), "0.##", "3"},
        {dec("1234.5"), "###0", "1235"},
        {dec("0"), "###0", "0"},
        {dec("123456789"), "########,##0", "123,456,789"},
        {dec("1.5"), "0.000", "1.500"},
        {dec("0.5"), "#.00", ".50"},
        {dec("-5"), "#,##0.00;(#,##0.00)", "(5.00)"},
        {dec("5"), "#,##0.00;(#,##0.00)", "5.00"},
        {dec("0"), "#,##0.00;(#,##0.00);\"零\"", "零"},
        {dec("1234.5"), "$#,##0.00", "$1,234.50"},
        {dec("1234.5"), "#,##0.00元", "1,234.50元"},
        {dec("0.125"), "0.00%", "12.50%"},
        {dec("5"), "[red]#,##0", "5"},
        {Value(1234.5), "#,##0.00", "1,234.50"},
        {Value(2.675), "#,##0.00", "2.68"},
        {Value(0.1 + 0.2), "0.##", "0.3"},
        {Value(1234567), "#,##0", "1,234,567"},
        {Value("1234.5"), "#,##0.00", "1,234.50"},
        {Value("abc"), "#,##0.00", ""},
        {Value(""), "#,##0.00", ""},
        {Value(Date{2024, 1, 1}), "#,##0", ""},
        {dec("2.50"), "[general]", "2.5"},
        {Value(0.1 + 0.2), "[General]", "0.3"},
        {dec("2.50"), "", "2.5"},
    };
    for (const auto& c : cases) {
        // The trace uses the value's plain text, so a failing row can be found by its format and
        // input together.
        SCOPED_TRACE(std::string(c.format) + " of " + c.v.str());
        EXPECT_EQ(FormatValue(c.v, c.format), c.want);
    }
}

TEST(DisplayFormat, DatesAndTimes) {
    const Value d(Date{2024, 3, 5});
    const Value dt(DateTime{{2024, 3, 5}, {13, 8, 7, 250000}});
    struct Case { Value v; const char* format; const char* want; };
    // The letter m means minutes beside an hour or a second and the month elsewhere: "yy-m-d h:m"
    // gives month 3 and minute 8. With am/pm the hour is on the 12-hour clock, so 13 becomes 1. A
    // date without a time shows midnight, text that reads as a date is formatted like one, and the
    // number 20240305 is not taken for a date.
    const Case cases[] = {
        {d, "yyyy-mm-dd", "2024-03-05"},
        {d, "yyyy/mm/dd", "2024/03/05"},
        {dt, "yyyy-mm-dd hh:mm:ss", "2024-03-05 13:08:07"},
        {d, "yyyy-mm-dd hh:mm:ss", "2024-03-05 00:00:00"},
        {dt, "[shortdate] [time]", "2024-03-05 13:08:07"},
        {dt, "yyyy-mm-dd", "2024-03-05"},
        {Value(Time{9, 5, 0, 0}), "hh:mm", "09:05"},
        {dt, "yy-m-d h:m", "24-3-5 13:8"},
        {dt, "h:mm am/pm", "1:08 PM"},
        {dt, "mmm d, yyyy dddd", "Mar 5, 2024 Tuesday"},
        {dt, "hh:mm:ss.fff", "13:08:07.250"},
        {dt, "yyyy\"年\"m\"月\"d\"日\"", "2024年3月5日"},
        {Value("2024-03-05"), "yyyy/mm/dd", "2024/03/05"},
        {Value("2024-03-05 13:08:07"), "hh:mm", "13:08"},
        {Value("abc"), "yyyy-mm-dd", ""},
        {dec("20240305"), "yyyy-mm-dd", ""},
        {dt, "[general]", "2024-03-05 13:08:07.250000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " of " + c.v.str());
        EXPECT_EQ(FormatValue(c.v, c.format), c.want);
    }
}

TEST(DisplayFormat, NullShowsNothingOrTheNullSection) {
    EXPECT_EQ(FormatValue(Value::null(VType::Decimal), "#,##0.00"), "");
    EXPECT_EQ(FormatValue(Value::null(VType::Date), "yyyy-mm-dd"), "");
    // The fourth section is the null section; without one a null gives empty text, whatever its
    // type.
    EXPECT_EQ(FormatValue(Value::null(VType::Decimal), "#,##0;-#,##0;0;\"无\""), "无");
}

TEST(DisplayFormat, TextMask) {
    // Each @ takes one character of the text and the dashes are put in between. A number is not
    // taken as text, so the next line expects nothing.
    EXPECT_EQ(FormatValue(Value("13812345678"), "@@@-@@@@-@@@@"), "138-1234-5678");
    EXPECT_EQ(FormatValue(Value(5), "@@@"), "");
}

TEST(EditMask, Accepts) {
    struct Case { const char* mask; const char* text; bool want; };
    // For typing, the digit positions of a number mask are a limit: "#,##0.00" has four before the
    // point and two after, so "12345" and "1234.567" are refused, while "1234.5" passes without
    // its comma and with fewer decimals. Date masks want full width and a real calendar date.
    // Blank text counts as no entry, and "!!!" accepts text shorter than itself.
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-02-29", true},
        {"yyyy-mm-dd", "2023-02-29", false},
        {"yyyy-mm-dd", "2024-13-01", false},
        {"yyyy-mm-dd", "2024-1-05", false},
        {"yyyy-mm-dd", "2024/01/05", false},
        {"yyyy-mm-dd", "2024-01-05x", false},
        {"yyyy-mm-dd", "", true},  // nothing entered
        {"yyyy-mm-dd", "   ", true},
        {"yyyy-mm-dd hh:mm:ss", "2024-01-05 23:59:59", true},
        {"yyyy-mm-dd hh:mm:ss", "2024-01-05 24:00:00", false},
        {"hh:mm", "09:60", false},
        {"#,##0.00", "1,234.56", true},
        {"#,##0.00", "1234.5", true},
        {"#,##0.00", "1234.567", false},
        {"#,##0.00", "12345", false},
        {"#,##0.00", "-5", true},
        {"#,##0.00", "abc", false},
        {"#,##0.00", "1.2.3", false},
        {"###,###.00", "123,456.5", true},
        {"0.000", "1.234", true},
        {"0.000", "1.2345", false},
        {"#,##0", "12.5", false},
        {"###-####", "123-4567", true},
        {"###-####", "12a-4567", false},
        {"!!!", "ab", true},
        {"aaaa", "a1b2", true},
        {"aaaa", "a-b2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " <- \"" + c.text + "\"");
        EXPECT_EQ(MaskAccepts(c.mask, c.text), c.want);
    }
}

TEST(DisplayFormat, MalformedFormatsGiveTextNotFaults) {
    // Covers unclosed quotes and brackets, a backslash with nothing after it, surplus sections and
    // points, overlong letter runs and bytes that are not UTF-8.
    const char* formats[] = {";", ";;;;;", "\"unterminated", "[", "[red", "\\", "#,##0.00\\", "yyyy\"", "@",
                             "0.0.0", ",,,", "#%%%", "[general", "mmmmmmmm", "ffffffffff", "a/p am/pm",
                             "#,##0;", "0e+00", "\xff\xfe"};
    // The long decimal is the largest 128-bit mantissa, 2^127 - 1, at 18 places, so a step that
    // scales it up has no room left.
    const Value values[] = {dec("-1234.5"), Value(0.0), Value("abc"), Value(Date{2024, 3, 5}), Value::null(VType::Decimal),
                            dec("170141183460469231731.687303715884105727")};
    for (const char* f : formats) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(f) + " of " + v.str());
            EXPECT_NO_THROW((void)FormatValue(v, f));
            EXPECT_NO_THROW((void)MaskAccepts(f, v.str()));
        }
    }
    // Times 100 this is 17014118346046923173168.73..., which fits because decimal places can be
    // given up, and it rounds up to ...169. The next value is whole and has no places to give, so
    // the result is empty text instead of an exception.
    EXPECT_EQ(FormatValue(dec("170141183460469231731.687303715884105727"), "0%"), "17014118346046923173169%");
    EXPECT_EQ(FormatValue(dec("170141183460469231731687303715884105727"), "0%"), "");  // beyond the range
}
