// The road of a ride through the commands of the main window: re-decoded and saved into its file, into the
// database and out again, its statements, its maximum speeds, and the end of the program during a run.

#include "admin/commands/tests/RoadCommandsFixture.h"
#include "uilib/program/tests/VRequestedEnd.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <wx/stattext.h>

#include <chrono>

// A ride with its passport curves marked, written into the database by "Занесение поездки в базу" in a program
// started as the workstation starts: every curve row carries the curve's card.
TEST_F(RoadCommands, CurveRowsCarryTheirCards)
{
    InstallCurveCardRenderer();
    ASSERT_NO_FATAL_FAILURE(MarkPassportCurvesOfTheFirstRide());
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Операция завершена"));
    }
    const std::string curves = "select count(*) from msr_curve c join msr_plan_elem e on c.msr_plan_elem_id = e.id "
                               "join msr_trail t on e.msr_trail_id = t.id where t.filename = 'ride-1.c4f'";
    EXPECT_GT(Count(curves), 0);
    EXPECT_EQ(Count(curves + " and c.picture_mime_type = 'image/png' and octet_length(c.picture) > 5000"),
              Count(curves));
    SetCurvePictureRenderer({});
}

// The ride's full-curve plan elements do not stay in the database: "Занесение поездки в базу" registers the ride,
// leaves its curves out and names each with its reason in the closing box, which is no error box.
TEST_F(RoadCommands, CurvesLeftOutForWantOfTheirPlanElementAreNamedInTheClosingBox)
{
    ASSERT_NO_FATAL_FAILURE(MarkPassportCurvesOfTheFirstRide());
    Exec("create trigger test_lose_plan_element for msr_plan_elem after insert as begin if (new.enu_elem_type_id = "
         "(select id from enu_elem_type where name = 'Полная кривая')) then delete from msr_plan_elem where id = "
         "new.id; end");
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    std::vector<VShownDialog> shown;
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        shown = boxes.GetDialogs();
    }
    Exec("drop trigger test_lose_plan_element");
    ASSERT_EQ(shown.size(), 2u) << Describe(shown);
    EXPECT_EQ(shown[1].title, wxString::FromUTF8("Операция завершена"));
    const std::string message = shown[1].message.utf8_string();
    EXPECT_EQ(message.rfind("Операция завершена\n\n1: ride-1.c4f\nЗанесение кривых: кривая 1 (", 0), 0u) << message;
    for (const char* curve : {"кривая 1 (", "кривая 2 ("})
    {
        const std::size_t at = message.find(curve);
        ASSERT_NE(at, std::string::npos) << message;
        EXPECT_NE(message.find(") не занесена: не найден её элемент плана", at), std::string::npos) << message;
    }
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-1.c4f'"), 1);
    EXPECT_EQ(Count("select count(*) from msr_curve"), 0);
    EXPECT_TRUE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);
}

