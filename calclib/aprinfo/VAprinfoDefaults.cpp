// Completion of the a-priori data after a load: every lookup must find a record anywhere in the loaded
// range, so the lists that stayed empty get default records over the whole range.

#include "calclib/aprinfo/VAprinfo.h"

#include <algorithm>

namespace
{

// Passport values where the data gave none.
constexpr std::int32_t DEFAULT_GAUGE = 1520;       // mm
// DefaultIfEmpty applies this value to spalaList alone, where it goes into both value and
// value_original.
constexpr std::int32_t DEFAULT_SLEEPER_KIND = 2;   // wood
constexpr std::int32_t DEFAULT_HOLE_DIAMETER = 36; // mm
constexpr std::int32_t DEFAULT_THREAD = 1;
constexpr std::int32_t DEFAULT_RAIL_KIND = 2;
constexpr std::int32_t DEFAULT_RAIL_HEAD = 75;
constexpr std::int32_t DEFAULT_BRACE_KIND = 1;
constexpr float DEFAULT_CURVE_RADIUS = 50000;
// A made-up range: kilometres of 1000 m and 40 km/h.
constexpr double DEFAULT_RANGE_KM_LENGTH = 1000;
constexpr std::int32_t DEFAULT_RANGE_SPEED = 40;

// An empty list gets one record over [base, end], filled by fill, and counts as default.
template <class R, class F> void DefaultIfEmpty(VAprinfoParameter<R>& list, double base, double end, F fill)
{
    // A list that holds even one record is left untouched, gaps included, and its default flag is
    // not changed. The record added below makes a second call do nothing.
    if (list.GetCount() != 0)
        return;
    R record;
    record.base = base;
    record.end = end;
    fill(record);
    list.Add(record);
    list.SetDefault(true);
}

// Used where the record's own initial values will do; the empty lambda leaves everything but base
// and end as constructed.
template <class R> void DefaultIfEmpty(VAprinfoParameter<R>& list, double base, double end)
{
    DefaultIfEmpty(list, base, end, [](R&) {});
}

// Way category by the highest passenger speed of a track distance.
std::int32_t WayCategoryForSpeed(VSpeed speed)
{
    // The limits are exclusive, so a speed equal to a limit belongs to the slower category: 120
    // gives 2, 121 gives 1, 40 gives 6. The tests must run from the highest limit down, as the
    // first match returns.
    const std::int32_t v = speed.GetValue();
    if (v > 200)
        return -1;
    if (v > 140)
        return 0;
    if (v > 120)
        return 1;
    if (v > 100)
        return 2;
    if (v > 80)
        return 3;
    if (v > 60)
        return 4;
    if (v > 40)
        return 5;
    return 6;
}

} // namespace

