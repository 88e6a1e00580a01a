/*
 * Resets a container of record lists and descriptive fields, and converts it to a tag tree and
 * back. Two helper templates name each keyed list once, and writing, reading and clearing all walk
 * through them, so the three cannot disagree on keys. Simple fields are handled one by one, while
 * lists, markers and the two curve sets store themselves under a key they are given. Counts read
 * from a tree are bounded before they drive a loop. The check section types and their lists are
 * kept in step: the types are completed first, then each one gets a list.
 */
#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/tagtree/VTagTree.h"

#include <algorithm>

namespace
{

// Calls f (key, list) for every record list of the container that the tag form stores under a key of
// its own, in the order of the stored form.
template <class C, class F> void ForEachKeyedList(C& a, F&& f)
{
    // The key is the stored name: if one is changed, lists already stored under the old name are
    // no longer found. A list added here is written, read and cleared with no further change.
    f(L"kmList", a.kmList);
    f(L"pchList", a.pchList);
    f(L"divisionList", a.divisionList);
    f(L"wayCatList", a.wayCatList);
    f(L"wayClassList", a.wayClassList);
    f(L"lineClassList", a.lineClassList);
    f(L"pntList", a.pntList);
    f(L"bridgeList", a.bridgeList);
    f(L"tonnelList", a.tonnelList);
    f(L"switchList", a.switchList);
    f(L"speedList", a.speedList);
    f(L"speedExpList", a.speedExpList);
    f(L"speedTmpList", a.speedTmpList);
    f(L"speedProjList", a.speedProjList);
    f(L"nwidthStraightList", a.nwidthStraightList);
    f(L"nlevelStraightList", a.nlevelStraightList);
    f(L"threadStraightList", a.threadStraightList);
    f(L"spalaList", a.spalaList);
    f(L"holeList", a.holeList);
    f(L"routeList", a.routeList);
    f(L"wobLeftList", a.wobLeftList);
    f(L"wobRightList", a.wobRightList);
    f(L"profList", a.profList);
    f(L"repairList", a.repairList);
    f(L"crossingList", a.crossingList);
    f(L"chamJointList", a.chamJointList);
    f(L"testrunList", a.testrunList);
    f(L"chrouteList", a.chrouteList);
    f(L"railsType", a.railsType);
    f(L"railsBrace", a.railsBrace);
    f(L"insJointList", a.insJointList);
    f(L"trafficList", a.trafficList);
    f(L"rfidList", a.rfidList);
    f(L"subgradeList", a.subgradeList);
    f(L"gnssList", a.gnssList);
}

// The same scheme for the lists of one curve set. S is deduced as const when writing, so the
// callback then gets read-only lists, and as non-const when reading or clearing.
template <class S, class F> void ForEachCurveSetList(S& set, F&& f)
{
    f(L"curvePlanList", set.curvePlanList);
    f(L"curveLevelList", set.curveLevelList);
    f(L"zlLevelList", set.zlLevelList);
    f(L"zlPlanList", set.zlPlanList);
    f(L"zlRichList", set.zlRichList);
    f(L"widthList", set.widthList);
    f(L"threadList", set.threadList);
}

// A count read from the tree: never negative and never above the number of keys it holds.
std::int64_t StoredCount(const VTagTree& tree, const std::wstring& key)
{
    // Each counted entry needs a key of its own, so a larger count cannot be true. In a tree of 50
    // keys a stored 1000000 becomes 50 and a stored -3 becomes 0; a missing count is 0 as well.
    return std::clamp<std::int64_t>(tree.GetInt(key, 0), 0, static_cast<std::int64_t>(tree.GetSize()));
}

std::wstring IndexedKey(const std::wstring& prefix, std::uint64_t index, const std::wstring& field)
{
    return MakeIndexedKey(prefix, index, field);
}

} // namespace

// Each list goes under the set's own key, as in "crvFact.curvePlanList", so that two sets can
// share one tree without their keys meeting.
bool VAprinfoCurveSet::WriteTags(VTagTree& tree, const std::wstring& key) const
{
    ForEachCurveSetList(*this, [&](const wchar_t* name, const auto& list) { list.WriteTags(tree, key + L"." + name); });
    tree.SetString(key + L".dataSource", dataSource);
    return true;
}

// Has to build the same keys as WriteTags. A source that was not stored reads as an empty string.
bool VAprinfoCurveSet::ReadTags(const VTagTree& tree, const std::wstring& key)
{
    ForEachCurveSetList(*this, [&](const wchar_t* name, auto& list) { list.ReadTags(tree, key + L"." + name); });
    dataSource = tree.GetString(key + L".dataSource", L"");
    return true;
}

void VAprinfoCurveSet::Clear()
{
    ForEachCurveSetList(*this, [](const wchar_t*, auto& list) { list.Clear(); });
}

