// The commands on the a-priori curves over a small passport written into the suite's database on the real server:
// each command's effect read back with SQL in the editor's shared transaction, nothing of it committed; the codes
// (with a quote in them) reach the statements as values; a statement that fails is shown and leaves nothing behind.

#include "brenk/maintenance/AprCurveCommands.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The passport: a direction and its way whose codes hold a quote, one curve period with one curve of its own, and
// rides of the way: "К-первая" and "К-двойник" measured the same curve, "К-вторая" another one, "К-третья" has no
// model curves.
const std::wstring Direction = L"Д'К-1";
const std::wstring Way = L"1'";

// The statements of one curve of the ride from the absolute coordinate on, 400 m long: its model curve, and the
// measured curve with four marks whose middle two bound its circular part (curvature 100: radius 500 m).
std::vector<std::string> Curve(const std::string& ride, int start)
{
    const std::string trail = "msr_trail where filename = '" + ride + "'";
    const std::string range = std::to_string(start) + ", " + std::to_string(start + 400);
    std::vector<std::string> statements{
        "insert into msr_plan_elem_model (msr_trail_id, enu_elem_type_id, start_abs, end_abs) select id, 3, " + range +
            " from " + trail,
        "insert into msr_plan_elem (msr_trail_id, enu_elem_type_id, start_abs, end_abs) select id, 3, " + range +
            " from " + trail,
        "insert into msr_curve (msr_plan_elem_id, number_in_trail, lvl_avg_circ, width_avg_circ, wear_avg) select "
        "e.id, "
        "1, 70, 1524, 3 from msr_plan_elem e where e.msr_trail_id = (select id from " +
            trail + ")"};
    const int offsets[] = {0, 100, 300, 400};
    const int values[] = {0, 100, 100, 0};
    for (int i = 0; i < 4; ++i)
    {
        const std::string abs = std::to_string(start + offsets[i]);
        statements.push_back("insert into msr_curve_mark (msr_curve_id, num_mark, crv_abs, crv_value, lvl_abs) select "
                             "c.id, " +
                             std::to_string(i) + ", " + abs + ", " + std::to_string(values[i]) + ", " + abs +
                             " from msr_curve c inner join msr_plan_elem e on e.id = c.msr_plan_elem_id where "
                             "e.msr_trail_id = (select id from " +
                             trail + ")");
    }
    return statements;
}

void RunEach(const std::vector<std::string>& statements)
{
    for (const std::string& statement : statements)
        VSuiteDatabase::Instance().Run({statement});
}
} // namespace

class AprCurveCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        RemovePassport();
        RunEach(
            {"insert into adm_direction (code, name, start_date) values ('Д''К-1', 'Проверочное', '1970-01-01')",
             "insert into adm_way (adm_direction_id, code, start_date) select id, '1''', '1970-01-01' from "
             "adm_direction where code = 'Д''К-1'",
             "insert into adm_way (adm_direction_id, code, start_date) select id, '2', '1970-01-01' from "
             "adm_direction where code = 'Д''К-1'",
             "insert into apr_curve_period (adm_way_id, start_date, end_date) select w.id, '2020-01-01', '9999-12-31' "
             "from adm_way w inner join adm_direction d on d.id = w.adm_direction_id where d.code = 'Д''К-1' and "
             "w.code = '1'''",
             "insert into apr_curve (apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, crv_end_km, "
             "crv_end_m) select p.id, 1, 0, 7, 100, 7, 500 from apr_curve_period p inner join adm_way w on w.id = "
             "p.adm_way_id where w.code = '1'''",
             "insert into apr_elcurve (apr_curve_id, radius, wear, crv_start_km, crv_start_m, crv_len) select id, 600, "
             "0, 7, 200, 200 from apr_curve where crv_start_km = 7 and apr_curve_period_id in (select p.id from "
             "apr_curve_period p inner join adm_way w on w.id = p.adm_way_id where w.code = '1''')",
             "insert into apr_elcurve (apr_curve_id, radius, wear, crv_start_km, crv_start_m, crv_len) select id, 900, "
             "7, 7, 420, 40 from apr_curve where crv_start_km = 7 and apr_curve_period_id in (select p.id from "
             "apr_curve_period p inner join adm_way w on w.id = p.adm_way_id where w.code = '1''')",
             "insert into apr_crv_points (adm_way_id, ptype, km, m, riht) select w.id, '0', 1, 1, 1 from adm_way w "
             "inner join adm_direction d on d.id = w.adm_direction_id where d.code = 'Д''К-1'"});
        for (const auto& [ride, date] :
             {std::pair{"К-первая.c4f", "2024-03-05"}, std::pair{"К-вторая.c4f", "2024-03-07"},
              std::pair{"К-двойник.c4f", "2024-03-09"}, std::pair{"К-третья.c4f", "2024-03-01"}})
            RunEach({std::string("insert into msr_trail (adm_way_id, filename, date_trail, start_km, start_m, end_km, "
                                 "end_m) select w.id, '") +
                     ride + "', '" + date + "', 3, 0, 6, 0 from adm_way w where w.code = '1'''"});
        for (const auto& [ride, start] :
             {std::pair{"К-первая.c4f", 3100}, std::pair{"К-вторая.c4f", 5100}, std::pair{"К-двойник.c4f", 3100}})
            RunEach(Curve(ride, start));
        database = VSuiteDatabase::Instance().Connect();
        database->StartTransaction(*transaction);
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
    }

    void TearDown() override
    {
        DestroyMadeWindow(frame);
        if (database && transaction->handle != 0)
            database->Rollback(*transaction);
        RemovePassport();
    }

    static void RemovePassport()
    {
        RunEach({"delete from msr_trail where filename starting with 'К-'",
                 "delete from adm_direction where code = 'Д''К-1'"});
    }

    // The texts of the one-column query in the shared transaction, or committed as another connection reads them.
    std::vector<std::string> Held(const std::string& sql)
    {
        std::vector<std::wstring> texts;
        SelectStringsInto(database, *transaction, StringToWString(sql), texts);
        return Narrow(texts);
    }
    static std::vector<std::string> Committed(const std::string& sql)
    {
        const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
        VIBTransaction reading;
        other->StartTransaction(reading);
        std::vector<std::wstring> texts;
        SelectStringsInto(other, reading, StringToWString(sql), texts);
        other->Rollback(reading);
        return Narrow(texts);
    }
    static std::vector<std::string> Narrow(const std::vector<std::wstring>& texts)
    {
        std::vector<std::string> narrow;
        for (const std::wstring& text : texts)
            narrow.push_back(WStringToString(text));
        return narrow;
    }

    // The curves of the period as "start-end side radius width wear", ordered by their start.
    static constexpr const char* CurvesSql =
        "select c.crv_start_km || ':' || cast(c.crv_start_m as integer) || '-' || c.crv_end_km || ':' || "
        "cast(c.crv_end_m as integer) || ' ' || coalesce(c.enu_side_id, '-') || ' ' || "
        "coalesce(cast(e.radius as integer), '-') || ' ' || coalesce(cast(e.width as integer), '-') || ' ' || "
        "coalesce(cast(e.wear as integer), '-') from apr_curve c inner join apr_curve_period p on p.id = "
        "c.apr_curve_period_id inner join adm_way w on w.id = p.adm_way_id left join apr_elcurve e on e.apr_curve_id "
        "= c.id where w.code = '1''' order by c.crv_start_km, c.crv_start_m, e.crv_start_m";
    // The break points of the way as "type km:m radius level".
    static constexpr const char* PointsSql =
        "select t.ptype || ' ' || t.km || ':' || cast(t.m as integer) || ' ' || coalesce(cast(t.riht as integer), "
        "'-') || ' ' || coalesce(cast(t.urov as integer), '-') from apr_crv_points t inner join adm_way w on w.id = "
        "t.adm_way_id where w.code = '1''' order by t.ptype, t.km, t.m";

    static VCurveSelection Selected() { return {Direction, Way, VCurvePeriodRow{L"01.01.2020", L"31.12.9999"}}; }

    // The ride dialog's answer, with what the dialog was given.
    VChooseAprCurveRides Choose(std::optional<VAprCurveRideChoice> answer)
    {
        return [this, answer](const std::wstring& title, const VIBDataHandlerParameter& rides,
                              const std::wstring& captions)
        {
            shownTitle = WStringToString(title);
            shownCaptions = WStringToString(captions);
            shownRides.clear();
            for (std::size_t row = 0; row < rides.GetRowCount(); ++row)
                shownRides.push_back(WStringToString(ReadText(rides, row, 2)) + " " +
                                     WStringToString(ReadText(rides, row, 1)));
            return answer;
        };
    }

    static std::vector<std::string> Messages(const VModalDialogRecorder& boxes)
    {
        std::vector<std::string> messages;
        for (const VShownDialog& box : boxes.GetDialogs())
            messages.push_back(box.title.ToStdString(wxConvUTF8) + ": " + box.message.ToStdString(wxConvUTF8));
        return messages;
    }

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
    std::string shownTitle;
    std::string shownCaptions;
    std::vector<std::string> shownRides;
};

