/*
 * Describes the speed and repair grids as VDetailTable values, lets MakeDetailPage turn them into
 * pages, and returns the links that tie them to their master grids. Small helpers fill in what the
 * pages share: names, owner columns and the subselect for the master row. Lists of choices and
 * widths are set on a page after it is made. Choices and '$OLD_#n' conditions count the shown
 * columns from 0, so a column put in front of others shifts the numbers that follow.
 */
#include "brenk/pages/SpeedRepairPages.h"

#include "brenk/pages/PeriodQueries.h"

#include <string>
#include <utility>

namespace
{
const wchar_t Directions[] = L"Направления";
const wchar_t MainWays[] = L"Главные пути";
// Used as the master grid's name, as the page's caption and as the prefix of the tab names.
const wchar_t Repairs[] = L"Ремонты";
// One constant for the period grid, the subselect that reads it and the link, which must all use
// the same name.
const std::wstring TrainPeriods = L"Скорости по приказу (скоростные поезда)";
// Must equal RepairTab(L"Скоростные поезда"): that tab is a detail grid of the repair project and
// at the same time the master grid of the train speeds. Renaming the tab means changing this text
// too.
const std::wstring Trains = L"Ремонты: Скоростные поезда";

// Keeps the detail grid's name apart from the period grid's, which is the bare caption.
std::wstring Objects(const std::wstring& caption)
{
    return caption + L": объекты";
}

std::wstring RepairTab(const std::wstring& tab)
{
    return std::wstring(Repairs) + L": " + tab;
}

// Puts the stretch in columns 0 to 3, so the page's own columns start at 4. In the curves tab this
// makes the gauge norm column 6 and the side column 9, the indexes its choices use.
std::vector<VDetailColumn> Stretch(const std::wstring& alias, std::vector<VDetailColumn> then)
{
    std::vector<VDetailColumn> columns = StretchColumns(alias);
    columns.insert(columns.end(), then.begin(), then.end());
    return columns;
}

// A row of a stretch named by its start (or its whole stretch) within its owner.
const std::wstring ByStart = L"start_km='$OLD_#0' and start_m='$OLD_#1'";
// Adds the end, so that two new rows with one start and different ends are told apart.
const std::wstring ByStretch = ByStart + L" and end_km='$OLD_#2' and end_m='$OLD_#3'";

// A speed page of a period of the way: the stretch and the three speeds.
VDetailTable PeriodSpeeds(const std::wstring& caption, const std::wstring& table, const std::wstring& from,
                          std::vector<VDetailColumn> more)
{
    // The speeds are columns 4 to 6 and anything in more starts at 7, which is why the reasons of
    // the restrictions are offered for column 7.
    std::vector<VDetailColumn> speeds = {
        {L"a.speed1", L"Пасс", L"speed1"}, {L"a.speed2", L"Груз", L"speed2"}, {L"a.speed3", L"Прж", L"speed3"}};
    speeds.insert(speeds.end(), more.begin(), more.end());
    // Owner column and period table are both derived from the table's name: APR_SPEED gives
    // APR_SPEED_PERIOD_ID and APR_SPEED_PERIOD. The from text passed in has to use the alias a.
    return {Objects(caption),
            table,
            L"a",
            from,
            table + L"_PERIOD_ID",
            PeriodSubselect(table + L"_PERIOD", caption),
            Stretch(L"a", speeds),
            L"a.start_km, a.start_m",
            ByStart};
}

// A tab of the chosen repair project.
VDetailTable RepairTable(const std::wstring& tab, const std::wstring& table, const std::wstring& alias,
                         const std::wstring& from, std::vector<VDetailColumn> columns, const std::wstring& orderBy,
                         const std::wstring& fallback)
{
    // The owner is the project chosen in "Ремонты", read from the hidden id behind that grid's
    // twelve columns. Without an identifier there, the tab lists nothing.
    return {RepairTab(tab),     table,   alias,   from, L"REPAIR_PROJECT_ID", MasterRow(Repairs, RepairProjectIdColumn),
            std::move(columns), orderBy, fallback};
}

// Serves two tables with the same columns. These are points, not stretches, so km and m are
// columns 0 and 1 and name a new row. The cast only rounds what is shown to whole numbers; the
// entered value goes to the plain profile column.
VDetailTable ProfileMarks(const std::wstring& tab, const std::wstring& table)
{
    return RepairTable(tab, table, L"s", table + L" s",
                       {{L"s.km", L"Координата (км)", L"km"},
                        {L"s.m", L"Координата (м)", L"m"},
                        {L"cast(s.profile as numeric(6,0))", L"Профиль (см)", L"profile"}},
                       L"s.km, s.m", L"km='$OLD_#0' and m='$OLD_#1'");
}

// Replaces the page's choices, it does not add to them, so one call has to bring the whole list.
// The page comes by value and the changed copy is returned.
VDetailPage WithChoices(VDetailPage page, std::vector<std::pair<std::size_t, VPageQuery>> choices)
{
    page.choices = std::move(choices);
    return page;
}

// The key list is empty because these lists are the same whatever master row is chosen.
VPageQuery Choices(const std::wstring& query)
{
    return {query, {}};
}

// Types 1, 2 and 3 are left out of the list only; TrainTypeId still finds them by name, and rows
// that have them are shown.
const std::wstring TrainTypes = L"select name from enu_type_train where id not in (1,2,3)";
// "#" stands for the entered name; a name that is not found gives null. The tab's condition for a
// new row looks up the old name in the same way and compares with "is not distinct from", so that
// a row without a train type is matched as well, which "=" would miss.
const std::wstring TrainTypeId = L"(select id from enu_type_train where name=#)";
} // namespace

