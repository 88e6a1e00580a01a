/*
 * Builds blocks of the legacy binary format in memory and checks what VAprinfo::Read makes of
 * them. A VLegacyBytes takes the header values in its constructor; Put, Raw and Marks then append
 * a section code, a record count and the records, and code 255 ends the block. The bytes carry no
 * field names or types, so the order and width of the writes matter: one changed type shifts
 * whatever follows it.
 */
#include "AprinfoLegacyBytes.h"
#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/strlib/Strings.h"
#include "c4flib/VDataBlock.h"

#include <gtest/gtest.h>

#include <cmath>

// Number 0 lets the text stand as dirCode, while 7 replaces it with "7". "12А" and "12А главный"
// agree in three characters, so the long name wins; "3" and "3 main" do not, so the short one
// stays.
TEST(AprinfoLegacyBlock, HeaderFieldsAndTheEndCode)
{
    VLegacyBytes b(0, WStringToCp1251(L"Д-17"), WStringToCp1251(L"12А"), WStringToCp1251(L"12А главный"));
    b.Put<std::uint32_t>(255);
    VAprinfo a;
    ASSERT_TRUE(b.Read(a));
    EXPECT_TRUE(a.isLoaded);
    EXPECT_EQ(a.message, L"");
    EXPECT_EQ(a.dirCode, L"Д-17");
    EXPECT_EQ(a.dirName, L"Москва - Казань");
    EXPECT_EQ(a.wayName, L"12А главный");
    EXPECT_DOUBLE_EQ(a.absCoordBase, 10);
    EXPECT_EQ(a.section.start.km, 1);
    EXPECT_EQ(a.dateComp.day, 15);

    VLegacyBytes numbered(7, "D-17", "3", "3 main"); // the long name must begin with three equal characters
    numbered.Put<std::uint32_t>(255);
    VAprinfo b2;
    ASSERT_TRUE(numbered.Read(b2));
    EXPECT_EQ(b2.dirCode, L"7");
    EXPECT_EQ(b2.wayName, L"3");
}

TEST(AprinfoLegacyBlock, AByteTheCodePageLeavesUndefinedReadsAsAReplacementCharacter)
{
    // 0x98 has no letter in CP1251; the text keeps its other letters.
    VLegacyBytes b(0, WStringToCp1251(L"Д") + "\x98" + "7", "1", "1");
    b.Put<std::uint32_t>(255);
    VAprinfo a;
    ASSERT_TRUE(b.Read(a));
    EXPECT_EQ(a.dirCode, L"Д\uFFFD7");
}

TEST(AprinfoLegacyBlock, UnknownCodesAndShortPayloadsFail)
{
    // Nothing tells the reader how much to skip after an unknown code, so the block fails although
    // an end code follows. dirCode is set by then, because the header is stored before the
    // sections are read.
    for (std::uint32_t code : {130u, 99u, 145u, 0u})
    {
        SCOPED_TRACE(code);
        VLegacyBytes b(1, "", "1", "1");
        b.Put(code).Put<std::int32_t>(0).Put<std::uint32_t>(255);
        VAprinfo a;
        EXPECT_FALSE(b.Read(a));
        EXPECT_FALSE(a.isLoaded);
        EXPECT_EQ(a.message, L"Неожиданный конец блока");
        EXPECT_EQ(a.dirCode, L"1");
    }
    VLegacyBytes cut(1, "", "1", "1");
    // Announces 1000000 records but supplies one. That record stays in bridgeList although Read
    // fails, so a filled list is no proof of success.
    cut.Put<std::uint32_t>(110).Put<std::int32_t>(1000000).Put<double>(0).Put<double>(1).Put<std::int32_t>(2);
    VAprinfo a;
    EXPECT_FALSE(cut.Read(a));
    EXPECT_EQ(a.message, L"Неожиданный конец блока");
    EXPECT_EQ(a.bridgeList.GetCount(), 1u);

    VLegacyBytes header(1, "", "1", "1");
    header.bytes.resize(200);
    VAprinfo b;
    EXPECT_FALSE(header.Read(b));
}