// The rides of the way with model curves are offered in date order; the checked ones fill the period's curves in
// the shared transaction, with or without the curves that were there and the gauge norm; nothing is committed.
TEST_F(AprCurveCommands, TheCheckedRidesFillTheCurvesOfThePeriod)
{
    const std::vector<std::string> before{"7:100-7:500 1 600 - 0", "7:100-7:500 1 900 - 7"};
    struct Case
    {
        const char* name;
        VAprCurveRideChoice choice;
        std::vector<std::string> curves;
    };
    const std::vector<Case> cases{
        {"the first ride, kept curves, gauge norm",
         {{true, false, false}, false, true},
         {"3:100-3:500 1 500 1524 3", "7:100-7:500 1 600 - 0", "7:100-7:500 1 900 - 7"}},
        {"two rides, old curves deleted",
         {{true, true, false}, true, false},
         {"3:100-3:500 1 500 - 3", "5:100-5:500 1 500 - 3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VModalDialogRecorder boxes(wxID_YES);
        EXPECT_TRUE(FillAprCurves(frame, database, transaction, Selected(), Choose(c.choice)));
        EXPECT_EQ(shownTitle, "Выберите поездки");
        EXPECT_EQ(shownCaptions, "count_mod_crv=Кол-во пасп крив;FILENAME=Имя файла;DATE_TRAIL=Дата поездки;"
                                 "START_KM=Начало(Км);START_M=Начало(м);END_KM=Конец(км);END_M=Конец(м)");
        EXPECT_EQ(shownRides, (std::vector<std::string>{"К-первая.c4f 1", "К-вторая.c4f 1", "К-двойник.c4f 1"}));
        EXPECT_EQ(Messages(boxes), std::vector<std::string>{
                                       "Внимание: Сейчас будет произведен перенос данных из таблиц паспортных кривых в "
                                       "таблицы априорных кривых.\nНаправление Д'К-1 путь 1'. Период действия c "
                                       "01.01.2020 по 31.12.9999.\nПродолжить?"});
        EXPECT_EQ(Held(CurvesSql), c.curves);
        EXPECT_EQ(Committed(CurvesSql), before);
        database->Rollback(*transaction);
    }
}

// Each way out before the statement leaves the curves as they were, with its box where it has one.
TEST_F(AprCurveCommands, TheFillStopsBeforeItsStatementWhenAStepIsMissing)
{
    const std::vector<std::string> before = Held(CurvesSql);
    VCurveSelection otherWay = Selected();
    otherWay.wayCode = L"2";
    VCurveSelection noPeriod = Selected();
    noPeriod.period.reset();
    VCurveSelection noWay = Selected();
    noWay.wayCode.reset();
    struct Case
    {
        const char* name;
        VCurveSelection selection;
        std::optional<VAprCurveRideChoice> choice;
        int answer;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases{
        {"no way",
         noWay,
         VAprCurveRideChoice{{true}, false, false},
         wxID_YES,
         {"Ошибка: Необходимо выделить направление, путь и период действия"}},
        {"no period",
         noPeriod,
         VAprCurveRideChoice{{true}, false, false},
         wxID_YES,
         {"Ошибка: Необходимо выделить направление, путь и период действия"}},
        {"no ride with model curves",
         otherWay,
         VAprCurveRideChoice{{true}, false, false},
         wxID_YES,
         {"Внимание: В базе данных не обнаружены паспортные кривые на пути 2 направления Д'К-1"}},
        {"the dialog cancelled", Selected(), std::nullopt, wxID_YES, {}},
        {"no ride checked",
         Selected(),
         VAprCurveRideChoice{{false, false, false}, true, true},
         wxID_YES,
         {"Внимание: Необходимо выбрать хотя бы одну поездку"}},
        {"not confirmed",
         Selected(),
         VAprCurveRideChoice{{true, true, true}, true, true},
         wxID_NO,
         {"Внимание: Сейчас будет произведен перенос данных из таблиц паспортных кривых в таблицы априорных "
          "кривых.\nНаправление Д'К-1 путь 1'. Период действия c 01.01.2020 по 31.12.9999.\nПродолжить?"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VModalDialogRecorder boxes(c.answer);
        EXPECT_FALSE(FillAprCurves(frame, database, transaction, c.selection, Choose(c.choice)));
        EXPECT_EQ(Messages(boxes), c.messages);
        EXPECT_EQ(Held(CurvesSql), before);
    }
}

// Two checked rides that measured the same curve make the procedure fail after it deleted the old curves: the
// error is shown, the old curves are there again, and what the user had pending in the transaction stays.
TEST_F(AprCurveCommands, AFailingFillIsShownAndLeavesNothingOfItself)
{
    database->ExecuteImmediate(*transaction, "update apr_elcurve set wear = 11 where radius = 900");
    const std::vector<std::string> pending{"7:100-7:500 1 600 - 0", "7:100-7:500 1 900 - 11"};
    ASSERT_EQ(Held(CurvesSql), pending);
    VModalDialogRecorder boxes(wxID_YES);
    EXPECT_FALSE(FillAprCurves(frame, database, transaction, Selected(),
                               Choose(VAprCurveRideChoice{{true, false, true}, true, false})));
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка"));
    EXPECT_NE(boxes.GetDialogs()[1]
                  .message.ToStdString(wxConvUTF8)
                  .find("Кривая должна быть уникальной в пределах периода действия"),
              std::string::npos)
        << boxes.GetDialogs()[1].message;
    EXPECT_EQ(Held(CurvesSql), pending);
    EXPECT_EQ(Committed(CurvesSql), (std::vector<std::string>{"7:100-7:500 1 600 - 0", "7:100-7:500 1 900 - 7"}));
}

// The wear norm 50 goes to the circular parts of the period without one; the carry-over replaces the way's break
// points by those of its curves and needs no period. Both ask first, and "Нет" leaves everything.
TEST_F(AprCurveCommands, TheWearAndTheBreakPointsAreSetInTheSharedTransaction)
{
    VCurveSelection noPeriod = Selected();
    noPeriod.period.reset();
    struct Case
    {
        const char* name;
        std::function<bool()> command;
        const char* sql;
        std::string question;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases{
        {"wear",
         [&] { return UpdateAprCurveWear(frame, database, transaction, Selected()); },
         CurvesSql,
         "Внимание: Сейчас будет произведено обновление износа априорных кривых.\nНаправление Д'К-1 путь 1'. Период "
         "действия c 01.01.2020 по 31.12.9999.\nПродолжить?",
         {"7:100-7:500 1 600 - 50", "7:100-7:500 1 900 - 7"}},
        {"break points",
         [&] { return TransferAprCurvesToZeroLinePoints(frame, database, transaction, noPeriod); },
         PointsSql,
         "Внимание: Сейчас будет произведен перенос данных из таблиц априорных кривых\nв формате ВЕЛТА в таблицы "
         "точек перелома нулевых лини ЕК АСУИ.\nСуществующие данные будут удалены.\nНаправление Д'К-1 путь "
         "1'.\nПродолжить?",
         {"0 7:200 600 -", "0 7:400 0 -", "0 7:420 900 -", "0 7:460 0 -"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Held(c.sql);
        {
            VModalDialogRecorder boxes(wxID_NO);
            EXPECT_FALSE(c.command());
            EXPECT_EQ(Messages(boxes), std::vector<std::string>{c.question});
            EXPECT_EQ(Held(c.sql), before);
        }
        VModalDialogRecorder boxes(wxID_YES);
        EXPECT_TRUE(c.command());
        EXPECT_EQ(Messages(boxes), std::vector<std::string>{c.question});
        EXPECT_EQ(Held(c.sql), c.after);
        EXPECT_EQ(Committed(c.sql), before);
    }
    EXPECT_EQ(Held("select count(*) from apr_crv_points t inner join adm_way w on w.id = t.adm_way_id where w.code "
                   "= '2'"),
              std::vector<std::string>{"1"})
        << "the other way keeps its points";
}

// The wear needs a period like the fill; without a way neither command runs.
TEST_F(AprCurveCommands, TheWearAndTheBreakPointsNeedTheirSelection)
{
    VCurveSelection noPeriod = Selected();
    noPeriod.period.reset();
    VCurveSelection noDirection = Selected();
    noDirection.directionCode.reset();
    const std::vector<std::pair<const char*, std::function<bool()>>> cases{
        {"wear without a period", [&] { return UpdateAprCurveWear(frame, database, transaction, noPeriod); }},
        {"break points without a direction",
         [&] { return TransferAprCurvesToZeroLinePoints(frame, database, transaction, noDirection); }},
    };
    for (const auto& [name, command] : cases)
    {
        SCOPED_TRACE(name);
        VModalDialogRecorder boxes(wxID_YES);
        EXPECT_FALSE(command());
        EXPECT_EQ(Messages(boxes),
                  std::vector<std::string>{"Ошибка: Необходимо выделить направление, путь и период действия"});
    }
}
