// Control sections: mean and deviation of the gauge sources and the level against the passport.

#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/detectors/VControlSectionDetector.h"
#include "calclib/detectors/tests/FrameChainSupport.h"
#include "calclib/overstep/VControlSectionOverstep.h"
#include "calclib/situation/VSituationOverstepLookups.h"

using testkit::VSyntheticRide;

namespace
{
class ControlSection : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }

    // The frames of a 1 km ride with the gauge and level check sections of the passport installed.
    std::vector<VKespParameterPtr>
    Ride(const std::vector<std::tuple<std::int32_t, double, double, float, float>>& sections)
    {
        VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(100, {1000});
        auto frames = ReadFrames(ride, {PRM_WIDTH, PRM_LEVEL});
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        // The passport's own lists cover the ride with "no section".
        for (auto& [type, list] : aprinfo.checkSections)
            list.Clear();
        for (const auto& [type, from, to, mo, sko] : sections)
        {
            VAprinfoControlAreaRecord area;
            area.base = from;
            area.end = to;
            area.isThere = 1;
            area.mo = mo;
            area.sko = sko;
            aprinfo.checkSections[type].Add(area);
        }
        VSituation::Install(aprinfo);
        return frames;
    }
};

std::vector<std::int32_t> Kinds(const std::vector<VBasicOverstepPtr>& results)
{
    std::vector<std::int32_t> kinds;
    for (const auto& r : results)
        kinds.push_back(static_cast<std::int32_t>(r->GetKind() & 0xFFFF));
    return kinds;
}

TEST_F(ControlSection, LeavingASectionEvaluatesTheGaugeSourcesThenTheLevel)
{
    // Both sections end at 200 m; the gauge one has a passport deviation, the level one none.
    const auto frames = Ride({{CHECK_SECTION_WIDTH, 100, 200, 1520, 1.0f}, {CHECK_SECTION_LEVEL, 150, 200, 0, 0}});
    SetDetectOption(L"WIDTH_SOURCE", L"стандарт");
    const VSituationOverstepLookups lookups(VSituation::Instance());
    VControlSectionDetector detector(lookups);
    VLogCapture log;
    const auto results = RunFrames(detector, frames);
    // The gauge by its source and the standard gauge; the PPR, front and back channels hold no sound point in
    // this ride.
    EXPECT_EQ(Kinds(results), (std::vector<std::int32_t>{29, 44, 10036, 10037, 30}));
    ASSERT_EQ(results.size(), 5u);

    EXPECT_NEAR(results[0]->GetValue(), 1520, 0.05);
    EXPECT_NEAR(results[0]->GetNorma(), 1520, 0.05);
    EXPECT_NEAR(results[1]->GetNorma(), 1.0, 0.05);
    EXPECT_EQ(log.Texts(LogLevelDebug).size(), 5u);
    EXPECT_EQ(log.Texts(LogLevelDebug).front(), "100 км 150 м МО шаблон в норме! (1520/1520) 1520.000000/1520.000000");
}

TEST_F(ControlSection, ASectionNeedsElevenSoundPoints)
{
    for (std::size_t sound : {10u, 11u})
    {
        SCOPED_TRACE(sound);
        // 20 frames in the section, the rest corrupt.
        auto frames = Ride({{CHECK_SECTION_WIDTH, 100, 104.9, 1520, 0}});
        std::size_t inside = 0;
        for (auto& f : frames)
            if (f->absCoord >= 100 && f->absCoord <= 104.9)
                f->Slot(PRM_WIDTH).corrupt = inside++ >= sound;
        ASSERT_EQ(inside, 20u);
        const VSituationOverstepLookups lookups(VSituation::Instance());
        VControlSectionDetector detector(lookups);
        EXPECT_EQ(RunFrames(detector, frames).size(), sound == 11 ? 1u : 0u);
    }
}

TEST_F(ControlSection, ASectionOpenAtTheEndOfTheRideIsEvaluated)
{
    const auto frames = Ride({{CHECK_SECTION_LEVEL, 900, 1100, 0, 0}});
    const VSituationOverstepLookups lookups(VSituation::Instance());
    VControlSectionDetector detector(lookups);
    for (const auto& f : frames)
        detector.Put(f);
    EXPECT_TRUE(detector.IsEmpty());
    // A section boundary closes nothing; the end of data does.
    detector.Flush();
    EXPECT_TRUE(detector.IsEmpty());
    detector.Clear();
    ASSERT_FALSE(detector.IsEmpty());
    EXPECT_EQ(detector.Front()->GetKind() & 0xFFFF, 30u);
    detector.Pop();
    EXPECT_TRUE(detector.IsEmpty());
}
} // namespace
