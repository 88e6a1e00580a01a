// Whole rides of the test kit through the re-decoding: pits, rich, distortions, cross-level deviations and wear
// placed at known places come out as the oversteps the norms give them, with nothing else on the ride, and the
// kilometres that hold them are rated from them in the results and in the kilometre workbook.
//
// A bump of amplitude A over L metres is A (1 - cos(2π(x - begin) / L)) / 2. The pit, rich and distortion
// detectors judge the waves between neighbouring extremums: a bump gives two flanks of L/2 metres and amplitude A,
// the rising one from its start to its centre and the falling one from its centre to its end. A flank is judged on
// its own, so a bump gives one or both flanks as oversteps (the worst-overstep selector keeps one of the two only
// while both are held at once); each of them has the bump's row. The rows:
// - pit: value A, length L/2 (the pit norms hold up to 6 m);
// - distortion: value A against the level zero line (0 on straight track), length L/2;
// - rich: length twice the distance of the extremums, L; the value corrected for that length by the correction
//   table (1/0.75 at 20 m), rounded;
// - a degree-4 overstep lowers the permitted speeds step by step (120/80, 100/80, 60/60, 40/40, 25/25, 15/15,
//   0/0) while it is still of degree 4 there; the restriction is the first step at which it no longer is.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/kmscore/tests/XlsxSheetReader.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/VOtvodWidthOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/VWearOverstep.h"

using namespace rideacceptance;
using testkit::VSyntheticDefect;

namespace
{
// What a bump gives on its flanks: every overstep within the bump has this row.
struct VFlankRow
{
    std::int32_t type;
    std::size_t degree;
    double length; // m
    double value;  // mm
    std::int32_t restriction;

    auto Key() const { return std::tie(type, degree, length, value, restriction); }
    bool operator<(const VFlankRow& other) const { return Key() < other.Key(); }
    bool operator==(const VFlankRow& other) const { return Key() == other.Key(); }
};

struct VBumpCase
{
    VSyntheticDefect defect;
    VFlankRow row;
};

// The gauge channel of the test kit is the nominal gauge throughout; the gauge correlation check names that once
// at the end of a ride. It is no fault of the families here.
bool IsGaugeCheck(const VExpectedOverstep& o)
{
    return o.type == static_cast<std::int32_t>(WIDTH_CORRELATION_TYPE);
}

bool Within(const VExpectedOverstep& o, const VSyntheticDefect& d)
{
    return std::min(o.start, o.end) >= d.at - d.length / 2 && std::max(o.start, o.end) <= d.at + d.length / 2;
}

std::string Describe(const VFlankRow& r)
{
    return "type " + std::to_string(r.type) + " degree " + std::to_string(r.degree) + " length " +
           std::to_string(r.length) + " value " + std::to_string(r.value) + " restriction " +
           std::to_string(r.restriction);
}

// Pits at 120/80 km/h (band 61–120): degree 1 [10;12], 2 (12;20], 3 (20;25], 4 above 25; at 60 km/h degree 4
// is above 30, at 40 and 25 km/h above 35, at 15 km/h above 45.
// Rich up to 20 m at 120/80 km/h: degree 4 above 35; at 60 km/h above 40, at 40 and 25 km/h above 50, at 15 km/h
// above 65. On straight track the right rail is the reference rail: its rich is type 13, the left one's 14.
// Distortions up to 20 m at 120/80 km/h: degree 3 (16;20], degree 4 above 20; at 60 km/h above 25.
const std::vector<VBumpCase> SignalBumps = {
    // 40 mm: degree 4 down to 15 km/h (at 15 km/h degree 4 starts above 45).
    {{PRM_PIT_RIGHT, 500, 10, -40}, {6, 4, 5, 40, 15}},
    // 20 mm: degree 2, no restriction.
    {{PRM_PIT_LEFT, 1200, 10, 20}, {5, 2, 5, 20, NoRestriction}},
    // 30 mm: degree 4 at 120 and 100 km/h, not at 60.
    {{PRM_PIT_LEFT, 1400, 10, 30}, {5, 4, 5, 30, 60}},
    // 30 mm of the left rail, then 50 mm of the right one, corrected to 40 and 67 mm.
    {{PRM_RICH_LEFT, 3300, 20, 30}, {14, 4, 20, 40, 60}},
    {{PRM_RICH_RIGHT, 3600, 20, 50}, {13, 4, 20, 67, 0}},
    // Cross-level bumps of 30 m: 20 mm of degree 3; 22 mm of degree 4 at 120 and 100 km/h, not at 60.
    {{PRM_LEVEL, 4500, 30, 20}, {11, 3, 15, 20, NoRestriction}},
    {{PRM_LEVEL, 4700, 30, 22}, {11, 4, 15, 22, 60}},
};

// A degree-4 pit of the left rail ending 10 m before the boundary of km 102 and 103, the last bump of that rail:
// the rail stays flat to the end of the ride, so its falling flank leaves the detector only at the end of data,
// long after its kilometre was scored from the frames.
const VBumpCase LatePit = {{PRM_PIT_LEFT, 2985, 10, 30}, {5, 4, 5, 30, 60}};

// A cross-level bump of 200 m and 30 mm at 100/70 km/h: too long for a distortion, judged by the mean level against
// the level zero line (0 on straight track). Its middle is of degree 4 (above 25 mm) and holds at 100 km/h but not at
// 60 km/h (above 30 mm); degree-3 pieces (20;25] on both sides. The degree-1 and degree-2 runs of the flanks are
// shorter than the 20 m they need.
const VSyntheticDefect LevelBump = {PRM_LEVEL, 7300, 200, 30};

// Each kilometre that holds a restricting overstep is rated 2 ("Н"); the others hold none and are rated 5 ("О")
// with no points.
const std::vector<std::pair<std::int32_t, std::string>> SignalRideKms = {
    {100, "Н"}, {101, "Н"}, {102, "Н"}, {103, "Н"}, {104, "Н"},
    {105, "О"}, {106, "О"}, {107, "Н"}, {108, "О"}, {109, "О"},
};

class RideAcceptanceSignal : public RideAcceptanceFixture
{
protected:
    // The oversteps that count, but for the gauge check.
    static std::vector<VExpectedOverstep> Judged(const VRun& run)
    {
        std::vector<VExpectedOverstep> judged = Counted(run.oversteps);
        std::erase_if(judged, IsGaugeCheck);
        return judged;
    }