void VAprinfo::CompleteDefaults()
{
    // Without kilometres there is no range to cover, so nothing is filled in and no list is marked
    // as default.
    if (kmList.GetCount() == 0)
        return;
    for (VAprinfoKmRecord& km : kmList.GetRecords())
    {
        // Kilometres that came with pickets keep them; pickets are built just for those that have
        // none.
        if (km.pk.empty())
            km.BuildPickets();
    }

    const double b = absCoordBase;
    const double e = absCoordEnd;
    DefaultIfEmpty(nwidthStraightList, b, e, [](auto& r) { r.value = DEFAULT_GAUGE; });
    DefaultIfEmpty(nlevelStraightList, b, e);
    DefaultIfEmpty(wobLeftList, b, e);
    DefaultIfEmpty(wobRightList, b, e);
    // The axis is put in the middle of the range: for a range from 2000 to 5000 it is 3500.
    DefaultIfEmpty(pntList, b, e, [&](auto& r) { r.axis = (b + e) / 2; });
    DefaultIfEmpty(pchList, b, e, [](auto& r) { r.pchCode = L"0"; });
    DefaultIfEmpty(divisionList, b, e);
    // This test must come before the next call, after which speedList is no longer empty and the
    // lack of loaded speeds could not be seen here.
    if (speedList.GetCount() == 0)
        speedStatus = 0;
    DefaultIfEmpty(speedList, b, e);
    DefaultIfEmpty(speedExpList, b, e);
    DefaultIfEmpty(speedProjList, b, e);
    DefaultIfEmpty(speedTmpList, b, e);
    DefaultIfEmpty(spalaList, b, e, [](auto& r) { r.value = r.value_original = DEFAULT_SLEEPER_KIND; });
    DefaultIfEmpty(bridgeList, b, e);
    DefaultIfEmpty(tonnelList, b, e);
    DefaultIfEmpty(holeList, b, e, [](auto& r) { r.value = DEFAULT_HOLE_DIAMETER; });
    DefaultIfEmpty(switchList, b, e, [](auto& r) { r.uid = VAprinfoSwitchRecord::NO_UID; });
    DefaultIfEmpty(routeList, b, e);
    DefaultIfEmpty(threadStraightList, b, e, [](auto& r) { r.value = DEFAULT_THREAD; });
    DefaultIfEmpty(chrouteList, b, e);
    // Just the types already present as keys get a record; no type is added to the map here.
    for (auto& [type, list] : checkSections)
        DefaultIfEmpty(list, b, e);
    DefaultIfEmpty(repairList, b, e);
    DefaultIfEmpty(testrunList, b, e);
    DefaultIfEmpty(railsType, b, e,
                   [](auto& r)
                   {
                       r.value = DEFAULT_RAIL_KIND;
                       r.descr = L"р65";
                       r.head = DEFAULT_RAIL_HEAD;
                   });
    DefaultIfEmpty(railsBrace, b, e,
                   [](auto& r)
                   {
                       r.value = DEFAULT_BRACE_KIND;
                       r.descr = L"К2";
                   });
    DefaultIfEmpty(chamJointList, b, e);
    DefaultIfEmpty(wayClassList, b, e);
    DefaultIfEmpty(trafficList, b, e);
    DefaultIfEmpty(subgradeList, b, e);

    // Way categories follow from the speeds over each track distance, completed above.
    if (wayCatList.GetCount() == 0)
    {
        // One category record is made for each track distance with the same bounds. This has to
        // follow the completion of pchList, which supplies the distances, and of speedList. With a
        // made-up distance there is a single record over the whole range.
        for (const VAprinfoDistRecord& dist : pchList.GetRecords())
        {
            VAprinfoIndexRecord category;
            category.base = dist.base;
            category.end = dist.end;
            category.value = WayCategoryForSpeed(GetMaxSpeedForCategory(PassengerCategory, dist.base, dist.end));
            wayCatList.Add(category);
        }
        wayCatList.SetDefault(true);
    }

    // Both curve sets go through the same completion, and plan and level are tested separately: a
    // set with plan curves but no level curves keeps its plan flags and has just its level part
    // completed.
    for (VAprinfoCurveSet* set : {&crvPassport, &crvFact})
    {
        if (set->curvePlanList.GetCount() == 0)
        {
            set->CheckPlan(b, e, *this);
            set->curvePlanList.SetDefault(true);
            set->zlPlanList.SetDefault(true);
            set->zlRichList.SetDefault(true);
        }
        if (set->curveLevelList.GetCount() == 0)
        {
            set->CheckLevel(b, e, *this);
            set->curveLevelList.SetDefault(true);
            set->zlLevelList.SetDefault(true);
        }
        DefaultIfEmpty(set->widthList, b, e,
                       [](auto& r)
                       {
                           r.Radius = DEFAULT_CURVE_RADIUS;
                           r.width_begin = r.width_end = DEFAULT_GAUGE;
                       });
        // threadStraightList was completed above and has at least one record by now, so the
        // curves' thread list cannot stay empty.
        if (set->threadList.GetCount() == 0)
            set->threadList = threadStraightList;
    }

    // Point lists get no record, only the flag.
    const auto markDefaultIfEmpty = [](auto& list)
    {
        if (list.GetCount() == 0)
            list.SetDefault(true);
    };
    markDefaultIfEmpty(insJointList);
    markDefaultIfEmpty(crossingList);
    markDefaultIfEmpty(profList);
    markDefaultIfEmpty(rfidList);
    markDefaultIfEmpty(gnssList);
}

// Replaces a load by a made-up range: cuts [from, to] into kilometres numbered upwards from km,
// gives it one speed and leaves the rest to CompleteDefaults. Returns false, with nothing changed,
// when from lies beyond to.
bool VAprinfo::MakeDefaultRange(double from, double to, std::int32_t km)
{
    if (from > to)
        return false;
    absCoordBase = from;
    absCoordEnd = to;
    // From 0 to 2500 with km 5 this gives kilometre 5 over 0 to 1000, 6 over 1000 to 2000 and a
    // short 7 over 2000 to 2500 with len 500.
    for (double a = from; a < to; ++km)
    {
        VAprinfoKmRecord record;
        record.base = a;
        record.end = std::min(a + DEFAULT_RANGE_KM_LENGTH, to);
        record.km = km;
        record.len = static_cast<float>(record.end - record.base);
        kmList.Add(record);
        a = record.end;
    }
    // The speed is added before CompleteDefaults, which therefore finds speedList filled: it
    // neither resets speedStatus nor flags the list as default.
    VAprinfoSpeedRecord speed;
    speed.base = from;
    speed.end = to;
    speed.spd = VSpeeds(VSpeed(DEFAULT_RANGE_SPEED), VSpeed(DEFAULT_RANGE_SPEED), VSpeed(DEFAULT_RANGE_SPEED));
    speedList.Add(speed);
    CompleteDefaults();
    isLoaded = true;
    message.clear();
    return true;
}
