/*
 * Checks how an a-priori data object turns absolute coordinates into kilometre and metre and back,
 * finds kilometres by number, selects pickets and answers small predicates. The way-coordinate
 * tests share two helpers: one builds a kilometre record with its pickets, the other fills a list
 * and takes the loaded range from it. The expected values follow from the literal records at the
 * top of a test, so a changed bound or length has to be carried through to the checks below it.
 */
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"

#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

namespace
{

// The sign of len tells which way the metres run: with base 5000, end 6000 and len -1000, metre 0
// lies at 6000. startMetre serves a kilometre whose metres do not begin at 0.
VAprinfoKmRecord Km(std::int32_t km, double base, double end, float len, float startMetre = 0)
{
    VAprinfoKmRecord record;
    record.km = km;
    record.base = base;
    record.end = end;
    record.len = len;
    record.start_m = startMetre;
    record.BuildPickets();
    return record;
}

// The records must come in order of absolute coordinate, since the loaded range is read off the
// first and the last one.
VAprinfo WithKms(std::initializer_list<VAprinfoKmRecord> kms)
{
    VAprinfo aprinfo(1);
    for (const VAprinfoKmRecord& km : kms)
        aprinfo.kmList.Add(km);
    // front() and back() of an empty container are undefined, so an empty list keeps the bounds
    // the constructor gave it.
    if (aprinfo.kmList.GetCount() != 0)
    {
        aprinfo.absCoordBase = aprinfo.kmList.GetRecords().front().base;
        aprinfo.absCoordEnd = aprinfo.kmList.GetRecords().back().end;
    }
    return aprinfo;
}

} // namespace

TEST(AprinfoWayCoord, AbsoluteToWayCoordinatesInsideAndBeyondTheList)
{
    const VAprinfo twoKms = WithKms({Km(10, 0, 1000, 1000), Km(11, 1000, 2000, 1000)});
    const VAprinfo empty = WithKms({});
    const VAprinfo falling = WithKms({Km(5, 5000, 6000, -1000)});
    struct Case
    {
        const VAprinfo* aprinfo;
        double x;
        std::int32_t km;
        float m;
    };
    // A kilometre owns its base but not its end, so 1000 is 11 km 0 m. Past the list the numbering
    // goes on in steps of 1000 m: 2500 is 500 m beyond 2000, hence 12 km 500 m, and -300 is 9 km
    // 700 m. Without records x is split by 1000. In the falling kilometre 5200 is 800 m short of
    // the end at 6000.
    for (const Case& c : std::vector<Case>{{&twoKms, 1000, 11, 0},
                                           {&twoKms, 999.5, 10, 999.5f},
                                           {&twoKms, 2500, 12, 500},
                                           {&twoKms, -300, 9, 700},
                                           {&twoKms, -1000, 9, 0},
                                           {&empty, 12345.6, 12, 345.6f},
                                           {&falling, 5200, 5, 800}})
    {
        SCOPED_TRACE(c.x);
        const VWayCoord coord = c.aprinfo->GetWayCoord(c.x);
        EXPECT_EQ(coord.km, c.km);
        EXPECT_NEAR(coord.m, c.m, 1e-3);
    }
    EXPECT_DOUBLE_EQ(falling.GetAbsCoord(VWayCoord(5, 800)), 5200);

    VAprinfoKmRecord holder;
    EXPECT_EQ(twoKms.GetWayCoord(1500, holder).m, 500);
    EXPECT_EQ(holder.km, 11);
    // The overload with a holder has to hand out a real record, so it throws past the end where
    // the plain one extrapolates.
    EXPECT_THROW(twoKms.GetWayCoord(2500, holder), VSimpleException);
    const VWaySection section = twoKms.GetWaySection(VRange(500, 1500), holder);
    EXPECT_EQ(section, VWaySection(VWayCoord(10, 500), VWayCoord(11, 500)));
    // For a range the holder is left with the kilometre of the start, not of the end.
    EXPECT_EQ(holder.km, 10);
}

TEST(AprinfoWayCoord, DirectionOfNumbering)
{
    EXPECT_EQ(WithKms({}).GetKmDirection(), 0);
    EXPECT_EQ(WithKms({Km(12, 0, 1000, -1000), Km(11, 1000, 2000, -1000), Km(10, 2000, 3000, -1000)}).GetKmDirection(),
              -1);
    // A single record has no neighbour to compare numbers with. The signs of len and of the number
    // count: len -1000 gives -1 for km 5 but 1 for km -5.
    EXPECT_EQ(WithKms({Km(5, 0, 1000, -1000)}).GetKmDirection(), -1);
    EXPECT_EQ(WithKms({Km(-5, 0, 1000, -1000)}).GetKmDirection(), 1);
}