// The road: the ride re-decoded with its results saved into the file and its list item read again; written into
// the database with the data choice, its oversteps in the result table and the lists showing it registered; a
// second export of the registered ride refused; then its oversteps deleted from the database, and the ride, the
// lists following.
TEST_F(RoadCommands, ARedecodedRideGoesIntoTheDatabaseAndOutAgain)
{
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    VLogCapture log;
    const std::vector<VShownDialog> shown = Redecode(window, wxID_YES);
    ASSERT_EQ(shown.size(), 2u) << Describe(shown)
                                << "the options and the save question; no passport prompt, no error box";
    EXPECT_EQ(shown[0].title, wxString::FromUTF8("Оценка ГРК"));
    EXPECT_EQ(shown[1].title, wxString::FromUTF8("Внимание"));
    EXPECT_EQ(shown[1].message, wxString::FromUTF8("Сохранить результаты перешифровки?"));
    EXPECT_TRUE(log.Has(3, L"Перешифровка файла " + platform::ToWide(rides.Path() / "ride-1.c4f")));
    EXPECT_TRUE(HasLineStarting(log, 3, "Перешифровка 1 файла заняла "));
    const std::size_t oversteps = StoredOversteps(rides.Path() / "ride-1.c4f");
    ASSERT_GT(oversteps, 0u);
    EXPECT_EQ(StoredOversteps(rides.Path() / "ride-2.c4f"), 0u) << "a ride not selected stays as it was";
    EXPECT_GT(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").CntOversteps, 0)
        << "the list item was read again";

    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u)
            << Describe(boxes.GetDialogs()) << "the data choice and the closing message: no error box";
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите данные для экспорта"));
        EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Операция завершена"));
    }
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-1.c4f'"), 1);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-2.c4f'"), 0);
    EXPECT_GT(Count("select count(*) from msr_oversteps o join msr_trail t on t.id = o.msr_trail_id "
                    "where t.filename = 'ride-1.c4f'"),
              0);
    EXPECT_TRUE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);
    EXPECT_FALSE(Listed(window.GetFileList()->GetAll(), L"ride-2.c4f").IsInBase);
    EXPECT_EQ(RideNames(window.GetTrailList()->GetAll()), (std::set<std::wstring>{L"ride-1.c4f"}));
    EXPECT_EQ(window.GetTrailList()->GetItemCount(), 1);

    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_OK);
        RunCommand(window, VAdminMainFrame::IdExportToDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the refusal; no data choice";
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Операция не удалась"));
        EXPECT_EQ(boxes.GetDialogs()[0].message,
                  wxString::FromUTF8("В списке отсутствуют файлы, не занесенные в базу"));
    }
    EXPECT_EQ(Count("select count(*) from msr_trail"), 1);

    // Partly: the oversteps alone go, the ride stays registered.
    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                if (auto* kinds = dynamic_cast<VDataExportDialog*>(shown))
                {
                    kinds->SetAll(false);
                    kinds->GetBox(0)->SetValue(true);
                }
                return int(wxID_OK);
            });
        RunCommand(window, VAdminMainFrame::IdDeleteDataPartially);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the data choice alone";
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите данные для удаления"));
    }
    EXPECT_EQ(Count("select count(*) from msr_oversteps"), 0);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-1.c4f'"), 1);
    EXPECT_TRUE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);

    SelectRides(*window.GetTrailList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(wxID_YES);
        RunCommand(window, VAdminMainFrame::IdDeleteRidesFromDatabase);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Удалить выбранные поездки из базы?"));
    }
    EXPECT_EQ(Count("select count(*) from msr_trail"), 0);
    EXPECT_FALSE(Listed(window.GetFileList()->GetAll(), L"ride-1.c4f").IsInBase);
    EXPECT_TRUE(window.GetTrailList()->GetAll().GetItems().empty());
}

// The save question answered No evaluates the ride and leaves its file as it was; Cancel ends before any ride.
TEST_F(RoadCommands, WithoutSavingTheRideFileStaysAsItWas)
{
    const fs::path file = rides.Path() / "ride-1.c4f";
    const std::string before = ReadAll(file);
    VAdminMainFrame& window = Open();
    for (const int answer : {int(wxID_NO), int(wxID_CANCEL)})
    {
        SCOPED_TRACE(answer);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
        VLogCapture log;
        EXPECT_EQ(Redecode(window, answer).size(), 2u);
        EXPECT_EQ(HasLineStarting(log, 3, "Перешифровка 1 файла заняла "), answer == wxID_NO);
        EXPECT_TRUE(ReadAll(file) == before);
        EXPECT_EQ(Listed(window.GetListModel()->GetMainFiles(), L"ride-1.c4f").CntOversteps, 0);
    }
}

