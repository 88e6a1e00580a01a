/*
 * Checks that a container can be written to a tag tree and read back unchanged. FilledContainer
 * sets values that differ from the defaults in many kinds of fields, and TreeDifference compares
 * the tree written from the source with the one written from the copy. Other tests fix the key
 * names and their order, the defaults for absent keys, and the limits on counts that the tree
 * cannot back up. The last one checks what clearing a container keeps.
 */
#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <variant>

namespace
{

bool SameValue(const VTagValue& a, const VTagValue& b)
{
    // Comparing the alternatives first means that std::get below cannot throw.
    if (a.data.index() != b.data.index())
        return false;
    return std::visit(
        [&](const auto& x)
        {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.data);
            // Dates are compared byte by byte. Pictures and empty values count as equal as soon as
            // their types match, so a difference in picture content would go unnoticed.
            if constexpr (std::is_same_v<T, VDateTime>)
                return std::memcmp(&x, &y, sizeof(T)) == 0;
            else if constexpr (std::is_same_v<T, VPicture> || std::is_same_v<T, std::monostate>)
                return true;
            else
                return x == y;
        },
        a.data);
}

// Every key of one tree is in the other with the same value; the first difference is reported.
std::wstring TreeDifference(const VTagTree& a, const VTagTree& b)
{
    // With equal sizes it is enough to look up the keys of one tree in the other, since an extra
    // key in b would imply a missing one.
    if (a.GetSize() != b.GetSize())
        return L"sizes " + std::to_wstring(a.GetSize()) + L" and " + std::to_wstring(b.GetSize());
    for (const auto& [key, value] : a.GetEntries())
    {
        // Contains comes first so that an absent key is reported as a difference before its value
        // is asked for.
        if (!b.Contains(key) || !SameValue(value, b.Find(key)))
            return key;
    }
    return {};
}

VAprinfo FilledContainer()
{
    VAprinfo a;
    a.isLoaded = true;
    a.message = L"";
    a.error = true;
    a.mode = L"БД";
    a.dirType = 0;
    a.defaultKmLength = 1000;
    a.dirCode = L"12345";
    a.dirName = L"Москва - Рязань";
    a.wayName = L"2";
    a.fileName = L"ride.c4f";
    // 42 lies outside the types 0 to 10 that a container has after reading an empty tree, so it
    // survives only if the set itself is stored.
    a.checkSectionTypes.insert(42);
    // The keys are given out of order on purpose of the test on key names: the map sorts them to
    // 17, 61, 80.
    a.ekasuiWayCode = {{L"61", L"1001"}, {L"17", L"2002"}, {L"80", L"3003"}};
    a.section = VWaySection(VWayCoord(5, 1), VWayCoord(7, 350.5f));
    a.absCoordBase = 100;
    a.absCoordEnd = 2400;
    a.dateComp = VDateTime(2023, 1, 2, 3, 4, 5, 6);
    a.dateRide = VDateTime(2024, 6, 1);
    a.speedStatus = 4;
    a.speedDescription = L"проект";
    VAprinfoKmRecord km;
    km.km = 5;
    km.base = 100;
    km.end = 1100;
    km.len = 1000;
    km.start_m = 1;
    // Called once the bounds, length and start of the kilometre are set; 1000 m gives ten pickets.
    km.BuildPickets();
    a.kmList.Add(km);
    VAprinfoSpeedRecord speed;
    speed.end = 2400;
    speed.spd.SetSpeed(0, 80);
    a.speedExpList.Add(speed);
    a.speedExpList.SetDefault(true);
    a.switchList.Add(VAprinfoSwitchRecord(-1, 1, 700, L"3", L"1/9", 17));
    VAprinfoControlAreaRecord area;
    area.base = 200;
    area.end = 300;
    area.mo = 1522;
    a.checkSections[4].Add(area);
    a.checkSections[4].Add(area);
    VWayMarker marker;
    marker.abscoord = 555;
    marker.type = 5;
    marker.id = 0xABCD;
    marker.source = L"паспорт";
    a.markers_passport.Add(marker);
    VAprinfoPlanCurve curve;
    curve.base = 800;
    curve.end = 900;
    curve.isThere = 1;
    curve.radius.resize(1);
    a.crvPassport.curvePlanList.Add(curve);
    a.crvPassport.dataSource = L"паспорт";
    VAprinfoGNSSLabel gnss;
    gnss.latitude = 55.5;
    a.gnssList.Add(gnss);
    // Comes after 42 was added to the types, so that this type has a list too.
    a.EnsureCheckSectionLists();
    return a;
}

} // namespace

