// The window statistics on coordinates of every shape: an ascending coordinate gives the very values it always
// gave (digests of every point's bits), a coordinate that starts again gives each ascending stretch the values
// it has as a ride of its own, and a random coordinate costs no more than an ascending one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VWindowStatistics.h"

namespace
{

// A channel over a coordinate, with a speed for the TIME_ forms.
struct Channel
{
    VAbsCoordData coords;
    VParameter p;
    VParameter speed;

    explicit Channel(std::uint64_t n)
    {
        coords.Create(n, 0, 0.0);
        p.Create(n, 0, 0.0f);
        speed.Create(n, 0, 0.0f);
    }
};

// The ascending shapes of the table: uneven steps with a gap, a car that stands now and then (equal
// coordinates), and values with not-a-number and infinite points.
enum class VShape
{
    UnevenSteps,
    Standstills,
    NonFiniteValues,
};

std::unique_ptr<Channel> MakeAscending(VShape shape, std::uint64_t n)
{
    auto channel = std::make_unique<Channel>(n);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(0.15, 0.35);
    std::uniform_real_distribution<float> value(-40, 60);
    double x = 2000;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        channel->coords.GetItem(i) = x;
        const bool standing = shape == VShape::Standstills && (i / 50) % 4 == 3;
        x += i == n / 2 ? 30 : standing ? 0 : step(random);
        const bool zeroEnd = i < n / 20 || i >= n - n / 25;
        float v = zeroEnd ? 0.0f : value(random);
        if (shape == VShape::NonFiniteValues && i % 211 == 100)
            v = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        channel->p.GetItem(i) = v;
        channel->p.SetCorrupt(i, random() % 37 == 0);
        channel->speed.GetItem(i) = static_cast<float>(i % 300 < 20 ? 0 : 40 + (i / 100) % 120);
    }
    channel->p.ResetCaches();
    return channel;
}

// FNV-1a over every point's value bits and corrupt bit.
std::uint64_t Digest(const VParameter& result)
{
    std::uint64_t h = 1469598103934665603ULL;
    const auto mix = [&h](std::uint32_t word)
    {
        for (int k = 0; k < 4; ++k)
        {
            h ^= (word >> (8 * k)) & 0xFF;
            h *= 1099511628211ULL;
        }
    };
    for (std::uint64_t i = 0; i < result.GetCount(); ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &result.GetValues()[i], sizeof bits);
        mix(bits);
        mix(result.IsCorrupt(i) ? 1 : 0);
    }
    return h;
}

// Every statistic of the window family, by name, over a channel.
using VStatistic = std::function<void(Channel&, VParameter&)>;

struct VNamedStatistic
{
    std::string name;
    VStatistic run;
};

std::optional<VPicketSpan> PicketOf(double x)
{
    const double start = 100 * std::floor(x / 100);
    return VPicketSpan{start, start + 100};
}

std::vector<VNamedStatistic> Statistics()
{
    using W = VWindowStatistics;
    const auto windowed = [](auto calc, double w)
    { return [calc, w](Channel& c, VParameter& r) { calc(c.p, w, r, c.coords); }; };
    const auto timed = [](auto calc, double t)
    { return [calc, t](Channel& c, VParameter& r) { calc(c.p, t, r, c.coords, c.speed); }; };
    const VSpeedAtCoord speedAt = [](double x) { return std::fmod(x, 300) < 150 ? VSpeed(100) : VSpeed(160); };
    return {
        {"Mean5", windowed(&W::CalcMean, 5)},
        {"Mean40", windowed(&W::CalcMean, 40)},
        {"Awma20", windowed(&W::CalcAwma, 20)},
        {"Sko5", windowed(&W::CalcSko, 5)},
        {"Sko40", windowed(&W::CalcSko, 40)},
        {"Snr10", windowed(&W::CalcSnr, 10)},
        {"Median7", windowed(&W::CalcMedian, 7)},
        {"Min6", windowed(&W::CalcMin, 6)},
        {"MinAbs6", windowed(&W::CalcMinAbs, 6)},
        {"Range8", windowed(&W::CalcRange, 8)},
        {"TimeMean1", timed(&W::CalcTimeMean, 1)},
        {"TimeSko1", timed(&W::CalcTimeSko, 1)},
        {"TimeRange1", timed(&W::CalcTimeRange, 1)},
        {"PicketSko",
         [](Channel& c, VParameter& r) { W::CalcPicketSko(c.p, r, c.coords, [](double x) { return PicketOf(x); }); }},
        {"MeanOnAnpBase", [speedAt](Channel& c, VParameter& r) { W::CalcMeanOnAnpBase(c.p, r, c.coords, speedAt); }},
    };
}

struct VGolden
{
    VShape shape;
    std::string statistic;
    std::uint64_t digest;
};

