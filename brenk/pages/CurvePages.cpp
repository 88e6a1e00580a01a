/*
 * Builds the links that connect the curve and zero-line grids to the rows that fill them. Small
 * helpers make the column lists, MakeDetailPage turns each list into the select, insert, update
 * and delete of a grid, and choice lists are then set on the page it returns. A column's place in
 * its list is its number in the $OLD_# placeholders and in the choices, so a column put in front
 * of others shifts the numbers written beside the list. The curves grid is the detail of one link
 * and the master of the next.
 */
#include "brenk/pages/CurvePages.h"

#include "brenk/pages/PeriodQueries.h"

#include <string>

namespace
{
const wchar_t Directions[] = L"Направления";
const wchar_t MainWays[] = L"Главные пути";
const wchar_t VeltaPeriods[] = L"Кривые ВЕЛТА";
// Serves both as the grid name of a detail page and as the master of the elementary curves' link,
// so the two stay equal by using one constant.
const wchar_t Curves[] = L"Кривые ВЕЛТА: кривые";
const wchar_t ZeroLinePeriods[] = L"Кривые ДИ";

// The from text of the page has to join ENU_SIDE under the alias s. Used as column 0, the lookup
// becomes (select id from ENU_SIDE where name='$NEW_#0'), which yields NULL when no side has the
// entered name.
VDetailColumn Side(const std::wstring& caption)
{
    return {L"s.name", caption, L"ENU_SIDE_ID", L"(select id from ENU_SIDE where name=#)"};
}

// Offers the same name column that Side looks up, so a picked text finds its id. The query has no
// placeholders and hence no keys.
VPageQuery SideChoices()
{
    return {L"select name from ENU_SIDE", {}};
}

// The four columns of a stretch whose columns begin with prefix, shown under captions that end with suffix.
std::vector<VDetailColumn> Stretch(const std::wstring& prefix, const std::wstring& suffix)
{
    // The alias a belongs to the select alone: the targets go into an insert's column list and an
    // update's set, where the table has no alias. With CRV_ the first column is shown from
    // a.CRV_START_KM and written to CRV_START_KM. The suffix keeps captions apart when one grid
    // shows two stretches.
    return {{L"a." + prefix + L"START_KM", L"Начало" + suffix + L" (км)", prefix + L"START_KM"},
            {L"a." + prefix + L"START_M", L"Начало" + suffix + L" (м)", prefix + L"START_M"},
            {L"a." + prefix + L"END_KM", L"Конец" + suffix + L" (км)", prefix + L"END_KM"},
            {L"a." + prefix + L"END_M", L"Конец" + suffix + L" (м)", prefix + L"END_M"}};
}

// The order of the arguments fixes the column numbers: a side, the CRV_ stretch and the LVL_
// stretch take 0, 1 to 4 and 5 to 8.
std::vector<VDetailColumn> Concat(std::vector<VDetailColumn> first, const std::vector<VDetailColumn>& then)
{
    // Works on the function's own copy, so the caller's list is unchanged.
    first.insert(first.end(), then.begin(), then.end());
    return first;
}
} // namespace