// Rides whose passport from the database has errors (no order of speeds from km 6 on): the
// prompt by the detection option and by its answers, the box "Больше не спрашивать." remembering the answer for
// the rest of the run.
TEST_F(RoadCommands, FaultyPassportDataAreAskedAboutSkippedOrEvaluated)
{
    Exec("DELETE FROM apr_speed WHERE start_km = 6");
    struct Case
    {
        const wchar_t* showWarnings;
        int answer;
        bool remember;
        std::size_t prompts;
        std::size_t evaluated;
        std::size_t skipped;
        bool aborted;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {L"Да", wxID_NO, true, 1, 0, 2, false},
        {L"Да", wxID_NO, false, 2, 0, 2, false},
        {L"Да", wxID_YES, true, 1, 2, 0, false},
        {L"Да", wxID_YES, false, 2, 2, 0, false},
        {L"Да", wxID_CANCEL, true, 1, 0, 0, true},
        {L"Нет", wxID_NO, true, 0, 2, 0, false},
    };
    // clang-format on
    VAdminMainFrame& window = Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << WStringToString(c.showWarnings) << " answer " << c.answer << " remember "
                                        << c.remember);
        VDetectOptions::Instance().GetVar(L"SHOW_PASSPORT_WARNINGS").SetValue(c.showWarnings);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
        std::size_t prompts = 0;
        wxString details;
        VLogCapture log;
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                if (dynamic_cast<VRedetectForm*>(shown))
                    return int(wxID_OK);
                auto* prompt = dynamic_cast<wxRichMessageDialog*>(shown);
                if (prompt == nullptr)
                    return int(wxID_NO);
                ++prompts;
                details = prompt->GetDetailedText();
                EXPECT_TRUE(prompt->IsCheckBoxChecked()) << "ticked at the start";
                prompt->ShowCheckBox(prompt->GetCheckBoxText(), c.remember);
                return c.answer;
            });
        RunCommand(window, VAdminMainFrame::IdRedecode);
        EXPECT_EQ(prompts, c.prompts) << Describe(boxes.GetDialogs());
        if (prompts > 0)
        {
            EXPECT_TRUE(details.utf8_string().starts_with("Отсутствуют скорости по приказу")) << details;
        }
        // The container counts a gap of the speeds a warning.
        EXPECT_TRUE(HasLineStarting(log, 2, "Отсутствуют скорости по приказу")) << "logged whatever the mode";
        std::size_t evaluated = 0;
        for (const std::string& text : log.Texts(3))
            evaluated += text.find(" заняла ") != std::string::npos && text.starts_with("Перешифровка файла ");
        EXPECT_EQ(evaluated, c.evaluated);
        const std::vector<std::string> warnings = log.Texts(2);
        EXPECT_EQ(static_cast<std::size_t>(std::count(warnings.begin(), warnings.end(), "Файл пропущен")), c.skipped);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Перешифровка отменена"), c.aborted ? 1 : 0);
        EXPECT_EQ(HasLineStarting(log, 3, "Перешифровка 2 файлов заняла "), !c.aborted);
    }
    Exec("INSERT INTO apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
         "VALUES (1, 6, 0, 12, 500, 120, 80, 80)");
}