TEST(AprinfoLegacyBlock, SpeedsRailsStationsAndRuns)
{
    VLegacyBytes b(1, "", "1", "1");
    b.Put<std::uint32_t>(135).Put<std::int32_t>(1).Put<double>(0).Put<double>(100);
    // Stream order is not the index GetSpeed takes: the fifth value, 250, comes back under 7, and
    // index 4 is empty.
    for (std::int32_t speed : {140, 90, 80, -1, 250})
        b.Put(speed);
    // Temporary speeds come as text. "6" becomes 6, while "x" is no number and leaves index 1
    // without a speed instead of failing the block.
    b.Put<std::uint32_t>(102).Put<std::int32_t>(1).Put<double>(0).Put<double>(100).Raw("6", 1).Raw("x", 1);
    b.Put<std::uint32_t>(116).Put<std::int32_t>(2);
    // The rails carry two and three labels, so a wrong label size or count would move the reader
    // off the next record.
    for (int rail = 0; rail < 2; ++rail)
    {
        b.Put<double>(rail * 100).Put<double>(rail * 100 + 100).Put<std::uint8_t>(1).Raw("", 16);
        b.Put<std::int32_t>(2 + rail);
        for (int label = 0; label < 2 + rail; ++label)
            b.Put<double>(label).Put<std::int32_t>(20).Put<std::int32_t>(-30).Put<std::int32_t>(50);
    }
    // The length 5 serves both names and counts bytes; CP1251 uses one byte per letter. The axis
    // is derived, (100 + 300) / 2 = 200.
    b.Put<std::uint32_t>(107).Put<std::int32_t>(1).Put<double>(100).Put<double>(300).Put<std::uint8_t>(1);
    b.Put<std::int32_t>(5).Raw(WStringToCp1251(L"Узуны"), 5).Raw("Uzuny", 5);
    b.Put<std::uint32_t>(105).Put<std::int32_t>(1).Put<double>(0).Put<double>(5000).Put<std::int32_t>(14);
    b.Put<std::uint32_t>(255);
    VAprinfo a;
    ASSERT_TRUE(b.Read(a));

    const VSpeeds& speeds = a.speedList.GetItem(0).spd;
    EXPECT_EQ(speeds.GetSpeed(0).GetValue(), 140);
    EXPECT_EQ(speeds.GetSpeed(2).GetValue(), 80);
    EXPECT_FALSE(speeds.HasSpeed(4));
    EXPECT_EQ(speeds.GetSpeed(7).GetValue(), 250);

    const VAprinfoTempSpeedRecord& temp = a.speedTmpList.GetItem(0);
    EXPECT_EQ(temp.spd.GetSpeed(0).GetValue(), 6);
    EXPECT_FALSE(temp.spd.HasSpeed(1));
    EXPECT_EQ(temp.reason_full, L"Не определён");
    EXPECT_EQ(temp.reason_short, L"НО");

    ASSERT_EQ(a.wobLeftList.GetCount(), 2u);
    EXPECT_EQ(a.wobLeftList.GetItem(0).labels.size(), 2u);
    EXPECT_EQ(a.wobLeftList.GetItem(1).labels.size(), 3u);
    EXPECT_EQ(a.wobLeftList.GetItem(1).labels[2].maxTemp, 50);

    const VAprinfoPntRecord& station = a.pntList.GetItem(0);
    EXPECT_EQ(station.name, L"Узуны");
    EXPECT_EQ(station.nameReverse, L"Uzuny");
    EXPECT_DOUBLE_EQ(station.axis, 200);
    EXPECT_EQ(a.pchList.GetItem(0).pchCode, L"14");
}