// The pages are made first and the links last, because the links take the grid names from the
// finished pages.
std::vector<VMasterLink> SpeedRepairLinks()
{
    const VDetailPage speeds = MakeDetailPage(PeriodSpeeds(L"Скорости по приказу", L"APR_SPEED", L"APR_SPEED a", {}));
    // A restriction without a reason is listed with an empty "Причина".
    const VDetailPage restrictions =
        WithChoices(MakeDetailPage(PeriodSpeeds(
                        L"Временные ограничения", L"APR_TEMPSPEED",
                        L"APR_TEMPSPEED a left join ENU_TEMPSPEED_REASON r on r.id=a.enu_tempspeed_reason_id",
                        {{L"r.name", L"Причина", L"enu_tempspeed_reason_id",
                          L"(select id from ENU_TEMPSPEED_REASON where name=#)"}})),
                    {{7, Choices(L"select name from enu_tempspeed_reason")}});
    // The period of a train type is its own row: two periods of one start date are told apart by their train types.
    VDetailPage trainSpeeds =
        MakeDetailPage({Objects(TrainPeriods), L"APR_SPEED_TR", L"a", L"APR_SPEED_TR a", L"APR_SPEED_TR_PERIOD_ID",
                        TrainPeriodSubselect(TrainPeriods), Stretch(L"a", {{L"a.speed", L"Скорость (км/ч)", L"speed"}}),
                        L"a.start_km, a.start_m", ByStart});
    // Columns 0 and 1 are the start km and m of the stretch.
    trainSpeeds.minimalWidths = {{0, 30}, {1, 30}};
    // The owner is the variant chosen in the speed project grid, whose hidden id is column 5. The
    // name passed to MasterRow must be that grid's name; the detail grid differs from it by the
    // suffix.
    const VDetailPage plannedSpeeds =
        MakeDetailPage({Objects(L"Планируемые скорости"), L"SPEED_SPEEDS", L"a", L"SPEED_SPEEDS a", L"SPEED_PROJECT_ID",
                        MasterRow(L"Планируемые скорости", SpeedProjectIdColumn),
                        Stretch(L"a", {{L"a.speed1", L"Пасс", L"speed1"}, {L"a.speed2", L"Груз", L"speed2"}}),
                        L"a.start_km, a.start_m", ByStart});

    // The tabs of "Ремонты"; a row without an enumeration value is listed with an empty cell.
    const std::vector<VDetailPage> repairTabs = {
        MakeDetailPage(
            RepairTable(L"Скорости пассажирские и грузовые", L"repair_speeds", L"s", L"repair_speeds s",
                        Stretch(L"s", {{L"s.speed1", L"Ск. пасс.", L"speed1"}, {L"s.speed2", L"Ск. груз.", L"speed2"}}),
                        L"s.start_km, s.start_m", ByStretch)),
        WithChoices(
            MakeDetailPage(RepairTable(
                L"Скоростные поезда", L"repair_train", L"t",
                L"repair_train t left join enu_type_train ett on t.enu_type_train_id = ett.id",
                {{L"ett.name", L"Тип поезда", L"enu_type_train_id", TrainTypeId}}, L"t.enu_type_train_id",
                L"enu_type_train_id is not distinct from (select id from enu_type_train where name='$OLD_#0')")),
            {{0, Choices(TrainTypes)}}),
        WithChoices(MakeDetailPage(RepairTable(
                        L"Отступления", L"repair_oversteps", L"o",
                        L"repair_oversteps o left join enu_grade eg on o.enu_grade_id = eg.id",
                        {{L"o.km", L"Км", L"km"},
                         {L"o.ove2", L"2-й степени", L"ove2"},
                         {L"o.ove3", L"3-й степени", L"ove3"},
                         {L"o.ove4", L"4-й степени", L"ove4"},
                         {L"eg.cmark", L"Оценка", L"enu_grade_id", L"(select id from enu_grade where cmark=#)"}},
                        L"o.km", L"km='$OLD_#0'")),
                    {{4, Choices(L"select cmark from enu_grade")}}),
        WithChoices(
            MakeDetailPage(RepairTable(
                L"Кривые", L"repair_curves", L"s", L"repair_curves s",
                Stretch(L"s", {{L"s.prradius", L"Радиус (м)", L"prradius"},
                               {L"s.prlevel", L"Возвышение (мм)", L"prlevel"},
                               {L"(select norma from enu_norma_width where id=s.enu_norma_width_id)", L"Норма ШК (мм)",
                                L"enu_norma_width_id", L"(select id from enu_norma_width where norma=#)"},
                               {L"s.prlength1", L"1-я переходная (м)", L"prlength1"},
                               {L"s.prlength2", L"2-я переходная (м)", L"prlength2"},
                               {L"(select name from enu_side where enu_side.id=s.enu_side_id)", L"Ориентация",
                                L"enu_side_id", L"(select id from enu_side where name=#)"},
                               {L"s.num_curve", L"Номер кривой", L"num_curve"},
                               {L"s.col_radius", L"Число радиусов", L"col_radius"}}),
                L"s.start_km, s.start_m", ByStart)),
            {{6, Choices(L"select norma from ENU_NORMA_WIDTH")}, {9, Choices(L"select name from ENU_SIDE")}}),
        WithChoices(
            MakeDetailPage(RepairTable(L"Уровень", L"repair_norma_level", L"l",
                                       L"repair_norma_level l left join enu_norma_level e on e.id=l.enu_norma_level_id",
                                       Stretch(L"l", {{L"e.side", L"Нить", L"enu_norma_level_id",
                                                       L"(select id from enu_norma_level where side=#)"}}),
                                       L"l.start_km, l.start_m", ByStretch)),
            {{4, Choices(L"select side from ENU_NORMA_LEVEL order by id")}}),
        MakeDetailPage(ProfileMarks(L"Проектные отметки профиля", L"repair_profmarks")),
        MakeDetailPage(ProfileMarks(L"Опорные отметки профиля", L"repair_opmarks")),
    };
    // The 1 is the index of the hidden id in the train tab, which shows a single column, the train
    // type, at 0. A column added to that tab moves the id, and this number must follow. A train
    // type just added has no identifier until it is read back, so its speeds cannot be entered
    // before that.
    const VDetailPage repairTrainSpeeds =
        MakeDetailPage({RepairTab(L"Скорости скоростных поездов"), L"repair_speed_tr", L"s", L"repair_speed_tr s",
                        L"repair_train_id", MasterRow(Trains, 1), Stretch(L"s", {{L"s.speed", L"Скорость", L"speed"}}),
                        L"s.start_km, s.start_m", ByStretch});

    // Collected from the tabs themselves, so that a new tab reaches the link with the right name
    // and in the same order.
    std::vector<std::wstring> repairGrids;
    for (const VDetailPage& tab : repairTabs)
        repairGrids.push_back(tab.grid);
    // In the third field each link repeats its own caption, except the planned speeds, which name
    // the direction and way grids there; their rows still depend on the chosen variant through
    // MasterRow.
    return {
        {L"Скорости по приказу", true, {L"Скорости по приказу"}, false, {speeds}, {speeds.grid}},
        {L"Временные ограничения", true, {L"Временные ограничения"}, false, {restrictions}, {restrictions.grid}},
        {TrainPeriods, true, {TrainPeriods}, false, {trainSpeeds}, {trainSpeeds.grid}},
        {L"Планируемые скорости", true, {Directions, MainWays}, false, {plannedSpeeds}, {plannedSpeeds.grid}},
        {Repairs, true, {Repairs}, false, repairTabs, repairGrids},
        {Trains, true, {Trains}, false, {repairTrainSpeeds}, {repairTrainSpeeds.grid}},
    };
}