// The statements of the first selected ride: each written by its saver under the dialog's default name in the
// report folder and opened with the desktop's command; a statement the ride cannot give is an error box and no
// file.
TEST_F(RoadCommands, StatementsAreWrittenAndOpened)
{
    const VOpenedDocuments opened;

    struct Case
    {
        int id;
        std::string ending;
        // A text the file holds; empty where the test-kit ride gives an empty table (it has no curve marks).
        std::string content;
    };
    const std::vector<Case> cases = {
        {VAdminMainFrame::IdStatementAprinfo, "aprinfo_file.html", "Информация об априорных данных"},
        {VAdminMainFrame::IdStatementCurveMarks, "crvmarks.csv", ""},
        {VAdminMainFrame::IdStatementParamStatsHtml, "mo_sko_params.html", "Ведомость СКО параметров"},
        {VAdminMainFrame::IdStatementMeasures, "measures.csv", ""},
        {VAdminMainFrame::IdStatementOpMarks, "opmarks.csv", "абс.координата"},
        {30, "aprinfo_dump.html", "APRINFO из файла"},
        // A table statement of a report kind, by its menu id: the passport of the database.
        {89, "aprinfo_db.html", "</html>"},
    };
    VAdminMainFrame& window = Open();
    const fs::path reports = platform::ToPath(VDirectory::Instance().GetReportDir().GetFullName());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ending);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
        VModalDialogRecorder boxes(SavingTables());
        RunCommand(window, c.id);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u)
            << Describe(boxes.GetDialogs()) << "the save dialog alone: no error box";
        const fs::path written = FindEnding(reports, "ride-1_" + c.ending);
        ASSERT_FALSE(written.empty()) << "the first selected ride";
        EXPECT_NE(ReadAll(written).find(c.content), std::string::npos);
        EXPECT_TRUE(PumpEventsUntil([&] { return opened.Opened(written); }, std::chrono::seconds(60)));
    }

    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});
    {
        VModalDialogRecorder boxes(SavingTables());
        RunCommand(window, VAdminMainFrame::IdStatementZeroLinePlan);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u);
        EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка при построении отчета"));
        EXPECT_TRUE(FindEnding(reports, "zeroLinePlan.csv").empty()) << "a ride that was never re-decoded has none";
    }
    // The repair estimation of a ride the repair program never estimated: the exporter's reason, no page.
    VModalDialogRecorder boxes(SavingTables());
    RunCommand(window, 154);
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[1].message, wxString::FromUTF8("Не доступен параметр: Результат оценки ремонта"));
    EXPECT_TRUE(FindEnding(reports, "repair.html").empty());
}

// "Вычисление максимальной скорости на километре по ГРК" against the passport of the database: one line per
// kilometre with its greatest speed, in the file the save dialog names; a ride whose dialog is cancelled writes
// nothing and the next ride follows.
TEST_F(RoadCommands, MaximumSpeedsAreSavedPerKilometre)
{
    // A command of the developer's menu items.
    DEVELOPER_MODE::Mutable().SetValue(true);
    VAdminMainFrame& window = Open();
    SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f"});
    VLogCapture log;
    // The first ride's save dialog is cancelled, the second's saved.
    std::vector<std::wstring> proposed;
    const VModalDialogRecorder::Answer save = SavingTables();
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            auto* table = dynamic_cast<VSaveTableDialog*>(shown);
            if (table == nullptr)
                return int(wxID_YES);
            proposed.push_back(table->GetFilePicker()->GetPath().ToStdWstring());
            return proposed.size() == 1 ? int(wxID_CANCEL) : save(shown);
        });
    RunCommand(window, VAdminMainFrame::IdMaxSpeedByTrackGeometry);
    ASSERT_EQ(proposed.size(), 2u) << "a save dialog per ride";
    EXPECT_FALSE(fs::exists(platform::ToPath(proposed[0]))) << "cancelled";
    const fs::path written(platform::ToPath(proposed[1]));
    ASSERT_TRUE(fs::exists(written)) << testing::PrintToString(log.Texts(1));
    EXPECT_TRUE(written.filename().string().ends_with("_grk_max_spd.csv"));
    const std::string text = ReadAll(written);
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    // The kilometre, the separator and the speed per line, the kilometres of the ride ascending.
    std::istringstream lines(text.substr(3));
    std::vector<std::int32_t> kms;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::int32_t km = 0, speed = 0;
        char separator = 0;
        ASSERT_TRUE(fields >> km >> separator >> speed) << line;
        EXPECT_EQ(std::wstring(1, separator), GetListSeparator()) << "the save dialog's separator: " << line;
        EXPECT_TRUE(speed == -1 || speed > 0) << line;
        kms.push_back(km);
    }
    ASSERT_FALSE(kms.empty());
    EXPECT_TRUE(std::is_sorted(kms.begin(), kms.end()));
    // Kilometres of the passport's way, which runs from km 1 to km 12.
    EXPECT_GE(kms.front(), 1);
    EXPECT_LE(kms.back(), 12);
    EXPECT_EQ(std::adjacent_find(kms.begin(), kms.end()), kms.end()) << "one line per kilometre";
    EXPECT_TRUE(HasLineStarting(log, 3, "Вычисление макс. скорости ГРК для 2 файлов заняло "));
}

