#include "calclib/signal/HaarWavelet.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(HaarWavelet, TransformsAndRestoresTheWorkedExample)
{
    EXPECT_EQ(HaarForward({4, 2, 6, 8}), (std::deque<double>{1, -1, -2, 5}));
    EXPECT_EQ(HaarInverse({1, -1, -2, 5}), (std::deque<double>{4, 2, 6, 8}));
}

TEST(HaarWavelet, ShortAndConstantSequences)
{
    EXPECT_TRUE(HaarForward({}).empty());
    EXPECT_TRUE(HaarInverse({}).empty());
    EXPECT_EQ(HaarForward({3}), (std::deque<double>{3}));
    EXPECT_EQ(HaarInverse({3}), (std::deque<double>{3}));
    std::deque<double> expected(7, 0.0);
    expected.push_back(2.5);
    EXPECT_EQ(HaarForward(std::deque<double>(8, 2.5)), expected);
    // An odd length drops the unpaired value; the inverse of a length that is not a power of two is longer
    // than its input and reads no coefficient it was not given.
    EXPECT_EQ(HaarForward({1, 3, 100}), (std::deque<double>{-1, 2}));
    EXPECT_EQ(HaarInverse({1, 2, 3, 4, 5}).size(), 8u);
}

TEST(HaarWavelet, ABlockOf1024RoundTrips)
{
    std::deque<double> block;
    for (int i = 0; i < 1024; ++i)
        block.push_back(std::sin(i * 0.05) * 10 + (i % 7));
    const std::deque<double> back = HaarInverse(HaarForward(block));
    ASSERT_EQ(back.size(), block.size());
    for (std::size_t i = 0; i < block.size(); ++i)
        EXPECT_NEAR(back[i], block[i], 1e-9);
}