// Taken from the statistics as they were computed before coordinates that go back had windows of their own.
const std::vector<VGolden>& Goldens()
{
    static const std::vector<VGolden> goldens = {
        {VShape::UnevenSteps, "Mean5", 18429383272874544617ULL},
        {VShape::UnevenSteps, "Mean40", 4969009954888523014ULL},
        {VShape::UnevenSteps, "Awma20", 16662377382928949233ULL},
        {VShape::UnevenSteps, "Sko5", 15182619872993799448ULL},
        {VShape::UnevenSteps, "Sko40", 11097392951724611298ULL},
        {VShape::UnevenSteps, "Snr10", 7459292935456761727ULL},
        {VShape::UnevenSteps, "Median7", 378834230858607018ULL},
        {VShape::UnevenSteps, "Min6", 6337725324744158609ULL},
        {VShape::UnevenSteps, "MinAbs6", 16210625459565088149ULL},
        {VShape::UnevenSteps, "Range8", 4499041087544160678ULL},
        {VShape::UnevenSteps, "TimeMean1", 15539211010371560411ULL},
        {VShape::UnevenSteps, "TimeSko1", 12958621115395348266ULL},
        {VShape::UnevenSteps, "TimeRange1", 9123756265800618290ULL},
        {VShape::UnevenSteps, "PicketSko", 5466610470716994390ULL},
        {VShape::UnevenSteps, "MeanOnAnpBase", 13684865798265568697ULL},
        {VShape::Standstills, "Mean5", 774285438167204887ULL},
        {VShape::Standstills, "Mean40", 5603083655683107106ULL},
        {VShape::Standstills, "Awma20", 3164317269944590225ULL},
        {VShape::Standstills, "Sko5", 4348610305966155171ULL},
        {VShape::Standstills, "Sko40", 13909767429406079513ULL},
        {VShape::Standstills, "Snr10", 14204494499397471832ULL},
        {VShape::Standstills, "Median7", 9973328660496089416ULL},
        {VShape::Standstills, "Min6", 5198585616969851090ULL},
        {VShape::Standstills, "MinAbs6", 1889232094318656287ULL},
        {VShape::Standstills, "Range8", 3493527814954822350ULL},
        {VShape::Standstills, "TimeMean1", 10137299541349650950ULL},
        {VShape::Standstills, "TimeSko1", 1321457108948696382ULL},
        {VShape::Standstills, "TimeRange1", 9618169499736070527ULL},
        {VShape::Standstills, "PicketSko", 1468822809618536958ULL},
        {VShape::Standstills, "MeanOnAnpBase", 13716917240458488653ULL},
        {VShape::NonFiniteValues, "Mean5", 8881763063429280701ULL},
        {VShape::NonFiniteValues, "Mean40", 1995908843934618546ULL},
        {VShape::NonFiniteValues, "Awma20", 16409979270488724079ULL},
        {VShape::NonFiniteValues, "Sko5", 15787340621920905021ULL},
        {VShape::NonFiniteValues, "Sko40", 3867673623258165886ULL},
        {VShape::NonFiniteValues, "Snr10", 9321770702371815973ULL},
        {VShape::NonFiniteValues, "Median7", 18194698392314716185ULL},
        {VShape::NonFiniteValues, "Min6", 17934610772251164222ULL},
        {VShape::NonFiniteValues, "MinAbs6", 3969116518115133638ULL},
        {VShape::NonFiniteValues, "Range8", 6126619245986218927ULL},
        {VShape::NonFiniteValues, "TimeMean1", 7396740723312650311ULL},
        {VShape::NonFiniteValues, "TimeSko1", 4887078809310497211ULL},
        {VShape::NonFiniteValues, "TimeRange1", 10731943344601891234ULL},
        {VShape::NonFiniteValues, "PicketSko", 1339875667523854115ULL},
        {VShape::NonFiniteValues, "MeanOnAnpBase", 3431131299468320118ULL},
    };
    return goldens;
}

std::string ShapeName(VShape shape)
{
    switch (shape)
    {
    case VShape::UnevenSteps:
        return "UnevenSteps";
    case VShape::Standstills:
        return "Standstills";
    case VShape::NonFiniteValues:
        return "NonFiniteValues";
    }
    return "";
}

TEST(WindowCoordinate, AnAscendingCoordinateKeepsItsValuesBitForBit)
{
    const std::uint64_t n = 4000;
    std::string table;
    std::uint64_t compared = 0;
    for (VShape shape : {VShape::UnevenSteps, VShape::Standstills, VShape::NonFiniteValues})
    {
        for (const VNamedStatistic& statistic : Statistics())
        {
            SCOPED_TRACE(ShapeName(shape) + " " + statistic.name);
            const auto channel = MakeAscending(shape, n);
            VParameter result;
            result.Create(n, 0, 0.0f);
            statistic.run(*channel, result);
            const std::uint64_t digest = Digest(result);
            table += "        {VShape::" + ShapeName(shape) + ", \"" + statistic.name + "\", " +
                     std::to_string(digest) + "ULL},\n";
            for (const VGolden& golden : Goldens())
                if (golden.shape == shape && golden.statistic == statistic.name)
                {
                    EXPECT_EQ(digest, golden.digest);
                    ++compared;
                }
        }
    }
    EXPECT_EQ(compared, 3 * Statistics().size()) << table;
}

