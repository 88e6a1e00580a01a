/*
 * Checks the questions a built situation answers for a coordinate: kilometre and division, speeds,
 * levels, gauge norms, the side of a curve, wear correction and the nearest kilometre post. Most
 * tests take a small passport, replace one of its lists with a few sections and ask on both sides
 * of a border, where values are smoothed, lowered or cut off. Others change a situation after the
 * build, through its speed override, its zero lines or a detection option, and check that the next
 * answer follows. Answers for places without data are checked as well.
 */
#include "calclib/situation/VSituation.h"

#include "SituationTestSupport.h"
#include "calclib/signal/SpeedDependedBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// The lower codes are the same in each division, so the expected texts differ only by what is
// passed in. With isThere at 0 just the first code is used in the file name part.
VAprinfoDivisionRecord Division(double base, double end, const std::wstring& pch, std::uint8_t isThere,
                                const std::wstring& pdb = L"")
{
    VAprinfoDivisionRecord record;
    record.base = base;
    record.end = end;
    record.pchCode = pch;
    record.pchuCode = L"3";
    record.pdCode = L"4";
    record.pdbCode = pdb;
    record.isThere = isThere;
    return record;
}

// One section of a norm list; neighbouring sections share their border coordinate.
VAprinfoIndexRecord Norm(double base, double end, std::int32_t value)
{
    VAprinfoIndexRecord record;
    record.base = base;
    record.end = end;
    record.value = value;
    return record;
}

// km 1 to 10 over [0, 10000) with divisions over km 2 to 5.
VAprinfo DividedPassport()
{
    // Starts from the bare passport, which supplies the kilometres; km 1 and km 6 to 10 stay
    // without a division.
    VAprinfo aprinfo = BarePassport();
    aprinfo.divisionList.Clear();
    aprinfo.divisionList.Add(Division(1000, 2000, L"12", 1));
    aprinfo.divisionList.Add(Division(2000, 3000, L"12", 1, L"5"));
    aprinfo.divisionList.Add(Division(3000, 4000, L"12", 0));
    aprinfo.divisionList.Add(Division(4000, 5000, L"../x\\y", 1, L"a/b"));
    return aprinfo;
}

} // namespace

