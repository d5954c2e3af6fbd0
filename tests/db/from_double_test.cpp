// Decimals read from SQLite's doubles: Decimal::fromDouble must give the
// digits of printf's "%.15g" read back as text, mantissa and scale alike,
// for every double (its fast path scales by powers of ten instead).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "host/value.h"

using host::Decimal;

namespace {

// The reference result. NaN and the infinities have no decimal text, so they are expected to give
// a default Decimal; an empty result means the number does not fit.
std::optional<Decimal> throughText(double d) {
    if (!std::isfinite(d)) return Decimal();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return Decimal::parse(buf);
}

// Turns the overflow exception into an empty optional, so that both routes report a misfit alike.
// Other exceptions still escape and fail the test.
std::optional<Decimal> fast(double d) {
    try {
        return Decimal::fromDouble(d);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// Compares mantissa and scale separately because equal values are not enough: 2.5 held as 25 at
// scale 1 and as 250 at scale 2 would count as different.
testing::AssertionResult agrees(double d) {
    auto want = throughText(d), got = fast(d);
    if (want.has_value() != got.has_value())
        return testing::AssertionFailure() << d << ": " << (got ? "no overflow" : "overflow") << " where the text "
                                           << (want ? "fits" : "overflows");
    // Two overflows agree. Past this test both optionals hold a value, which the dereferences
    // below rely on.
    if (!want || (want->mantissa() == got->mantissa() && want->scale() == got->scale()))
        return testing::AssertionSuccess();
    char buf[40];
    // Seventeen digits identify a double exactly; fifteen could print two neighbours alike.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return testing::AssertionFailure() << buf << ": got " << got->toString() << " (scale " << got->scale()
                                       << "), want " << want->toString() << " (scale " << want->scale() << ")";
}

TEST(DecimalFromDouble, SameAsTheShortestTextWithFifteenDigits) {
    // The sum is stored as about 0.30000000000000004, and rounding to fifteen digits drops the
    // tail.
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2), *Decimal::parse("0.3"));
    EXPECT_EQ(Decimal::fromDouble(12.25).scale(), 2);
    const double edges[] = {0.0,   -0.0,      1.0,     -1.0,     0.1 + 0.2, 2.675, 1.005, 1e15, 1e-5, 1.5e-20, 1e-8,
                            1e300, 5e-324,    2.5e-19, 0.5e-18,  123456789012345678.0,
                            999999999999999.9, 99999999999999.99, 0.999999999999999, 100000000000000.5,
                            NAN,   INFINITY,  -INFINITY};
    for (double d : edges) EXPECT_TRUE(agrees(d));
    // Around every power of ten, where the digit count changes.
    for (int e = -25; e <= 25; ++e) {
        double p = std::pow(10.0, e);
        // The neighbour just below 1000 is about 999.9999999999999, which rounds up to 1000 at
        // fifteen digits and so gains an integer digit.
        for (double d : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308), -p, 9.5 * p, 0.5 * p})
            EXPECT_TRUE(agrees(d)) << e;
    }
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 gen(20240521);
    long failures = 0;
    // The cap is checked between rounds, so the last round may take the count past ten.
    for (int i = 0; i < 200000 && failures < 10; ++i) {
        std::uint64_t bits = gen();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        auto money = static_cast<long long>(gen() % 2000000000000ULL) - 1000000000000LL;
        // From 10^14 to 10^15 - 1, thus fifteen digits. Adding 0.5 is still exact in a double at
        // this size, which makes a true tie; dividing by 1e3 then generally leaves it slightly
        // off.
        long long half = static_cast<long long>(gen() % 900000000000000ULL) + 100000000000000LL;
        // Any bit pattern; amounts at 0..18 places; products as stored; a
        // half at the sixteenth digit.
        for (double d : {any, static_cast<double>(money) / std::pow(10.0, static_cast<int>(gen() % 19)),
                         static_cast<double>(gen() % 100000) / 4.0 * static_cast<double>(gen() % 100),
                         0.1 * static_cast<double>(gen() % 1000) + 0.2, static_cast<double>(half) + 0.5,
                         (static_cast<double>(half) + 0.5) / 1e3})
            if (!agrees(d)) {
                ADD_FAILURE() << agrees(d).message();
                ++failures;
            }
    }
}

}  // namespace