// Three rides, the middle one made a file of no ride kind after the test kit wrote it: the re-decoding with its
// results saved and the maximum speeds by kilometre go on past it, so that the first and third rides are evaluated
// and saved; the middle one is named in its error line and, counted, in the closing line of the run.
TEST_F(RoadCommands, ARideThatDoesNotOpenIsNamedAndCountedAndTheRunGoesOn)
{
    ride.Write(rides.Path() / "ride-3.c4f");
    // The maximum speeds are a command of the developer's menu items.
    DEVELOPER_MODE::Mutable().SetValue(true);
    VAdminMainFrame& window = Open();
    // Spoilt once listed: the list does not show a ride file that does not read.
    const fs::path cut = rides.Path() / "ride-2.c4f";
    const std::string bytes = ReadAll(cut);
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << testkit::OfNoRideKind(bytes);
    struct Case
    {
        int id;
        // The cut ride's error line: the start, its path, the end before the error's text.
        std::wstring failedStart;
        std::wstring failedEnd;
        std::string closingStart;
    };
    const std::vector<Case> cases = {
        {VAdminMainFrame::IdRedecode, L"Перешифровка файла ", L" завершена с ошибкой: ",
         "Перешифровка 3 файлов заняла "},
        {VAdminMainFrame::IdMaxSpeedByTrackGeometry, L"Вычисление макс. скорости ГРК для файла ",
         L" завершено с ошибкой: ", "Вычисление макс. скорости ГРК для 3 файлов заняло "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.closingStart);
        SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f", L"ride-3.c4f"});
        VLogCapture log;
        // The options from the ride files, the results saved, each table saved where its dialog proposes.
        std::vector<std::wstring> tables;
        const VModalDialogRecorder::Answer save = SavingTables();
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                if (auto* form = dynamic_cast<VRedetectForm*>(shown))
                {
                    form->GetSourceBox()->SetSelection(VRedetectForm::RideFile);
                    return int(wxID_OK);
                }
                if (auto* table = dynamic_cast<VSaveTableDialog*>(shown))
                {
                    tables.push_back(table->GetFilePicker()->GetPath().ToStdWstring());
                    return save(shown);
                }
                return int(wxID_YES);
            });
        RunCommand(window, c.id);

        const std::wstring failed = c.failedStart + platform::ToWide(cut) + c.failedEnd;
        // The file layer's text: the header names no kind of ride.
        EXPECT_TRUE(HasLineStarting(log, 1, WStringToUtf8(failed + L"Неверный тип файла " + platform::ToWide(cut))))
            << testing::PrintToString(log.Texts(1));
        std::size_t closing = 0;
        for (const std::string& text : log.Texts(2))
            closing +=
                text.starts_with(c.closingStart) && text.ends_with(". Не удалось обработать файлов: 1 (ride-2.c4f)");
        EXPECT_EQ(closing, 1u) << testing::PrintToString(log.Texts(2));

        if (c.id == VAdminMainFrame::IdRedecode)
        {
            EXPECT_EQ(boxes.GetDialogs().size(), 2u)
                << Describe(boxes.GetDialogs()) << "the options and the save question; no error box";
            for (const wchar_t* name : {L"ride-1.c4f", L"ride-3.c4f"})
            {
                EXPECT_GT(StoredOversteps(rides.Path() / platform::ToPath(name)), 0u) << WStringToUtf8(name);
                EXPECT_GT(Listed(window.GetListModel()->GetMainFiles(), name).CntOversteps, 0)
                    << "the list item was read again";
            }
        }
        else
        {
            // A table for each of the other two rides, written.
            std::set<std::string> names;
            for (const std::wstring& table : tables)
            {
                EXPECT_TRUE(fs::exists(platform::ToPath(table))) << WStringToUtf8(table);
                names.insert(platform::ToPath(table).filename().string());
            }
            EXPECT_EQ(names, (std::set<std::string>{"ride-1_grk_max_spd.csv", "ride-3_grk_max_spd.csv"}));
        }
    }
}