    // The distinct rows of the oversteps within each bump are the bump's row.
    static void ExpectBumps(const std::vector<VExpectedOverstep>& judged, const std::vector<VBumpCase>& bumps)
    {
        for (const VBumpCase& bump : bumps)
        {
            SCOPED_TRACE(std::to_string(bump.defect.code) + " at " + std::to_string(bump.defect.at) + " m");
            std::set<VFlankRow> rows;
            for (const VExpectedOverstep& o : judged)
                if (Within(o, bump.defect))
                    rows.insert({o.type, o.degree, o.length, o.value, o.restriction});
            std::string got;
            for (const VFlankRow& row : rows)
                got += Describe(row) + "\n";
            EXPECT_EQ(got, Describe(bump.row) + "\n");
        }
    }
};
} // namespace

TEST_F(RideAcceptanceSignal, PitsRichAndDistortionsGiveTheRowsOfTheirNormsAndNothingElse)
{
    SetCorrectCurves(ride);
    std::vector<VBumpCase> bumps = SignalBumps;
    bumps.push_back(LatePit);
    for (const VBumpCase& bump : bumps)
        ride.AddDefect(bump.defect);
    ride.AddDefect(LevelBump);
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);

    const std::vector<VExpectedOverstep> judged = Judged(run);
    ExpectBumps(judged, bumps);

    // The long cross-level bump: by coordinate degree 3, 4, 3 of type 9, each value in its degree's band.
    std::vector<VExpectedOverstep> level;
    for (const VExpectedOverstep& o : judged)
        if (Within(o, LevelBump))
            level.push_back(o);
    ASSERT_EQ(level.size(), 3u);
    for (std::size_t i = 0; i < level.size(); ++i)
    {
        SCOPED_TRACE(Describe(level[i]));
        EXPECT_EQ(level[i].type, static_cast<std::int32_t>(LEVEL_TYPE));
        EXPECT_EQ(level[i].degree, i == 1 ? 4u : 3u);
        if (i == 1)
        {
            EXPECT_GT(level[i].value, 25);
            EXPECT_LE(level[i].value, 30);
            EXPECT_EQ(level[i].restriction, 60);
            EXPECT_LE(level[i].start, LevelBump.at);
            EXPECT_GE(level[i].end, LevelBump.at);
        }
        else
        {
            EXPECT_GT(level[i].value, 20);
            EXPECT_LE(level[i].value, 25);
            EXPECT_EQ(level[i].restriction, NoRestriction);
        }
    }

    // Nothing outside the defects.
    for (const VExpectedOverstep& o : judged)
    {
        const bool placed = Within(o, LevelBump) || std::any_of(bumps.begin(), bumps.end(), [&](const VBumpCase& b)
                                                                 { return Within(o, b.defect); });
        EXPECT_TRUE(placed) << Describe(o);
    }

    ASSERT_EQ(run.kms.size(), SignalRideKms.size());
    const VSheetRows rows = ReadFirstSheet(FindWorkbook(run.outputFolder, "_km.xlsx"));
    ASSERT_EQ(rows.size(), SignalRideKms.size() + 1);
    for (std::size_t i = 0; i < SignalRideKms.size(); ++i)
    {
        const auto& [km, letter] = SignalRideKms[i];
        SCOPED_TRACE(km);
        EXPECT_EQ(run.kms[i]->km, km);
        EXPECT_EQ(run.kms[i]->GetKmRating(), letter == "Н" ? 2 : 5);
        if (letter == "О")
        {
            EXPECT_EQ(run.kms[i]->GetKmScore(), 0);
        }
        EXPECT_EQ(rows.at(static_cast<int>(i) + 1).at(0), std::to_string(km));
        EXPECT_EQ(rows.at(static_cast<int>(i) + 1).at(8), letter);
    }
}

