// Maximal permitted speeds of a synthetic ride by its main geometry: a kilometre with a widening keeps lower speeds
// than the clean ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/CalcMaxSpeedByGRK.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/situation/VSituation.h"

namespace
{
// Keeps the texts of progress line 1; throws at the one it is told to.
class VLines : public VProgressInterface
{
public:
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned line, const std::wstring& text) override
    {
        if (line != 1)
            return;
        lines.push_back(text);
        if (text == failAt)
            throw std::runtime_error("progress");
    }
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}
    std::vector<std::wstring> lines;
    std::wstring failAt;
};
} // namespace

TEST(CalcMaxSpeedByGRK, AKilometreWithAWideningKeepsLowerSpeedsThanTheCleanOnes)
{
    UseDefaultOptions();
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetStep(1);
    // 26 mm over the 1520 mm gauge on km 103: a degree-3 widening from 60 km/h up.
    ride.AddDefect({PRM_WIDTH, 3500, 10, 26});
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    auto data = std::make_shared<VDataSet>();
    ASSERT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read));
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    VLines progress;
    std::map<std::int32_t, VSpeeds> speeds{{1, VSpeeds(1)}};
    ASSERT_TRUE(CalcMaxSpeedByGRK(data, aprinfo, &progress, 0, UINT64_MAX, speeds));

    EXPECT_FALSE(speeds.contains(1));
    ASSERT_TRUE(speeds.contains(103));
    ASSERT_TRUE(speeds.contains(101));
    const VSpeed clean = speeds.at(101).GetSpeed(0);
    const VSpeed widened = speeds.at(103).GetSpeed(0);
    EXPECT_EQ(clean.GetValue(), 140);
    EXPECT_LT(widened.GetValue(), clean.GetValue());
    // No special speeds: eight sets, highest first, and no pass after the one that gave the last kilometre its set.
    const std::vector<VSpeeds> candidates = MaxSpeedCandidates(false);
    ASSERT_EQ(candidates.size(), 8U);
    const auto last =
        std::ranges::find_if(candidates, [&](const VSpeeds& set) { return set.ToText() == speeds.at(103).ToText(); });
    ASSERT_NE(last, candidates.end());
    std::vector<std::wstring> steps;
    std::ranges::copy_if(progress.lines, std::back_inserter(steps),
                         [](const std::wstring& line) { return line.starts_with(L"Вычисление максимальных"); });
    std::vector<std::wstring> expected;
    for (auto set = candidates.begin(); set <= last; ++set)
        expected.push_back(L"Вычисление максимальных скоростей [шаг " + std::to_wstring(set - candidates.begin() + 1) +
                           L" из 8]");
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(MaxSpeedCandidates(true).size(), 11U);
    EXPECT_EQ(MaxSpeedCandidates(false).back().GetSpeed(0).GetValue(), 0);
}

// The passes force their candidate speeds on the process-wide situation; afterwards, and after an exception in the
// middle of them, its speeds are the passport's again.
TEST(CalcMaxSpeedByGRK, TheSituationsSpeedsAreThePassportsAgainAfterwards)
{
    UseDefaultOptions();
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetStep(2);
    // A kilometre that the highest set does not rate excellent, so that a second pass comes.
    ride.AddDefect({PRM_WIDTH, 3500, 10, 26});
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    for (const bool failing : {false, true})
    {
        SCOPED_TRACE(failing ? "failing" : "through");
        auto data = std::make_shared<VDataSet>();
        ASSERT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read));
        VLines progress;
        if (failing)
            progress.failAt = L"Вычисление максимальных скоростей [шаг 2 из 8]";
        std::map<std::int32_t, VSpeeds> speeds;
        if (failing)
            EXPECT_THROW(CalcMaxSpeedByGRK(data, aprinfo, &progress, 0, UINT64_MAX, speeds), std::runtime_error);
        else
            EXPECT_TRUE(CalcMaxSpeedByGRK(data, aprinfo, &progress, 0, UINT64_MAX, speeds));
        const VSituation& situation = VSituation::Instance();
        EXPECT_FALSE(situation.GetSpeedsOverride().has_value());
        for (const double x : {1000.0, 6000.0})
            EXPECT_EQ(situation.GetSpeeds(x).ToText(), aprinfo.GetSpeeds(x).ToText()) << x;
    }
}

// A search asked to stop (the program's end) stops at the frame or the pass where it is asked: false, the speeds
// untouched, the situation's speeds the passport's; one never asked to stop finds every kilometre.
TEST(CalcMaxSpeedByGRK, AStopAskedAtAnyFrameOrPassEndsTheSearchWithoutSpeeds)
{
    UseDefaultOptions();
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetStep(2);
    ride.AddDefect({PRM_WIDTH, 3500, 10, 26});
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const auto search = [&](int stopAt, int& asked, std::map<std::int32_t, VSpeeds>& speeds)
    {
        auto data = std::make_shared<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read));
        VLines progress;
        asked = 0;
        return CalcMaxSpeedByGRK(data, aprinfo, &progress, 0, UINT64_MAX, speeds, [&] { return ++asked >= stopAt; });
    };
    int questions = 0;
    std::map<std::int32_t, VSpeeds> found;
    ASSERT_TRUE(search(1 << 30, questions, found));
    ASSERT_TRUE(found.contains(103));
    // The frames, then the passes: at the first frame, amid the frames, before the last pass.
    for (const int stopAt : {1, questions / 2, questions})
    {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        std::map<std::int32_t, VSpeeds> speeds{{1, VSpeeds(1)}};
        EXPECT_FALSE(search(stopAt, asked, speeds));
        EXPECT_EQ(asked, stopAt);
        EXPECT_EQ(speeds.size(), 1u);
        const VSituation& situation = VSituation::Instance();
        EXPECT_FALSE(situation.GetSpeedsOverride().has_value());
        EXPECT_EQ(situation.GetSpeeds(6000.0).ToText(), aprinfo.GetSpeeds(6000.0).ToText());
    }
}