// A run over three rides and what the program's end during the first one shows of it.
struct VEndedRun
{
    const char* name;
    int id;
    // The title of the run's progress window and the start of its second line while the first ride is evaluated.
    std::wstring title;
    std::wstring busy;
    // The log line of a ride begun (its path follows) and the end of the one the end cut.
    std::wstring begun;
    std::wstring cut;
    std::string closing;
    std::string finished;
};

void PrintTo(const VEndedRun& run, std::ostream* out)
{
    *out << run.name;
}

// The main window over three rides, all selected, its end watched by the program's termination; the rides' bytes
// before the run.
class RoadCommandsThreeRides : public RoadCommands
{
protected:
    VAdminMainFrame& OpenOverThreeRides()
    {
        ride.Write(rides.Path() / "ride-3.c4f");
        VAdminMainFrame& window = Open();
        VProgramTermination::Instance().WindowBuilt();
        SelectRides(*window.GetFileList(), {L"ride-1.c4f", L"ride-2.c4f", L"ride-3.c4f"});
        for (const char* name : {"ride-1.c4f", "ride-2.c4f", "ride-3.c4f"})
            before[name] = ReadAll(rides.Path() / name);
        return window;
    }

    std::map<std::string, std::string> before;
};

class RoadCommandsEnd : public RoadCommandsThreeRides, public testing::WithParamInterface<VEndedRun>
{
};

// The program asked to end (a signal) while the first of three rides is evaluated: the end cancels that ride, which
// stores nothing, the two after it are not started, and the log says so once, with no ride counted as failed; the
// window closes. The end is undone after the test, for the next test of the process.
TEST_P(RoadCommandsEnd, TheEndOfTheProgramDuringARunEndsTheRunOfItsRides)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    const VEndedRun& run = GetParam();
    // Its dialog hook before those of the recorders, which answer the boxes before it sees them.
    const VRequestedEnd end;
    VProgramTermination& termination = VProgramTermination::Instance();
    // The maximum speeds are a command of the developer's menu items.
    DEVELOPER_MODE::Mutable().SetValue(true);
    VAdminMainFrame& window = OpenOverThreeRides();
    // The request comes once the first ride's frames are evaluated, from the events its progress window lets run.
    bool requested = false;
    wxTimer signal;
    signal.Bind(wxEVT_TIMER,
                [&](wxTimerEvent&)
                {
                    for (wxWindow* shown : wxTopLevelWindows)
                        if (const auto* progress = dynamic_cast<VProgressWindow*>(shown);
                            progress != nullptr && !requested && progress->GetTitle() == run.title &&
                            progress->GetMessageLine(1)->GetLabel().StartsWith(run.busy))
                        {
                            requested = true;
                            termination.Request();
                        }
                });
    signal.Start(5);
    VLogCapture log;
    // The end closes the window as the program's exit command does, which destroys it.
    const wxWeakRef<VAdminMainFrame> watched(frame.release());
    std::size_t tables = 0;
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            if (auto* form = dynamic_cast<VRedetectForm*>(shown))
            {
                form->GetSourceBox()->SetSelection(VRedetectForm::RideFile);
                return int(wxID_OK);
            }
            tables += dynamic_cast<VSaveTableDialog*>(shown) != nullptr;
            return int(wxID_YES);
        });
    RunCommand(window, run.id);
    EXPECT_TRUE(PumpEventsUntil([&] { return !watched; }, std::chrono::seconds(30))) << "the window is gone";
    signal.Stop();
    ASSERT_TRUE(requested) << "asked to end inside the first ride";

    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadAll(rides.Path() / name), bytes) << name << " stores nothing";
    EXPECT_EQ(tables, 0u) << "no table asked for";
    // One ride started, in the list's order, and cut; the others never started.
    std::size_t started = 0;
    for (const auto& [name, bytes] : before)
    {
        const std::wstring path = platform::ToWide(rides.Path() / name);
        if (!log.Has(3, run.begun + path))
            continue;
        ++started;
        EXPECT_TRUE(log.HasStart(run.begun + path + run.cut)) << name;
    }
    EXPECT_EQ(started, 1u);
    EXPECT_EQ(log.Texts(1), std::vector<std::string>{}) << "no ride failed";
    std::size_t closing = 0;
    for (int level : {2, 3})
        for (const std::string& text : log.Texts(level))
            closing += text.starts_with(run.closing + " завершением программы: не начато файлов 2 из 3");
    EXPECT_EQ(closing, 1u);
    EXPECT_FALSE(HasLineStarting(log, 3, run.finished));
}

