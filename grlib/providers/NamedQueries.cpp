/*
 * Serves Firebird statements by text key and fills the %NAME% placeholders in them. The statements
 * are put together from shared fragments into one table on the first request; a lookup then turns
 * placeholders that name a calculation or detection option into bound parameters and leaves the
 * others in the text. The ride's way, date and coordinate range are put into that text by a
 * separate step, which works by plain replacement, so ride text that becomes a literal goes
 * through quote doubling. Options are bound on the bare template, before ride text is in it. The
 * ride and repair identifiers are filled by neither step and stay for the caller.
 */
#include "grlib/providers/NamedQueries.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>
#include <optional>

#include "baselib/strlib/Strings.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

namespace
{

using Table = std::map<std::wstring, std::wstring>;

// Works character by character, so the result has the length of the input. ReplacePlaceholder
// relies on this: it finds a position in the upper-case copy and uses it in the original text.
std::wstring UpperCase(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// Both ends are excluded: a ride on the very day a period starts or ends does not match it. The
// condition needs the period table under the alias p, and the date is put between quotes that are
// already here, so its value must come without quotes.
const std::wstring DatePeriod = L"p.start_date<'%TRAIL_DATE%' and p.end_date>'%TRAIL_DATE%'";
// The same test with both ends included. On a day when one period ends and the next starts, both
// match, so a statement using it may return rows of two periods.
const std::wstring DatePeriodInclusive = L"p.start_date<='%TRAIL_DATE%' and p.end_date>='%TRAIL_DATE%'";

// The passport table t joined to its period table p (named <table>_period, keyed by <table>_period_id) of the
// ride's way and date, with the absolute coordinates sc and ec of the row's start and end.
std::wstring PassportFrom(const std::wstring& table, const std::wstring& joins, bool inclusive,
                          const std::wstring& period = {})
{
    // Usually the period table takes its name from the passport table, but a table may share
    // another's: tpl_peregon goes with tpl_station_section_period. The name given also forms the
    // key column, here t.tpl_station_section_period_id.
    const std::wstring periodTable = period.empty() ? table + L"_period" : period;
    // The coordinate procedure takes its arguments from the row on its left, and "on 1=1" is there
    // because a left join needs a condition. The left join keeps a row whose coordinate is not
    // found, with null for it. The caller's joins come before these two, and the text ends inside
    // the where clause, so a caller can append " and ..." or an order by directly.
    return L" from " + table + L" t inner join " + periodTable + L" p on p.id=t." + periodTable + L"_id" + joins +
           L" left join get_abscoord_fast(p.adm_way_id, t.start_km, t.start_m, '%TRAIL_DATE%') sc on 1=1"
           L" left join get_abscoord_fast(p.adm_way_id, t.end_km, t.end_m, '%TRAIL_DATE%') ec on 1=1"
           L" where p.adm_way_id=%WAY_ID% and " +
           (inclusive ? DatePeriodInclusive : DatePeriod);
}

// The common shape: one section per row from its start to its end, ordered by the start.
std::wstring Sections(const std::wstring& table, const std::wstring& y, const std::wstring& sizeY,
                      const std::wstring& label, const std::wstring& joins = {}, const std::wstring& flags = L"0",
                      const std::wstring& where = {}, const std::wstring& period = {})
{
    // A row from 1200 to 1500 gives x 1200 and size_x 300. The value, size, label and flags are
    // pasted in as SQL expressions, not as data, so a text label must bring its own quotes, such
    // as "'М'". The extra condition must begin with " and", as it follows the period test. The
    // period is tested with both ends excluded.
    return L"select sc.abscoord as x, " + y + L" as y, ec.abscoord-sc.abscoord as size_x, " + sizeY +
           L" as size_y, " + label + L" as label" + (flags.empty() ? L"" : L", " + flags + L" as flags") +
           PassportFrom(table, joins, false, period) + where + L" order by sc.abscoord";
}

// A bar from the value down to 0.
std::wstring Bar(const std::wstring& table, const std::wstring& value, const std::wstring& label,
                 const std::wstring& joins)
{
    // With a norm of 1520 the bar starts at y 1520 and has the height -1520, which ends it at 0.
    // The parentheses make the minus apply to the whole value even when it is an expression.
    return Sections(table, value, L"-(" + value + L")", label, joins);
}

// Step points of speed sections: each section's end (order 1) and start (order 2) at its speed.
std::wstring SpeedSteps(const std::wstring& table, const std::wstring& speed, const std::wstring& where = {})
{
    // Where two sections meet, the end of the first must come before the start of the second, or
    // the line would cross itself. Sections 0 to 500 at 80 and 500 to 900 at 60 give (0, 80),
    // (500, 80), (500, 60), (900, 60). The order by names columns by number, as this is a union: 1
    // is x and 7 is point_order, so a column added before point_order would break the sorting.
    auto member = [&](const std::wstring& end, int order)
    {
        return L"select " + end + L".abscoord as x, t." + speed +
               L" as y, 0 as size_x, 0 as size_y, cast('' as varchar(1)) as label, 0 as flags, " +
               std::to_wstring(order) + L" as point_order" + PassportFrom(table, {}, false) + where;
    };
    return member(L"ec", 1) + L" union all " + member(L"sc", 2) + L" order by 1, 7";
}

// The train type is a property of the period row p, not of the section t, so the condition selects
// whole periods. It reaches both halves of the union through the extra condition of SpeedSteps.
std::wstring TrainSpeeds(int trainType)
{
    return SpeedSteps(L"apr_speed_tr", L"speed", L" and p.enu_type_train_id=" + std::to_wstring(trainType));
}

// "SPEED1/SPEED2[/SPEED3]" and "/<train>(<speed>)" for each train speed that is set, of a row s.
std::wstring SpeedLabel(int lastTrain)
{
    // The list starts at speed4, so the name of column n is at n - 4. Its ten names reach speed13,
    // which makes 13 the greatest value the argument may take.
    static const wchar_t* const trains[] = {L"Сапсан",          L"Стриж",          L"Ласточка",
                                            L"Аллегро",         L"Аллегро с наклоном кузова",
                                            L"Невский экспресс", L"Тальго",         L"Грузовые до 120",
                                            L"Грузовые до 140", L"Эксперимент"};
    // The first two speeds show '-' when null, while the third appears only when it is above 0.
    // With 120, 80, no third speed and 200 in speed4 the label is "120/80/" followed by the first
    // name of the list and "(200)".
    std::wstring label = L"coalesce(cast(s.speed1 as varchar(8)), '-') || '/' || coalesce(cast(s.speed2 as "
                         L"varchar(8)), '-') || iif(s.speed3 > 0, '/' || s.speed3, '')";
    for (int speed = 4; speed <= lastTrain; ++speed)
    {
        const std::wstring column = L"s.speed" + std::to_wstring(speed);
        // The null test is needed because joining a null to a text gives null in SQL, and one
        // unset train speed would then wipe out the whole label.
        label += L" || iif(" + column + L" is null, '', '/" + trains[speed - 4] + L"(' || " + column + L" || ')')";
    }
    return label;
}

// The greatest of the speed columns of a row s, each -1 when null.
std::wstring GreatestSpeed(std::initializer_list<int> speeds)
{
    // In Firebird maxvalue gives null as soon as one argument is null, so each column is replaced
    // by -1 first. Speeds 120, null and 90 become 120, -1 and 90 and give 120; a row with no speed
    // set gives -1.
    std::wstring text = L"maxvalue(";
    bool first = true;
    for (int speed : speeds)
    {
        text += (first ? L"" : L", ") + std::wstring(L"coalesce(s.speed") + std::to_wstring(speed) + L", -1)";
        first = false;
    }
    return text + L")";
}

// A ride result per kilometre or picket: x from start_abs to end_abs, a bar of the value.
std::wstring RideBar(const std::wstring& table, const std::wstring& value, const std::wstring& sizeY,
                     bool labelAndOrder = true)
{
    // These results belong to the ride itself, so they are selected by its identifier and need no
    // period or coordinate lookup. Without labelAndOrder the label and flags columns and the
    // sorting are all left out, and the rows then come in no promised order.
    return L"select start_abs as x, " + value + L" as y, end_abs-start_abs as size_x, " + sizeY + L" as size_y" +
           (labelAndOrder ? L", cast('' as varchar(1)) as label, 0 as flags" : L"") + L" from " + table +
           L" where msr_trail_id=%TRAIL_ID%" + (labelAndOrder ? L" order by start_abs" : L"");
}

// One object of the profile: a point object (coordinate of km and m) or the middle of a section, with its name,
// its picket text, its object type number and side, of the current period and strictly inside the ride.
std::wstring ProfileObject(const std::wstring& table, const std::wstring& name, bool section,
                           const std::wstring& side, const std::wstring& kmColumn = L"km",
                           const std::wstring& mColumn = L"m", const std::wstring& joins = {})
{
    // The position is kept as an expression and repeated in the piket lookup and the range test,
    // because a column alias of a select cannot be used in its own joins or where clause. A
    // section from 1000 to 1100 stands at 1050.
    const std::wstring x = section ? L"(sc.abscoord+ec.abscoord)/2" : L"xc.abscoord";
    // The alias xc or the pair sc and ec must match the expression chosen above. The join text
    // goes in after the caller's joins and before get_piket, which takes the position as its
    // argument.
    const std::wstring coordinates =
        section ? L" left join get_abscoord_fast(p.adm_way_id, t.start_km, t.start_m, '%TRAIL_DATE%') sc on 1=1"
                  L" left join get_abscoord_fast(p.adm_way_id, t.end_km, t.end_m, '%TRAIL_DATE%') ec on 1=1"
                : L" left join get_abscoord_fast(p.adm_way_id, t." + kmColumn + L", t." + mColumn +
                      L", '%TRAIL_DATE%') xc on 1=1";
    // The picket number runs on over kilometres, ten to each: kilometre 5, picket 3, metre 27
    // gives (5-1)*10+3-1 = 42 and the text ";пк 42+27". An object without a type counts as type 0;
    // the coalesce in the where clause keeps it, since a comparison of null with 100 would drop
    // the row. The range test leaves out objects exactly at either end.
    return L"select " + x + L" as x, 0 as c1, 0 as c2, 0 as c3, cast(" + name +
           L" || ';пк ' || ((pk.km-1)*10+pk.piket-1) || '+' || cast(pk.m as integer) as varchar(300)) as label,"
           L" coalesce(e.number, 0) as object_type, coalesce(" +
           side + L", 0) as side, 0 as size_x from " + table + L" t inner join " + table + L"_period p on p.id=t." +
           table + L"_period_id" + joins + coordinates + L" left join get_piket(p.adm_way_id, " + x +
           L", '%TRAIL_DATE%') pk on 1=1 left join enu_point_object_type e on e.id=t.enu_point_object_type_id"
           L" where p.adm_way_id=%WAY_ID% and " +
           DatePeriod + L" and coalesce(e.number, 0)<>100 and " + x + L">%START_ABS% and " + x + L"<%END_ABS%";
}

std::wstring ProfileObjects()
{
    // The parts have the same eight columns in the same order, as the union needs; an object kind
    // without a side passes the constant 0. The union is wrapped as o so that the sorting can use
    // the column name. A station takes its name from adm_station through an extra join, and its
    // position from the axis_km and axis_m columns.
    return L"select * from (" + ProfileObject(L"tpl_switch", L"t.num", false, L"t.enu_side_id") + L" union all " +
           ProfileObject(L"bld_bridge_section", L"t.name", true, L"t.enu_side_id") + L" union all " +
           ProfileObject(L"bld_tunnel_section", L"t.name", true, L"t.enu_side_id") + L" union all " +
           ProfileObject(L"apr_crossings", L"t.name", true, L"t.enu_side_id") + L" union all " +
           ProfileObject(L"tpl_station_section", L"st.name", false, L"0", L"axis_km", L"axis_m",
                         L" inner join adm_station st on st.id=t.adm_station_id") +
           L" union all " + ProfileObject(L"apr_insulated_joint", L"'изостык'", false, L"t.enu_side_id") +
           L" union all " + ProfileObject(L"apr_point_to_object", L"t.name", false, L"0") + L") o order by o.x";
}

// The chain from a station ride's operator marks b to the object points c they are bound to, the objects d
// and the point types e.
const std::wstring StationMarkChain =
    L" from STW_OPMARK_TO_POINT a inner join STW_OPMARK b on b.ID=a.STW_OPMARK_ID inner join STW_POINT_TO_OBJECT c"
    L" on c.ID=a.STW_POINT_TO_OBJECT_ID inner join STW_OBJECT d on d.ID=c.STW_OBJECT_ID inner join"
    L" ENU_POINT_OBJECT_TYPE e on e.ID=c.ENU_POINT_OBJECT_TYPE_ID";

// One row with flags 1 marks each kilometre's start, then rows with flags 2 mark its pickets.
// Counting starts at the kilometre's beginning even when the way enters it later: with start_m 301
// and start_abs 5301, x starts at 5001 and the first picket returned is 4, at 5401, as those
// before 5351 are held back. A mark less than 50 from the end moves onto it: with start_abs 5001,
// start_m 1 and end_abs 6000, the tenth falls on 6001 and becomes 6000. That also ends the loop.
std::wstring Coordinates()
{
    return L"execute block returns (x float, y float, label varchar(32), flags integer) as"
           L" declare variable km integer; declare variable start_m double precision;"
           L" declare variable end_m double precision; declare variable start_abs integer;"
           L" declare variable end_abs integer; declare variable pk integer;"
           L" begin"
           L" for select km, start_m, end_m from GET_KM(%WAY_ID%, '%TRAIL_DATE%') into :km, :start_m, :end_m do"
           L" begin"
           L" select abscoord from get_abscoord_fast(%WAY_ID%, :km, :start_m, '%TRAIL_DATE%') into :start_abs;"
           L" select abscoord from get_abscoord_fast(%WAY_ID%, :km, :end_m, '%TRAIL_DATE%') into :end_abs;"
           L" if (start_abs < end_abs) then"
           L" begin"
           L" x = start_abs; y = 0; label = km; flags = 1; suspend;"
           L" pk = 0; x = start_abs - start_m + 1;"
           L" while (x < end_abs) do"
           L" begin"
           L" x = x + 100; if (abs(x - end_abs) < 50) then x = end_abs; pk = pk + 1;"
           L" if (x >= start_abs + 50 and x <= end_abs) then begin label = pk; flags = 2; suspend; end"
           L" end"
           L" end"
           L" end"
           L" suspend;"
           L" end";
}

// Takes the bounds as coordinates from GET_KM_ABS and counts pickets from the start it is given,
// so a kilometre entered midway still begins with picket 1. For 5000 to 5960 picket 9 is at 5900,
// and picket 10 would be at 6000, which is 40 past the end and so moves to 5960. With no
// kilometres the closing suspend still returns one row, of nulls.
std::wstring CoordinatesOld()
{
    return L"execute block returns (x float, y float, label varchar(32), flags integer) as"
           L" declare variable km integer; declare variable start_abs double precision;"
           L" declare variable end_abs double precision; declare variable pk integer;"
           L" begin"
           L" for select km, start_abs, end_abs from GET_KM_ABS(%WAY_ID%, '%TRAIL_DATE%')"
           L" into :km, :start_abs, :end_abs do"
           L" begin"
           L" x = start_abs; y = 0; label = km; flags = 1; suspend;"
           L" pk = 0;"
           L" while (x < end_abs) do"
           L" begin"
           L" x = x + 100; if (abs(x - end_abs) < 50) then x = end_abs; pk = pk + 1;"
           L" label = pk; flags = 2; suspend;"
           L" end"
           L" end"
           L" suspend;"
           L" end";
}

// Marks the kilometre starts alone, without pickets. The label names both neighbours, so kilometre
// 12 gives "11/12", and flags 101 sets these rows apart from the 1 and 2 of the coordinate
// statements.
std::wstring Kilometres()
{
    return L"execute block returns (x float, y float, label varchar(32), flags integer) as"
           L" declare variable km integer; declare variable start_abs double precision;"
           L" declare variable end_abs double precision;"
           L" begin"
           L" for select km, start_abs, end_abs from GET_KM_ABS(%WAY_ID%, '%TRAIL_DATE%')"
           L" into :km, :start_abs, :end_abs do"
           L" begin x = start_abs; y = 0; label = (km - 1) || '/' || km; flags = 101; suspend; end"
           L" end";
}

// Returns one row for each picket that the ride touches and that holds at least one overstep with
// a restriction. Way, date and range come from the ride's own record, so %TRAIL_ID% is the one
// placeholder; minvalue and maxvalue put the range in order whichever way it was stored. Limits
// 60/40 and 50/60 in one picket, with no third limit, give "50/40/": the least of each column, and
// an empty text for null. An overstep exactly on a picket boundary belongs to neither picket.
std::wstring OverstepRestrictions()
{
    return L"execute block returns (x float, size_x float, label varchar(32)) as"
           L" declare variable trail_id bigint; declare variable way_id bigint; declare variable on_date date;"
           L" declare variable first_abs double precision; declare variable last_abs double precision;"
           L" declare variable pk_start double precision; declare variable pk_end double precision;"
           L" declare variable found integer; declare variable limit1 integer; declare variable limit2 integer;"
           L" declare variable limit3 integer;"
           L" begin"
           L" select id, adm_way_id, cast(date_trail as date), minvalue(start_abs, end_abs),"
           L" maxvalue(start_abs, end_abs) from MSR_TRAIL where id=%TRAIL_ID%"
           L" into :trail_id, :way_id, :on_date, :first_abs, :last_abs;"
           L" for select start_abs, end_abs from GET_PIKET_ABS(:way_id, :on_date) into :pk_start, :pk_end do"
           L" begin"
           L" if (pk_end > first_abs and pk_start < last_abs) then"
           L" begin"
           L" select count(*), min(speedlim1), min(speedlim2), min(speedlim3) from MSR_OVERSTEPS"
           L" where msr_trail_id=:trail_id and has_restriction=1 and abscoord>:pk_start and abscoord<:pk_end"
           L" into :found, :limit1, :limit2, :limit3;"
           L" if (found > 0) then"
           L" begin x = pk_start; size_x = pk_end - pk_start;"
           L" label = coalesce(limit1, '') || '/' || coalesce(limit2, '') || '/' || coalesce(limit3, ''); suspend;"
           L" end"
           L" end"
           L" end"
           L" end";
}

// Plan (or level) marks of the measured curves of the way's rides over the ride's range, each curve only from
// the latest ride with a curve overlapping it.
std::wstring MeasuredCurves(bool level, bool reference)
{
    // A curve is dropped as a whole when a later ride has one overlapping it: an older curve from
    // 1000 to 1500 gives way to a later one from 1400 to 1900, because 1400 < 1500 and 1900 >
    // 1000. Rides of the same date do not replace each other. A curve is chosen by its overlap
    // with the ride's range, so some of its marks may lie outside that range.
    const std::wstring abs = level ? L"cm.lvl_abs" : L"cm.crv_abs";
    const std::wstring value = level ? L"cm.lvl_value" : L"cm.crv_value";
    const std::wstring referenceOnly = reference ? L" and r.reference_file=1" : L"";
    // The later ride must pass the same reference test as the ride itself. Without this an
    // ordinary later ride would hide a reference curve that nothing then replaces.
    const std::wstring laterReference = reference ? L" and r2.reference_file=1" : L"";
    return L"select " + abs + L" as x, " + value +
           L" as y, 0 as size_x, 0 as size_y, r.filename as label, 0 as flags from MSR_CURVE_MARK cm"
           L" inner join MSR_CURVE c on c.id=cm.msr_curve_id inner join MSR_PLAN_ELEM e on e.id=c.msr_plan_elem_id"
           L" inner join MSR_TRAIL r on r.id=e.msr_trail_id where r.adm_way_id=%WAY_ID% and e.enu_elem_type_id=3"
           L" and e.start_abs<%END_ABS% and e.end_abs>%START_ABS%" +
           referenceOnly +
           L" and not exists (select 1 from MSR_PLAN_ELEM e2 inner join MSR_TRAIL r2 on r2.id=e2.msr_trail_id"
           L" where r2.adm_way_id=r.adm_way_id and e2.enu_elem_type_id=3 and r2.date_trail>r.date_trail"
           L" and e2.start_abs<e.end_abs and e2.end_abs>e.start_abs" +
           laterReference + L") order by cm.crv_abs";
}

// Takes the markers of every ride of the way, or of its reference rides, over the whole way and
// not just the current range. The newest ride comes first, and within a ride the order is not
// fixed. A marker whose type is unknown is kept, with a null label.
std::wstring Markers(bool reference)
{
    return L"select m.abscoord as x, 0 as y, 0 as size_x, 0 as size_y, t.s_name as label, 0 as flags"
           L" from MSR_WAY_MARKER m inner join MSR_TRAIL r on r.id=m.msr_trail_id"
           L" left join ENU_MARKER_TYPE t on t.id=m.enu_marker_type_id where r.adm_way_id=%WAY_ID%" +
           std::wstring(reference ? L" and r.reference_file=1" : L"") + L" order by r.date_trail desc";
}

// The curvature diagram of the passport on the current date: way start and end at 0, curve starts and ends at
// 0, the circular parts at side * 50000 / radius.
std::wstring PassportCurvature()
{
    // The fragments are shared by the union's parts and fix the aliases c, e and p that those
    // parts use. The first select casts its zero and its label, since the other parts supply bare
    // constants of other types. A circular part on side -1 with radius 500 stands at -50000.0/500
    // = -100, and the decimal constant keeps the division from being an integer one. A part's end
    // is its start plus its length, not a stored end.
    const std::wstring curves = L" from apr_curve c inner join apr_curve_period p on p.id=c.apr_curve_period_id";
    const std::wstring parts = L" from apr_elcurve e inner join apr_curve c on c.id=e.apr_curve_id"
                               L" inner join apr_curve_period p on p.id=c.apr_curve_period_id";
    // The statement uses the database's current date and not the ride's, so %WAY_ID% is the one
    // placeholder to fill.
    const std::wstring current = L" where p.adm_way_id=%WAY_ID% and p.start_date<current_date and "
                                 L"p.end_date>current_date";
    const std::wstring wayEnds = L" from get_way_coord_new w left join get_abscoord_fast(w.adm_way_id, ";
    return L"select a.abscoord as x, cast(0 as double precision) as y, cast('НП' as varchar(4)) as label" +
           wayEnds + L"w.start_km, w.start_m, current_date) a on 1=1 where w.adm_way_id=%WAY_ID%"
           L" union all select a.abscoord, 0, ''" +
           curves + L" left join get_abscoord_fast(p.adm_way_id, c.crv_start_km, c.crv_start_m, current_date) a"
                    L" on 1=1" +
           current + L" union all select a.abscoord, 0, ''" + curves +
           L" left join get_abscoord_fast(p.adm_way_id, c.crv_end_km, c.crv_end_m, current_date) a on 1=1" + current +
           L" union all select a.abscoord, c.enu_side_id*50000.0/e.radius, ''" + parts +
           L" left join get_abscoord_fast(p.adm_way_id, e.crv_start_km, e.crv_start_m, current_date) a on 1=1" +
           current + L" union all select a.abscoord+e.crv_len, c.enu_side_id*50000.0/e.radius, ''" + parts +
           L" left join get_abscoord_fast(p.adm_way_id, e.crv_start_km, e.crv_start_m, current_date) a on 1=1" +
           current + L" union all select a.abscoord, 0, 'КП'" + wayEnds +
           L"w.end_km, w.end_m, current_date) a on 1=1 where w.adm_way_id=%WAY_ID% order by 1";
}

// Circular parts of the passport curves with their transitions, on the period's start date.
std::wstring PassportWear()
{
    // The section is widened by the transitions on both sides: a part starting at 2000 with length
    // 200 and transitions of 50 and 60 gives x 1950 and size_x 310. The height is negative, so the
    // bar goes from the wear down towards 0. The ride's date chooses the period, but the
    // coordinates are those of the period's own start date.
    return L"select a.abscoord-g.per_crv_1 as x, cast(e.wear as numeric(9,0)) as y,"
           L" g.per_crv_1+e.crv_len+g.per_crv_2 as size_x, -round(e.wear, 1) as size_y, e.wear || ' мм' as label,"
           L" 2 as flags, c.id as curve_id from APR_ELCURVE e inner join apr_curve c on c.id=e.apr_curve_id"
           L" inner join apr_curve_period p on p.id=c.apr_curve_period_id"
           L" left join GET_APR_PEREHOD_ELCURVE(e.id) g on 1=1"
           L" left join get_abscoord_fast(p.adm_way_id, e.crv_start_km, e.crv_start_m, p.start_date) a on 1=1"
           L" where p.adm_way_id=%WAY_ID% and " +
           DatePeriodInclusive + L" order by 1";
}

// A zero-line part between its transitions.
std::wstring ZeroLineParts(const std::wstring& table, const std::wstring& prefix, const std::wstring& label)
{
    // The stored start and end include the transitions, which are cut off here: from 1000 to 1300
    // with transitions of 40 and 60, x is 1040 and size_x is 200. The prefix selects the plan or
    // level columns and must match the table, as in crv with apr_zline_plan and lvl with
    // apr_zline_level.
    return L"select sc.abscoord+t." + prefix + L"_len_1 as x, 0 as y, ec.abscoord-sc.abscoord-t." + prefix +
           L"_len_1-t." + prefix + L"_len_2 as size_x, 0 as size_y, " + label +
           L" as label, 0 as flags from " + table +
           L" t inner join apr_zline_period p on p.id=t.apr_zline_period_id"
           L" left join get_abscoord_fast(p.adm_way_id, t." +
           prefix + L"_start_km, t." + prefix + L"_start_m, '%TRAIL_DATE%') sc on 1=1"
                    L" left join get_abscoord_fast(p.adm_way_id, t." +
           prefix + L"_end_km, t." + prefix + L"_end_m, '%TRAIL_DATE%') ec on 1=1 where p.adm_way_id=%WAY_ID% and " +
           DatePeriodInclusive + L" order by 1";
}

// The cuts of the way at every start and end of the class, category and traffic lists cut it into pieces; each
// piece not 1 m long is returned with the class, category and traffic valid at its middle.
std::wstring Classification()
{
    // Collects the starts and ends of one list as a single column of coordinates. The plain union,
    // here and between the three lists, drops repeated coordinates, so a boundary shared by two
    // lists cuts the way once.
    auto ends = [](const std::wstring& table)
    {
        std::wstring text;
        for (const wchar_t* end : {L"start", L"end"})
            text += std::wstring(text.empty() ? L"" : L" union ") + L"select c.abscoord from " + table +
                    L" t inner join " + table + L"_period p on p.id=t." + table +
                    L"_period_id left join get_abscoord_fast(p.adm_way_id, t." + end + L"_km, t." + end +
                    L"_m, '%TRAIL_DATE%') c on 1=1 where p.adm_way_id=%WAY_ID% and " + DatePeriodInclusive;
        return text;
    };
    // The variable is set to null first because a select into that finds no row leaves the old
    // value, which would carry the class of the previous piece into this one. "first 1" matters
    // where two rows cover the middle, as more than one row would be an error here.
    auto valueAt = [](const std::wstring& table, const std::wstring& column, const std::wstring& into)
    {
        return L" " + into + L" = null; select first 1 t." + column + L" from " + table + L" t inner join " + table +
               L"_period p on p.id=t." + table + L"_period_id" +
               L" left join get_abscoord_fast(p.adm_way_id, t.start_km, t.start_m, '%TRAIL_DATE%') sc on 1=1"
               L" left join get_abscoord_fast(p.adm_way_id, t.end_km, t.end_m, '%TRAIL_DATE%') ec on 1=1"
               L" where p.adm_way_id=%WAY_ID% and " +
               DatePeriodInclusive + L" and sc.abscoord<=:middle and ec.abscoord>=:middle into :" + into + L";";
    };
    // Goes through the sorted cuts and turns each neighbouring pair into a piece; started keeps
    // the first cut from making a piece with nothing before it. Lists that end at 1000 and go on
    // at 1001 give cuts 0, 1000, 1001, 2500 and the pieces 0 to 1000 and 1001 to 2500, since the 1
    // m gap is skipped. Testing the middle of a piece avoids doubt at its ends, where two rows can
    // meet. A value that is not found shows as '-'.
    return L"execute block returns (x integer, y integer, size_x integer, size_y integer, label varchar(255),"
           L" flags integer) as"
           L" declare variable cut double precision; declare variable next_cut double precision;"
           L" declare variable middle double precision; declare variable class_id integer;"
           L" declare variable category_id integer; declare variable traffic double precision;"
           L" declare variable started integer;"
           L" begin started = 0;"
           L" for select distinct a.abscoord from (" +
           ends(L"apr_wayclass") + L" union " + ends(L"apr_waycat") + L" union " + ends(L"apr_traffic") +
           L") a where a.abscoord is not null order by 1 into :next_cut do"
           L" begin"
           L" if (started = 1 and next_cut - cut <> 1) then"
           L" begin middle = (cut + next_cut) / 2;" +
           valueAt(L"apr_wayclass", L"enu_wayclass_id", L"class_id") +
           valueAt(L"apr_waycat", L"enu_waycat_id", L"category_id") +
           valueAt(L"apr_traffic", L"traffic", L"traffic") +
           L" x = cut; size_x = next_cut - cut; y = 0; size_y = 0; flags = 0;"
           L" label = 'Класс-' || coalesce(class_id, '-') || '/Категория-' || coalesce(category_id, '-') ||"
           L" '/Грузонапряженность-' || coalesce(cast(traffic as numeric(9,0)) || ' млн.т.бр.', '-'); suspend;"
           L" end"
           L" started = 1; cut = next_cut;"
           L" end"
           L" end";
}

// The measured plan (or level) points of the way's curve point list, or the passport's curves when the way has
// none: curve starts and ends at 0, the parts' ends at their curvature (or level).
std::wstring EkasuiPoints(bool level)
{
    const std::wstring value = level ? L"q.urov" : L"q.riht";
    // The plan value is a radius and is turned into curvature: 250 gives 200. A zero stands for
    // straight track and is kept at 0 instead of being divided by. The level is used as it is.
    const std::wstring pointY = level ? L"q.urov" : L"iif(q.riht=0, 0, 50000.0/q.riht)";
    const std::wstring prefix = level ? L"lvl" : L"crv";
    const std::wstring partY = level ? L"e.lvl" : L"50000.0/(e.radius*c.enu_side_id)";
    const std::wstring partLabel = level ? L"cast(e.lvl as varchar(16))" : L"cast(abs(e.radius) as varchar(16))";
    const std::wstring partLength = level ? L"e.lvl_len" : L"e.crv_len";
    // Added to the where clause of each passport part, so the points and the passport curves are
    // never mixed. It asks for any point of the way, not for one that has the value wanted here.
    const std::wstring noPoints = L" and not exists (select 1 from apr_crv_points n where n.adm_way_id=%WAY_ID%)";
    const std::wstring curves = L" from apr_curve c inner join apr_curve_period p on p.id=c.apr_curve_period_id";
    const std::wstring parts = L" from apr_elcurve e inner join apr_curve c on c.id=e.apr_curve_id"
                               L" inner join apr_curve_period p on p.id=c.apr_curve_period_id";
    const std::wstring where = L" where p.adm_way_id=%WAY_ID% and " + DatePeriodInclusive + noPoints;
    // Supplies the coordinate under the alias a, which each part of the union selects. A part's
    // end uses its start again and adds the length, so both rows of a part rest on one lookup.
    auto at = [&](const std::wstring& km, const std::wstring& m)
    { return L" left join get_abscoord_fast(p.adm_way_id, " + km + L", " + m + L", '%TRAIL_DATE%') a on 1=1"; };
    // The label is the absolute value rounded to a whole number, while y keeps the sign. The curve
    // ends at 0 have empty labels. Sorting by the first column puts the starts, parts and ends of
    // neighbouring curves into one line along the way.
    return L"select a.abscoord as x, cast(" + pointY + L" as double precision) as y, cast(cast(abs(" + value +
           L") as numeric(6,0)) as varchar(16)) as label from apr_crv_points q"
           L" left join get_abscoord_fast(q.adm_way_id, q.km, q.m, '%TRAIL_DATE%') a on 1=1"
           L" where q.adm_way_id=%WAY_ID% and " +
           value + L" is not null union all select a.abscoord, 0, ''" + curves +
           at(L"c." + prefix + L"_start_km", L"c." + prefix + L"_start_m") + where +
           L" union all select a.abscoord, 0, ''" + curves +
           at(L"c." + prefix + L"_end_km", L"c." + prefix + L"_end_m") + where + L" union all select a.abscoord, " +
           partY + L", " + partLabel + parts + at(L"e." + prefix + L"_start_km", L"e." + prefix + L"_start_m") +
           where + L" union all select a.abscoord+" + partLength + L", " + partY + L", " + partLabel + parts +
           at(L"e." + prefix + L"_start_km", L"e." + prefix + L"_start_m") + where + L" order by 1";
}

// Gauge and wear sections: the way's curve point sections with both values, or the passport's circular parts
// with their transitions when the way has no curve points.
std::wstring CurvesWidthWear()
{
    // The label is gauge, a slash and wear. The first half takes the way's own sections and skips
    // those lacking either value; the second applies only when the way has no curve points at all.
    // There a section reaches over both transitions, so a part at 2000 with length 200 and
    // transitions of 50 and 60 covers 1950 to 2260. The casts to numeric(9,0) round the first
    // half's coordinates to whole units.
    return L"select cast(g.start_abs as numeric(9,0)) as x, 0 as y, cast(g.end_abs-g.start_abs as numeric(9,0))"
           L" as size_x, 0 as size_y, g.shab || '/' || g.izn as label, 0 as flags from get_crv_point_coord(%WAY_ID%) g"
           L" where g.shab is not null and g.izn is not null"
           L" union all select a.abscoord-h.per_crv_1, 0, h.per_crv_1+e.crv_len+h.per_crv_2, 0,"
           L" cast(e.width as integer) || '/' || cast(e.wear as integer), 0 from apr_elcurve e"
           L" inner join apr_curve c on c.id=e.apr_curve_id inner join apr_curve_period p on p.id=c.apr_curve_period_id"
           L" left join get_apr_perehod_elcurve(e.id) h on 1=1"
           L" left join get_abscoord_fast(p.adm_way_id, e.crv_start_km, e.crv_start_m, p.start_date) a on 1=1"
           L" where p.adm_way_id=%WAY_ID% and " +
           DatePeriodInclusive +
           L" and not exists (select 1 from apr_crv_points n where n.adm_way_id=%WAY_ID%) order by 1";
}

// The zero-line diagram of plan (or level) as points, curve by curve in kilometre order: a curve whose exit
// transition is 0 opens or continues a compound curve, which the next curve with an exit transition closes; a
// standalone or opening curve starts at 0, a standalone or closing one ends at 0.
std::wstring ZeroLineDiagram(bool level)
{
    // The variable compound carries over from one curve to the next, so the rows must come in
    // kilometre order. Take a curve 1000 to 1200 with transitions 30 and 0 and value 50, then one
    // 1200 to 1500 with 20 and 40 and value 80. The first gives (1000, 0), (1030, 50), (1200, 50)
    // and sets compound; the second leaves out its start and gives (1220, 80), (1460, 80), (1500,
    // 0), which clears it.
    const std::wstring prefix = level ? L"lvl" : L"crv";
    const std::wstring table = level ? L"apr_zline_level" : L"apr_zline_plan";
    const std::wstring value = level ? L"t.lvl" : L"t.enu_side_id*50000.0/t.radius";
    return L"execute block returns (x float, y float) as"
           L" declare variable s double precision; declare variable e double precision;"
           L" declare variable len1 double precision; declare variable len2 double precision;"
           L" declare variable v double precision; declare variable compound integer;"
           L" begin compound = 0;"
           L" for select sc.abscoord, ec.abscoord, t." +
           prefix + L"_len_1, t." + prefix + L"_len_2, " + value + L" from " + table +
           L" t inner join apr_zline_period p on p.id=t.apr_zline_period_id"
           L" left join get_abscoord_fast(p.adm_way_id, t." +
           prefix + L"_start_km, t." + prefix + L"_start_m, '%TRAIL_DATE%') sc on 1=1"
                    L" left join get_abscoord_fast(p.adm_way_id, t." +
           prefix + L"_end_km, t." + prefix + L"_end_m, '%TRAIL_DATE%') ec on 1=1 where p.adm_way_id=%WAY_ID% and " +
           DatePeriodInclusive + L" order by t." + prefix + L"_start_km, t." + prefix +
           L"_start_m into :s, :e, :len1, :len2, :v do"
           L" begin"
           L" if (compound = 0) then begin x = s; y = 0; suspend; end"
           L" x = s + len1; y = v; suspend;"
           L" x = e - len2; y = v; suspend;"
           L" if (len2 = 0) then compound = 1;"
           L" else begin x = e; y = 0; suspend; compound = 0; end"
           L" end"
           L" end";
}

// The same diagram by union: starts where the entry transition is not 0 and no curve ends 1 m before, the ends
// of the transitions, and ends where the exit transition is not 0.
std::wstring ZeroLineDiagramNew(bool level)
{
    // Works without state, each kind of point found by its own select. A curve 1000 to 1200 with
    // transitions 30 and 0, followed by one from 1201 with an entry of 20, gives no return to 0
    // between them: the first has no exit transition, and the second starts 1 m after another's
    // end.
    const std::wstring prefix = level ? L"lvl" : L"crv";
    const std::wstring table = level ? L"apr_zline_level" : L"apr_zline_plan";
    const std::wstring value = level ? L"t.lvl" : L"t.enu_side_id*50000.0/t.radius";
    const std::wstring from =
        L" from " + table + L" t inner join apr_zline_period p on p.id=t.apr_zline_period_id" +
        L" left join get_abscoord_fast(p.adm_way_id, t." + prefix + L"_start_km, t." + prefix +
        L"_start_m, '%TRAIL_DATE%') sc on 1=1 left join get_abscoord_fast(p.adm_way_id, t." + prefix + L"_end_km, t." +
        prefix + L"_end_m, '%TRAIL_DATE%') ec on 1=1 where p.adm_way_id=%WAY_ID% and " + DatePeriodInclusive;
    // The curve before is looked for in the same period and must end at exactly one less than this
    // start; a gap of 0 or 2 does not count as joined. The condition uses p and sc of the outer
    // select, so it can only follow the text of "from".
    const std::wstring endsBefore =
        L" and not exists (select 1 from " + table + L" t2 left join get_abscoord_fast(p.adm_way_id, t2." + prefix +
        L"_end_km, t2." + prefix + L"_end_m, '%TRAIL_DATE%') e2 on 1=1 where t2.apr_zline_period_id=t.apr_zline_period_id"
        L" and e2.abscoord=sc.abscoord-1)";
    return L"select sc.abscoord as x, cast(0 as double precision) as y" + from + L" and t." + prefix + L"_len_1<>0" +
           endsBefore + L" union all select sc.abscoord+t." + prefix + L"_len_1, " + value + from +
           L" union all select ec.abscoord-t." + prefix + L"_len_2, " + value + from +
           L" union all select ec.abscoord, 0" + from + L" and t." + prefix + L"_len_2<>0 order by 1";
}

// The passport's level (or gauge) diagram on the current date: the way's start and end, each curve's start and
// end at the norm in force there, each part's start and end at its level (or gauge), and each norm section outside
// the curves at its start (the norm before, then the norm 1 m later) and end (the norm 1 m before, then the next).
std::wstring PassportNormDiagram(bool gauge)
{
    // The fallback is the value where no norm is in force, and also the value at both ends of the
    // way. The other names switch the tables and columns between gauge and level, so the rest of
    // the statement is written once.
    const std::wstring fallback = gauge ? L"1520" : L"0";
    const std::wstring normTable = gauge ? L"apr_norma_width" : L"apr_norma_level";
    const std::wstring normValues = gauge ? L"enu_norma_width" : L"enu_norma_level";
    const std::wstring curveRange = gauge ? L"crv" : L"lvl";
    const std::wstring partLength = gauge ? L"e.crv_len" : L"e.lvl_len";
    const std::wstring partY = gauge ? L"e.width" : L"c.enu_side_id*e.lvl";
    const std::wstring current = L" p.start_date<current_date and p.end_date>current_date";
    // The alias is chosen by the caller, because some of the selects below need a start and an end
    // coordinate side by side.
    auto at = [](const std::wstring& way, const std::wstring& km, const std::wstring& m, const std::wstring& alias)
    {
        return L" left join get_abscoord_fast(" + way + L", " + km + L", " + m + L", current_date) " + alias +
               L" on 1=1";
    };
    // The norm sections with their coordinates; the aliases carry a suffix so that a sub-select has its own.
    auto normsFrom = [&](const std::wstring& k)
    {
        // With the suffix "2" the aliases become n2, p2, v2, ns2 and ne2. A sub-select using the
        // plain names would hide the outer row's ns and ne, and its comparison would then be made
        // with itself.
        return L" from " + normTable + L" n" + k + L" inner join " + normTable + L"_period p" + k + L" on p" + k +
               L".id=n" + k + L"." + normTable + L"_period_id inner join " + normValues + L" v" + k + L" on v" + k +
               L".id=n" + k + L"." + normValues + L"_id" +
               at(L"p" + k + L".adm_way_id", L"n" + k + L".start_km", L"n" + k + L".start_m", L"ns" + k) +
               at(L"p" + k + L".adm_way_id", L"n" + k + L".end_km", L"n" + k + L".end_m", L"ne" + k) +
               L" where p" + k + L".adm_way_id=%WAY_ID% and p" + k + L".start_date<current_date and p" + k +
               L".end_date>current_date";
    };
    const std::wstring norms = normsFrom(L"");
    // The norm in force at a coordinate, the fallback where there is none.
    auto normAt = [&](const std::wstring& x)
    {
        // A sub-select used as a value may return one row at most, hence "first 1". The section's
        // ends count as inside it. The coordinate is an expression of the outer row, such as
        // "ns.abscoord-1", so the norm just before or after a boundary can be asked for.
        return L"coalesce((select first 1 v2.norma" + normsFrom(L"2") + L" and ns2.abscoord<=" + x +
               L" and ne2.abscoord>=" + x + L"), " + fallback + L")";
    };
    // In the test for norm sections outside the curves this stands in a sub-select of the norm
    // rows, where its p hides the outer p. That test compares the curve with ns and ne alone,
    // which still mean the outer row.
    const std::wstring curves = L" from apr_curve c inner join apr_curve_period p on p.id=c.apr_curve_period_id";
    const std::wstring curveStart = at(L"p.adm_way_id", L"c." + curveRange + L"_start_km",
                                       L"c." + curveRange + L"_start_m", L"cs");
    const std::wstring curveEnd =
        at(L"p.adm_way_id", L"c." + curveRange + L"_end_km", L"c." + curveRange + L"_end_m", L"ce");
    const std::wstring parts = L" from apr_elcurve e inner join apr_curve c on c.id=e.apr_curve_id"
                               L" inner join apr_curve_period p on p.id=c.apr_curve_period_id" +
                               at(L"p.adm_way_id", L"e." + curveRange + L"_start_km",
                                  L"e." + curveRange + L"_start_m", L"a");
    const std::wstring ways = L" from get_way_coord_new w";
    const std::wstring wayStart = at(L"w.adm_way_id", L"w.start_km", L"w.start_m", L"a");
    const std::wstring wayEnd = at(L"w.adm_way_id", L"w.end_km", L"w.end_m", L"a");
    // Norm sections that no curve overlaps.
    const std::wstring outsideCurves = L" and not exists (select 1" + curves + curveStart + curveEnd +
                                       L" where p.adm_way_id=%WAY_ID% and" + current +
                                       L" and cs.abscoord<ne.abscoord and ce.abscoord>ns.abscoord)";
    // In the level diagram the way's starting point is left out when a curve or a norm section
    // starts at the same coordinate, since that one supplies its own point there. The gauge
    // diagram keeps the starting point in every case.
    const std::wstring startsAtWayStart =
        gauge ? L""
              : L" and not exists (select 1" + curves + curveStart + L" where p.adm_way_id=%WAY_ID% and" + current +
                    L" and cs.abscoord=a.abscoord) and not exists (select 1" + norms + L" and ns.abscoord=a.abscoord)";
    // A gauge norm of 1524 from 1000 to 2000 amid 1520 gives (1000, 1520), (1000, 1524), (2000,
    // 1524) and (2000, 1520), with the labels '1' to '4' in that order: two vertical steps. The
    // sorting is by coordinate alone, so the label is what tells apart rows at one coordinate. The
    // casts of the first select set the column types for the whole union.
    return L"select a.abscoord as x, cast(" + fallback + L" as double precision) as y, cast('НП' as varchar(4)) as label" +
           ways + wayStart + L" where w.adm_way_id=%WAY_ID%" + startsAtWayStart +
           L" union all select cs.abscoord, " + normAt(L"cs.abscoord") + L", 'Н'" + curves + curveStart +
           L" where p.adm_way_id=%WAY_ID% and" + current + L" union all select ce.abscoord, " +
           normAt(L"ce.abscoord") + L", 'К'" + curves + curveEnd + L" where p.adm_way_id=%WAY_ID% and" + current +
           L" union all select a.abscoord, " + partY + L", 'НК'" + parts + L" where p.adm_way_id=%WAY_ID% and" +
           current + L" union all select a.abscoord+" + partLength + L", " + partY + L", 'КК'" + parts +
           L" where p.adm_way_id=%WAY_ID% and" + current + L" union all select ns.abscoord, " +
           normAt(L"ns.abscoord-1") + L", '1'" + norms + outsideCurves + L" union all select ns.abscoord, " +
           normAt(L"ns.abscoord+1") + L", '2'" + norms + outsideCurves + L" union all select ne.abscoord, " +
           normAt(L"ne.abscoord-1") + L", '3'" + norms + outsideCurves + L" union all select ne.abscoord, " +
           normAt(L"ne.abscoord+1") + L", '4'" + norms + outsideCurves + L" union all select a.abscoord, " + fallback +
           L", 'КП'" + ways + wayEnd + L" where w.adm_way_id=%WAY_ID% order by 1";
}

std::wstring StationProfileHeader()
{
    // Gives one section over the whole station ride with its heading as the label. The park is
    // named only when its name differs from the station's. The date goes through a cast to date
    // first, so that the time is gone before it becomes a text of ten characters.
    return L"select t.start_abs as x, 0 as y, t.end_abs-t.start_abs as size_x, 0 as size_y,"
           L" 'Ст. ' || s.name || iif(k.name=s.name, '', ' парк ' || k.name) || ' путь ' || w.code || ' (' ||"
           L" cast(cast(t.date_trail as date) as varchar(10)) || ' ПС-' || coalesce(t.nvps, '') || ')' as label,"
           L" 0 as flags from stw_trail t inner join stw_way w on w.id=t.stw_way_id"
           L" inner join stw_park k on k.id=w.stw_park_id inner join adm_station s on s.id=k.adm_station_id"
           L" where t.id=%TRAIL_ID%";
}

// Keys are matched exactly, letter case included, so "Co_KM" must be asked for as written here.
// The order of the entries does not matter, but assigning a key twice would silently replace the
// first statement.
Table BuildTable()
{
    // An SQL constant, used for y and size_y of sections that have a place and a label but no
    // value.
    const std::wstring none = L"0";
    Table table;
    table[L"COORDINATES"] = Coordinates();
    table[L"COORDINATES_OLD"] = CoordinatesOld();
    table[L"KM"] = Kilometres();

    table[L"SPEEDS_PASS"] = SpeedSteps(L"apr_speed", L"speed1");
    table[L"SPEEDS_TRUCK"] = SpeedSteps(L"apr_speed", L"speed2");
    table[L"SPEEDS_SAPSAN"] = TrainSpeeds(4);
    table[L"SPEEDS_STRIZ"] = TrainSpeeds(5);
    table[L"SPEEDS_LASTOCHKA"] = TrainSpeeds(6);
    table[L"SPEEDS_ALLEGRO"] = TrainSpeeds(7);
    table[L"SPEEDS_ALLEGRO15"] = TrainSpeeds(8);
    table[L"SPEEDS_NEXP"] = TrainSpeeds(9);
    {
        // The quoted %INSTRUCTION% below is not among the ride's placeholders. It is bound when an
        // option has that name, and BindOptionPlaceholders then takes the quotes away together
        // with the token.
        const std::wstring greatest = GreatestSpeed({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13});
        // The columns as the graphs have always read them: the first column of a name counts.
        table[L"SPEED_SECTIONS"] = L"select s.start_abs as x, " + greatest +
                                   L" as y, s.end_abs-s.start_abs as y, s.end_abs-s.start_abs as size_x, -" +
                                   greatest + L" as y, s.end_abs-s.start_abs as size_y, " + SpeedLabel(13) +
                                   L" as label, 0 as flags from GET_SPEEDS_SECTIONS(%WAY_ID%, iif('%INSTRUCTION%'="
                                   L"'ЦДИ-436/р', 0, 1), '%TRAIL_DATE%') s order by s.start_abs";
    }
    // The reason is optional: the left join keeps a section without one, and the coalesce keeps
    // its label from turning null.
    table[L"TMP_SPEEDS"] =
        Sections(L"apr_tempspeed", none, none,
                 L"t.speed1 || '/' || t.speed2 || '/' || t.speed3 || ' (' || coalesce(r.name, '') || ')'",
                 L" left join enu_tempspeed_reason r on r.id=t.enu_tempspeed_reason_id");
    // Written out because this table holds the way and the dates in its own rows, with no period
    // table to join. The date test has the same excluded ends as DatePeriod.
    table[L"TEST_RUN"] =
        L"select sc.abscoord as x, 0 as y, ec.abscoord-sc.abscoord as size_x, 0 as size_y,"
        L" t.speed1 || ' (' || coalesce(m.name, '') || ')' as label, 0 as flags from apr_testrun t"
        L" left join enu_machine_type m on m.id=t.enu_machine_type_id"
        L" left join get_abscoord_fast(t.adm_way_id, t.start_km, t.start_m, '%TRAIL_DATE%') sc on 1=1"
        L" left join get_abscoord_fast(t.adm_way_id, t.end_km, t.end_m, '%TRAIL_DATE%') ec on 1=1"
        L" where t.adm_way_id=%WAY_ID% and t.start_date<'%TRAIL_DATE%' and t.end_date>'%TRAIL_DATE%'"
        L" order by sc.abscoord";
    table[L"OVERSTEP_RESTRICTIONS_PK"] = OverstepRestrictions();

    // Depends on the repair alone: way and coordinates come from the project's own row, with the
    // coordinates taken as of its end date. No ride has to be open, but %REPAIR_ID% must be
    // filled.
    table[L"REPAIR_SECTION"] =
        L"select sc.abscoord as x, 0 as y, ec.abscoord-sc.abscoord as size_x, 0 as size_y,"
        L" coalesce(y.name, '') || ' с ' || r.start_date || ' по ' || r.end_date as label, 0 as flags"
        L" from repair_project r left join enu_repair_type y on y.id=r.enu_repair_type_id"
        L" left join get_abscoord_fast(r.adm_way_id, r.start_km, r.start_m, r.end_date) sc on 1=1"
        L" left join get_abscoord_fast(r.adm_way_id, r.end_km, r.end_m, r.end_date) ec on 1=1 where r.id=%REPAIR_ID%";
    {
        // Repair sections are labelled up to speed9, so the greatest speed is taken over the same
        // nine columns. The bar reaches from it down to 0.
        const std::wstring greatest = GreatestSpeed({1, 2, 3, 4, 5, 6, 7, 8, 9});
        table[L"REPAIR_SPEED_SECTIONS"] = L"select s.start_abs as x, " + greatest +
                                          L" as y, s.end_abs-s.start_abs as size_x, -" + greatest +
                                          L" as size_y, " + SpeedLabel(9) +
                                          L" as label, 0 as flags from GET_REPAIR_SPEEDS_SECTIONS(%REPAIR_ID%) s"
                                          L" order by s.start_abs";
    }
    table[L"REPAIR_PROFILE_MARKS"] =
        L"select c.abscoord as x, m.profile as y, 0 as size_x, 0 as size_y,"
        L" cast(cast(m.profile as numeric(6,0)) as varchar(16)) as label, 0 as flags from repair_profmarks m"
        L" inner join repair_project r on r.id=m.repair_project_id"
        L" left join get_abscoord_fast(r.adm_way_id, m.km, m.m, r.end_date) c on 1=1 where r.id=%REPAIR_ID%"
        L" order by 1";
    // Starts from the way instead of a single repair and places the sections by the ride's date,
    // so they line up with the ride's other sections.
    table[L"REPAIRS"] =
        L"select sc.abscoord as x, 0 as y, ec.abscoord-sc.abscoord as size_x, 0 as size_y,"
        L" coalesce(y.name, '') || ' ' || r.end_date as label from get_repair_sections(%WAY_ID%) g"
        L" inner join repair_project r on r.id=g.repair_id left join enu_repair_type y on y.id=r.enu_repair_type_id"
        L" left join get_abscoord_fast(%WAY_ID%, g.start_km, g.start_m, '%TRAIL_DATE%') sc on 1=1"
        L" left join get_abscoord_fast(%WAY_ID%, g.end_km, g.end_m, '%TRAIL_DATE%') ec on 1=1 order by 1";

    // The section's own name is optional and is joined from the left, whereas the distantion is
    // required: an inner join drops a section without one.
    table[L"DISTANTION_SECTIONS"] =
        Sections(L"tpl_dist_section", none, none, L"n.name || ' - ' || d.code",
                 L" inner join adm_distantion d on d.id=t.adm_distantion_id"
                 L" left join enu_dist_name n on n.id=t.enu_dist_name_id");
    table[L"PDB_SECTIONS"] = Sections(L"tpl_pdb_section", none, none,
                                      L"'ПЧУ-' || u.code || '/ПД-' || d.code || '/ПДБ-' || b.code",
                                      L" inner join adm_pdb b on b.id=t.adm_pdb_id inner join adm_pd d on "
                                      L"d.id=b.adm_pd_id inner join adm_pchu u on u.id=d.adm_pchu_id");
    table[L"STATION_SECTIONS"] = Sections(L"tpl_station_section", none, none, L"s.name",
                                          L" inner join adm_station s on s.id=t.adm_station_id");
    // The last argument names the period table, because this table has none of its own and shares
    // that of the station sections.
    table[L"PEREGON_SECTIONS"] =
        Sections(L"tpl_peregon", none, none, L"t.name", {}, L"0", {}, L"tpl_station_section_period");
    table[L"BRIDGE_SECTIONS"] = Sections(L"bld_bridge_section", none, none, L"'М'");
    table[L"TUNNEL_SECTIONS"] = Sections(L"bld_tunnel_section", none, none, L"'Т'");
    {
        // The length carries the direction: a mark length of 31 gives size_x -31 for direction -1
        // and 31 otherwise, a null direction included. An unknown mark gives the length 0 and no
        // mark in the label, not a lost row.
        const std::wstring switches =
            L"select c.abscoord as x, 0 as y, coalesce(k.len, 0)*iif(t.enu_switch_dir_id=-1, -1, 1) as size_x,"
            L" 0 as size_y, 'Стр. ' || coalesce(t.num, '') || ' ' || coalesce(k.mark, '') as label, 0 as flags";
        const std::wstring from =
            L" from tpl_switch t inner join tpl_switch_period p on p.id=t.tpl_switch_period_id"
            L" left join enu_cross_mark k on k.id=t.enu_cross_mark_id"
            L" left join get_abscoord_fast(p.adm_way_id, t.km, t.m, '%TRAIL_DATE%') c on 1=1"
            L" where p.adm_way_id=%WAY_ID% and " +
            DatePeriod + L" order by c.abscoord";
        // Both keys share the select and the rows, and this one adds the bare number as
        // short_label. The split into two texts is there so that the extra column can go in before
        // the from clause.
        table[L"SWITCHES"] = switches + L", t.num as short_label" + from;
        table[L"SWITCHES_MARKS"] = switches + from;
    }
    table[L"CHAMFERED_JOINTS"] = Sections(L"apr_cham_joint", none, none, L"'ур.п.'");
    // A joint is a single point with one km and m, so the shape with start and end columns does
    // not fit, and both sizes are 0.
    table[L"INSULATED_JOINTS"] =
        L"select c.abscoord as x, 0 as y, 0 as size_x, 0 as size_y, 'ис' as label, 0 as flags"
        L" from apr_insulated_joint t inner join apr_insulated_joint_period p on p.id=t.apr_insulated_joint_period_id"
        L" left join get_abscoord_fast(p.adm_way_id, t.km, t.m, '%TRAIL_DATE%') c on 1=1"
        L" where p.adm_way_id=%WAY_ID% and " +
        DatePeriod + L" order by c.abscoord";
    table[L"CROSSINGS"] = Sections(L"apr_crossings", none, none, L"t.name");
    // The length comes from the metre values within the one kilometre, so a single coordinate
    // lookup is enough.
    table[L"NON_STD_KM"] =
        L"select c.abscoord as x, 0 as y, t.end_m-t.start_m as size_x, 0 as size_y, t.len || ' м' as label"
        L" from tpl_nst_km t inner join tpl_nst_km_period p on p.id=t.tpl_nst_km_period_id"
        L" left join get_abscoord_fast(p.adm_way_id, t.km, t.start_m, '%TRAIL_DATE%') c on 1=1"
        L" where p.adm_way_id=%WAY_ID% and " +
        DatePeriod + L" order by c.abscoord";
    // The side selects the rows and is also returned as flags, -1 here and 1 for the right-hand
    // key, so a reader can tell the two apart from the row alone.
    table[L"LONG_RAILS_LEFT"] = Sections(L"apr_long_rails", none, none, L"t.num", {}, L"-1", L" and t.enu_side_id=-1");
    table[L"LONG_RAILS_RIGHT"] = Sections(L"apr_long_rails", none, none, L"t.num", {}, L"1", L" and t.enu_side_id=1");

    table[L"NORMA_WIDTH"] = Bar(L"apr_norma_width", L"n.norma", L"n.norma",
                                L" inner join enu_norma_width n on n.id=t.enu_norma_width_id");
    table[L"NORMA_LEVEL"] = Bar(L"apr_norma_level", L"n.norma", L"n.norma",
                                L" inner join enu_norma_level n on n.id=t.enu_norma_level_id");
    table[L"CROSSTIE_TYPE"] = Sections(L"apr_crosstie", none, none, L"n.name",
                                       L" inner join enu_crosstie_type n on n.id=t.enu_crosstie_type_id");
    table[L"RAIL_TYPE"] = Sections(L"apr_rails_sections", none, none, L"n.type_of_rail",
                                   L" inner join enu_rails_type n on n.id=t.enu_rails_type_id");
    table[L"BRACE_TYPE"] = Sections(L"apr_rails_brace", none, none, L"n.type_of_brace",
                                    L" inner join enu_brace_type n on n.id=t.enu_brace_type_id");
    // The cast gives y and the height one numeric type, and the label keeps the norm as it is
    // stored.
    table[L"BOLTSLOT"] = Bar(L"apr_boltslot", L"cast(n.norma as double precision)", L"n.norma",
                             L" inner join enu_norma_diameter n on n.id=t.enu_norma_diameter_id");
    table[L"STRAIGHT_SIDE"] =
        Sections(L"apr_straight_side", none, none, L"n.name", L" inner join enu_side n on n.id=t.enu_side_id");
    // There is no date test: every row of the way is returned whatever the ride's date, which is
    // used only to place the sections.
    table[L"LINECLASS"] =
        L"select sc.abscoord as x, 0 as y, ec.abscoord-sc.abscoord as size_x, 0 as size_y,"
        L" coalesce(c.name, '') || '/' || coalesce(s.name, '') as label, 0 as flags from apr_lineclass t"
        L" left join enu_lineclass c on c.id=t.enu_lineclass_id"
        L" left join enu_special_lines s on s.id=t.enu_special_lines_id"
        L" left join get_abscoord_fast(t.adm_way_id, t.start_km, t.start_m, '%TRAIL_DATE%') sc on 1=1"
        L" left join get_abscoord_fast(t.adm_way_id, t.end_km, t.end_m, '%TRAIL_DATE%') ec on 1=1"
        L" where t.adm_way_id=%WAY_ID% order by sc.abscoord";
    table[L"CHECK_SECTIONS"] = Sections(L"apr_check_sections", none, none,
                                        L"'ШК/Ур.' || ':' || cast(t.avg_width as numeric(5,1)) || '/' ||"
                                        L" cast(t.avg_level as numeric(4,1))");
    // A band centred on the average: an average of 1521 with a deviation of 2 gives y 1520 and
    // size_y 2, so it reaches from 1520 to 1522.
    table[L"CHECK_SECTIONS_WIDTH"] =
        Sections(L"apr_check_sections", L"t.avg_width-t.sko_width/2", L"t.sko_width", L"t.avg_width");
    table[L"CHECK_SECTIONS_LEVEL"] =
        Sections(L"apr_check_sections", L"t.avg_level-t.sko_level/2", L"t.sko_level", L"t.avg_level");

    table[L"SSSP_KM"] = RideBar(L"msr_sssp_km", L"sssp", L"-sssp");
    table[L"SSSP_PK"] = RideBar(L"msr_sssp_picket", L"sssp", L"-sssp");
    table[L"SSSP_HS_KM"] = RideBar(L"msr_sssp_km", L"sssp_hs", L"-sssp");
    table[L"SSSP_HS_PK"] = RideBar(L"msr_sssp_picket", L"sssp_hs", L"-sssp");
    table[L"Co_KM"] = RideBar(L"msr_sssp_km", L"sigma", L"-sigma");
    table[L"Co_PK"] = RideBar(L"msr_sssp_picket", L"sigma", L"-sigma");
    // These entries differ in the column alone. They go without label, flags and sorting, so
    // whoever reads them cannot count on those columns or on the order of the rows.
    for (const auto& [key, column] : {std::pair{L"SSKO_WIDTH", L"sko_width"}, std::pair{L"SSKO_PIT_LEFT", L"sko_pit_l"},
                                      std::pair{L"SSKO_PIT_RIGHT", L"sko_pit_r"}, std::pair{L"SSKO_LEVEL", L"sko_lvl"},
                                      std::pair{L"SSKO_RICH_LEFT", L"sko_rich_l"},
                                      std::pair{L"SSKO_RICH_RIGHT", L"sko_rich_r"}})
        table[key] = RideBar(L"msr_sssp_picket", column, L"-" + std::wstring(column), false);

    {
        const std::wstring curves = L" from apr_curve t inner join apr_curve_period p on p.id=t.apr_curve_period_id";
        // The same text serves the plan and level extents of a curve, which are stored as separate
        // crv and lvl columns and may differ.
        auto curveSections = [&](const std::wstring& prefix)
        {
            return L"select sc.abscoord as x, 0 as y, ec.abscoord-sc.abscoord as size_x, 0 as size_y,"
                   L" cast('' as varchar(1)) as label, 0 as flags" +
                   curves + L" left join get_abscoord_fast(p.adm_way_id, t." + prefix + L"_start_km, t." + prefix +
                   L"_start_m, '%TRAIL_DATE%') sc on 1=1 left join get_abscoord_fast(p.adm_way_id, t." + prefix +
                   L"_end_km, t." + prefix + L"_end_m, '%TRAIL_DATE%') ec on 1=1 where p.adm_way_id=%WAY_ID% and " +
                   DatePeriod + L" order by sc.abscoord";
        };
        table[L"CURVES"] = curveSections(L"crv");
        table[L"CURVES_LVL"] = curveSections(L"lvl");
        // One row for each circular part, placed at its own start; the label shows the value cut
        // to an integer type. The curve is named t here because the part already takes e.
        auto radii = [&](const std::wstring& prefix, const std::wstring& label)
        {
            return L"select sc.abscoord as x, 0 as y, e.crv_len as size_x, 0 as size_y, " + label +
                   L" as label, 0 as flags from apr_elcurve e inner join apr_curve t on t.id=e.apr_curve_id"
                   L" inner join apr_curve_period p on p.id=t.apr_curve_period_id"
                   L" left join get_abscoord_fast(p.adm_way_id, e." +
                   prefix + L"_start_km, e." + prefix + L"_start_m, '%TRAIL_DATE%') sc on 1=1"
                                                   L" where p.adm_way_id=%WAY_ID% and " +
                   DatePeriod + L" order by sc.abscoord";
        };
        table[L"RADIUS"] = radii(L"crv", L"'R=' || cast(e.radius as integer)");
        table[L"RADIUS_LVL"] = radii(L"lvl", L"'H=' || cast(e.lvl as integer)");
    }
    table[L"APR_CURVE"] = PassportCurvature();
    table[L"APR_LEVEL"] = PassportNormDiagram(false);
    table[L"APR_WIDTH"] = PassportNormDiagram(true);
    table[L"PASSPORT_WEAR"] = PassportWear();

    table[L"CLASSIFICATION"] = Classification();
    table[L"EKASUI_PLAN"] = EkasuiPoints(false);
    table[L"EKASUI_LEVEL"] = EkasuiPoints(true);
    table[L"CURVES_WIDTH_WEAR_SECTION"] = CurvesWidthWear();
    table[L"APR_ZLINE_PLAN"] = ZeroLineDiagram(false);
    table[L"APR_ZLINE_LEVEL"] = ZeroLineDiagram(true);
    table[L"APR_ZLINE_PLAN_NEW"] = ZeroLineDiagramNew(false);
    table[L"APR_ZLINE_LEVEL_NEW"] = ZeroLineDiagramNew(true);
    table[L"RADIUS_GORS"] = ZeroLineParts(L"apr_zline_plan", L"crv", L"'R=' || t.radius");
    table[L"LEVEL_GORS"] = ZeroLineParts(L"apr_zline_level", L"lvl", L"'H=' || t.lvl");
    // Spans the whole curve with its transitions, unlike RADIUS_GORS, which shows the same rows
    // without them.
    table[L"CURVE_SECTION_GORS"] =
        L"select sc.abscoord as x, 0 as y, ec.abscoord-sc.abscoord as size_x, 0 as size_y,"
        L" cast('' as varchar(1)) as label, 0 as flags from apr_zline_plan t"
        L" inner join apr_zline_period p on p.id=t.apr_zline_period_id"
        L" left join get_abscoord_fast(p.adm_way_id, t.crv_start_km, t.crv_start_m, '%TRAIL_DATE%') sc on 1=1"
        L" left join get_abscoord_fast(p.adm_way_id, t.crv_end_km, t.crv_end_m, '%TRAIL_DATE%') ec on 1=1"
        L" where p.adm_way_id=%WAY_ID% and " +
        DatePeriodInclusive + L" order by 1";

    table[L"MEASURED_CURVE"] = MeasuredCurves(false, false);
    table[L"REFERENCE_CURVE"] = MeasuredCurves(false, true);
    table[L"MEASURED_LEVEL"] = MeasuredCurves(true, false);
    table[L"REFERENCE_LEVEL"] = MeasuredCurves(true, true);
    table[L"MARKERS"] = Markers(false);
    table[L"REFERENCE_MARKERS"] = Markers(true);

    table[L"PROFILE_OBJECTS"] = ProfileObjects();
    // The precision is fixed for this key; a caller who needs another one calls the function
    // directly.
    table[L"STATION_AXIS_DISTANCES"] = StationAxisDistancesStatement(L"6,2");
    table[L"STATION_PROFILE_HEADER"] = StationProfileHeader();
    return table;
}

// Single quotes doubled, so that a ride's text can only ever be a literal's content.
std::wstring QuotesDoubled(const std::wstring& text)
{
    std::wstring result;
    for (wchar_t c : text)
    {
        result += c;
        if (c == L'\'')
            result += c;
    }
    return result;
}

// The value of the option a placeholder names, letter case ignored: the calculation options first, then the
// detection options. The value is the one a lookup of the key finds (a set filled twice holds a key twice, and
// the later one is current).
std::optional<std::wstring> OptionValue(const std::wstring& name)
{
    const std::wstring wanted = UpperCase(name);
    // The order decides when both sets have the name: the calculation option wins. The casts give
    // the list one element type, as the two instances are of different classes.
    for (const VOptionSet* options : {static_cast<const VOptionSet*>(&VCalcOptions::Instance()),
                                      static_cast<const VOptionSet*>(&VDetectOptions::Instance())})
        for (std::size_t i = 0; i < options->GetVarCount(); ++i)
        {
            const std::wstring& key = options->GetVarAt(i).GetKey();
            if (UpperCase(key) == wanted)
                return options->GetVar(key).GetValue();
        }
    return std::nullopt;
}

// Writes six decimals and no exponent, so 1234.5 becomes "1234.500000". The decimal sign is that
// of the C locale, which has to be a point for the text to be a number in SQL. A number too long
// for the buffer would be cut, not written past its end.
std::wstring FormatFixed(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return StringToWString(buffer);
}

} // namespace

// The label is the distance from a mark bound to point type 6: with that mark at 300, one at
// 350.25 reads "50.25". When the ride has no such mark, the labels are empty texts. The precision,
// such as "6,2", is pasted into the statement unchanged and so must come from code. The label
// holds 8 characters, which "-1234.56" just fills, so a longer format also needs a longer varchar.
std::wstring StationAxisDistancesStatement(const std::wstring& precision)
{
    return L"select b.ABSCOORD as x, 0 as y, coalesce(cast(cast(b.ABSCOORD-(select first 1 ob.ABSCOORD from "
           L"STW_OPMARK ob inner join STW_OPMARK_TO_POINT oa on oa.STW_OPMARK_ID=ob.ID inner join "
           L"STW_FUNCTION_TO_POINT f on f.STW_POINT_TO_OBJECT_ID=oa.STW_POINT_TO_OBJECT_ID where "
           L"ob.STW_TRAIL_ID=%TRAIL_ID% and f.ENU_POINT_TYPE_ID=6) as numeric(" +
           precision + L")) as varchar(8)), '') as label" + StationMarkChain +
           L" where b.STW_TRAIL_ID=%TRAIL_ID% order by b.ABSCOORD";
}

// Copies the statement in pieces, with a parameter in place of each option placeholder. The
// parameters are positional, so they are added in the order of their marks in the text. An empty
// value is still given the length 1, because varchar(0) is not allowed. A text with no option
// placeholder comes back unchanged and without parameters.
VNamedQuery BindOptionPlaceholders(const std::wstring& statement)
{
    VNamedQuery query;
    std::size_t copied = 0;
    std::size_t open = statement.find(L'%');
    while (open != std::wstring::npos)
    {
        const std::size_t close = statement.find(L'%', open + 1);
        if (close == std::wstring::npos)
            break;
        const std::optional<std::wstring> value = OptionValue(statement.substr(open + 1, close - open - 1));
        if (!value)
        {
            // The closing sign may open the next placeholder, so the search goes on from it and
            // not from behind it. In "'%TRAIL_DATE%' and a=%OPT%" the first name is no option, the
            // text between the two tokens is tried next and is none either, and then OPT is found.
            open = close;
            continue;
        }
        // The quotes count only when they touch the token on both sides. They must go with it, as
        // a question mark between quotes would be plain text and not a parameter. The two bounds
        // checks cover a token at the very start or end of the statement.
        const bool quoted =
            open > 0 && statement[open - 1] == L'\'' && close + 1 < statement.size() && statement[close + 1] == L'\'';
        const std::size_t start = quoted ? open - 1 : open;
        const std::size_t end = quoted ? close + 2 : close + 1;
        // A text parameter compared with a literal takes the literal's length; the cast makes room for the value.
        query.text += statement.substr(copied, start - copied) + L"cast(? as varchar(" +
                      std::to_wstring(std::max<std::size_t>(value->size(), 1)) + L"))";
        query.params.push_back(MakeTextParam(*value));
        // Everything up to here is now written or replaced, a closing quote included, so the next
        // piece starts behind it.
        copied = end;
        open = statement.find(L'%', end);
    }
    query.text += statement.substr(copied);
    return query;
}

// The options are read on each call, so a changed option shows in the next query, while the table
// is built once and does not change afterwards. The result still holds the ride's placeholders,
// which must be filled before it can run.
VNamedQuery GetNamedQuery(const std::wstring& key)
{
    static const Table table = BuildTable();
    const auto found = table.find(key);
    // An unknown key is not an error: the caller gets a query with an empty text and has to check
    // for it.
    if (found == table.end())
        return {};
    return BindOptionPlaceholders(found->second);
}

// Takes the name without percent signs and ignores its letter case. The value goes in as it is,
// with no quoting, so the caller must pass a finished piece of SQL or a text that suits the quotes
// around the token.
std::wstring ReplacePlaceholder(const std::wstring& text, const std::wstring& name, const std::wstring& value)
{
    const std::wstring pattern = UpperCase(L"%" + name + L"%");
    std::wstring result = text;
    std::size_t position = 0;
    // The upper-case copy is made anew on each pass, because the replacement changes the length of
    // the text and with it the later positions.
    while ((position = UpperCase(result).find(pattern, position)) != std::wstring::npos)
    {
        result.replace(position, pattern.size(), value);
        // Moves past the inserted value, so a value that contains the placeholder itself is not
        // replaced again, which would never end.
        position += value.size();
    }
    return result;
}

// Brings its own outer quotes, so it must not be placed inside quotes: a'b becomes 'a''b'.
std::wstring SqlTextLiteral(const std::wstring& text)
{
    return L"'" + QuotesDoubled(text) + L"'";
}

// The parentheses let this stand wherever a number could, as in "p.adm_way_id=%WAY_ID%" or as a
// procedure's argument. If no way has these codes the value is null and a comparison with it
// matches no row; two ways with the same codes would make the statement fail.
std::wstring WayIdSubselect(const std::wstring& directionCode, const std::wstring& wayCode)
{
    return L" (select adm_way.id from adm_way inner join adm_direction on adm_direction.id=adm_way.adm_direction_id"
           L" where adm_direction.code=" +
           SqlTextLiteral(directionCode) + L" and adm_way.code=" + SqlTextLiteral(wayCode) + L") ";
}

// A complete statement to be run by itself, without parentheses, unlike WayIdSubselect. Station
// rides are looked up in their own table, so the flag must match the kind of ride or the name will
// not be found.
std::wstring TrailIdSelect(bool stationRide, const std::wstring& fileName)
{
    return std::wstring(stationRide ? L"select id from stw_trail" : L"select id from msr_trail") +
           L" where filename=" + SqlTextLiteral(fileName);
}

std::wstring FillRidePlaceholders(const std::wstring& statement, VDataSet& ride)
{
    // The way is given by its codes and not by an identifier, so the database resolves it whenever
    // the statement runs.
    std::wstring text = ReplacePlaceholder(statement, L"WAY_ID",
                                           WayIdSubselect(ride.GetDirectionCodeText(), ride.GetWayName()));
    // The date goes in without quotes, because the templates already have them around the token.
    text = ReplacePlaceholder(text, L"TRAIL_DATE", ride.GetRideDate().FormatIsoDate());
    const VAbsCoordData& coord = ride.GetAbsCoord();
    // A ride without points gets 0 for both ends. A test such as x>0 and x<0 then matches nothing,
    // so the statement stays valid and returns no objects. Otherwise the range is that of the
    // first and the last point.
    const bool hasPoints = coord.GetCount() > 0;
    text = ReplacePlaceholder(text, L"START_ABS", FormatFixed(hasPoints ? coord.GetItem(0) : 0));
    return ReplacePlaceholder(text, L"END_ABS", FormatFixed(hasPoints ? coord.GetItem(coord.GetCount() - 1) : 0));
}
