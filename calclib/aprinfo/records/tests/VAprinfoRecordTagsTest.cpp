/*
 * Checks how the a-priori records are stored as keys of a VTagTree, each key made of a list name,
 * an index and a field name, and how they are read back. The first two tests run over all the
 * record samples: make gives the record to write, fresh an empty one of the same class to read
 * into. The later tests fill a tree by hand or change one that a record wrote, to show what a
 * reader recomputes, what it takes from the tree and what it puts in place of absent or impossible
 * values.
 */
#include "calclib/aprinfo/records/tests/AprinfoRecordSamples.h"

#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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
        // Reading from tags leaves classId at 0, so IsValid would refuse this copy until an id is
        // set.
        EXPECT_EQ(copy->classId, 0u);
        // The binary form serves as the comparison of all fields at once. A field that the binary
        // form lacks would slip through here, which is why such fields have a test of their own
        // below.
        EXPECT_EQ(BinaryBytes(*copy), BinaryBytes(*record));
        // Written again, the copy gives the same keys.
        VTagTree again;
        copy->WriteTags(again, L"list", 3);
        // Only the number of keys is compared; their names are held by the next test.
        EXPECT_EQ(again.GetSize(), tree.GetSize());
    }
}

TEST(AprinfoRecordTags, EveryClassWritesExactlyTheKeysOfItsForm)
{
    // The stored form other versions read: the keys of each class, its bases' keys first.
    const std::map<std::string, std::vector<std::wstring>> expected = {
        {"BasicRecord", {L"base", L"end"}},
        {"ObjectRecord", {L"base", L"end", L"isThere"}},
        {"IndexRecord", {L"base", L"end", L"value"}},
        {"SpalaRecord", {L"base", L"end", L"value", L"value_original"}},
        {"ChamJointRecord", {L"base", L"end", L"value"}},
        {"IndexDescrRecord", {L"base", L"end", L"value", L"descr"}},
        {"ObjectDescrRecord", {L"base", L"end", L"isThere", L"descr"}},
        {"RailRecord", {L"base", L"end", L"value", L"descr", L"head"}},
        {"SpeedRecord", {L"base", L"end", L"spd"}},
        {"DistRecord",
         {L"base", L"end", L"pchCode", L"nodCode", L"roadCode", L"pchName", L"nodName", L"roadName", L"distType",
          L"ekasuiVer"}},
        {"DivisionRecord",
         {L"base", L"end", L"isThere", L"pchCode", L"pchName", L"pchFio", L"distType", L"pchuCode", L"pchuFio",
          L"pdCode", L"pdFio", L"pdbCode", L"pdbFio"}},
        {"WobRecord", {L"base", L"end", L"isThere", L"num", L"labels.recCount"}},
        {"PntRecord", {L"base", L"end", L"isThere", L"name", L"nameReverse", L"axis", L"code"}},
        {"BaseCurve", {L"base", L"end", L"isThere", L"id", L"label.recCount"}},
        {"PlanCurve",
         {L"base", L"end", L"isThere", L"id", L"label.recCount", L"orientation", L"latStart", L"latEnd", L"longStart",
          L"longEnd", L"angle", L"radius.recCount"}},
        {"LevelCurve", {L"base", L"end", L"isThere", L"id", L"label.recCount", L"radius.recCount"}},
        {"ZLRecord", {L"base", L"end", L"zlType", L"value_base", L"value_end"}},
        {"WidthRecord",
         {L"base", L"end", L"zlType", L"Radius", L"width_begin", L"width_end", L"wear_begin", L"wear_end"}},
        {"CheckSectionRecord", {L"base", L"end", L"isThere", L"mo_width", L"sko_width", L"mo_level", L"sko_level"}},
        {"RepairRecord", {L"base", L"end", L"isThere", L"start_date", L"end_date", L"type_id", L"type_descr"}},
        {"TestrunRecord", {L"base", L"end", L"isThere", L"machine", L"date_start", L"date_end", L"spd"}},
        {"TrafficRecord", {L"base", L"end", L"traffic"}},
        {"TempSpeedRecord",
         {L"base", L"end", L"spd", L"reason_id", L"reason_full", L"reason_short", L"time_start", L"time_end"}},
        {"PkRecord", {L"base", L"end", L"km", L"pk", L"len"}},
        {"KmRecord", {L"base", L"end", L"km", L"len", L"start_m", L"pk.recCount"}},
        {"SwitchRecord", {L"base", L"end", L"isThere", L"dir", L"side", L"o", L"x", L"num", L"cross_mark", L"uid"}},
        {"LineClassRecord",
         {L"base", L"end", L"value_line_class", L"value_line_spec", L"descr_line_class", L"descr_line_spec",
          L"descr_line_spec_short"}},
        {"ControlAreaRecord", {L"base", L"end", L"isThere", L"mo", L"sko"}},
        {"BasicLabel", {L"coord"}},
        {"WobLabel", {L"coord", L"fixTemp", L"minTemp", L"maxTemp", L"startShift"}},
        {"CrvLabel", {L"coord", L"value"}},
        {"ProfLabel", {L"coord", L"value"}},
        {"Crossing", {L"coord", L"name", L"side", L"len"}},
        {"RFID", {L"coord", L"name"}},
        {"GNSSLabel", {L"coord", L"latitude", L"longitude", L"altitude"}},
        {"PlanRadius", {L"radius", L"width", L"wear", L"latStart", L"latEnd", L"longStart", L"longEnd"}},
        {"LevelRadius", {L"level"}},
    };
    for (const VRecordSample& sample : AllRecordSamples())
    {
        SCOPED_TRACE(sample.name);
        const auto keys = expected.find(sample.name);
        // A sample class without an entry in the table fails here, so a new record class needs its
        // keys listed above.
        ASSERT_NE(keys, expected.end());
        VTagTree tree;
        // A fresh record has empty nested lists, so a list appears in the table only as its
        // recCount key, with no keys of elements.
        ASSERT_TRUE(sample.fresh()->WriteTags(tree, L"list", 3));
        // The count and the lookups together make the match exact: the listed names are distinct,
        // so with equal counts an extra key means that a listed one is missing.
        EXPECT_EQ(tree.GetSize(), keys->second.size());
        for (const std::wstring& key : keys->second)
            EXPECT_TRUE(tree.Contains(MakeIndexedKey(L"list", 3, key))) << WStringToUtf8(key);
    }
}

