/*
 * Checks the gauge-difference, sleeper-gap and external-wear calculations on synthetic rides whose
 * right answers can be worked out by hand or by a plain reference loop. Three tests lay channels,
 * given as functions of the coordinate, on a ride from 500 to 550 m and pass them to the
 * calculation with a fresh output. Two of these compare values and corrupt marks, the third reads
 * the runs found in a list. The last test builds its own coordinates, since the shared ride can
 * only rise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VGaugeDifference.h"

namespace
{

constexpr std::uint64_t N = 201; // 0.25 m apart: 50 m

struct Ride
{
    VAbsCoordData coords;
    // Held by pointer so that the references Add has returned stay valid when a later Add makes
    // the vector grow.
    std::vector<std::unique_ptr<VParameter>> channels;

    Ride()
    {
        coords.Create(N, 0, 0.0);
        for (std::uint64_t i = 0; i < N; ++i)
            coords.GetItem(i) = 500 + 0.25 * static_cast<double>(i);
    }

    VParameter& Add(const std::function<float(double)>& f)
    {
        auto p = std::make_unique<VParameter>();
        p->Create(N, 0, 0.0f);
        for (std::uint64_t i = 0; i < N; ++i)
            p->GetItem(i) = f(coords.GetItem(i));
        // The values were written through GetItem references, so the caches are reset before a
        // calculation reads the channel.
        p->ResetCaches();
        channels.push_back(std::move(p));
        return *channels.back();
    }

    // The returned function keeps this and the address of p, not copies, so the ride and the
    // channel must outlive it. Later changes to either show up in the points it gives.
    VPointAt PointsOf(const VParameter& p) const
    {
        return [this, &p](std::uint64_t i)
        {
            VPoint point;
            point.InitFlagged(coords.GetItem(i), p.GetItem(i), p.IsCorrupt(i) ? 1 : 0);
            return point;
        };
    }
};

float Constant1520(double)
{
    return 1520;
}

} // namespace

TEST(GaugeDifference, DifferenceAndSpreadOfTheChannelMeans)
{
    Ride ride;
    VParameter& width = ride.Add(Constant1520);
    VParameter& front = ride.Add([](double) { return 1523.0f; });
    VParameter& back = ride.Add([](double) { return 1526.0f; });
    VParameter& ppr = ride.Add([](double) { return 1540.0f; });
    const VGaugeChannels channels{&width, &front, &back, &ppr};
    VParameter diff;
    ASSERT_TRUE(CalcDiffWidth(channels, false, ride.coords, diff));
    VParameter spread;
    ASSERT_TRUE(CalcNshabSdmi(channels, false, ride.coords, spread));
    // The largest mean less the smallest: 1526 - 1520 = 6. The 1540 of the fourth channel stays
    // out because the option is false.
    EXPECT_FLOAT_EQ(diff.GetItem(100), 6);
    EXPECT_FALSE(diff.IsCorrupt(100));
    // Population deviation of 1520, 1523 and 1526: the mean is 1523, the squares 9 + 0 + 9 divided
    // by 3 give 6.
    EXPECT_FLOAT_EQ(spread.GetItem(100), static_cast<float>(std::sqrt(6.0)));
    // At the first point the clamped window still holds the channels; the unclamped one leaves the ride.
    EXPECT_FLOAT_EQ(diff.GetItem(0), 6);
    EXPECT_EQ(spread.GetItem(0), 0.0f);
    EXPECT_TRUE(spread.IsCorrupt(0));

    // The PPR gauge takes part when the option says so.
    VParameter withPpr;
    ASSERT_TRUE(CalcDiffWidth(channels, true, ride.coords, withPpr));
    EXPECT_FLOAT_EQ(withPpr.GetItem(100), 20);

    // A channel with a corrupt point in the window is left out there.
    back.SetCorrupt(100, true);
    VParameter without;
    ASSERT_TRUE(CalcDiffWidth(channels, false, ride.coords, without));
    // Without the back channel, 1523 - 1520 = 3 remains.
    EXPECT_FLOAT_EQ(without.GetItem(100), 3);
    // 41 points further on is 10.25 m from the mark, beyond a window of 5 m to either side, so the
    // back channel counts again.
    EXPECT_FLOAT_EQ(without.GetItem(100 + 41), 6);

    // One channel alone: 0 and corrupt everywhere.
    VParameter single;
    VParameter singleSpread;
    ASSERT_TRUE(CalcDiffWidth(VGaugeChannels{&width}, false, ride.coords, single));
    ASSERT_TRUE(CalcNshabSdmi(VGaugeChannels{&width}, false, ride.coords, singleSpread));
    // A difference needs at least two channel means, so even points whose window lies well inside
    // the ride are marked.
    for (std::uint64_t i = 0; i < N; ++i)
    {
        ASSERT_EQ(single.GetItem(i), 0.0f);
        ASSERT_TRUE(single.IsCorrupt(i));
        ASSERT_TRUE(singleSpread.IsCorrupt(i));
    }
}

TEST(GaugeDifference, GapUnderSleepersFromTheWindowMeans)
{
    Ride ride;
    VParameter& rkvLeft = ride.Add([](double x) { return x > 520 && x < 524 ? 14.0f : 10.0f; });
    VParameter& rkvRight = ride.Add([](double) { return 20.0f; });
    VParameter& bkLeft = ride.Add([](double) { return 3.0f; });
    VParameter& bkRight = ride.Add([](double) { return 4.0f; });
    VParameter& rich = ride.Add([](double) { return 1.0f; });
    rich.SetCorrupt(100, true);
    // One channel fills four slots. Its constant value adds no term to the expected result below,
    // but its corrupt mark at point 100 must reach the output.
    VZshpInputs inputs{&rkvLeft, &rkvRight, &bkLeft, &bkRight, &rich, &rich, &rich, &rich};
    VParameter zshp;
    ASSERT_TRUE(CalcZshpSdmi(inputs, ride.coords, zshp));

    const double refLeft = rkvLeft.GetMeanOfNonZeroRange();
    std::vector<double> expected(N);
    double sum = 0;
    for (std::uint64_t i = 0; i < N; ++i)
    {
        const std::uint64_t a = ride.coords.FindIndex(ride.coords.GetItem(i) - 5, VClamp::On);
        const std::uint64_t b = ride.coords.FindIndex(ride.coords.GetItem(i) + 5, VClamp::On);
        double m = 0;
        for (std::uint64_t k = a; k <= b; ++k)
            m += rkvLeft.GetItem(k);
        m /= static_cast<double>(b - a + 1);
        // Half of the left window mean's departure from its reference, less 3 + 4 from the two bk
        // channels. The right channel is constant, so its departure is 0. Near 522 m the window
        // 517 to 527 m holds 41 points, 15 of them at 14, so m is 10 + 60/41, about 11.46.
        expected[i] = 0.5 * (m - refLeft) - 7;
        sum += expected[i];
    }
    for (std::uint64_t i = 0; i < N; ++i)
    {
        // The result is centred on its own mean over the ride, which needs the complete sum and
        // hence a second loop. The constant -7 cancels here.
        ASSERT_NEAR(zshp.GetItem(i), expected[i] - sum / N, 1e-3) << i;
        // The window is closed at both ends: the mark at 525 m spreads over 520 to 530 m, points
        // 80 to 120.
        const bool near = std::fabs(ride.coords.GetItem(i) - ride.coords.GetItem(100)) <= 5;
        ASSERT_EQ(zshp.IsCorrupt(i), near) << i;
    }

    // With one input missing the call must return false and leave the output unloaded.
    inputs.pitRight = nullptr;
    VParameter missing;
    EXPECT_FALSE(CalcZshpSdmi(inputs, ride.coords, missing));
    EXPECT_FALSE(missing.loaded);
}

TEST(GaugeDifference, ExternalWearRunsIncludingOneOpenAtTheEnd)
{
    Ride ride;
    VParameter& wear = ride.Add([](double x) { return x >= 510 && x < 515 ? 18.0f : (x >= 540 ? 15.0f : 5.0f); });
    // A corrupt point inside the first run is left out without ending it.
    wear.GetItem(48) = 30;
    wear.SetCorrupt(48, true);
    VFixedSituation situation;
    // Side -1 leads to the left type code checked below.
    VSideOverstepList list(-1);
    ASSERT_TRUE(LoadExtWear(list, N, ride.PointsOf(wear), 15, situation));
    ASSERT_EQ(list.GetCount(), 2u);
    const auto& first = dynamic_cast<const VExtWearOverstep&>(*list.GetItem(0));
    EXPECT_EQ(first.GetTypeCode(), static_cast<int>(EXT_WEAR_LEFT_TYPE));
    // The corrupt 30 at 512 m would show up here and in the average if it were counted.
    EXPECT_DOUBLE_EQ(first.GetMaxValue(), 18);
    EXPECT_DOUBLE_EQ(first.GetValue(), 18);
    // From the first to the last point of the run: 514.75 - 510, not the 5 m of the condition.
    EXPECT_DOUBLE_EQ(first.GetLength(), 4.75);
    EXPECT_DOUBLE_EQ(first.GetAverageValue(), 18);
    EXPECT_DOUBLE_EQ(first.GetThreshold(), 15);
    EXPECT_EQ(first.GetDescription(), L"10014 / 18.0");
    // The threshold itself belongs to a run; the run reaching the last point is kept.
    const VBasicOverstep& last = *list.GetItem(1);
    EXPECT_DOUBLE_EQ(last.GetValue(), 15);
    EXPECT_DOUBLE_EQ(last.GetLength(), 10);
    // Loaded lists are not searched again.
    ASSERT_TRUE(LoadExtWear(list, N, ride.PointsOf(wear), 15, situation));
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST(GaugeDifference, ARideWhoseCoordinateZigZagsHasTheMeansOfItsWindows)
{
    // A damaged ride: the coordinate goes back and forth, so the windows of neighbouring points lie far apart
    // (the whole ride, then about its second half): each is still the mean and the corrupt count of its own
    // points.
    constexpr std::uint64_t n = 2000;
    VAbsCoordData coords;
    coords.Create(n, 0, 0.0);
    // Even points lie at 0 and odd ones at 7.5; the last one, also odd, lies at 5. The coordinate
    // is therefore not sorted.
    for (std::uint64_t i = 0; i < n; ++i)
        coords.GetItem(i) = i + 1 == n ? 5.0 : i % 2 == 1 ? 7.5 : 0.0;
    std::vector<VParameter> channels(3);
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        // The values repeat with periods 5, 6 and 7, so a mean taken over the wrong window is
        // likely to differ.
        channels[c].Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
            channels[c].GetItem(i) = 1520.0f + 3.0f * static_cast<float>(c) + static_cast<float>(i % (c + 5));
    }
    channels[2].SetCorrupt(20, true);
    for (VParameter& p : channels)
        p.ResetCaches();
    VParameter diff;
    ASSERT_TRUE(CalcDiffWidth(VGaugeChannels{&channels[0], &channels[1], &channels[2]}, false, coords, diff));
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double x = coords.GetItem(i);
        const std::uint64_t a = coords.FindIndex(x - 5, VClamp::On);
        const std::uint64_t b = coords.FindIndex(x + 5, VClamp::On);
        std::vector<double> means;
        for (VParameter& p : channels)
        {
            // The reference asks for each window afresh, so it carries nothing over from the
            // neighbouring point. Only channel 2 has a mark, so two or three means remain.
            if (p.GetCorruptCount(a, b) == 0)
                means.push_back(p.GetMean(a, b));
        }
        ASSERT_EQ(diff.IsCorrupt(i), means.size() < 2) << i;
        if (means.size() >= 2)
        {
            ASSERT_FLOAT_EQ(diff.GetItem(i), *std::max_element(means.begin(), means.end()) -
                                                 *std::min_element(means.begin(), means.end()))
                << i;
        }
    }
}
