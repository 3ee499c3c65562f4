#include <gtest/gtest.h>

#include <array>

#include "platform/SecureRandom.h"
#include "rtl/Exception.h"

TEST(SecureRandom, UniformStaysInRangeAndIsEven) {
    EXPECT_THROW(SecureRandom::Uniform(0), Exception);
    EXPECT_EQ(SecureRandom::Uniform(1), 0u);

    // Chi-square over 36 buckets (35 degrees of freedom): 90 is exceeded with a probability near 1e-6.
    constexpr int kBuckets = 36, kDraws = 36000;
    std::array<int, kBuckets> counts{};
    for (int i = 0; i < kDraws; ++i) {
        const auto v = SecureRandom::Uniform(kBuckets);
        ASSERT_LT(v, static_cast<unsigned>(kBuckets));
        ++counts[v];
    }
    const double expected = double(kDraws) / kBuckets;
    double chi2 = 0;
    for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi2, 90.0);

    // A bound near 2^32 rejects most of the range; the values must still come out below it.
    for (int i = 0; i < 100; ++i) EXPECT_LT(SecureRandom::Uniform(0x80000001u), 0x80000001u);
}