TEST(AprinfoWayCoord, KilometresByNumber)
{
    const VAprinfo rising = WithKms({Km(10, 0, 1000, 1000), Km(11, 1000, 1990, 990, 10), Km(12, 1990, 3000, 1000)});
    const VAprinfo falling = WithKms({Km(12, 0, 1000, -1000), Km(11, 1000, 2000, -1000), Km(10, 2000, 3000, -1000)});
    const VAprinfo empty = WithKms({});

    EXPECT_EQ(rising.FindKmIndex(11), 1);
    EXPECT_EQ(rising.FindKmIndex(13), -1);
    EXPECT_TRUE(rising.IsFirstKm(10));
    EXPECT_TRUE(rising.IsLastKm(12));
    EXPECT_FALSE(rising.IsLastKm(11));
    // Falling numbers are found like rising ones.
    for (std::int32_t km : {12, 11, 10})
        EXPECT_EQ(falling.FindKmIndex(km), 12 - km);
    EXPECT_TRUE(falling.IsKmInRange(11));
    EXPECT_FALSE(falling.IsKmInRange(13));

    EXPECT_EQ(rising.GetKmLength(11), 990);
    // A number outside the list gets a nominal 1000 m, signed by the direction of the list; an
    // empty list has no direction and gives 0.
    EXPECT_EQ(rising.GetKmLength(20), 1000);
    EXPECT_EQ(falling.GetKmLength(20), -1000);
    EXPECT_EQ(empty.GetKmLength(7), 0);
    EXPECT_EQ(rising.GetKmSection(11), VWaySection(VWayCoord(11, 10), VWayCoord(11, 1000)));
    EXPECT_EQ(rising.GetKmSection(20), VWaySection(VWayCoord(20, 0), VWayCoord(20, 1000)));

    const VAprinfoKmRecord made = empty.GetKm(7);
    EXPECT_DOUBLE_EQ(made.base, 7000);
    EXPECT_DOUBLE_EQ(made.end, 8000);
    EXPECT_EQ(made.len, 1000);
    const VAprinfoKmRecord after = rising.GetKm(14);
    // Km 12 ends at 3000, so km 13 would take 3000 to 4000 and km 14 starts at 4000.
    EXPECT_DOUBLE_EQ(after.base, 4000);
    EXPECT_TRUE(after.pk.empty());
    const VAprinfoKmRecord before = falling.GetKm(14);
    // With falling numbers km 14 lies before km 12, which starts at 0: km 13 would take -1000 to
    // 0, so km 14 starts at -2000.
    EXPECT_DOUBLE_EQ(before.base, -2000);
    EXPECT_EQ(before.len, -1000);

    // Metres outside the kilometre are clamped unless allowed.
    const VAprinfo one = WithKms({Km(3, 3000, 4000, 1000)});
    EXPECT_DOUBLE_EQ(one.GetAbsCoord(VWayCoord(3, 1200)), 4000);
    EXPECT_DOUBLE_EQ(one.GetAbsCoord(VWayCoord(3, 1200), VAprinfoKmRecord::VClamp::Unclamped), 4200);
    EXPECT_TRUE(one.IsWayCoordInKm(VWayCoord(3, 1000)));
    EXPECT_FALSE(one.IsWayCoordInKm(VWayCoord(3, 1000.5f)));
    EXPECT_EQ(one.GetAbsSection(VWaySection(VWayCoord(3, 100), VWayCoord(4, 100))), VRange(3100, 4100));
}

TEST(AprinfoWayCoord, NumbersAndCoordinatesInAHoleOfTheListGetAMadeUpKilometre)
{
    // Km 11 is missing: [1000, 2000) lies in no record.
    const VAprinfo holed = WithKms({Km(10, 0, 1000, 1000), Km(12, 2000, 3000, 1000)});
    // A number between the outer ones is in range even without a record, so only the index tells
    // whether one exists.
    EXPECT_TRUE(holed.IsKmInRange(11));
    EXPECT_EQ(holed.FindKmIndex(11), -1);
    EXPECT_EQ(holed.GetKmLength(11), 1000);
    EXPECT_EQ(holed.GetKmSection(11), VWaySection(VWayCoord(11, 0), VWayCoord(11, 1000)));
    EXPECT_DOUBLE_EQ(holed.GetKm(11).base, 1000);
    const VWayCoord inHole = holed.GetWayCoord(1500);
    EXPECT_EQ(inHole.km, 11);
    EXPECT_FLOAT_EQ(inHole.m, 500);
    EXPECT_DOUBLE_EQ(holed.GetAbsCoord(VWayCoord(11, 500)), 1500);
    EXPECT_EQ(holed.GetPicket(1500).size, 0u);
}