TEST(AprinfoLegacyBlock, CombinedCurvesGivePlanAndLevelCurves)
{
    VLegacyBytes b(1, "", "1", "1");
    b.Put<std::uint32_t>(109).Put<std::int32_t>(2);
    // Six marks; plan values 1 and 2 sum to 500, values 3 and 4 to less than 5.
    const float plan[6] = {0, 200, 300, 2, 2, 0};
    // Radii come from pairs of inner marks: 200 + 300 = 500 gives 200, which fits 100000 / 500.
    // The sum 4 would give 25000 that way, but below 5 the result is 20000. Levels are means: (40
    // + 60) / 2 = 50.
    const float level[6] = {0, 40, 60, 60, 40, 0};
    for (int curve = 0; curve < 2; ++curve)
    {
        b.Put<double>(1000).Put<double>(1500).Put<std::uint8_t>(curve == 0 ? 1 : 0).Raw("", 8);
        b.Put<std::int32_t>(6);
        // Plan and level have separate coordinates in a mark. The level curve takes its range from
        // its own, 1010 to 1010 + 100 * 5 = 1510, not from the record's 1000 to 1500.
        for (int i = 0; i < 6; ++i)
            b.Put<double>(1000 + 100 * i).Put(plan[i]).Put<double>(1010 + 100 * i).Put(level[i]).Raw("", 24);
    }
    b.Put<std::uint32_t>(255);
    VAprinfo a;
    ASSERT_TRUE(b.Read(a));
    ASSERT_EQ(a.crvPassport.curvePlanList.GetCount(), 1u); // the absent curve is left out
    const VAprinfoPlanCurve& curve = a.crvPassport.curvePlanList.GetItem(0);
    EXPECT_EQ(curve.id, -1);
    EXPECT_EQ(curve.label.size(), 6u);
    ASSERT_EQ(curve.radius.size(), 2u);
    EXPECT_DOUBLE_EQ(curve.radius[0].radius, 200);
    EXPECT_DOUBLE_EQ(curve.radius[1].radius, 20000);
    EXPECT_DOUBLE_EQ(curve.radius[0].width, 1520);

    ASSERT_EQ(a.crvPassport.curveLevelList.GetCount(), 1u);
    const VAprinfoLevelCurve& levelCurve = a.crvPassport.curveLevelList.GetItem(0);
    EXPECT_DOUBLE_EQ(levelCurve.base, 1010);
    EXPECT_DOUBLE_EQ(levelCurve.end, 1510);
    ASSERT_EQ(levelCurve.radius.size(), 2u);
    EXPECT_DOUBLE_EQ(levelCurve.radius[0].level, 50);
    EXPECT_DOUBLE_EQ(levelCurve.radius[1].level, 50);
}

TEST(AprinfoLegacyBlock, PlanAndLevelCurvesTakeTheirPositionAsId)
{
    // Section 132 fills crvFact and 133 fills crvPassport. The two plan records are equal, so the
    // id 1 can come only from the position. Orientation keeps the sign: -7 reads as -1.
    VLegacyBytes b(1, "", "1", "1");
    b.Put<std::uint32_t>(132).Put<std::int32_t>(2);
    for (int i = 0; i < 2; ++i)
    {
        b.Put<double>(100).Put<double>(200).Put<std::int32_t>(-7).Put<double>(3.5);
        b.Put<double>(1).Put<double>(2).Put<double>(3).Put<double>(4).Marks({{100, 0}, {200, 0}});
        b.Put<std::int32_t>(1);
        for (double v : {600.0, 1530.0, 1.0, 55.0, 37.0, 56.0, 38.0})
            b.Put(v);
    }
    b.Put<std::uint32_t>(133)
        .Put<std::int32_t>(1)
        .Put<double>(100)
        .Put<double>(200)
        .Marks({{100, 0}})
        .Put<std::int32_t>(1)
        .Put<double>(90);
    b.Put<std::uint32_t>(255);
    VAprinfo a;
    ASSERT_TRUE(b.Read(a));
    ASSERT_EQ(a.crvFact.curvePlanList.GetCount(), 2u);
    const VAprinfoPlanCurve& second = a.crvFact.curvePlanList.GetItem(1);
    EXPECT_EQ(second.id, 1);
    EXPECT_EQ(second.orientation, -1);
    EXPECT_EQ(second.isThere, 1);
    EXPECT_DOUBLE_EQ(second.longStart, 2);
    EXPECT_DOUBLE_EQ(second.latEnd, 3);
    EXPECT_DOUBLE_EQ(second.radius[0].longStart, 37);
    EXPECT_DOUBLE_EQ(second.radius[0].latEnd, 56);
    EXPECT_DOUBLE_EQ(a.crvPassport.curveLevelList.GetItem(0).radius[0].level, 90);
}