TEST(AprinfoRecordTags, FieldsOnlyTheTagFormCarriesSurvive)
{
    // The three records share one tree and one index; only the list names keep their keys apart.
    VTagTree tree;
    VAprinfoSpalaRecord spala;
    spala.value_original = 17;
    spala.WriteTags(tree, L"spalaList", 0);
    VAprinfoDistRecord dist;
    // Differs from the ПЧ that the reader fills in for an absent key, so a lost value can't pass
    // for a stored one.
    dist.distType = L"ИЧ";
    dist.ekasuiVer = L"2.1";
    dist.WriteTags(tree, L"pchList", 0);
    VAprinfoTempSpeedRecord speed;
    // The 7 milliseconds are the finest part of the time and the first to be lost if it were
    // stored to the second.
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
    // The 300 m kilometre is split into three pickets of 100 m, the last ending at 5300.
    km.BuildPickets();
    ASSERT_EQ(km.pk.size(), 3u);
    VTagTree tree;
    km.WriteTags(tree, L"kmList", 0);
    for (const wchar_t* key : {L"kmList.0.base", L"kmList.0.end", L"kmList.0.km", L"kmList.0.len", L"kmList.0.start_m",
                               L"kmList.0.pk.recCount", L"kmList.0.pk.2.base", L"kmList.0.pk.2.end",
                               L"kmList.0.pk.2.km", L"kmList.0.pk.2.pk", L"kmList.0.pk.2.len"})
        EXPECT_TRUE(tree.Contains(key)) << key;
    EXPECT_EQ(tree.GetInt(L"kmList.0.pk.recCount", 0), 3);
    // A picket's start_m isn't stored, although the kilometre's own is.
    EXPECT_FALSE(tree.Contains(L"kmList.0.pk.2.start_m"));

    // The stored pickets are spoiled on purpose, with a length of 55 and a count of 1. The copy
    // still has three pickets of 100 m, because the reader builds them from the kilometre and
    // ignores the picket keys.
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
    // The stored range is zero and must be replaced by the computed one. With o at 1000 and mark
    // 1/11 the base is 1000 - 2.765 = 997.235, x is 1000 + 28.048 = 1028.048 and the end is x +
    // 2.55 = 1030.598.
    tree.SetDouble(L"sw.0.base", 0);
    tree.SetDouble(L"sw.0.end", 0);
    tree.SetInt(L"sw.0.dir", 1);
    tree.SetDouble(L"sw.0.o", 1000);
    tree.SetString(L"sw.0.cross_mark", L"1/11");
    // Any presence is brought to 1 on reading; the stored 5 doesn't survive.
    tree.SetInt(L"sw.0.isThere", 5);
    VAprinfoSwitchRecord sw;
    sw.ReadTags(tree, L"sw", 0);
    EXPECT_NEAR(sw.base, 997.235, 1e-9);
    EXPECT_NEAR(sw.end, 1030.598, 1e-9);
    EXPECT_NEAR(sw.x, 1028.048, 1e-9);
    EXPECT_EQ(sw.isThere, 1);

    tree.SetInt(L"sw.0.dir", 0);
    // With direction 0 the stored x is kept instead of being computed from the mark. It lies
    // before o, so the rear is 990 - 2.55 = 987.45 and becomes the base, being the smaller end.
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
    // Two radii are announced but only the width of the first is stored: the second is still made,
    // with zeros.
    tree.SetInt(L"c.0.radius.recCount", 2);
    tree.SetDouble(L"c.0.radius.0.width", 1535);
    // A negative count reads as an empty list.
    tree.SetInt(L"c.0.label.recCount", -4);
    VAprinfoPlanCurve curve;
    curve.ReadTags(tree, L"c", 0);
    ASSERT_EQ(curve.radius.size(), 2u);
    EXPECT_DOUBLE_EQ(curve.radius[0].width, 1535);
    EXPECT_DOUBLE_EQ(curve.radius[1].width, 0);
    EXPECT_TRUE(curve.label.empty());
    EXPECT_EQ(curve.id, 0);

    VAprinfoDistRecord dist;
    // Set beforehand to show that an absent key overwrites the field with ПЧ rather than leaving
    // the old value.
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
    // The tree holds four keys by now, three of the curve and this count, so at most four labels
    // may be made out of the trillion asked for.
    EXPECT_LE(wob.labels.size(), tree.GetSize());
}
