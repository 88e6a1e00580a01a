/*
 * Checks the per-link, per-picket and per-kilometre tables built for the passport curve. Links and
 * area pieces run over 990 ... 1310 m, 10 m beyond the outer marks, whereas the pickets are the
 * three stretches of 100 m from 1000 m on. The fixture puts the wear series into the synthetic
 * ride, and scoped options choose the gauge and joint sources.
 */
#include "calclib/situation/VCurveTables.h"

#include <gtest/gtest.h>

#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

class CurveTables : public CurveRide
{
protected:
    void SetUp() override
    {
        // The base opens the ride and counts its frames; Fill needs both, so this call has to come
        // first.
        CurveRide::SetUp();
        // Wear peaks at 1150 m with 12 mm; the unloaded rail wears 2 mm.
        Fill(PRM_UNI_WEAR, [](std::uint64_t i) { return i == 1150 ? 12.4 : 3.0; });
        Fill(PRM_UNI_WEAR_UNLOADED, [](std::uint64_t) { return 2.0; });
    }

    const VScopedDetectOption gauge{L"WIDTH_SOURCE", L"стандарт"};
};

} // namespace

TEST_F(CurveTables, LinksWithoutJointsAreCutEvery25Metres)
{
    // No PPR gaps in this ride: only the 25 m cuts.
    const VScopedDetectOption joints(L"ZAZOR_SOURCE", L"ППР");
    // The range is 320 m long. A cut at 1290 m would leave 20 m, and those stay with the last
    // link.
    const std::vector<VCurveLinkWear> links = PassportCurve().GetLinkWearTable(*dataSet);
    // 990 ... 1310 m: eleven links of 25 m and the rest of 45 m.
    ASSERT_EQ(links.size(), 12u);
    EXPECT_DOUBLE_EQ(links.front().start, 990);
    EXPECT_DOUBLE_EQ(links.front().end, 1015);
    EXPECT_DOUBLE_EQ(links.back().start, 1265);
    EXPECT_DOUBLE_EQ(links.back().end, 1310);
    const VCurveLinkWear& peak = links[6]; // 1140 ... 1165 m
    ASSERT_DOUBLE_EQ(peak.start, 1140);
    EXPECT_DOUBLE_EQ(peak.wearMax, 12);
    // One frame of 12.4 among values of 3 lifts the mean to about 3.4, which comes out as 3.
    EXPECT_DOUBLE_EQ(peak.wearMean, 3);
    EXPECT_DOUBLE_EQ(peak.wearUnloadedMax, 2);
    EXPECT_DOUBLE_EQ(peak.wearCorrupt, 0);
    EXPECT_NEAR(peak.widthMean, 1520, 0.5);
    EXPECT_DOUBLE_EQ(peak.radius, 500);
    EXPECT_EQ(peak.passportSpeeds.GetSpeed(PassengerCategory), VSpeed(120));
    EXPECT_EQ(peak.startWay.km, 2);
    // Wear of 3 mm restricts nothing.
    EXPECT_EQ(links.front().admissibleSpeeds, links.front().passportSpeeds);
}

TEST_F(CurveTables, HeavyWearLowersTheLinkSpeeds)
{
    const VScopedDetectOption joints(L"ZAZOR_SOURCE", L"ППР");
    Fill(PRM_UNI_WEAR, [](std::uint64_t i) { return i == 1150 ? 30.0 : 3.0; });
    const std::vector<VCurveLinkWear> links = PassportCurve().GetLinkWearTable(*dataSet);
    ASSERT_EQ(links.size(), 12u);
    const VCurveLinkWear& peak = links[6];
    // A single frame of 30 mm leaves the link's mean near 4 mm but still lowers its speed.
    EXPECT_LT(peak.admissibleSpeeds.GetSpeed(PassengerCategory).GetValue(), 120);
}

TEST_F(CurveTables, LinksFollowTheJointsOfTheOuterRail)
{
    const std::vector<VCurveLinkWear> links = PassportCurve().GetLinkWearTable(*dataSet);
    // The calls of front() and back() below need at least one link, so an empty table ends the
    // test here.
    ASSERT_FALSE(links.empty());
    for (const VCurveLinkWear& link : links)
    {
        EXPECT_GE(link.end - link.start, 5);
        EXPECT_LE(link.end - link.start, 50);
    }
    EXPECT_DOUBLE_EQ(links.front().start, 990);
    EXPECT_DOUBLE_EQ(links.back().end, 1310);
}

TEST_F(CurveTables, MissingGaugeGivesNoLinks)
{
    // This ride has no PPR gauge.
    const VScopedDetectOption source(L"WIDTH_SOURCE", L"ППР");
    // The local option replaces the fixture's gauge source, and the missing series gives an empty
    // table rather than links without a width.
    EXPECT_TRUE(PassportCurve().GetLinkWearTable(*dataSet).empty());
}

TEST_F(CurveTables, PicketsKeepTheLargestShortfall)
{
    // The pairs in the limits hold the passport speed first and the admissible speed second.
    const std::vector<VPicketSpeedLimits> pickets = PassportCurve().GetPicketSpeedLimits(*dataSet);
    ASSERT_EQ(pickets.size(), 3u);
    EXPECT_EQ(pickets[0].picket.km, 2);
    EXPECT_EQ(pickets[1].picket.pk, 2);
    // The circle admits 90 km/h by unbalanced acceleration under the passport's 120.
    EXPECT_EQ(pickets[1].vkr.at(PassengerCategory), std::make_pair(120, 90));
    EXPECT_EQ(pickets[1].vkr.at(FreightCategory).first, 80);
    // The ride sets no speed for category 4, so the category has no entry at all.
    EXPECT_FALSE(pickets[1].vkr.contains(4));
    // The 2 mm/m ramp of the first picket admits 80 km/h.
    EXPECT_EQ(pickets[0].vpr.at(PassengerCategory), std::make_pair(120, 80));
    EXPECT_LE(pickets[0].viz.at(PassengerCategory).second, 120);
}

TEST_F(CurveTables, SpeedAreaInfoPerKilometrePiece)
{
    // The curve's range 990 ... 1310 m crosses the bound of kilometres 1 and 2 at 1000 m.
    const std::vector<VCurveSpeedAreaInfo> pieces = PassportCurve().GetSpeedAreaInfo(*dataSet);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].start, 990);
    EXPECT_DOUBLE_EQ(pieces[0].end, 1000);
    EXPECT_DOUBLE_EQ(pieces[1].start, 1000);
    EXPECT_DOUBLE_EQ(pieces[1].end, 1310);
    EXPECT_EQ(pieces[1].endWay.km, 2);
    const VCurveSpeedAreaInfo& curve = pieces[1];
    EXPECT_EQ(curve.category, PassengerCategory);
    EXPECT_EQ(curve.vprk, 120);
    EXPECT_EQ(curve.vkr, 90);
    EXPECT_EQ(curve.vpr, 80);
    EXPECT_GT(curve.maxAnp, 0);
    // The circle starts at 1050 m, so the peak must not be found on the first transition.
    EXPECT_GE(curve.maxAnpCoord, 1050);
    EXPECT_DOUBLE_EQ(curve.maxMeanAnp, PassportCurve().GetMeanAnp(*dataSet, PassengerCategory, 0));
    EXPECT_NEAR(curve.maxRamp, 2, 1e-4);
    EXPECT_DOUBLE_EQ(curve.psiNorm, 0.6);
    // The first piece is the 10 m before the first mark, with no circle to average over.
    EXPECT_DOUBLE_EQ(pieces[0].maxMeanAnp, 0);
}
