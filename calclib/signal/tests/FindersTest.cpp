#include <gtest/gtest.h>

#include <vector>

#include "calclib/signal/VFindExtremum.h"
#include "calclib/signal/VFindWave.h"

namespace
{

// Points one metre apart from coordinate 0, with the corrupt flag at the given indices.
VPointSequence Points(const std::vector<double>& values, const std::vector<std::size_t>& corrupt = {})
{
    VPointSequence points;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        VPoint point;
        point.coord = static_cast<double>(i);
        point.value = values[i];
        for (std::size_t c : corrupt)
            point.corrupt = point.corrupt != 0 || c == i ? 1 : 0;
        points.push_back(point);
    }
    return points;
}

// Puts every input into the finder, ends the stream (Clear, then Flush) and takes all it gives out.
template <typename Inputs, typename In, typename Out>
std::vector<Out> RunFinder(VQueuedDataProcessor<In, Out>& finder, const Inputs& inputs)
{
    for (const In& input : inputs)
        finder.Put(input);
    finder.Clear();
    finder.Flush();
    std::vector<Out> found;
    for (; !finder.IsEmpty(); finder.Pop())
        found.push_back(finder.Front());
    return found;
}

std::vector<VExtremumPtr> Extremums(const VPointSequence& points, double halfWindow, double bufferLength)
{
    VFindExtremum finder(halfWindow, bufferLength);
    return RunFinder(finder, points);
}

const std::vector<double> ONE_WAVE{0, 1, 2, 5, 2, 1, 0, -1, -4, -1, 0, 0};

} // namespace

TEST(FindExtremum, FindsStrictPeaksAndTroughs)
{
    const auto found = Extremums(Points(ONE_WAVE), 2.5, 5);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->point.coord, 3);
    EXPECT_EQ(found[0]->sign, 1);
    EXPECT_EQ(found[1]->point.coord, 8);
    EXPECT_EQ(found[1]->sign, -1);
    EXPECT_FALSE(found[0]->points.empty());
}

TEST(FindExtremum, PlateausCorruptWindowsAndShortStreams)
{
    // Two equal tops side by side are both maxima; three in a row leave the middle one out. The zeros at
    // the foot of the bump are minima: strictly below the bump on one side.
    const auto pair = Extremums(Points({0, 0, 0, 1, 3, 3, 2, 1, 0, 0, 0, 0, 0, 0}), 2.5, 5);
    ASSERT_EQ(pair.size(), 4u);
    EXPECT_EQ(pair[0]->point.coord, 2);
    EXPECT_EQ(pair[0]->sign, -1);
    EXPECT_EQ(pair[1]->point.coord, 4);
    EXPECT_EQ(pair[1]->sign, 1);
    EXPECT_EQ(pair[2]->point.coord, 5);
    EXPECT_EQ(pair[2]->sign, 1);
    EXPECT_EQ(pair[3]->point.coord, 8);
    const auto triple = Extremums(Points({0, 0, 0, 1, 3, 3, 3, 1, 0, 0, 0, 0, 0, 0}), 2.5, 5);
    ASSERT_EQ(triple.size(), 4u);
    EXPECT_EQ(triple[1]->point.coord, 4);
    EXPECT_EQ(triple[2]->point.coord, 6);
    // A corrupt point in the window keeps the peak out.
    const auto corrupt = Extremums(Points(ONE_WAVE, {4}), 2.5, 5);
    ASSERT_EQ(corrupt.size(), 1u);
    EXPECT_EQ(corrupt[0]->point.coord, 8);
    // A stream whose span never exceeds the buffer length yields nothing.
    EXPECT_TRUE(Extremums(Points(ONE_WAVE), 2.5, 20).empty());
}

TEST(FindWave, PairsTheNewExtremumWithTheRecentOnes)
{
    VFindWave finder(10, 0, VFindWave::CHECK_INTERMEDIATE);
    const std::vector<VWavePtr> waves = RunFinder(finder, Extremums(Points(ONE_WAVE), 2.5, 5));
    // One zero-length wave per extremum, newest first, then the wave from the peak to the trough.
    ASSERT_EQ(waves.size(), 3u);
    EXPECT_EQ(waves[0]->first.coord, waves[0]->second.coord);
    EXPECT_EQ(waves[1]->first.coord, 8);
    EXPECT_EQ(waves[2]->first.coord, 3);
    EXPECT_EQ(waves[2]->second.coord, 8);
    // The wave's points come from the trough's buffer (which by then starts at the peak), up to 1 m past
    // the wave's end.
    EXPECT_EQ(waves[2]->points.front().coord, 3);
    EXPECT_EQ(waves[2]->points.back().coord, 9);
}
