#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calclib/detectors/VGaugeChannelCheck.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VOtvodWidthOverstep.h"

namespace
{
using VChannels = std::function<VGaugeChannelPoints(std::size_t)>;

// The frames 0 to count - 1, 0.25 m apart, with the used gauge 1520 mm plus a ripple and the channels the
// function gives.
std::vector<VGaugeChannelPoints> Frames(std::size_t count, const VChannels& channels)
{
    std::vector<VGaugeChannelPoints> frames;
    for (std::size_t i = 0; i < count; ++i)
    {
        VGaugeChannelPoints frame = channels(i);
        const double x = static_cast<double>(i) * 0.25;
        frame.used.Init(x, 1520 + std::sin(x));
        for (VPoint& channel : frame.channels)
            channel.coord = x;
        frames.push_back(frame);
    }
    return frames;
}

VGaugeChannelPoints Offsets(std::size_t i, double standard, double ppr, double front, double back)
{
    VGaugeChannelPoints frame;
    const double used = 1520 + std::sin(static_cast<double>(i) * 0.25);
    const double offsets[4] = {standard, ppr, front, back};
    for (std::size_t c = 0; c < 4; ++c)
        frame.channels[c].Init(0, used - offsets[c]);
    return frame;
}

template <class Node>
std::vector<VBasicOverstepPtr> RunFrames(Node& node, const std::vector<VGaugeChannelPoints>& frames)
{
    std::vector<VBasicOverstepPtr> out;
    for (const auto& frame : frames)
    {
        node.Put(frame);
        EXPECT_TRUE(node.IsEmpty());
        node.Flush();
        EXPECT_TRUE(node.IsEmpty());
    }
    node.Clear();
    node.Flush();
    for (; !node.IsEmpty(); node.Pop())
        out.push_back(node.Front());
    return out;
}
} // namespace

// A channel is reported when it differs from the used gauge by more than 2 mm on average over more than 1000
// frames of straight track; frames in curves and corrupt points count for nothing.
TEST(WidthZeroDetector, ChannelsOffTheUsedGaugeOnStraightTrack)
{
    VFixedGaugeSituation situation;
    auto frames = Frames(1200, [](std::size_t i) { return Offsets(i, 2, -2.5, 3, 5); });
    for (std::size_t i = 0; i < 1200; ++i)
    {
        if (i < 150)
            frames[i].curveSign = 1;
        if (i >= 1100)
            frames[i].channels[2].corrupt = 1; // the front channel keeps 950 frames
    }
    frames[500].used.corrupt = 1;
    frames[600].channels[3].value = 1e6; // one frame in a curve beside it
    frames[600].curveSign = -1;
    VWidthZeroDetector detector(situation);
    const auto found = RunFrames(detector, frames);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetTypeCode(), static_cast<int>(WIDTH_ZERO_PPR_TYPE));
    EXPECT_NEAR(found[0]->GetValue(), -2.5, 1e-6);
    EXPECT_EQ(found[1]->GetTypeCode(), static_cast<int>(WIDTH_ZERO_BACK_TYPE));
    EXPECT_NEAR(found[1]->GetValue(), 5, 1e-6);
    // The last frame at 299.75 m, rounded towards the frame before it.
    EXPECT_EQ(found[0]->GetStart(), 299);
}

// A channel switched off during the ride counts only the frames before; switched on again, it counts on.
TEST(WidthZeroDetector, ChannelOptionsTakeEffectAtTheNextFrame)
{
    VFixedGaugeSituation situation;
    const auto frames = Frames(2400, [](std::size_t i) { return Offsets(i, 3, 3, 3, 3); });
    VOptionVar& back = VDetectOptions::Instance().GetVar(L"USE_WIDTH_BACK");
    VOptionVar& front = VDetectOptions::Instance().GetVar(L"USE_WIDTH_FRONT");
    const std::wstring backWas = back.GetValue();
    const std::wstring frontWas = front.GetValue();
    ASSERT_TRUE(back.SetValue(L"Да"));
    ASSERT_TRUE(front.SetValue(L"Да"));
    VWidthZeroDetector detector(situation);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        if (i == 900)
        {
            ASSERT_TRUE(back.SetValue(L"Нет")); // the back channel keeps 900 frames
        }
        if (i == 1000)
        {
            ASSERT_TRUE(front.SetValue(L"Нет"));
        }
        if (i == 1900)
        {
            ASSERT_TRUE(front.SetValue(L"Да")); // the front channel keeps 1000 + 500 frames
        }
        detector.Put(frames[i]);
    }
    ASSERT_TRUE(back.SetValue(backWas));
    ASSERT_TRUE(front.SetValue(frontWas));
    const auto found = RunFrames(detector, {});
    std::vector<int> kinds;
    for (const VBasicOverstepPtr& overstep : found)
        kinds.push_back(overstep->GetTypeCode());
    EXPECT_EQ(kinds, (std::vector<int>{static_cast<int>(WIDTH_ZERO_TYPE), static_cast<int>(WIDTH_ZERO_PPR_TYPE),
                                       static_cast<int>(WIDTH_ZERO_FRONT_TYPE)}));
}

// Each channel must follow the used gauge; a channel that does not move at all is dead.
TEST(CorrelationVerificator, ChannelsThatDoNotFollowTheUsedGauge)
{
    VFixedGaugeSituation situation;
    const auto frames = Frames(10001,
                               [](std::size_t i)
                               {
                                   VGaugeChannelPoints frame = Offsets(i, 0, 0, 0, 0);
                                   frame.channels[1].value = 1520;                                           // dead
                                   frame.channels[2].value = 1520 - std::sin(static_cast<double>(i) * 0.25); // opposite
                                   return frame;
                               });
    VCorrelationVerificator detector(situation);
    const auto found = RunFrames(detector, frames);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetTypeCode(), static_cast<int>(WIDTH_CORRELATION_PPR_TYPE));
    EXPECT_EQ(found[0]->GetValue(), 0);
    EXPECT_EQ(found[1]->GetTypeCode(), static_cast<int>(WIDTH_CORRELATION_FRONT_TYPE));
    EXPECT_NEAR(found[1]->GetValue(), -1, 1e-6);
    EXPECT_EQ(found[1]->GetStart(), 2500);

    VCorrelationVerificator fewer(situation);
    EXPECT_TRUE(RunFrames(fewer, Frames(10000, [](std::size_t) { return VGaugeChannelPoints(); })).empty());
}

// The last whole metre passed, and nothing without a bound way marker.
TEST(WheelDiameterDetector, LastMetreAndNoCorrection)
{
    EXPECT_EQ(LastWholeMetre(0, 10.5), 10.5);
    EXPECT_EQ(LastWholeMetre(120, 123.7), 123);
    EXPECT_EQ(LastWholeMetre(130, 123.2), 124);
    VFixedGaugeSituation situation;
    VWheelDiameterDetector detector(situation);
    EXPECT_TRUE(RunRide(detector, ShapedChannel(0, 50, [](double) { return 0; })).empty());
    EXPECT_EQ(detector.GetLastCoord(), 50);
}
