#include "brenk/pages/tests/WayObjectPages.h"

#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <wx/aui/auibook.h>

#include <utility>
#include <vector>

namespace
{
const std::string Way = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                        "w.code='1' and d.code='100')";

std::string Owner(const std::string& table, const std::string& condition)
{
    return "(select id from " + table + " where adm_way_id=" + Way + " and " + condition + ")";
}

const std::wstring WaySelect = L"ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id "
                               L"from ADM_DIRECTION where code='%s'))";

VGridTemplate ForTheWay(const std::wstring& text)
{
    return VGridTemplate(text, {L"1", L"100"});
}

VGridTemplate PeriodSelect(const std::wstring& table)
{
    return ForTheWay(L"select start_date as \"Дата начала\", end_date as \"Дата конца\", id as \"$ID\" from " + table +
                     L" where " + WaySelect + L" order by start_date descending, id");
}

// The masters' selects as the main way's choice gives them.
std::vector<std::pair<std::wstring, VGridTemplate>> WayMasterSelects()
{
    return {
        {L"Скорости по приказу", PeriodSelect(L"APR_SPEED_PERIOD")},
        {L"Временные ограничения", PeriodSelect(L"APR_TEMPSPEED_PERIOD")},
        {L"Скорости по приказу (скоростные поезда)",
         ForTheWay(L"select p.start_date as \"Дата начала\", p.end_date as \"Дата конца\", t.name as \"Тип поезда\", "
                   L"p.id as \"$ID\" from APR_SPEED_TR_PERIOD p left join ENU_TYPE_TRAIN t on t.id=p.ENU_TYPE_TRAIN_ID "
                   L"where p." +
                   WaySelect + L" order by p.start_date descending, p.id")},
        {L"Планируемые скорости",
         ForTheWay(L"select var_name as \"Вариант\", start_km as \"Начало (км)\", start_m as \"Начало (м)\", end_km as "
                   L"\"Конец (км)\", end_m as \"Конец (м)\", id as \"$ID\" from SPEED_PROJECT where " +
                   WaySelect + L" order by var_name, id")},
        {L"Ремонты",
         ForTheWay(L"select t.name as \"Тип\", r.start_date as \"Начало работ\", r.end_date as \"Окончание работ\", "
                   L"b.name as \"Категория до\", a.name as \"Категория после\", r.speed_br as \"Скорость до\", u.name "
                   L"as \"Рук. уклон\", r.pms as \"ПМС\", r.start_km as \"Начало (км)\", r.start_m as \"Начало (м)\", "
                   L"r.end_km as \"Конец (км)\", r.end_m as \"Конец (м)\", r.id as \"$ID\" from REPAIR_PROJECT r left "
                   L"join ENU_REPAIR_TYPE t on t.id=r.ENU_REPAIR_TYPE_ID left join ENU_WAYCAT b on b.id=r.category_br "
                   L"left join ENU_WAYCAT a on a.id=r.category_ar left join ENU_MANAGE_UKLON u on "
                   L"u.id=r.enu_manage_uklon_id where r." +
                   WaySelect + L" order by r.start_date descending, r.id")},
        {L"Кривые ВЕЛТА", PeriodSelect(L"APR_CURVE_PERIOD")},
        {L"Кривые ДИ", PeriodSelect(L"APR_ZLINE_PERIOD")},
    };
}
} // namespace