TEST(AprinfoTags, AnEmptyTreeReadsAsACompleteContainer)
{
    VAprinfo a;
    // A value set beforehand shows that an absent key resets the field to its default instead of
    // leaving the old value.
    a.dirType = 2;
    ASSERT_TRUE(a.ReadTags(VTagTree()));
    EXPECT_TRUE(a.isLoaded);
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.message, L"");
    EXPECT_EQ(a.dirType, 0);
    EXPECT_EQ(a.defaultKmLength, 0);
    EXPECT_EQ(a.section.size, 20);
    EXPECT_EQ(a.kmList.GetCount(), 0u);
    // A list read from the tree without a stored flag is not a default list, even when it is
    // empty.
    EXPECT_FALSE(a.kmList.IsDefault());
    EXPECT_EQ(a.checkSectionTypes, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(a.checkSections.size(), 11u);
    EXPECT_TRUE(a.markers.IsLoaded());
}

TEST(AprinfoTags, WrittenAndReadBackTheContainerIsTheSame)
{
    const VAprinfo source = FilledContainer();
    VTagTree tree;
    ASSERT_TRUE(source.WriteTags(tree));
    VAprinfo copy;
    ASSERT_TRUE(copy.ReadTags(tree));
    VTagTree again;
    copy.WriteTags(again);
    // The trees are compared because this covers every stored field at once. A field that the
    // writer left out would be absent from both trees, which is why some fields are also checked
    // directly below.
    EXPECT_EQ(TreeDifference(tree, again), L"");

    EXPECT_TRUE(copy.speedExpList.IsDefault());
    EXPECT_EQ(copy.checkSectionTypes.count(42), 1u);
    // Eleven lists for the types 0 to 10 and one for 42.
    EXPECT_EQ(copy.checkSections.size(), 12u);
    EXPECT_EQ(copy.checkSections.at(4).GetCount(), 2u);
    EXPECT_EQ(copy.kmList.GetItem(0).pk.size(), 10u);
    EXPECT_EQ(copy.switchList.GetItem(0).uid, 17u);
    EXPECT_EQ(copy.markers_passport.GetMarkers().at(0).id, 0xABCD);
    EXPECT_EQ(copy.crvPassport.dataSource, L"паспорт");
    EXPECT_EQ(copy.ekasuiWayCode, source.ekasuiWayCode);
    EXPECT_FLOAT_EQ(copy.section.end.m, 350.5f);
}