INSTANTIATE_TEST_SUITE_P(Runs, RoadCommandsEnd,
                         testing::Values(VEndedRun{"Redecoding", VAdminMainFrame::IdRedecode, L"Оценка ГРК",
                                                   L"Расшифровка", L"Перешифровка файла ", L" прервана",
                                                   "Перешифровка прервана", "Перешифровка 3 файлов заняла "},
                                         VEndedRun{"MaximumSpeeds", VAdminMainFrame::IdMaxSpeedByTrackGeometry,
                                                   L"Расчет максимальной скорости по ГРК",
                                                   L"Вычисление максимальных скоростей",
                                                   L"Вычисление макс. скорости ГРК для файла ", L" прервано",
                                                   "Вычисление макс. скорости ГРК прервано",
                                                   "Вычисление макс. скорости ГРК для 3 файлов заняло "}),
                         [](const testing::TestParamInfo<VEndedRun>& info) { return std::string(info.param.name); });

// A run over three rides that looks at the program's end before each ride, and the closing line that the end logs.
struct VRideRun
{
    const char* name;
    int id;
    std::string closing;
};

void PrintTo(const VRideRun& run, std::ostream* out)
{
    *out << run.name;
}

class RoadCommandsRideRunEnd : public RoadCommandsThreeRides, public testing::WithParamInterface<VRideRun>
{
};

// The program asked to end (a signal) before the run begins: the run looks at its window before its first ride and
// ends there, no ride begun and every file as it was, the log saying so once; the window closes. The end is undone
// after the test, for the next test of the process.
TEST_P(RoadCommandsRideRunEnd, TheEndOfTheProgramEndsTheRunBeforeItsNextRide)
{
    const VRideRun& run = GetParam();
    const VRequestedEnd end;
    VProgramTermination& termination = VProgramTermination::Instance();
    VAdminMainFrame& window = OpenOverThreeRides();
    VLogCapture log;
    const wxWeakRef<VAdminMainFrame> watched(frame.release());
    // The command's own question is answered before the end sees it.
    VModalDialogRecorder boxes(wxID_YES);
    termination.Request();
    RunCommand(window, run.id);
    EXPECT_TRUE(PumpEventsUntil([&] { return !watched; }, std::chrono::seconds(30))) << "the window is gone";

    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(ReadAll(rides.Path() / name) == bytes) << name << " is as it was";
    std::size_t closing = 0;
    for (const std::string& text : log.Texts(2))
        closing += text == run.closing + " завершением программы: не начато файлов 3 из 3";
    EXPECT_EQ(closing, 1u);
}

INSTANTIATE_TEST_SUITE_P(Runs, RoadCommandsRideRunEnd,
                         testing::Values(VRideRun{"StartCoordinates", VAdminMainFrame::IdUpdateStartCoordinates,
                                                  "Обновление координат начала поездок прервано"},
                                         VRideRun{"DeletionFromTheDatabase", 53, "Удаление поездок из базы прервано"}),
                         [](const testing::TestParamInfo<VRideRun>& info) { return std::string(info.param.name); });