// A recorder that counts metres within the kilometre: STRETCHES passes of 0.25 m a point over the same
// 500 m, each starting again at 0, with the same values as the stretches taken as rides of their own.
constexpr std::uint64_t STRETCH = 2000;
constexpr std::uint64_t STRETCHES = 3;

std::unique_ptr<Channel> MakeSawtooth()
{
    auto channel = std::make_unique<Channel>(STRETCH * STRETCHES);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-40, 60);
    for (std::uint64_t i = 0; i < STRETCH * STRETCHES; ++i)
    {
        channel->coords.GetItem(i) = 0.25 * static_cast<double>(i % STRETCH);
        channel->p.GetItem(i) = value(random);
        channel->p.SetCorrupt(i, random() % 37 == 0);
        channel->speed.GetItem(i) = static_cast<float>(40 + (i / 100) % 120);
    }
    channel->p.ResetCaches();
    return channel;
}

std::unique_ptr<Channel> StretchOf(const Channel& sawtooth, std::uint64_t k)
{
    auto channel = std::make_unique<Channel>(STRETCH);
    for (std::uint64_t j = 0; j < STRETCH; ++j)
    {
        const std::uint64_t i = k * STRETCH + j;
        channel->coords.GetItem(j) = sawtooth.coords.GetItem(i);
        channel->p.GetItem(j) = sawtooth.p.GetItem(i);
        channel->p.SetCorrupt(j, sawtooth.p.IsCorrupt(i));
        channel->speed.GetItem(j) = sawtooth.speed.GetItem(i);
    }
    channel->p.ResetCaches();
    return channel;
}

TEST(WindowCoordinate, AStretchOfACoordinateThatStartsAgainHasTheValuesOfItsOwnRide)
{
    const auto sawtooth = MakeSawtooth();
    // Every window of the table is shorter than 100 m (400 points), the pickets lie within the stretch: the
    // points 100 m or more from the ends of a stretch have whole windows in it.
    constexpr std::uint64_t margin = 400;
    for (const VNamedStatistic& statistic : Statistics())
    {
        SCOPED_TRACE(statistic.name);
        VParameter whole;
        whole.Create(STRETCH * STRETCHES, 0, 0.0f);
        statistic.run(*sawtooth, whole);
        for (std::uint64_t k = 0; k < STRETCHES; ++k)
        {
            const auto stretch = StretchOf(*sawtooth, k);
            VParameter own;
            own.Create(STRETCH, 0, 0.0f);
            statistic.run(*stretch, own);
            std::uint64_t valued = 0;
            for (std::uint64_t j = margin; j < STRETCH - margin; ++j)
            {
                const std::uint64_t i = k * STRETCH + j;
                ASSERT_NEAR(whole.GetItem(i), own.GetItem(j), 1e-4 * (1 + std::fabs(own.GetItem(j))))
                    << "stretch " << k << " point " << j;
                ASSERT_EQ(whole.IsCorrupt(i), own.IsCorrupt(j)) << "stretch " << k << " point " << j;
                valued += own.GetItem(j) != 0 ? 1 : 0;
            }
            EXPECT_GT(valued, (STRETCH - 2 * margin) / 2);
        }
    }
}

// A ride whose every point lies somewhere in 100 km (a damaged file): the windows hold the neighbours that
// happen to lie within them, and a point's value is the statistic of those alone.
TEST(WindowCoordinate, ARandomCoordinateTakesTheNeighboursWithinTheWindow)
{
    const std::uint64_t n = 5000;
    Channel channel(n);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> place(0, 100000);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        channel.coords.GetItem(i) = place(random);
        channel.p.GetItem(i) = static_cast<float>(i % 7) + 1;
    }
    // Points 100..199 stand within 2 m of 50 km: one window of 10 m holds them all.
    for (std::uint64_t i = 100; i < 200; ++i)
        channel.coords.GetItem(i) = 50000 + 0.02 * static_cast<double>(i % 100);
    channel.p.ResetCaches();
    VParameter mean;
    mean.Create(n, 0, 0.0f);
    VWindowStatistics::CalcMean(channel.p, 10, mean, channel.coords);
    double expected = 0;
    for (std::uint64_t i = 100; i < 200; ++i)
        expected += channel.p.GetItem(i);
    expected /= 100;
    for (std::uint64_t i = 100; i < 200; ++i)
        ASSERT_NEAR(mean.GetItem(i), expected, 1e-5) << i;
    // Elsewhere a window holds the point alone (two of 5,000 points within 5 m are rare, and are neighbours
    // more rarely still).
    std::uint64_t alone = 0;
    for (std::uint64_t i = 300; i < n; ++i)
        alone += mean.GetItem(i) == channel.p.GetItem(i) ? 1 : 0;
    EXPECT_GT(alone, (n - 300) * 99 / 100);
    VParameter deviation;
    deviation.Create(n, 0, 0.0f);
    VWindowStatistics::CalcSko(channel.p, 10, deviation, channel.coords);
    for (std::uint64_t i = 110; i < 190; ++i)
        ASSERT_NEAR(deviation.GetItem(i), 2.0, 0.05) << i;
}