TEST(AprinfoTags, KeysOfTheMapsAndSets)
{
    VAprinfo a = FilledContainer();
    // Drops the empty lists as well, so that only type 4 is written and its entry gets index 0.
    a.checkSections.clear();
    a.checkSections[4].Add(VAprinfoControlAreaRecord());
    a.checkSections[4].Add(VAprinfoControlAreaRecord());
    VTagTree tree;
    a.WriteTags(tree);
    // The count is stored under ekasuiWayCode but the entries under ekasuiCode. Reader and writer
    // must both keep to this, or stored trees lose their codes.
    EXPECT_EQ(tree.GetInt(L"ekasuiWayCode.recCount", 0), 3);
    EXPECT_EQ(tree.GetString(L"ekasuiCode.0.first", L""), L"17");
    EXPECT_EQ(tree.GetString(L"ekasuiCode.0.second", L""), L"2002");
    EXPECT_EQ(tree.GetString(L"ekasuiCode.2.first", L""), L"80");
    EXPECT_EQ(tree.GetInt(L"checkSections.recCount", 0), 1);
    EXPECT_EQ(tree.GetInt(L"checkSections.0.first", 0), 4);
    EXPECT_EQ(tree.GetInt(L"checkSections.0.second.recCount", 0), 2);
    EXPECT_EQ(tree.GetInt(L"checkSectionTypes.recCount", 0), 12);
    // Types are written in ascending order, so 42 follows 0 to 10 and takes the last index, 11.
    EXPECT_EQ(tree.GetInt(L"checkSectionTypes.11", 0), 42);
    EXPECT_TRUE(tree.GetBool(L"isLoaded", false));
    // The radius was only created by resize, so its width is the default of 1520.
    EXPECT_DOUBLE_EQ(tree.GetDouble(L"crvPassport.curvePlanList.0.radius.0.width", 0), 1520);
    EXPECT_EQ(tree.GetString(L"markers_passport.0.source", L""), L"паспорт");
}

TEST(AprinfoTags, DamagedCheckSectionCountsStayWithinTheTree)
{
    // Many entries, each claiming a huge list: the entries and their lists share what the tree holds.
    VTagTree tree;
    const std::uint64_t entries = 300;
    tree.SetInt(L"checkSections.recCount", static_cast<std::int64_t>(entries));
    for (std::uint64_t i = 0; i < entries; ++i)
    {
        // The types start at 100 to keep clear of 0 to 10, so each entry that is read adds a list
        // of its own.
        tree.SetInt(MakeIndexedKey(L"checkSections", i, L"first"), static_cast<std::int64_t>(100 + i));
        tree.SetInt(MakeIndexedKey(L"checkSections", i, L"second.recCount"), 1'000'000'000);
    }
    VAprinfo a;
    ASSERT_TRUE(a.ReadTags(tree));
    std::uint64_t areas = 0;
    for (const auto& [type, list] : a.checkSections)
        areas += list.GetCount();
    // The 11 allows for the lists of types 0 to 10, which exist without any entry in the tree. The
    // 1 + 300 * 2 = 601 values set above are far fewer than the areas that even one entry claims.
    EXPECT_LE(areas + a.checkSections.size(), tree.GetSize() + 11);
    // At least one damaged entry must still be read; ignoring them all would leave just the 11
    // standard lists.
    EXPECT_GE(a.checkSections.size(), 12u);
}

TEST(AprinfoTags, ContainerClearKeepsTheWayIdentity)
{
    VAprinfo a = FilledContainer();
    a.stName = L"Рязань-1";
    a.Clear();
    EXPECT_FALSE(a.isLoaded);
    EXPECT_EQ(a.message, VAprinfo::NOT_LOADED_MESSAGE);
    EXPECT_EQ(a.stName, L"Рязань-1");
    EXPECT_EQ(a.fileName, L"ride.c4f");
    EXPECT_EQ(a.dateRide.year, 2024);
    EXPECT_EQ(a.kmList.GetCount(), 0u);
    EXPECT_EQ(a.speedExpList.GetCount(), 0u);
    // Clearing removes the records but keeps the default flag that FilledContainer had set.
    EXPECT_TRUE(a.speedExpList.IsDefault());
    // The list for type 4 is emptied but stays in the map; at would throw if the entry itself were
    // gone.
    EXPECT_EQ(a.checkSections.at(4).GetCount(), 0u);
    EXPECT_EQ(a.crvPassport.curvePlanList.GetCount(), 0u);
    // The source of the passport data outlives the curves that came from it.
    EXPECT_EQ(a.crvPassport.dataSource, L"паспорт");
}