TEST_F(RideAcceptanceSignal, APitBeforeAKilometreBoundaryOnAFlatRailReachesItsKilometre)
{
    // The only defect of the ride: its falling flank leaves the detector at the end of data, after km 102 was
    // scored from its frames. Both flanks belong to km 102 and rate it 2 ("Н"); nothing reaches another kilometre.
    SetCorrectCurves(ride);
    ride.AddDefect(LatePit.defect);
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    const std::vector<VExpectedOverstep> judged = Judged(run);
    ExpectBumps(judged, {LatePit});
    ASSERT_FALSE(judged.empty());

    ASSERT_EQ(run.kms.size(), 10u);
    const VSheetRows rows = ReadFirstSheet(FindWorkbook(run.outputFolder, "_km.xlsx"));
    ASSERT_EQ(rows.size(), 11u);
    for (std::size_t i = 0; i < run.kms.size(); ++i)
    {
        const VKESPKmData& km = *run.kms[i];
        SCOPED_TRACE(km.km);
        std::size_t pits = 0;
        for (std::size_t j = 0; j < km.GetOverstepCount(); ++j)
            if (km.GetOverstep(j)->GetTypeCode() == PIT_LEFT_TYPE && !km.GetOverstep(j)->IsExcluded())
                ++pits;
        if (km.km == 102)
        {
            EXPECT_EQ(pits, judged.size());
            EXPECT_EQ(km.GetKmRating(), 2);
            EXPECT_EQ(rows.at(static_cast<int>(i) + 1).at(8), "Н");
        }
        else
        {
            EXPECT_EQ(pits, 0u);
            EXPECT_EQ(km.GetKmRating(), 5);
            EXPECT_EQ(rows.at(static_cast<int>(i) + 1).at(8), "О");
        }
    }
}

TEST_F(RideAcceptanceSignal, WearOfTheOuterRailOfACurveRestrictsByTheCP617Norms)
{
    // ЦП-617 judges the wear of the outer rail of a curve (the left one in the right curve of 2000 m, the right one
    // in the left curve of 6300 m), measured on the working face, against 20 mm, and from 15 mm where the greatest
    // speed is above 80 km/h or the freight speed above 70 km/h (radius above 350 m). The restriction steps down
    // 80/70, 70/60, 40/40 while the wear still holds, and stops at 50 km/h or below.
    // A bump of 25 mm over 10 m holds from 15.5 mm: the frames 3 m to 7 m into it, 4 m; wear above 20 mm holds at
    // every step down to 40 km/h. A bump of 18 mm holds from 15.5 mm, the frames 4 m to 6 m into it, at 120/80 km/h
    // but not at 80/70: restricted to 80 km/h.
    VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    SetCorrectCurves(ride);
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
    ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2250, 10, 25});
    ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2350, 10, 18});
    ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 6500, 10, 25});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    const std::vector<VExpectedOverstep> judged = Judged(run);
    std::string got;
    for (const VExpectedOverstep& o : judged)
        got += Describe(o) + "\n";
    EXPECT_EQ(got, Describe({4, 0, 2248, 2252, 4, 25, 40}) + "\n" + Describe({4, 0, 2349, 2351, 2, 18, 80}) +
                       "\n" + Describe({4, 0, 6498, 6502, 4, 25, 40}) + "\n");

    // ЦП-617 scores a kilometre by its counted types, and wear is none of them: each kilometre, those with the wear
    // restrictions too, has the score 10 of a kilometre without oversteps and is rated 5.
    ASSERT_EQ(run.kms.size(), 10u);
    for (const VKESPKmDataPtr& km : run.kms)
    {
        SCOPED_TRACE(km->km);
        EXPECT_EQ(km->GetKmScore(), 10);
        EXPECT_EQ(km->GetKmRating(), 5);
    }
}
