#include "calclib/aprinfo/records/tests/AprinfoRecordSamples.h"

#include "baselib/tagtree/VTagTree.h"

#include <gtest/gtest.h>

TEST(AprinfoRecordTags, EveryClassReadsBackWhatItWrote)
{
    for (const VRecordSample& sample : AllRecordSamples())
    {
        SCOPED_TRACE(sample.name);
        const auto record = sample.make();
        VTagTree tree;
        ASSERT_TRUE(record->WriteTags(tree, L"list", 3));
        EXPECT_GT(tree.GetSize(), 0u);
        const auto copy = sample.fresh();
        ASSERT_TRUE(copy->ReadTags(tree, L"list", 3));
        EXPECT_EQ(copy->classId, 0u);
        EXPECT_EQ(BinaryBytes(*copy), BinaryBytes(*record));
        // Written again, the copy gives the same keys.
        VTagTree again;
        copy->WriteTags(again, L"list", 3);
        EXPECT_EQ(again.GetSize(), tree.GetSize());
    }
}

TEST(AprinfoRecordTags, FieldsOnlyTheTagFormCarriesSurvive)
{
    VTagTree tree;
    VAprinfoSpalaRecord spala;
    spala.value_original = 17;
    spala.WriteTags(tree, L"spalaList", 0);
    VAprinfoDistRecord dist;
    dist.distType = L"ИЧ";
    dist.ekasuiVer = L"2.1";
    dist.WriteTags(tree, L"pchList", 0);
    VAprinfoTempSpeedRecord speed;
    speed.time_end = VDateTime(2024, 2, 3, 4, 5, 6, 7);
    speed.WriteTags(tree, L"speedTmpList", 0);

    VAprinfoSpalaRecord spalaCopy;
    spalaCopy.ReadTags(tree, L"spalaList", 0);
    EXPECT_EQ(spalaCopy.value_original, 17);
    VAprinfoDistRecord distCopy;
    distCopy.ReadTags(tree, L"pchList", 0);
    EXPECT_EQ(distCopy.distType, L"ИЧ");
    EXPECT_EQ(distCopy.ekasuiVer, L"2.1");
    VAprinfoTempSpeedRecord speedCopy;
    speedCopy.ReadTags(tree, L"speedTmpList", 0);
    EXPECT_EQ(speedCopy.time_end.millisecond, 7);
    EXPECT_EQ(speedCopy.time_end.year, 2024);
}

TEST(AprinfoRecordTags, KilometreKeysAndPicketsRebuiltOnReading)
{
    VAprinfoKmRecord km;
    km.base = 5000;
    km.end = 5300;
    km.km = 3;
    km.len = 300;
    km.start_m = 1;
    km.BuildPickets();
    ASSERT_EQ(km.pk.size(), 3u);
    VTagTree tree;
    km.WriteTags(tree, L"kmList", 0);
    for (const wchar_t* key : {L"kmList.0.base", L"kmList.0.end", L"kmList.0.km", L"kmList.0.len", L"kmList.0.start_m",
                               L"kmList.0.pk.recCount", L"kmList.0.pk.2.base", L"kmList.0.pk.2.end",
                               L"kmList.0.pk.2.km", L"kmList.0.pk.2.pk", L"kmList.0.pk.2.len"})
        EXPECT_TRUE(tree.Contains(key)) << key;
    EXPECT_EQ(tree.GetInt(L"kmList.0.pk.recCount", 0), 3);
    EXPECT_FALSE(tree.Contains(L"kmList.0.pk.2.start_m"));

    tree.SetDouble(L"kmList.0.pk.1.len", 55);
    tree.SetInt(L"kmList.0.pk.recCount", 1);
    VAprinfoKmRecord copy;
    copy.ReadTags(tree, L"kmList", 0);
    ASSERT_EQ(copy.pk.size(), 3u);
    EXPECT_FLOAT_EQ(copy.pk[1].len, 100);
    EXPECT_DOUBLE_EQ(copy.pk[2].end, 5300);
}

TEST(AprinfoRecordTags, SwitchGeometryFollowsThePointAndTheMark)
{
    VTagTree tree;
    tree.SetDouble(L"sw.0.base", 0);
    tree.SetDouble(L"sw.0.end", 0);
    tree.SetInt(L"sw.0.dir", 1);
    tree.SetDouble(L"sw.0.o", 1000);
    tree.SetString(L"sw.0.cross_mark", L"1/11");
    tree.SetInt(L"sw.0.isThere", 5);
    VAprinfoSwitchRecord sw;
    sw.ReadTags(tree, L"sw", 0);
    EXPECT_NEAR(sw.base, 997.235, 1e-9);
    EXPECT_NEAR(sw.end, 1030.598, 1e-9);
    EXPECT_NEAR(sw.x, 1028.048, 1e-9);
    EXPECT_EQ(sw.isThere, 1);

    tree.SetInt(L"sw.0.dir", 0);
    tree.SetDouble(L"sw.0.x", 990);
    sw.ReadTags(tree, L"sw", 0);
    EXPECT_DOUBLE_EQ(sw.x, 990);
    EXPECT_NEAR(sw.front, 1002.765, 1e-9); // o - x >= 0: the front lies beyond o
    EXPECT_NEAR(sw.rear, 987.45, 1e-9);
    EXPECT_DOUBLE_EQ(sw.base, sw.rear);
}

TEST(AprinfoRecordTags, AbsentKeysGiveTheReaderDefaults)
{
    VTagTree tree;
    tree.SetInt(L"c.0.radius.recCount", 2);
    tree.SetDouble(L"c.0.radius.0.width", 1535);
    tree.SetInt(L"c.0.label.recCount", -4);
    VAprinfoPlanCurve curve;
    curve.ReadTags(tree, L"c", 0);
    ASSERT_EQ(curve.radius.size(), 2u);
    EXPECT_DOUBLE_EQ(curve.radius[0].width, 1535);
    EXPECT_DOUBLE_EQ(curve.radius[1].width, 0);
    EXPECT_TRUE(curve.label.empty());
    EXPECT_EQ(curve.id, 0);

    VAprinfoDistRecord dist;
    dist.distType = L"ИЧ";
    dist.ReadTags(tree, L"d", 0);
    EXPECT_EQ(dist.distType, L"ПЧ");
    VAprinfoDivisionRecord division;
    division.ReadTags(tree, L"d", 0);
    EXPECT_EQ(division.distType, L"ПЧ");
    VAprinfoTempSpeedRecord speed;
    speed.ReadTags(tree, L"s", 0);
    EXPECT_EQ(speed.reason_full, L"");
    EXPECT_EQ(speed.reason_short, L"");

    // A count far beyond what the tree holds makes no more elements than the tree has keys.
    tree.SetInt(L"w.0.labels.recCount", 1'000'000'000'000LL);
    VAprinfoWobRecord wob;
    wob.ReadTags(tree, L"w", 0);
    EXPECT_LE(wob.labels.size(), tree.GetSize());
}
