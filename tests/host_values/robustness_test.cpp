// Random short texts through the parsers, formats and text order: every call
// must end and give an answer (a brief fuzz run with a fixed seed).
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "host/format.h"
#include "host/functions.h"

using namespace host;

// Feeds 20000 pairs of random texts to the parser, formatter, mask check, text order and byte
// functions. Few results are checked; a call passes by returning, and the only exception allowed
// for is overflow in decimal arithmetic. The fixed seed makes a failing pair come up again.
TEST(Robustness, RandomTextsGiveAnswers) {
    std::mt19937 rng(20240305);
    // Characters are drawn byte by byte, so the three bytes of "中" mostly arrive apart and give
    // broken UTF-8.
    const std::string alphabet = "0123456789.,-+eE #@;\"\\[]ymdhsfa/p%\xE4\xB8\xAD\xff\x80";
    // The length runs from 0 to maxLen - 1, so empty texts occur too.
    auto randomText = [&](int maxLen) {
        std::string s;
        for (int i = static_cast<int>(rng() % static_cast<unsigned>(maxLen)); i > 0; --i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int it = 0; it < 20000; ++it) {
        std::string s = randomText(14), f = randomText(10);
        SCOPED_TRACE("\"" + s + "\" / \"" + f + "\"");
        auto d = Decimal::parse(s);
        if (d) {
            EXPECT_EQ(Decimal::parse(d->toString()), d);  // its text reads back
            try {
                (void)(*d / (d->isZero() ? Decimal(3) : *d));
                (void)(*d * *d);
            } catch (const std::overflow_error&) {
            }
        }
        (void)FormatValue(Value(s), f);
        (void)FormatValue(Value(d.value_or(Decimal())), f);
        (void)FormatValue(Value(DateTime{{2024, 1, 2}, {3, 4, 5, 6}}), f);
        (void)MaskAccepts(f, s);
        int c = compareText(s, f);
        // Equality must not depend on the order of the arguments.
        EXPECT_EQ(c == 0, compareText(f, s) == 0);
        EXPECT_EQ(compareText(s, s), 0);
        (void)gbkToUtf8(s);
        (void)utf8ToGbk(s);
        (void)fn::Date(Value(s));
        (void)Mid(Value(s), Value(static_cast<long>(rng() % 5)), Value(static_cast<long>(rng() % 5) - 1));
        (void)MidA(Value(s), Value(static_cast<long>(rng() % 5)), Value(static_cast<long>(rng() % 5)));
        (void)PosA(Value(s), Value(f), Value(static_cast<long>(rng() % 4)));
    }
}
