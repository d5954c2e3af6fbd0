// Numbers as operators type them, settings as files hold them, and text
// that grows without end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/global.h"
#include "host/controls.h"
#include "host/datawindow.h"
#include "host/format.h"
#include "host/ini.h"
#include "host/value.h"

namespace {

using host::Decimal;
using host::Value;

// Grouping commas count only where they group thousands.
TEST(NumberEntry, GroupingCommasMustBeWellFormed) {
    // Accepted texts are paired with the same number written without commas. The first group may
    // be a lone zero, so "0,500" is 500, while "1.000,5" is refused because its comma comes after
    // the point.
    struct Case {
        const char* text;
        const char* value;  // nullptr: not a number
    } cases[] = {
        {"1,000.00", "1000"},   {"12,345,678", "12345678"}, {"-1,234.5", "-1234.5"},
        {"999", "999"},         {"1,5", nullptr},          {"1,2,3", nullptr},
        {"3,24", nullptr},      {"1,0000", nullptr},       {",100", nullptr},
        {"100,", nullptr},      {"1,,000", nullptr},       {"1234,567", nullptr},
        {"1.000,5", nullptr},   {"0,500", "500"},
    };
    for (const Case& c : cases) {
        auto d = Decimal::parse(c.text);
        if (!c.value) {
            // The streamed text is evaluated only when the check fails, and d holds a number then,
            // so dereferencing it is valid.
            EXPECT_FALSE(d.has_value()) << c.text << " read as " << d->toString();
            // Converting the same text through Value must give zero, not a number salvaged from
            // part of it such as 1 or 15 from "1,5".
            EXPECT_TRUE(Value(std::string(c.text)).dec().isZero()) << c.text;
        } else {
            // ASSERT rather than EXPECT, because the next check dereferences d.
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(*d, *Decimal::parse(c.value)) << c.text;
        }
    }
}

const char* kGrid = R"(grid t_entry
  style: grid
column qty
  type: decimal(2)
  tabsequence: 10
column note
  type: char(10)
  tabsequence: 20
)";

TEST(NumberEntry, AGridRefusesAMisplacedComma) {
    host::DataWindow dw;
    std::string err;
    ASSERT_EQ(dw.Create(kGrid, err), 1) << err;
    dw.InsertRow(0);
    int errors = 0;
    dw.on("itemerror", [&](const host::Values&) {
        ++errors;
        return Value(1);  // silent
    });
    for (const char* bad : {"1,5", "1,2,3", "3,24"}) {
        ASSERT_EQ(dw.OperatorSetCell(1, "qty"), 1);
        ASSERT_EQ(dw.OperatorType(bad), 1);
        EXPECT_EQ(dw.AcceptText(), -1) << bad;
        // The new row's qty starts as null, and a refused entry must leave it so.
        EXPECT_TRUE(dw.GetItemDecimal(1, "qty").isNull()) << bad;
    }
    // One itemerror for each of the three refused texts.
    EXPECT_EQ(errors, 3);
    // The cell is not selected again: after a refusal qty is still the current cell, and new
    // typing replaces the refused text.
    ASSERT_EQ(dw.OperatorType("1,000.25"), 1);
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(dw.GetItemDecimal(1, "qty").dec(), *Decimal::parse("1000.25"));
}

TEST(NumberEntry, AnEditMaskRefusesAMisplacedComma) {
    EXPECT_FALSE(host::EditMaskAccepts("###,##0.00", host::MaskType::Decimal, "1,5"));
    EXPECT_FALSE(host::EditMaskAccepts("###,##0.00", host::MaskType::Decimal, "3,24"));
    EXPECT_TRUE(host::EditMaskAccepts("###,##0.00", host::MaskType::Decimal, "1,000.00"));
    // The mask's comma is optional when typing, and fewer decimals than its two zeros are enough.
    EXPECT_TRUE(host::EditMaskAccepts("###,##0.00", host::MaskType::Decimal, "12.5"));
}

// Settings whose text is no number, or out of range, keep their defaults.
TEST(Settings, OutOfRangeValuesKeepTheirDefaults) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "app.ini").string();
    struct Case {
        const char* key;
        const char* text;
        int expected;
        // A pointer to member lets one table check settings that live in different fields.
        int framework::pub_u_global::*field;
    } cases[] = {
        {"query_day", "99999999999", 30, &framework::pub_u_global::query_day},
        {"query_day", "-5", 30, &framework::pub_u_global::query_day},
        {"query_day", "7", 7, &framework::pub_u_global::query_day},
        {"order_valid_day", "2147483648", 30, &framework::pub_u_global::order_valid_day},
        {"order_valid_day", "12x", 30, &framework::pub_u_global::order_valid_day},
        {"itm_cls_nolen", "0", 2, &framework::pub_u_global::gl_itm_cls_nolen},
        {"itm_cls_nolen", "4294967298", 2, &framework::pub_u_global::gl_itm_cls_nolen},
        {"itm_cls_nolen", "3", 3, &framework::pub_u_global::gl_itm_cls_nolen},
    };
    for (const Case& c : cases) {
        // Start from the defaults, or the 7 read by one case could still be there in the next.
        framework::gvar = framework::pub_u_global{};
        std::filesystem::remove(ini);
        ASSERT_EQ(host::SetProfileString(ini, "app_env", c.key, c.text), 1);
        framework::loadSettings(nullptr, ini);
        EXPECT_EQ(framework::gvar.*(c.field), c.expected) << c.key << "=" << c.text;
    }
    // gvar outlives this test, so the last case's 3 must not reach later ones.
    framework::gvar = framework::pub_u_global{};
    std::filesystem::remove_all(dir);
}

// Joined text in a grid expression is capped like fill() and space().
TEST(TextGrowth, ConcatenationBeyondTheCapIsNull) {
    host::DataWindow dw;
    std::string err;
    ASSERT_EQ(dw.Create(kGrid, err), 1) << err;
    dw.InsertRow(0);
    // 1000 + 1000 characters stay below the cap, so an ordinary join keeps its full length.
    EXPECT_EQ(dw.Describe("Evaluate('len(fill(\"a\", 1000) + fill(\"b\", 1000))', 1)"), "2000");
    // The join asks for 20,000,000 characters and yields null, not a text cut off at the cap.
    EXPECT_EQ(dw.Describe("Evaluate('isnull(fill(\"a\", 10000000) + fill(\"b\", 10000000))', 1)"), "true");
}

}  // namespace