// The order matters: the lists are made from the types, so the standard types must be there first.
VAprinfo::VAprinfo(std::int32_t blockParamCode)
    : defaultKmLength(static_cast<std::int32_t>(DEFAULT_KM_LENGTH::Instance().GetValue())),
      blockParamCode(blockParamCode)
{
    AddStandardCheckSectionTypes();
    EnsureCheckSectionLists();
}

void VAprinfo::Clear()
{
    isLoaded = false;
    part = VAprinfoPart::Whole;
    message = NOT_LOADED_MESSAGE;
    error = false;
    mode.clear();
    dateComp = VDateTime();
    dirCode.clear();
    dirName.clear();
    wayName.clear();
    section = VWaySection();
    absCoordBase = 0;
    absCoordEnd = 0;
    speedStatus = 0;
    ForEachKeyedList(*this, [](const wchar_t*, auto& list) { list.Clear(); });
    // Only the lists are emptied. The map keeps its entries, so every type that had a list still
    // has one after a clear.
    for (auto& [type, list] : checkSections)
        list.Clear();
    crvFact.Clear();
    crvPassport.Clear();
}

// Assigning a container to itself leaves it as it is.
VAprinfo& VAprinfo::Assign(const VAprinfo& other)
{
    if (this != &other)
        *this = other;
    return *this;
}

void VAprinfo::AddStandardCheckSectionTypes()
{
    // The last standard type is included. ReadTags calls this again after replacing the types with
    // the stored ones.
    for (std::int32_t type = 0; type <= CHECK_SECTION_LAST_STANDARD; ++type)
        checkSectionTypes.insert(type);
}

void VAprinfo::EnsureCheckSectionLists()
{
    // An entry that exists keeps its list and its records; only a type without an entry gets an
    // empty list. This is why it can run after the stored lists have been read.
    for (std::int32_t type : checkSectionTypes)
        checkSections.try_emplace(type);
}

bool VAprinfo::WriteTags(VTagTree& tree) const
{
    // Whatever the tree held before is dropped, so no entry of an earlier, longer list can remain
    // beside the new ones.
    tree.Clear();
    tree.SetBool(L"isLoaded", isLoaded);
    tree.SetBool(L"error", error);
    tree.SetString(L"message", message);
    tree.SetString(L"mode", mode);
    tree.SetInt(L"dirType", dirType);
    tree.SetInt(L"defaultKmLength", defaultKmLength);
    tree.SetString(L"dirCode", dirCode);
    tree.SetString(L"dirName", dirName);
    tree.SetString(L"stName", stName);
    tree.SetString(L"stCode", stCode);
    tree.SetString(L"parkName", parkName);
    tree.SetString(L"fileName", fileName);
    tree.SetString(L"wayName", wayName);

    // The entries follow as "checkSectionTypes.0", "checkSectionTypes.1" and so on, with no field
    // name after the index.
    tree.SetInt(L"checkSectionTypes.recCount", static_cast<std::int64_t>(checkSectionTypes.size()));
    std::uint64_t i = 0;
    for (std::int32_t type : checkSectionTypes)
        tree.SetInt(L"checkSectionTypes." + std::to_wstring(i++), type);

    // The count and the entries are stored under two different names.
    tree.SetInt(L"ekasuiWayCode.recCount", static_cast<std::int64_t>(ekasuiWayCode.size()));
    i = 0;
    for (const auto& [name, code] : ekasuiWayCode)
    {
        // The pair is split over two keys with the same index: "ekasuiCode.0.first" holds the name
        // and "ekasuiCode.0.second" the code.
        tree.SetString(IndexedKey(L"ekasuiCode", i, L"first"), name);
        tree.SetString(IndexedKey(L"ekasuiCode", i, L"second"), code);
        ++i;
    }

    tree.SetWayCoord(L"section.start", section.start);
    tree.SetWayCoord(L"section.end", section.end);
    tree.SetDouble(L"absCoordBase", absCoordBase);
    tree.SetDouble(L"absCoordEnd", absCoordEnd);
    tree.SetTime(L"dateComp", dateComp);
    tree.SetTime(L"dateRide", dateRide);
    tree.SetTime(L"dateMakeinfo", dateMakeinfo);

    ForEachKeyedList(*this, [&](const wchar_t* key, const auto& list) { list.WriteTags(tree, key); });
    tree.SetInt(L"speedStatus", speedStatus);
    tree.SetString(L"speedDescription", speedDescription);

    tree.SetInt(L"checkSections.recCount", static_cast<std::int64_t>(checkSections.size()));
    i = 0;
    for (const auto& [type, list] : checkSections)
    {
        // The type is stored beside its list because the index is only a position: the first entry
        // of the map has index 0 whatever its type is.
        tree.SetInt(IndexedKey(L"checkSections", i, L"first"), type);
        list.WriteTags(tree, IndexedKey(L"checkSections", i, L"second"));
        ++i;
    }

    markers.Write(tree, L"markers");
    markers_passport.Write(tree, L"markers_passport");
    crvFact.WriteTags(tree, L"crvFact");
    crvPassport.WriteTags(tree, L"crvPassport");
    return true;
}