std::vector<VMasterLink> CurveLinks()
{
    // A curve or a plan element without a side is listed with an empty side.
    VDetailPage curves =
        MakeDetailPage({Curves,
                        L"APR_CURVE",
                        L"a",
                        L"APR_CURVE a left join ENU_SIDE s on s.id=a.ENU_SIDE_ID",
                        L"APR_CURVE_PERIOD_ID",
                        PeriodSubselect(L"APR_CURVE_PERIOD", VeltaPeriods),
                        Concat({Side(L"Ориентация")}, Concat(Stretch(L"CRV_", L""), Stretch(L"LVL_", L" возв."))),
                        L"a.CRV_START_KM, a.CRV_START_M",
                        L"CRV_START_KM='$OLD_#1' and CRV_START_M='$OLD_#2'",
                        {{L"ANGLE", L"0"}}});
    // Column 0 is the side, which moves the start of the curve to columns 1 and 2, the numbers
    // that the fallback condition reads.
    curves.choices = {{0, SideChoices()}};

    // The curve is the row chosen in the curves grid, whose identifier follows its nine columns.
    VDetailPage elementaryCurves = MakeDetailPage({L"Кривые ВЕЛТА: элементарные кривые",
                                                   L"apr_elcurve",
                                                   L"a",
                                                   L"apr_elcurve a",
                                                   L"apr_curve_id",
                                                   MasterRow(Curves, 9),
                                                   {{L"cast(a.radius as numeric(6,0))", L"Радиус (м)", L"radius"},
                                                    {L"cast(a.lvl as numeric(3,0))", L"Уровень", L"lvl"},
                                                    {L"cast(a.wear as numeric(3,1))", L"Износ", L"wear"},
                                                    {L"cast(a.width as numeric(4,0))", L"Ширина колеи", L"width"},
                                                    {L"a.crv_start_km", L"Начало (км)", L"crv_start_km"},
                                                    {L"a.crv_start_m", L"Начало (м)", L"crv_start_m"},
                                                    {L"a.crv_len", L"Длина (м)", L"crv_len"},
                                                    {L"a.lvl_start_km", L"Начало возв. (км)", L"lvl_start_km"},
                                                    {L"a.lvl_start_m", L"Начало возв. (м)", L"lvl_start_m"},
                                                    {L"a.lvl_len", L"Длина возв. (м)", L"lvl_len"}},
                                                   L"a.crv_start_km, a.crv_start_m",
                                                   L"crv_start_km='$OLD_#4' and crv_start_m='$OLD_#5'"});
    // Radius, level and wear take 0 to 2, so 3 is the gauge column; the start follows at 4 and 5,
    // as the fallback has it.
    elementaryCurves.choices = {{3, {L"select norma from ENU_NORMA_WIDTH", {}}}};
    elementaryCurves.ofChosenWay = true;

    // The side is column 0 and the stretch 1 to 4, so the fallback reads the start from 1 and 2.
    // The casts shape only what the select shows; the values are written to the bare columns.
    VDetailPage plan = MakeDetailPage(
        {L"Кривые ДИ: план", L"APR_ZLINE_PLAN", L"a", L"APR_ZLINE_PLAN a left join ENU_SIDE s on s.id=a.ENU_SIDE_ID",
         L"APR_ZLINE_PERIOD_ID", PeriodSubselect(L"APR_ZLINE_PERIOD", ZeroLinePeriods),
         Concat(Concat({Side(L"Отвод")}, Stretch(L"CRV_", L"")),
                {{L"a.CRV_LEN_1", L"Дл. 1-й пер.", L"CRV_LEN_1"},
                 {L"a.CRV_LEN_2", L"Дл. 2-й пер.", L"CRV_LEN_2"},
                 {L"cast(a.RADIUS as numeric(6,0))", L"Радиус", L"RADIUS"},
                 {L"cast(a.WEAR as numeric(3,1))", L"Износ", L"WEAR"},
                 {L"cast(a.WIDTH as numeric(4,0))", L"Ширина колеи", L"WIDTH"}}),
         L"a.CRV_START_KM, a.CRV_START_M", L"CRV_START_KM='$OLD_#1' and CRV_START_M='$OLD_#2'"});
    plan.choices = {{0, SideChoices()}};

    // Without a side column the stretch begins at 0, so the same start condition reads $OLD_#0 and
    // $OLD_#1 here, one less than in the plan.
    const VDetailPage level =
        MakeDetailPage({L"Кривые ДИ: уровень", L"APR_ZLINE_LEVEL", L"a", L"APR_ZLINE_LEVEL a", L"APR_ZLINE_PERIOD_ID",
                        PeriodSubselect(L"APR_ZLINE_PERIOD", ZeroLinePeriods),
                        Concat(Stretch(L"LVL_", L""), {{L"a.LVL_LEN_1", L"Дл. 1-й пер.", L"LVL_LEN_1"},
                                                       {L"a.LVL_LEN_2", L"Дл. 2-й пер.", L"LVL_LEN_2"},
                                                       {L"cast(a.LVL as numeric(3,0))", L"Уровень", L"LVL"}}),
                        L"a.LVL_START_KM, a.LVL_START_M", L"LVL_START_KM='$OLD_#0' and LVL_START_M='$OLD_#1'"});

    // The second link hangs on the first: its master is the grid that the first one fills. The
    // last link has two details, so one chosen period serves plan and level together, and both
    // grids are named among its resets.
    return {
        {VeltaPeriods, true, {VeltaPeriods}, false, {curves}, {curves.grid}},
        {Curves, true, {Directions, MainWays, VeltaPeriods}, false, {elementaryCurves}, {elementaryCurves.grid}},
        {ZeroLinePeriods, true, {ZeroLinePeriods}, false, {plan, level}, {plan.grid, level.grid}},
    };
}
