#include "statement/model/WholeWon.h"

#include "statement/model/NumberFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace statement;

// The fast cut must give what TruncateDigits(0, x) gives, bit for bit, including where the
// seven-decimal text rounds a fraction up into the next whole won.
TEST(WholeWonTest, CutsExactlyAsTruncateDigits)
{
    std::vector<long double> values = {
        0, -0.0L, 0.3L, -0.3L, 0.9L, -0.9L, 0.95L, 0.9499999L, 0.99999994L, 0.99999995L, -0.9999995L,
        2.99999999L, -2.99999999L, 1234.9L, -1234.9L, 2002.5L, 123456789012.6L, 999999999999.96L,
        -99999999999.96L, 99999999.999999L, 100000000.9999996L, 1e15L - 0.5L, 1e15L + 0.5L, 1e18L,
        std::numeric_limits<long double>::infinity(),
    };
    // Products of quantities with three decimals and whole unit prices, as the lines hold them,
    // and values just below whole numbers at every magnitude.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const double quantity = static_cast<double>(static_cast<long long>(random() % 20000001) - 10000000) / 1000.0;
        const double price = static_cast<double>(random() % 100000000);
        values.push_back(static_cast<long double>(quantity) * price);
    }
    for (int exponent = 0; exponent < 15; ++exponent)
        for (long double below : {1e-9L, 4e-8L, 5e-8L, 6e-8L, 4e-7L, 5e-7L, 4e-6L, 5e-6L, 4e-5L, 4e-4L, 4e-3L, 5e-3L, 0.04L, 0.05L, 0.1L}) {
            const long double whole = std::pow(10.0L, exponent) + 7;
            values.push_back(whole - below);
            values.push_back(-(whole - below));
        }
    // Fractions above 0.9, where the text may carry: at the carry threshold of every magnitude
    // tier (1 - 5 / 10^(decimals + 1)), the long doubles right around it, and random fractions.
    for (long double base : {0.0L, 1.0L, 77.0L, 12345678.0L, 99999999.0L, 100000000.0L, 123456789.0L,
                             999999999.0L, 1e9L, 5e9L, 1e10L, 7e10L, 1e11L, 3e11L, 1e12L, 4e12L, 1e14L,
                             999999999999999.0L - 1}) {
        for (int decimals = 1; decimals <= 7; ++decimals) {
            const long double threshold = 1.0L - 5.0L / std::pow(10.0L, decimals + 1);
            long double below = base + threshold;
            long double above = below;
            for (int step = 0; step < 4; ++step) {
                below = std::nextafter(below, 0.0L);
                above = std::nextafter(above, 1e16L);
                for (long double v : {below, above, base + threshold}) {
                    values.push_back(v);
                    values.push_back(-v);
                }
            }
        }
        for (long double f : {0.9L, 0.9000001L, 0.95L, 0.9999999L, 0.99999994L, 0.99999995L, 0.99999996L,
                              0.999999999L, 0.5L}) {
            values.push_back(base + f);
            values.push_back(-(base + f));
        }
    }
    for (int i = 0; i < 200000; ++i) {
        const long double fraction = 0.9L + static_cast<long double>(random() % 100000000000ULL) / 1e12L;
        const long double whole = static_cast<long double>(random() % 1000000000000000ULL);
        const long double v = std::trunc(whole / std::pow(10.0L, static_cast<long double>(random() % 15))) + fraction;
        values.push_back(v);
        values.push_back(-v);
    }
    for (long double x : values) {
        const long double expected = TruncateDigits(0, x);
        const long double actual = CutToWholeWon(x);
        ASSERT_EQ(actual, expected) << static_cast<double>(x);
        ASSERT_EQ(std::signbit(actual), std::signbit(expected)) << static_cast<double>(x);
    }
}
