// Text order of the GBK code page and the GBK edge conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/value.h"

using host::compareText;

namespace {
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
}  // namespace

TEST(GbkText, OrderOfTheCodePage) {
    struct Case { const char* a; const char* b; int want; };
    const Case cases[] = {
        {"阿", "北", -1},
        {"北", "长", -1},
        {"长", "阿", 1},
        {"王", "张", -1},
        {"张", "赵", -1},
        {"北", "北京", -1},
        {"北京", "北京", 0},
        {"z", "阿", -1},       // ASCII before Chinese
        {"A1", "A2", -1},
        {"", "a", -1},
        {"齐", "😀", -1},      // outside GBK: after the code page
        {"😀", "😁", -1},      // ... in a fixed order
        {"\xff", "😀", 1},     // broken UTF-8 last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(compareText(c.a, c.b)), c.want);
        EXPECT_EQ(sign(compareText(c.b, c.a)), -c.want);
    }
}

TEST(GbkText, SortsNamesInPinyinLikeOrder) {
    std::vector<std::string> names = {"张三", "李四", "王五", "赵六", "阿明", "Bob", "陈七"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return compareText(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"Bob", "阿明", "陈七", "李四", "王五", "张三", "赵六"}));
}

TEST(GbkText, Conversions) {
    const std::string text = "商品编码 ABC-123，合计：￥1,000.00";
    EXPECT_EQ(host::gbkToUtf8(host::utf8ToGbk(text)), text);
    EXPECT_EQ(host::utf8ToGbk("中"), "\xD6\xD0");
    EXPECT_EQ(host::gbkToUtf8("\xD6\xD0\xCE\xC4"), "中文");
    EXPECT_EQ(host::utf8ToGbk("a😀b"), "a?b");
    EXPECT_EQ(host::gbkToUtf8("a\xFF" "b"), "a?b");
    EXPECT_EQ(host::gbkLength("中文abc"), 7u);
    EXPECT_EQ(host::gbkLength("a😀"), 2u);  // as its '?' in GBK
    EXPECT_EQ(host::gbkLength(text), host::utf8ToGbk(text).size());
}

TEST(GbkText, BrokenUtf8ComparesAndEnds) {
    struct Case { const char* a; const char* b; int want; };
    const Case cases[] = {
        {"\xE4\xB8" "a", "\xE4\xB8" "b", -1},      // a cut character, then different text
        {"\xB8\xB8\x80", "\xB8\xB8\x81", -1},      // stray continuation bytes differ late
        {"x\xB8\xB8\x80", "x\xB8\xB8\x81", -1},
        {"\x80", "\x81", -1},                        // different broken bytes are not equal
        {"\xE4\xB8", "\xE4\xB8", 0},
        {"\xE4\xB8\xAD", "\xE4\xB8", 1},            // a cut-off copy sorts first, like a prefix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.a)) + " vs " + ::testing::PrintToString(std::string(c.b)));
        EXPECT_EQ(sign(compareText(c.a, c.b)), c.want);
        EXPECT_EQ(sign(compareText(c.b, c.a)), -c.want);
    }
}
