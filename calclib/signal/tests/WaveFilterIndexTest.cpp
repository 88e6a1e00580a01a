// The wave filter against a plain pass over its history: many overlapping waves on whole-metre ends, so that
// significant waves share smaller ends, leave the 100 m history while others of the same end stay, and hold
// one another in both directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "calclib/signal/VWaveFilter.h"
#include "calclib/signal/tests/RunStage.h"

namespace
{

VWavePtr Wave(double x1, double y1, double x2, double y2)
{
    VPoint a;
    a.Init(x1, y1);
    VPoint b;
    b.Init(x2, y2);
    return MakeWave(a, b, {});
}

bool OpenOverlap(const VWave& a, const VWave& b)
{
    const auto ra = a.Range();
    const auto rb = b.Range();
    if (ra.left == rb.left && ra.right == rb.right)
        return false;
    return !(ra.right <= rb.left) && ra.left < rb.right;
}

// The filter's rule, with every test a pass over the whole history.
std::vector<VWavePtr> Reference(const std::vector<VWavePtr>& input, double minHeight, double minLength)
{
    std::vector<VWavePtr> out;
    std::vector<VWavePtr> cluster;
    std::deque<VWavePtr> history;
    const auto process = [&]
    {
        for (const VWavePtr& wave : cluster)
        {
            const auto outer = wave->Range();
            const bool rises = wave->Slope() >= 0;
            const bool held = std::any_of(history.begin(), history.end(),
                                          [&](const VWavePtr& inner)
                                          {
                                              const auto r = inner->Range();
                                              const bool significant =
                                                  inner->Length() >= minLength || inner->Height() >= minHeight;
                                              return significant && r.left > outer.left && r.left < outer.right &&
                                                     r.right < outer.right && (inner->Slope() >= 0) != rises;
                                          });
            if (!held)
                out.push_back(wave);
        }
        cluster.clear();
        while (!history.empty() && std::fabs(history.back()->MidCoord() - history.front()->MidCoord()) > 100)
            history.pop_front();
    };
    for (const VWavePtr& wave : input)
    {
        if (std::none_of(cluster.begin(), cluster.end(), [&](const VWavePtr& h) { return OpenOverlap(*wave, *h); }))
            process();
        cluster.push_back(wave);
        history.push_back(wave);
    }
    process();
    return out;
}

// The waves the filter passes of the input, at the end of data.
std::vector<VWavePtr> Filtered(const std::vector<VWavePtr>& input, double minHeight, double minLength)
{
    VWaveFilter filter(VWaveFilterMode::Enabled, minHeight, minLength);
    return RunStage(filter, input);
}

// The same with the filter taking over each wave, as the wave detectors hand their waves on; the caller's pointers
// are left empty.
std::vector<VWavePtr> FilteredTakingOver(const std::vector<VWavePtr>& input, double minHeight, double minLength)
{
    VWaveFilter filter(VWaveFilterMode::Enabled, minHeight, minLength);
    std::vector<VWavePtr> given = input;
    for (VWavePtr& wave : given)
    {
        filter.Take(std::move(wave));
        EXPECT_EQ(wave, nullptr);
    }
    return RunStage(filter, std::vector<VWavePtr>{});
}

} // namespace

TEST(WaveFilterIndex, AgreesWithAPassOverTheHistory)
{
    std::mt19937 random(7);
    for (const double direction : {1.0, -1.0})
    {
        std::vector<VWavePtr> input;
        double x = 0;
        for (int i = 0; i < 3000; ++i)
        {
            // Mostly forward along the way, now and then a step back; ends on whole metres.
            x += direction * (static_cast<double>(random() % 7) - 1);
            const double length = static_cast<double>(random() % 12);
            const double y1 = static_cast<double>(random() % 9);
            const double y2 = static_cast<double>(random() % 9);
            input.push_back(random() % 2 ? Wave(x, y1, x + length, y2) : Wave(x + length, y1, x, y2));
            // Now and then a wave over a stretch 100 m and more back, whose inner waves are partly forgotten.
            if (random() % 40 == 0)
                input.push_back(
                    Wave(x - direction * 160, y1, x - direction * static_cast<double>(95 + random() % 15), y2));
        }
        const std::vector<VWavePtr> out = Filtered(input, 5, 6);
        const std::vector<VWavePtr> expected = Reference(input, 5, 6);
        EXPECT_LT(out.size(), input.size());
        EXPECT_EQ(out, expected) << direction;
        EXPECT_EQ(FilteredTakingOver(input, 5, 6), out) << direction;
    }
}

TEST(WaveFilterIndex, AgreesWithAPassOverTheHistoryOnTheFindersWaves)
{
    // As the wave finder makes them: each new extremum paired with itself and the earlier ones, newest first, so
    // that the waves of one cluster share their later end. Coordinates now and then step back or are undefined.
    std::mt19937 random(11);
    for (const double direction : {1.0, -1.0})
    {
        std::vector<VWavePtr> input;
        std::vector<VPoint> extremums;
        double x = 0;
        for (int i = 0; i < 600; ++i)
        {
            x += direction * (static_cast<double>(random() % 4) - 0.5);
            VPoint point;
            point.Init(random() % 50 == 0 ? std::nan("") : x, static_cast<double>(random() % 13));
            extremums.push_back(point);
            const std::size_t oldest = extremums.size() > 15 ? extremums.size() - 15 : 0;
            for (std::size_t k = extremums.size(); k > oldest; --k)
                input.push_back(MakeWave(extremums[k - 1], point, {}));
        }
        const std::vector<VWavePtr> out = Filtered(input, 6, 6);
        const std::vector<VWavePtr> expected = Reference(input, 6, 6);
        EXPECT_LT(out.size(), input.size());
        EXPECT_GT(out.size(), input.size() / 20);
        EXPECT_EQ(out, expected) << direction;
        EXPECT_EQ(FilteredTakingOver(input, 6, 6), out) << direction;
    }
}

TEST(WaveFilterIndex, WavesThatLeftTheHistoryBetweenHeldOnesHideNothing)
{
    // Many short waves that leave the history while a long wave that arrived after them, with a smaller end
    // below theirs, stays; the long wave still holds the longer opposite wave over it.
    std::vector<VWavePtr> input;
    for (int i = 0; i < 80; ++i)
        input.push_back(Wave(110 + 0.1 * i, 0, 110.05 + 0.1 * i, 10));
    input.push_back(Wave(100, 0, 200, 10));
    for (int j = 0; j < 4; ++j)
        input.push_back(Wave(230 + j, 0, 230.05 + j, 10));
    const VWavePtr over = Wave(90, 10, 210, 0);
    input.push_back(over);

    const std::vector<VWavePtr> out = Filtered(input, 5, 6);
    EXPECT_EQ(out, Reference(input, 5, 6));
    EXPECT_EQ(std::count(out.begin(), out.end(), over), 0);
}