// A coordinate that steps back 5 cm every 50 points (a coordinate corrected at its markers): the windows go on
// across each step, so that every point has the values of the same ride without the steps, but for the points
// that the steps move over a window's edge.
TEST(WindowCoordinate, SmallStepsBackKeepTheWindowsWhole)
{
    const std::uint64_t n = 4000;
    Channel clean(n);
    Channel stepped(n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        clean.coords.GetItem(i) = 0.25 * static_cast<double>(i);
        stepped.coords.GetItem(i) = 0.25 * static_cast<double>(i) - (i % 50 == 49 ? 0.3 : 0.0);
        const auto v = static_cast<float>(1 + i % 7);
        clean.p.GetItem(i) = v;
        stepped.p.GetItem(i) = v;
    }
    clean.p.ResetCaches();
    stepped.p.ResetCaches();
    using W = VWindowStatistics;
    for (const VNamedStatistic& statistic :
         std::vector<VNamedStatistic>{{"Mean", [](Channel& c, VParameter& r) { W::CalcMean(c.p, 40, r, c.coords); }},
                                      {"Sko", [](Channel& c, VParameter& r) { W::CalcSko(c.p, 40, r, c.coords); }},
                                      {"Median", [](Channel& c, VParameter& r) { W::CalcMedian(c.p, 40, r, c.coords); }},
                                      {"MeanOnAnpBase", [](Channel& c, VParameter& r)
                                       { W::CalcMeanOnAnpBase(c.p, r, c.coords, [](double) { return VSpeed(120); }); }}})
    {
        SCOPED_TRACE(statistic.name);
        VParameter expected;
        expected.Create(n, 0, 0.0f);
        statistic.run(clean, expected);
        VParameter got;
        got.Create(n, 0, 0.0f);
        statistic.run(stepped, got);
        // 100 m from the ends every window lies within the ride.
        for (std::uint64_t i = 400; i < n - 400; ++i)
        {
            ASSERT_NE(got.GetItem(i), 0.0f) << i;
            // A point in or out of a window of 160 moves its mean by 6 / 160 at most, its median by one rank.
            ASSERT_NEAR(got.GetItem(i), expected.GetItem(i), statistic.name == "Median" ? 1.0 : 0.1) << i;
        }
    }
}

// A coordinate that ascends but for one point that is not a number (a damaged frame): away from that point every
// statistic keeps the values of the same ride without it, as the lookups over the whole ride have always given
// them; a lookup that the point leads astray is taken again within the point's stretch.
TEST(WindowCoordinate, APointThatIsNotANumberKeepsTheValuesAwayFromIt)
{
    const std::uint64_t n = 4000;
    const std::uint64_t damaged = 1300;
    // Farther than every window of the table and than a picket, in points.
    constexpr std::uint64_t margin = 500;
    for (const VNamedStatistic& statistic : Statistics())
    {
        SCOPED_TRACE(statistic.name);
        const auto clean = MakeAscending(VShape::UnevenSteps, n);
        const auto broken = MakeAscending(VShape::UnevenSteps, n);
        broken->coords.GetItem(damaged) = std::numeric_limits<double>::quiet_NaN();
        VParameter expected;
        expected.Create(n, 0, 0.0f);
        statistic.run(*clean, expected);
        VParameter got;
        got.Create(n, 0, 0.0f);
        statistic.run(*broken, got);
        std::uint64_t far = 0;
        std::uint64_t differ = 0;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            if (i + margin > damaged && i < damaged + margin)
                continue;
            ++far;
            std::uint32_t a = 0;
            std::uint32_t b = 0;
            std::memcpy(&a, &expected.GetValues()[i], sizeof a);
            std::memcpy(&b, &got.GetValues()[i], sizeof b);
            differ += a != b || expected.IsCorrupt(i) != got.IsCorrupt(i) ? 1 : 0;
        }
        // A lookup that happens to probe the damaged point may end at the other neighbour of its bound.
        EXPECT_LE(differ, far / 100) << differ << " of " << far;
    }
}

} // namespace