void CreateWayObjects()
{
    static const bool created = []
    {
        const std::string speedPeriod = Owner("apr_speed_period", "1=1");
        const std::string tempPeriod = Owner("apr_tempspeed_period", "1=1");
        const std::string sapsan = Owner("apr_speed_tr_period", "enu_type_train_id=4");
        const std::string strizh = Owner("apr_speed_tr_period", "enu_type_train_id=5");
        const std::string variantA = Owner("speed_project", "start_km=100");
        const std::string variantB = Owner("speed_project", "start_km=200");
        const std::string repairA = Owner("repair_project", "start_m=0");
        const std::string repairB = Owner("repair_project", "start_m=100");
        const std::string curves2023 = Owner("apr_curve_period", "start_date='2023-01-01'");
        const std::string curves2019 = Owner("apr_curve_period", "start_date='2019-01-01'");
        const std::string curve1 = "(select id from apr_curve where crv_end_m=100)";
        const std::string curve2 = "(select id from apr_curve where crv_end_m=400)";
        const std::string curve3 = "(select id from apr_curve where crv_end_m=600)";
        const std::string zeroLines = Owner("apr_zline_period", "1=1");
        VSuiteDatabase::Instance().Run({
            "insert into enu_tempspeed_reason (id, name) values (931, 'Ремонт пути')",
            "insert into enu_tempspeed_reason (id, name) values (932, 'Дефект рельса')",
            "insert into enu_grade (id, name, cmark) values (931, 'Отлично', 'отл')",
            "insert into enu_grade (id, name, cmark) values (932, 'Хорошо', 'хор')",
            "insert into enu_norma_level (id, name, side) values (931, 'Левая нить', 'левая')",
            "insert into enu_norma_level (id, name, side) values (932, 'Правая нить', 'правая')",
            "insert into apr_speed_period (adm_way_id, start_date) values (" + Way + ", '2020-01-01')",
            "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
            "values (" +
                speedPeriod + ", 1, 0, 2, 0, 100, 80, 60)",
            "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
            "values (" +
                speedPeriod + ", 3, 0, 4, 0, 120, 90, 70)",
            "insert into apr_tempspeed_period (adm_way_id, start_date) values (" + Way + ", '2020-02-01')",
            "insert into apr_tempspeed (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
            "speed3, enu_tempspeed_reason_id) values (" +
                tempPeriod + ", 10, 0, 11, 0, 60, 40, 40, 931)",
            "insert into apr_tempspeed (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
            "speed3) values (" +
                tempPeriod + ", 12, 0, 13, 0, 50, 40, 40)",
            "insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date) values (" + Way +
                ", 4, '2021-01-01')",
            "insert into apr_speed_tr_period (adm_way_id, enu_type_train_id, start_date) values (" + Way +
                ", 5, '2021-01-01')",
            "insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (" +
                sapsan + ", 20, 0, 30, 0, 200)",
            "insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (" +
                strizh + ", 20, 0, 30, 0, 160)",
            "insert into apr_speed_tr (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (" +
                strizh + ", 40, 0, 50, 0, 180)",
            "insert into speed_project (adm_way_id, var_name, start_km, start_m, end_km, end_m) values (" + Way +
                ", 'Вариант 1', 100, 0, 110, 0)",
            "insert into speed_project (adm_way_id, var_name, start_km, start_m, end_km, end_m) values (" + Way +
                ", 'Вариант 1', 200, 0, 210, 0)",
            "insert into speed_speeds (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
                variantA + ", 100, 0, 101, 0, 80, 60)",
            "insert into speed_speeds (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
                variantB + ", 200, 0, 201, 0, 70, 50)",
            "insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, enu_repair_type_id) "
            "values (" +
                Way + ", 50, 0, 60, 0, '2022-05-01', 7)",
            "insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, enu_repair_type_id) "
            "values (" +
                Way + ", 50, 100, 60, 0, '2022-05-01', 7)",
            "insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
                repairA + ", 50, 0, 51, 0, 60, 40)",
            "insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
                repairB + ", 55, 0, 56, 0, 70, 50)",
            "insert into repair_train (repair_project_id, enu_type_train_id) values (" + repairA + ", 4)",
            "insert into repair_train (repair_project_id, enu_type_train_id) values (" + repairB + ", 5)",
            "insert into repair_train (repair_project_id) values (" + repairB + ")",
            "insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) values ((select id "
            "from repair_train where enu_type_train_id=4), 50, 0, 52, 0, 120)",
            "insert into repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) values ((select id "
            "from repair_train where enu_type_train_id=5), 53, 0, 54, 0, 140)",
            "insert into repair_oversteps (repair_project_id, km, ove2, ove3, ove4, enu_grade_id) values (" + repairA +
                ", 51, 1, 2, 0, 931)",
            "insert into repair_oversteps (repair_project_id, km, ove2, ove3, ove4) values (" + repairB +
                ", 52, 3, 1, 0)",
            "insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m, prradius, prlevel, "
            "enu_norma_width_id, prlength1, prlength2, enu_side_id, num_curve, col_radius) values (" +
                repairA + ", 50, 200, 50, 800, 600, 100, 1, 60, 60, 1, 1, 1)",
            "insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m, prradius, prlevel) values "
            "(" +
                repairB + ", 51, 0, 51, 500, 800, 80)",
            "insert into repair_norma_level (repair_project_id, start_km, start_m, end_km, end_m, enu_norma_level_id) "
            "values (" +
                repairA + ", 50, 0, 52, 0, 931)",
            "insert into repair_norma_level (repair_project_id, start_km, start_m, end_km, end_m) values (" + repairB +
                ", 53, 0, 54, 0)",
            "insert into repair_profmarks (repair_project_id, km, m, profile) values (" + repairA + ", 50, 100, 120)",
            "insert into repair_profmarks (repair_project_id, km, m, profile) values (" + repairB + ", 51, 0, 130)",
            "insert into repair_opmarks (repair_project_id, km, m, profile) values (" + repairA + ", 50, 200, 140)",
            "insert into repair_opmarks (repair_project_id, km, m, profile) values (" + repairB + ", 51, 300, 150)",
            "insert into apr_curve_period (adm_way_id, start_date) values (" + Way + ", '2019-01-01')",
            "insert into apr_curve_period (adm_way_id, start_date) values (" + Way + ", '2023-01-01')",
            // Two curves of one period starting on one kilometre, the second without its start metre and side.
            "insert into apr_curve (apr_curve_period_id, enu_side_id, crv_start_km, crv_start_m, crv_end_km, "
            "crv_end_m, lvl_start_km, lvl_end_km, lvl_end_m) values (" +
                curves2023 + ", 1, 12, 0, 13, 100, 12, 13, 100)",
            "insert into apr_curve (apr_curve_period_id, crv_start_km, crv_end_km, crv_end_m, lvl_start_km, "
            "lvl_end_km, lvl_end_m) values (" +
                curves2023 + ", 12, 13, 400, 12, 13, 400)",
            "insert into apr_curve (apr_curve_period_id, enu_side_id, crv_start_km, crv_start_m, crv_end_km, "
            "crv_end_m) values (" +
                curves2019 + ", -1, 40, 0, 40, 600)",
            "insert into apr_elcurve (apr_curve_id, radius, lvl, wear, width, crv_start_km, crv_start_m, crv_len) "
            "values (" +
                curve1 + ", 600, 100, 2, 1520, 12, 100, 500)",
            "insert into apr_elcurve (apr_curve_id, radius, lvl, wear, width, crv_start_km, crv_start_m, crv_len) "
            "values (" +
                curve2 + ", 900, 60, 0, 1520, 12, 300, 600)",
            "insert into apr_elcurve (apr_curve_id, radius, lvl, wear, width, crv_start_km, crv_start_m, crv_len) "
            "values (" +
                curve3 + ", 1000, 40, 0, 1520, 40, 100, 400)",
            "insert into apr_zline_period (adm_way_id, start_date) values (" + Way + ", '2023-01-01')",
            "insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
            "crv_len_1, crv_len_2, radius, wear, width, enu_side_id) values (" +
                zeroLines + ", 12, 100, 12, 900, 50, 60, 600, 2, 1520, 1)",
            "insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
            "radius) values (" +
                zeroLines + ", 20, 0, 20, 500, 800)",
            "insert into apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, "
            "lvl_len_1, lvl_len_2, lvl) values (" +
                zeroLines + ", 12, 50, 12, 950, 40, 50, 100)",
            "insert into apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, lvl) "
            "values (" +
                zeroLines + ", 20, 0, 20, 600, 80)",
        });
        return true;
    }();
    (void)created;
}

void ShowWayObjectPage(VTablePages& pages, const std::wstring& grid)
{
    const std::wstring caption = grid.substr(0, grid.find(L": "));
    if (!pages.IsObjectPageShown(caption))
        pages.ToggleObjectPage(caption);
    wxWindow* page = pages.ObjectPageWindow(caption);
    wxAuiNotebook* notebook = pages.ObjectNotebook();
    notebook->SetSelection(static_cast<std::size_t>(notebook->GetPageIndex(page)));
    // The tab of the page's own notebook that holds the grid.
    for (wxWindow* child = pages.Grid(grid); child != page; child = child->GetParent())
        if (auto* tabs = dynamic_cast<wxAuiNotebook*>(child->GetParent()))
        {
            tabs->SetSelection(static_cast<std::size_t>(tabs->GetPageIndex(child)));
            ShowWindowTree(child, true);
        }
    for (const auto& [master, select] : WayMasterSelects())
        pages.Grid(master)->SetQueries(select, {}, {}, {});
}
