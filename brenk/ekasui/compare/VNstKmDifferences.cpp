/*
 * Finds where two sides of kilometre records disagree, by merging sorted sequences on three
 * levels: direction codes, way codes and kilometre numbers. MergeNstKmSides applies MergeKeys to
 * the two outer maps and MergeWay to the lists inside, and AddKmDifference stores each
 * disagreement. The maps are ordered by nature, but the lists must have gone through
 * SortByKilometre or arrive sorted. The input sides are only read, and the records are copied into
 * the result.
 */
#include "brenk/ekasui/compare/VNstKmDifferences.h"

#include "baselib/strlib/VException.h"

#include <algorithm>

namespace
{
// Advances through both lists together, always taking the smaller number first. For database 3, 5
// and EKASUI 5, 7 it reports 3 as database only, compares the two 5s and reports 7 as EKASUI only.
// In an unsorted list a number already passed would be reported as one-sided although the other
// side has it.
void MergeWay(const std::wstring& direction, const std::wstring& way, const std::vector<VNstKmRecord>& database,
              const std::vector<VNstKmRecord>& ekasui, VNstKmDifferences& differences)
{
    auto d = database.begin();
    auto e = ekasui.begin();
    while (d != database.end() || e != ekasui.end())
    {
        // The end tests stand before the comparison, so neither iterator is read past its list.
        if (e == ekasui.end() || (d != database.end() && d->km < e->km))
            AddKmDifference(differences, direction, way, &*d++, nullptr);
        else if (d == database.end() || d->km > e->km)
            AddKmDifference(differences, direction, way, nullptr, &*e++);
        else
        {
            if (KilometresDiffer(*d, *e))
                AddKmDifference(differences, direction, way, &*d, &*e);
            // Both sides move on by one, so repeated numbers pair up in order: database 5, 5
            // against EKASUI 5 compares the first and reports the second as database only.
            ++d;
            ++e;
        }
    }
}

// Walks the keys of both maps in ascending order; a key of one side only meets an empty value of the other.
template <typename Map, typename Each>
void MergeKeys(const Map& database, const Map& ekasui, const Each& each)
{
    // A shared empty map or list stands for the missing side, so the callback needs no special
    // case: the inner merge then reports everything under that key as one-sided.
    static const typename Map::mapped_type none{};
    auto d = database.begin();
    auto e = ekasui.begin();
    while (d != database.end() || e != ekasui.end())
    {
        // Keys are compared with the same operator as the maps' default order; a map with another
        // order would break the walk.
        if (e == ekasui.end() || (d != database.end() && d->first < e->first))
        {
            each(d->first, d->second, none);
            ++d;
        }
        else if (d == database.end() || e->first < d->first)
        {
            each(e->first, none, e->second);
            ++e;
        }
        else
        {
            each(d->first, d->second, e->second);
            ++d;
            ++e;
        }
    }
}
} // namespace

bool KilometresDiffer(const VNstKmRecord& database, const VNstKmRecord& ekasui)
{
    // A null length and a length of 0 count as different, and the stored number is ignored when
    // both are null.
    const bool lengthsEqual = database.lengthIsNull == ekasui.lengthIsNull &&
                              (database.lengthIsNull || database.length == ekasui.length);
    return database.startM != ekasui.startM || database.endM != ekasui.endM || !lengthsEqual;
}

void AddKmDifference(VNstKmDifferences& differences, const std::wstring& direction, const std::wstring& way,
                     const VNstKmRecord* database, const VNstKmRecord* ekasui)
{
    if (!database && !ekasui)
        throw VSimpleException(L"Ошибка", L"Сравнение БПД: оба километра не могут быть пустыми!");
    // The map entries are created only here, after the check, so a way without differences has no
    // key, and an empty result means that the sides agree. The records are copied, so the pointers
    // need to last only for this call.
    differences[direction][way].emplace_back(database ? *database : VNstKmRecord::Absent(),
                                             ekasui ? *ekasui : VNstKmRecord::Absent());
}

void SortByKilometre(VNstKmSide& side)
{
    for (auto& [direction, ways] : side)
        for (auto& [way, kilometres] : ways)
            std::stable_sort(kilometres.begin(), kilometres.end(),
                             [](const VNstKmRecord& left, const VNstKmRecord& right) { return left.km < right.km; });
}

void MergeNstKmSides(const VNstKmSide& database, const VNstKmSide& ekasui, VNstKmDifferences& differences)
{
    MergeKeys(database, ekasui,
              [&differences](const std::wstring& direction, const auto& databaseWays, const auto& ekasuiWays)
              {
                  // Runs once per direction on its two way maps, one of which is empty when only
                  // one side knows the direction.
                  MergeKeys(databaseWays, ekasuiWays,
                            [&](const std::wstring& way, const auto& databaseKms, const auto& ekasuiKms)
                            { MergeWay(direction, way, databaseKms, ekasuiKms, differences); });
              });
}