TEST(SituationLookups, TheAdminSectionPostfixNamesKmAndDivisionAsAFileNamePart)
{
    InstallDefaultDetectOptions();
    const VSituation situation = VSituation::Build(DividedPassport());
    struct Case
    {
        double x;
        std::wstring postfix;
    };
    // Kilometre numbers are padded to four digits. In the last case the codes hold characters that
    // would change a path: ".." becomes one underscore and so does each slash, which turns
    // "../x\y" into "__x_y".
    const Case cases[] = {{6500, L"Км-0007"},
                          {1500, L"Км-0002_ПЧ-12_ПЧУ-3_ПД-4"},
                          {2500, L"Км-0003_ПЧ-12_ПЧУ-3_ПД-4_ПДБ-5"},
                          {3500, L"Км-0004_ПЧ-12"},
                          {4500, L"Км-0005_ПЧ-__x_y_ПЧУ-3_ПД-4_ПДБ-a_b"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        const std::wstring postfix = situation.GetAdminSectionPostfix(c.x);
        EXPECT_EQ(c.postfix, postfix);
        EXPECT_EQ(std::wstring::npos, postfix.find_first_of(L"/\\"));
        EXPECT_EQ(std::wstring::npos, postfix.find(L".."));
    }
    // This text is for display and not for a file name, so it keeps the slashes between the codes.
    EXPECT_EQ(L"Км: 7 Выход за пределы направления", situation.GetAdminSectionString(6500));
    EXPECT_EQ(L"Км: 2 ПЧ-12/ПЧУ-3/ПД-4", situation.GetAdminSectionString(1500));
}

TEST(SituationLookups, KmAndDivisionPositionsArePackedAndTheKmAloneSufficesInKmOnlyMode)
{
    InstallDefaultDetectOptions();
    VAprinfo aprinfo = DividedPassport();
    const std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
    {
        const VSituation situation = VSituation::Build(aprinfo);
        // The division's position goes into the upper 32 bits and the kilometre's into the lower.
        // At 2000 m these are 1 and 2, both counted from 0, because a section starts at its base.
        EXPECT_EQ((std::uint64_t{1} << 32) | 2u, situation.GetKmAndDivisionIndex(2000));
        // There is a kilometre at 6500 m but no division, and without both parts there is no
        // index.
        EXPECT_EQ(none, situation.GetKmAndDivisionIndex(6500));
        EXPECT_EQ(none, situation.GetKmAndDivisionIndex(-1));
        EXPECT_FALSE(situation.IsKmOnlyMode());
    }
    // This status switches to the mode in which the kilometre alone is enough, so 6500 m now gives
    // 6 and the upper half stays 0.
    aprinfo.speedStatus = 4;
    const VSituation situation = VSituation::Build(aprinfo);
    EXPECT_EQ(6u, situation.GetKmAndDivisionIndex(6500));
    EXPECT_EQ(2u, situation.GetKmAndDivisionIndex(2000));
    EXPECT_TRUE(situation.IsKmOnlyMode());
}

TEST(SituationLookups, TheSpeedOverrideAnswersEverySpeedQueryButTheTemporaryOnes)
{
    InstallDefaultDetectOptions();
    VAprinfo aprinfo = StandardPassport();
    VAprinfoTempSpeedRecord restriction;
    restriction.base = 1000;
    restriction.end = 1200;
    restriction.spd = VSpeeds(VSpeed(25), VSpeed(25));
    aprinfo.speedTmpList.Clear();
    aprinfo.speedTmpList.Add(restriction);
    VSituation situation = VSituation::Build(aprinfo);
    // Over a range the lowest speed of each category counts, here 100 for passenger trains and 70
    // for freight.
    EXPECT_EQ(70, situation.GetSpeedsTable(4000, 6000).GetSpeed(FreightCategory).GetValue());
    EXPECT_EQ(100, situation.GetSpeedsTable(4000, 6000).GetSpeed(PassengerCategory).GetValue());

    const VSpeeds override(VSpeed(60), VSpeed(40));
    situation.SetSpeedsOverride(override);
    // One point before the start of the way, one inside the temporary restriction and one on the
    // ordinary way: the override does not look at the passport at all.
    for (double x : {-100.0, 1100.0, 6000.0})
    {
        EXPECT_EQ(override, situation.GetSpeeds(x));
        EXPECT_EQ(override, situation.GetSpeedsInRange(x, x + 50));
        EXPECT_EQ(override, situation.GetSpeedsTable(x, x + 50));
        EXPECT_EQ(override, situation.GetPicketMinSpeeds(x));
        EXPECT_EQ(40, situation.GetCategorySpeed(x, FreightCategory).GetValue());
    }
    EXPECT_EQ(override, situation.GetSectionSpeeds());
    // Temporary restrictions still come from the passport, and outside of them the speed reads as
    // 0, as at 1300 m, past the end at 1200 m.
    EXPECT_EQ(25, situation.GetTempSpeedsInRange(1000, 1100).GetSpeed(PassengerCategory).GetValue());
    EXPECT_EQ(25, situation.GetTempSpeedAt(1100));
    EXPECT_EQ(0, situation.GetTempSpeedAt(1300));
}

TEST(SituationLookups, PicketSpeedsAreTheLowestOverThePicket)
{
    InstallDefaultDetectOptions();
    VAprinfo aprinfo = BarePassport();
    aprinfo.speedList.Clear();
    VAprinfoSpeedRecord fast;
    fast.base = 0;
    fast.end = 1050;
    fast.spd = VSpeeds(VSpeed(80), VSpeed(60));
    VAprinfoSpeedRecord slow = fast;
    // The border lies in the middle of a picket and not at its edge, so that the picket's minimum
    // differs from the speed at the point.
    slow.base = 1050;
    slow.end = 10000;
    slow.spd = VSpeeds(VSpeed(60), VSpeed(50));
    aprinfo.speedList.Add(fast);
    aprinfo.speedList.Add(slow);
    const VSituation situation = VSituation::Build(aprinfo);
    // The picket [1000, 1100) holds both speeds: each of its points gets the lower one.
    EXPECT_EQ(80, situation.GetSpeeds(1020).GetSpeed(PassengerCategory).GetValue());
    EXPECT_EQ(60, situation.GetPicketMinSpeeds(1020).GetSpeed(PassengerCategory).GetValue());
    EXPECT_EQ(50, situation.GetPicketMinSpeeds(1099).GetSpeed(FreightCategory).GetValue());
    // 950 m belongs to the picket before, which has no slow part.
    EXPECT_EQ(80, situation.GetPicketMinSpeeds(950).GetSpeed(PassengerCategory).GetValue());
}

TEST(SituationLookups, TheStraightLevelKeepsTheSignOfItsNormAcrossANormChange)
{
    InstallDefaultDetectOptions();
    // Run with both signs, because a lookup that compared only magnitudes, or only positive
    // values, would pass with one of them.
    for (const std::int32_t norm : {20, -20})
    {
        SCOPED_TRACE(norm);
        VAprinfo aprinfo = BarePassport();
        aprinfo.nlevelStraightList.Clear();
        aprinfo.nlevelStraightList.Add(Norm(0, 100, 0));
        aprinfo.nlevelStraightList.Add(Norm(100, 104, norm));
        // The doubled norm puts two unequal neighbours around the 4 m section and makes a step at
        // 1000 m.
        aprinfo.nlevelStraightList.Add(Norm(104, 1000, 2 * norm));
        aprinfo.nlevelStraightList.Add(Norm(1000, 2000, norm));
        aprinfo.nlevelStraightList.Add(Norm(2000, 10000, 0));
        const VSituation situation = VSituation::Build(aprinfo);
        // Half-way into the ramp, in the middle of a long norm section, at its start, and on a 4 m section
        // between two other norms, whose neighbours mostly differ: there the level drops to 0 instead of turning
        // to the other side.
        EXPECT_EQ(norm / 2, situation.GetPassportLevel(1005));
        EXPECT_EQ(norm, situation.GetPassportLevel(1500));
        EXPECT_EQ(0, situation.GetPassportLevel(1000));
        EXPECT_EQ(0, situation.GetPassportLevel(102));
        // With no level line set, the reading follows the passport's straight-track norm.
        EXPECT_EQ(norm, situation.GetZeroLineB(1500));
    }
}

TEST(SituationLookups, ReadingsAtOneCoordinateFollowEveryChangeOfTheLinesAndThePassport)
{
    InstallDefaultDetectOptions();
    // A straight-level norm of 30 over the whole way: a level between 0 and the norm reads as the norm.
    VAprinfo normed = BarePassport();
    normed.nlevelStraightList.Clear();
    normed.nlevelStraightList.Add(Norm(0, 10000, 30));
    VSituation situation = VSituation::Build(BarePassport());
    // The changes are applied to one situation in turn, so each starts from what the one before
    // left; their order must match the expected values below.
    const std::pair<const char*, std::function<void(VSituation&)>> changes[] = {
        {"set", [](VSituation& s) { s.SetLevelZeroLine({{0, 0}, {100, 50}}); }},
        {"points", [](VSituation& s) { s.GetLevelZeroLineRef().GetPoints()[1].y = 100; }},
        {"moved in", [](VSituation& s) { s.GetLevelZeroLineRef() = VZeroLine(VPointList{{0, 0}, {100, 80}}); }},
        {"copied in",
         [](VSituation& s)
         {
             const VZeroLine line(VPointList{{0, 0}, {100, 90}});
             s.GetLevelZeroLineRef() = line;
         }},
        {"no segment", [](VSituation& s) { s.SetLevelZeroLine({{60, 0}, {100, 10}}); }},
        {"default value", [](VSituation& s) { s.GetLevelZeroLineRef().SetDefaultValue(7); }},
        {"assigned points", [](VSituation& s) { s.GetLevelZeroLineRef().AssignPoints(VZeroLine(VPointList{{0, 0}, {100, 40}})); }},
        // The same line under the normed passport: only the a-priori data differ.
        {"passport",
         [&normed](VSituation& s)
         {
             VSituation other = VSituation::Build(normed);
             // Carries the current line over, so the passport is all that changes between the two
             // readings.
             other.GetLevelZeroLineRef() = s.GetLevelZeroLineRef();
             s = other;
         }},
    };
    // Read at 50 m, half-way between 0 and 100: end values of 50, 100, 80, 90 and 40 give 25, 50,
    // 40, 45 and 20. The line that starts at 60 m does not reach the point, so the default
    // answers, first 0 and then 7. Under the norm of 30 the level of 20 lies between 0 and the
    // norm and reads as 30.
    const double expected[] = {25, 50, 40, 45, 0, 7, 20, 30};
    // A first reading before the changes, so that a value kept from it would be noticed.
    EXPECT_EQ(0, situation.GetZeroLineB(50));
    for (std::size_t i = 0; i < std::size(changes); ++i)
    {
        SCOPED_TRACE(changes[i].first);
        changes[i].second(situation);
        EXPECT_EQ(expected[i], situation.GetZeroLineB(50));
        // Asked twice, since a repeated reading at the same coordinate must not differ from the
        // first.
        EXPECT_EQ(expected[i], situation.GetZeroLineB(50));
    }

    // The side of the curve follows the plan line, with the passport's straight-track side off curves.
    VSituation plan = VSituation::Build(StandardPassport());
    const double x = 500;
    const std::int32_t straight = plan.GetCurveSide(x);
    plan.SetPlanZeroLine({{0, 10}, {1000, 10}});
    // The side has the opposite sign to the plan line: 10 gives -1. With the second point at -30
    // the value at 500 m is (10 - 30) / 2 = -10, which gives 1.
    EXPECT_EQ(-1, plan.GetCurveSide(x));
    plan.GetPlanZeroLineRef().GetPoints()[1].y = -30;
    EXPECT_EQ(1, plan.GetCurveSide(x));
    plan = VSituation::Build(StandardPassport());
    // Building anew discards the plan line set above, and the side comes from the passport again.
    EXPECT_EQ(straight, plan.GetCurveSide(x));
    EXPECT_EQ(0, VSituation().GetCurveSide(x));
}

TEST(SituationLookups, GaugeNormsOutsideCurvesAreTheStraightTrackNorms)
{
    InstallDefaultDetectOptions();
    VAprinfo aprinfo = BarePassport();
    aprinfo.nwidthStraightList.Clear();
    aprinfo.nwidthStraightList.Add(Norm(0, 5000, 1520));
    aprinfo.nwidthStraightList.Add(Norm(5000, 10000, 1530));
    const VSituation situation = VSituation::Build(aprinfo);
    EXPECT_EQ(1520, situation.GetNarrowNorm(100));
    EXPECT_EQ(1520, situation.GetWidenNorm(100));
    EXPECT_EQ(1530, situation.GetNarrowNorm(6000));
    // The samples around 4990 m end at 4995, still short of the border, so the mean is the plain
    // norm.
    EXPECT_EQ(1520, situation.GetWidthNorm(4990));
    // 11 samples from 4995 to 5005: 5 of 1520 and 6 of 1530.
    EXPECT_NEAR((5 * 1520 + 6 * 1530) / 11.0, situation.GetWidthNorm(5000), 1e-9);
    // With no passport data the norm falls back to 1520.
    EXPECT_EQ(1520, VSituation::Build(VAprinfo()).GetNarrowNorm(100));
}

TEST(SituationLookups, TheAnpBaseIsSmoothedAcrossASpeedBorder)
{
    InstallDefaultDetectOptions();
    const VSituation situation = VSituation::Build(StandardPassport());
    const ANP_BASE base;
    // At 3000 m the speed is the same all around, so smoothing changes nothing and the result is
    // half the base norm for 120.
    EXPECT_EQ(base.GetNorm(VSpeed(120)) / 2, situation.GetPassengerSpeedAnpHalf(3000));
    double sum = 0;
    // Repeats the smoothing by hand: 21 samples 1 m apart, 10 to each side of the border at 5000
    // m. The norms are averaged, not the speeds, and the mean is then halved.
    for (int d = -10; d <= 10; ++d)
        sum += base.GetNorm(situation.GetSpeeds(5000 + d).GetSpeed(PassengerCategory));
    EXPECT_DOUBLE_EQ(sum / 21 / 2, situation.GetPassengerSpeedAnpHalf(5000));
}

TEST(SituationLookups, TheP50WearCorrectionFollowsItsOptionBetweenCalls)
{
    InstallDefaultDetectOptions();
    VAprinfo aprinfo = BarePassport();
    aprinfo.railsType.Clear();
    for (const auto& [base, end, code] : {std::tuple{0.0, 3000.0, 4}, {3000.0, 6000.0, 5}, {6000.0, 10000.0, 65}})
    {
        VAprinfoRailRecord record;
        record.base = base;
        record.end = end;
        record.value = code;
        aprinfo.railsType.Add(record);
    }
    const VSituation situation = VSituation::Build(aprinfo);
    // Codes 4 and 5 carry corrections of 3 and 5, while code 65 carries none.
    EXPECT_EQ(3.0, situation.GetP50Correction(100));
    EXPECT_EQ(5.0, situation.GetP50Correction(4000));
    EXPECT_EQ(0.0, situation.GetP50Correction(7000));
    {
        // The situation is already built here, so the option has to be read at each call. After
        // the block it has its former value again, and the correction is back.
        VScopedDetectOption off(L"USE_P50_CORRECTION", L"Нет");
        EXPECT_EQ(0.0, situation.GetP50Correction(100));
        EXPECT_EQ(0.0, situation.GetP50Correction(4000));
    }
    EXPECT_EQ(5.0, situation.GetP50Correction(4000));
}

// Posts of km 100 to 109 at 0, 1000, ..., 4000, 5100, ..., 9100 m (km 104 is 1100 m long).
TEST(SituationLookups, TheNearestKmPostAndTheKmOfAGpsPosition)
{
    InstallDefaultDetectOptions();
    VSituation empty;
    // Kilometre 0 is the answer when nothing is found, both here and for positions too far away
    // below.
    EXPECT_EQ(empty.GetNearestKm(500).km, 0);
    EXPECT_EQ(empty.GetKmByGps(0.97, 0.65).km, 0);

    VAprinfo aprinfo = StandardPassport();
    // A passport point at 56° 10' N 37° E on km 105, 50 m before the post of km 106.
    VAprinfoGNSSLabel label;
    // Passport points are given in degrees, whereas GetKmByGps takes radians.
    label.coord = 6050;
    label.latitude = 56 + 10.0 / 60;
    label.longitude = 37;
    aprinfo.gnssList.Add(label);
    const VSituation situation = VSituation::Build(aprinfo);
    // The change falls half-way between two posts. Those of km 104 and 105 stand at 4000 and 5100
    // m, so it lies at 4550 and not at 4500. Before the first post and after the last one, the end
    // post answers.
    for (const auto& [x, km] : std::vector<std::pair<double, std::int32_t>>{
             {-300, 100}, {499, 100}, {501, 101}, {4549, 104}, {4551, 105}, {7500, 107}, {8000, 108}, {20000, 109}})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(situation.GetNearestKm(x).km, km);
    }
    const double latitude = (56 + 10.0 / 60) * std::numbers::pi / 180;
    const double longitude = 37 * std::numbers::pi / 180;
    // The reciprocal of the Earth's mean radius in metres.
    const double metre = 1 / 6371000.0; // of latitude, in radians
    // The passport point lies in km 105, but the post of km 106 is only 50 m away: the nearest
    // post counts, not the kilometre that holds the point.
    EXPECT_EQ(situation.GetKmByGps(latitude, longitude).km, 106);
    EXPECT_EQ(situation.GetKmByGps(latitude + 90 * metre, longitude).km, 106);
    // A point 90 m away still matches and one 110 m away does not, so the search limit lies
    // between these two.
    EXPECT_EQ(situation.GetKmByGps(latitude + 110 * metre, longitude).km, 0);
    EXPECT_EQ(situation.GetKmByGps(-latitude, longitude).km, 0);
}