TEST(AprinfoWayCoord, Pickets)
{
    const VAprinfo aprinfo = WithKms({Km(10, 0, 1000, 1000), Km(11, 1000, 2000, 1000)});
    const VPicket picket = aprinfo.GetPicket(1250);
    EXPECT_EQ(picket.size, 52u);
    EXPECT_EQ(picket.km, 11);
    EXPECT_EQ(picket.pk, 3);
    EXPECT_EQ(picket.section, VWaySection(VWayCoord(11, 200), VWayCoord(11, 300)));
    EXPECT_EQ(aprinfo.GetKmPickets(10).size(), 10u);
    EXPECT_TRUE(aprinfo.GetKmPickets(30).empty());

    // The range touches three pickets: 900 to 1000, 1000 to 1100 and 1100 to 1200. Clip cuts the
    // outer two to 950 and 1150, way coordinates included, while Keep leaves them whole.
    const auto clipped = aprinfo.GetPickets(950, 1150, VSelectClip::Clip);
    ASSERT_EQ(clipped.size(), 3u);
    EXPECT_EQ(clipped[0].km, 10);
    EXPECT_DOUBLE_EQ(clipped[0].base, 950);
    EXPECT_EQ(clipped[0].section.start, VWayCoord(10, 950));
    EXPECT_DOUBLE_EQ(clipped[2].end, 1150);
    EXPECT_EQ(clipped[2].section.end, VWayCoord(11, 150));
    EXPECT_DOUBLE_EQ(aprinfo.GetPickets(950, 1150, VSelectClip::Keep)[0].base, 900);

    // A walk over an empty list, over far coordinates or against the numbering ends.
    EXPECT_TRUE(WithKms({}).GetPickets(0, 5000, VSelectClip::Keep).empty());
    EXPECT_EQ(aprinfo.GetPickets(-1e12, 1e12, VSelectClip::Keep).size(), 20u);
    EXPECT_TRUE(aprinfo.GetPickets(1500, 500, VSelectClip::Keep).empty());

    VAprinfo bare = WithKms({Km(3, 0, 1000, 1000)});
    bare.kmList.GetItem(0).pk.clear();
    EXPECT_EQ(bare.GetPicket(500).size, 0u);
    // Clipping narrows a record to the range asked for but does not widen it: from -10 the base
    // stays 0.
    EXPECT_EQ(bare.GetKms(-10, 10, VSelectClip::Clip).at(0).base, 0);
}

TEST(AprinfoPredicates, RangesSignsAndCheckSectionTypes)
{
    EXPECT_TRUE(VWayCoord::IsAfter(VWayCoord(12, 0), VWayCoord(11, 999)));
    EXPECT_FALSE(VWayCoord::IsAfter(VWayCoord(12, 5), VWayCoord(12, 5)));

    VAprinfo aprinfo(1);
    aprinfo.absCoordBase = 100;
    aprinfo.absCoordEnd = 200;
    VAprinfoBasicLabel label;
    // The end bound itself counts for a label, whereas a record that merely touches the range at
    // 100 does not overlap it.
    label.coord = 200;
    EXPECT_TRUE(IsInLoadedRange(label, aprinfo));
    VAprinfoBasicRecord record;
    record.base = 50;
    record.end = 100;
    EXPECT_FALSE(OverlapsLoadedRange(record, aprinfo));
    record.end = 100.5;
    EXPECT_TRUE(OverlapsLoadedRange(record, aprinfo));

    EXPECT_EQ(Sign(-7), -1);
    EXPECT_EQ(Sign(0), 0);
    EXPECT_EQ(Sign(3), 1);

    VAprinfoTempSpeedRecord restriction;
    restriction.spd.SetSpeed(2, 40);
    EXPECT_FALSE(HasTrainSpeed(restriction));
    restriction.spd.SetSpeed(1, 40);
    EXPECT_TRUE(HasTrainSpeed(restriction));

    EXPECT_EQ(GetCheckSectionKind(29), 0);
    EXPECT_EQ(GetCheckSectionKind(239), 1);
    EXPECT_EQ(GetCheckSectionKind(137), 10);
    try
    {
        GetCheckSectionKind(30);
        FAIL();
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), std::wstring(L"неверный тип контрольной секции"));
    }

    aprinfo.divisionList.Add(VAprinfoDivisionRecord());
    aprinfo.divisionList.GetItem(0).base = 0;
    aprinfo.divisionList.GetItem(0).end = 150;
    VAprinfoDivisionRecord coded;
    coded.base = 150;
    coded.end = 300;
    coded.pchCode = L"12";
    aprinfo.divisionList.Add(coded);
    // The first record has no code and spans 0 to 150, which the query cuts to 100 to 150. The
    // stretch from 300 to 400 has no record at all and is not reported.
    const auto missing = aprinfo.GetDivisionsWithoutCodes(VRange(100, 400));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], VRange(100, 150));
}