// Replaces the fields and lists it reads, and a simple value missing from the tree takes the
// default given in its call. It returns true in every case, so the result does not tell whether
// the tree held anything.
bool VAprinfo::ReadTags(const VTagTree& tree)
{
    // "isLoaded" is stored but not read: a container read from its tag form is loaded.
    isLoaded = true;
    error = tree.GetBool(L"error", false);
    message = tree.GetString(L"message", L"");
    mode = tree.GetString(L"mode", L"");
    dirCode = tree.GetString(L"dirCode", L"");
    dirName = tree.GetString(L"dirName", L"");
    stName = tree.GetString(L"stName", L"");
    stCode = tree.GetString(L"stCode", L"");
    parkName = tree.GetString(L"parkName", L"");
    fileName = tree.GetString(L"fileName", L"");
    wayName = tree.GetString(L"wayName", L"");
    dirType = static_cast<std::int32_t>(tree.GetInt(L"dirType", 0));
    defaultKmLength = static_cast<std::int32_t>(tree.GetInt(L"defaultKmLength", 0));

    // Emptied first, or entries from before the read would stay among the stored ones.
    ekasuiWayCode.clear();
    const std::int64_t codeCount = StoredCount(tree, L"ekasuiWayCode.recCount");
    for (std::int64_t i = 0; i < codeCount; ++i)
    {
        const auto index = static_cast<std::uint64_t>(i);
        std::wstring code = tree.GetString(IndexedKey(L"ekasuiCode", index, L"second"), L"");
        std::wstring name = tree.GetString(IndexedKey(L"ekasuiCode", index, L"first"), L"");
        ekasuiWayCode.emplace(std::move(name), std::move(code));
    }

    section = VWaySection(tree.GetWayCoord(L"section.start"), tree.GetWayCoord(L"section.end"));
    absCoordBase = tree.GetDouble(L"absCoordBase", 0.0);
    absCoordEnd = tree.GetDouble(L"absCoordEnd", 0.0);
    dateComp = tree.GetTime(L"dateComp");
    dateRide = tree.GetTime(L"dateRide");
    dateMakeinfo = tree.GetTime(L"dateMakeinfo");

    ForEachKeyedList(*this, [&](const wchar_t* key, auto& list) { list.ReadTags(tree, key); });
    speedStatus = static_cast<std::int32_t>(tree.GetInt(L"speedStatus", 0));
    speedDescription = tree.GetString(L"speedDescription", L"");

    checkSectionTypes.clear();
    const std::int64_t typeCount = StoredCount(tree, L"checkSectionTypes.recCount");
    for (std::int64_t i = 0; i < typeCount; ++i)
        checkSectionTypes.insert(static_cast<std::int32_t>(tree.GetInt(L"checkSectionTypes." + std::to_wstring(i), 0)));
    // A tree may have been stored with fewer types, or with none, so the standard ones are added
    // to whatever was read.
    AddStandardCheckSectionTypes();

    checkSections.clear();
    // The entries and their lists share one budget, so that a damaged count of entries cannot multiply the
    // counts of their lists.
    VTagReadBudget budget(tree.GetSize());
    // StoredCount has already removed negative values, so the cast to unsigned cannot turn -1 into
    // a huge count. The loop runs only as far as the budget grants.
    const auto sectionCount = budget.Take(static_cast<std::uint64_t>(StoredCount(tree, L"checkSections.recCount")));
    for (std::uint64_t index = 0; index < sectionCount; ++index)
    {
        const auto type = static_cast<std::int32_t>(tree.GetInt(IndexedKey(L"checkSections", index, L"first"), 0));
        VAprinfoParameter<VAprinfoControlAreaRecord> list;
        // The list draws on the same budget as the entries, so what earlier lists have used is not
        // available to later ones.
        list.ReadTags(tree, IndexedKey(L"checkSections", index, L"second"), budget);
        // A type stored twice keeps its first list.
        checkSections.try_emplace(type, std::move(list));
    }
    // Runs after the stored lists are in place, and so fills only the gaps: a type that was read
    // or added above but has no stored list gets an empty one.
    EnsureCheckSectionLists();

    markers.Read(tree, L"markers");
    markers_passport.Read(tree, L"markers_passport");
    crvFact.ReadTags(tree, L"crvFact");
    crvPassport.ReadTags(tree, L"crvPassport");
    return true;
}
