// The evaluation commands of the main window on the test display over the suite database of the real server: the
// sample rides of the test kit before and after the finished repair of km 8 to 10 (project 1 of the test passport)
// and a year after it, written into the data folder and not yet registered. A repair evaluated from the list with
// its result tables and estimate document, an existing estimate told as such, the repeated evaluation, the
// year-after evaluation with its ride entered into the database, the estimate deleted; a failed evaluation shows
// its error and stores nothing.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/SampleRepair.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "repair/estimate/RepairEstimateDocument.h"
#include "repair/ui/VRepairApp.h"
#include "repair/ui/VRepairMainFrame.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VRepairDescription.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/tests/AdminFrameDriving.h"
#include "uilib/lists/tests/RepairTestData.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::int32_t PROJECT = 1;

void SendMenu(wxFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// The boxes the command showed, as "title: message".
std::vector<std::string> Boxes(const VModalDialogRecorder& boxes)
{
    std::vector<std::string> shown;
    for (const VShownDialog& box : boxes.GetDialogs())
        shown.push_back(box.title.ToStdString(wxConvUTF8) + ": " + box.message.ToStdString(wxConvUTF8));
    return shown;
}

std::vector<std::string> Command(wxFrame& frame, int command)
{
    VModalDialogRecorder boxes(wxID_OK);
    SendMenu(frame, command);
    return Boxes(boxes);
}

// The statements of the test passport that make repair project 1 with its project data.
std::vector<std::string> ProjectStatements()
{
    std::ifstream in(fs::path(TG_APRINFO_DATA_DIR) / "passport.sql");
    const std::string script{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> statements;
    std::istringstream lines(script);
    std::string statement;
    for (std::string line; std::getline(lines, line);)
    {
        if (statement.empty() && !line.starts_with("INSERT INTO repair_"))
            continue;
        statement += line + "\n";
        if (line.ends_with(";"))
        {
            statement.pop_back();
            statement.pop_back();
            statements.push_back(statement);
            statement.clear();
        }
    }
    return statements;
}

} // namespace

class RepairEstimateCommands : public RepairDb
{
protected:
    static void SetUpTestSuite()
    {
        home = new TempFolder;
        setenv("HOME", home->Path().c_str(), 1);
        RepairDb::SetUpTestSuite();
        // As the program's main does.
        InstallChainCurveWearBuilder();
        InstallCurveCardRenderer();
    }
    static void TearDownTestSuite()
    {
        RepairDb::TearDownTestSuite();
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        RepairDb::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        EnsureWxStarted();
        const auto settings = VTestDbSettings::FromEnvironment();
        SetApplicationDbAccount({settings.user, settings.password});
        fs::create_directories(ConfigFile(""));
        fs::remove(ConfigFile(".repair"));
        WriteTestDescriptions(ConfigFile(".databases"), "Database=Тестовая;" + settings.server + ";" + SuitePath() +
                                                            ";" + rides.Path().string() + ";2147483647;2147483647\n");
        for (const std::string& statement : ProjectStatements())
            Exec(statement);
        // The works between the two sample rides; the repair reaches over the curve of km 10.
        for (const std::string& statement : testkit::SampleRepairStatements())
            Exec(statement);
        // The profile of the rides after is computed with the calculation options.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        const std::vector<testkit::VSampleRide> samples = testkit::SampleRides();
        samples[0].ride.Write(rides.Path() / "до ремонта.c4f");
        WriteRideAfter(samples[1].ride, "после ремонта.c4f");
        testkit::VSyntheticRide yearAfter = samples[1].ride;
        yearAfter.rideDate = VDateTime(2026, 6, 2, 10, 0, 0);
        WriteRideAfter(yearAfter, "через год.c4f");
    }
    void TearDown() override
    {
        frame.reset();
        PumpEvents();
        VDetectOptions::Instance().SetDefaults();
        RepairDb::TearDown();
    }

    // What a ride after the repair has once the admin program worked on it: the gradient and so the profile with
    // its marks, and the irregularities of profile and plan.
    void WriteRideAfter(const testkit::VSyntheticRide& ride, const std::string& name)
    {
        const fs::path path = rides.Path() / name;
        ride.Write(path);
        std::wstring error;
        ASSERT_TRUE(testkit::MarkRideAfterRepair(path, error)) << WStringToUtf8(error);
    }

    // The frame with project 1 selected and the rides of the names selected in the two lists.
    VRepairMainFrame& Open(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after)
    {
        {
            VModalDialogRecorder boxes(wxID_CANCEL);
            frame.reset(CreateRepairMainFrame());
            frame->Show();
            PumpEvents();
        }
        // The test kit records the standard gauge channel only.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        frame->GetRepairList()->SelectById(PROJECT);
        frame->FillRideLists();
        SelectRides(*frame->GetRidesBefore(), before);
        SelectRides(*frame->GetRidesAfter(), after);
        return *frame;
    }

    std::int64_t EstimateId() { return Number("select coalesce(max(id), 0) from repair_estim"); }

    static inline TempFolder* home = nullptr;
    std::unique_ptr<VRepairMainFrame> frame;
};

TEST_F(RepairEstimateCommands, ARepairIsEvaluatedAgainAYearAfterAndItsEstimateDeleted)
{
    // The sample rides have no curve marking: the result names the ride after.
    const std::string Estimated = "Сообщение: Оценка ремонта занесена в базу: в файле после ремонта после ремонта.c4f "
                                  "нет разметки кривых, кривые не оценены";
    VRepairMainFrame& window = Open({L"до ремонта.c4f"}, {L"после ремонта.c4f"});
    const auto record = window.GetRepairList()->GetSelected();
    ASSERT_EQ(record->Id, PROJECT);
    ASSERT_EQ(window.GetRidesAfter()->GetAll().GetItems().size(), 2u);

    // The rides are entered into the database on the way.
    EXPECT_EQ(Command(window, VRepairMainFrame::IdEstimateRepair),
              std::vector<std::string>{Estimated});
    EXPECT_EQ(Number("select count(*) from msr_trail"), 2);
    const std::int64_t first = EstimateId();
    ASSERT_NE(first, 0);
    EXPECT_EQ(Number("select count(*) from repair_sections"), 2);
    EXPECT_GT(Number("select count(*) from repair_km_estim"), 0);
    EXPECT_TRUE(record->IsInBase);
    EXPECT_EQ(record->EstimateDate, VDateTime::Now().FormatDotDate());
    EXPECT_EQ(record->FileBefore.GetName(), L"до ремонта.c4f");
    EXPECT_EQ(record->FileAfter.GetName(), L"после ремонта.c4f");
    // The estimate document: its page in the report folder and its block in the ride file after the repair.
    const std::wstring after = platform::ToWide(rides.Path() / "после ремонта.c4f");
    EXPECT_TRUE(fs::exists(platform::ToPath(
        RepairEstimatePageName(VDirectory::Instance().GetReportDir(), after).GetFullName())));
    {
        VDataSet stored;
        ASSERT_TRUE(stored.Open(after, VFileOpenMode::Read));
        ASSERT_TRUE(stored.Load(PRM_REPAIR_ESTIMATION)) << WStringToUtf8(stored.GetLastError());
        EXPECT_EQ(stored.GetRepairEstimation().tree.GetInt(L"repair.start.km", -1), 8);
    }

    // Asked again, the stored estimate is told as such, not as entered, and stays.
    record->EstimateDate = L"01.01.2025";
    EXPECT_EQ(Command(window, VRepairMainFrame::IdEstimateRepair), std::vector<std::string>{"Сообщение: Ремонт уже оценен"});
    EXPECT_EQ(EstimateId(), first);
    EXPECT_EQ(record->EstimateDate, L"01.01.2025");

    // Repeated by the rides the estimate names, whatever is selected: a new estimate in place of the old one.
    SelectRides(*window.GetRidesBefore(), {});
    EXPECT_EQ(Command(window, VRepairMainFrame::IdReestimateRepair),
              std::vector<std::string>{Estimated});
    EXPECT_GT(EstimateId(), first);
    EXPECT_EQ(Number("select count(*) from repair_estim"), 1);
    EXPECT_EQ(record->FileBefore.GetName(), L"до ремонта.c4f");
    EXPECT_EQ(record->EstimateDate, VDateTime::Now().FormatDotDate());

    // The year after by a ride not yet registered: it is entered, and its list row shows it.
    SelectRides(*window.GetRidesAfter(), {L"через год.c4f"});
    EXPECT_EQ(Command(window, VRepairMainFrame::IdEstimateYearAfter),
              std::vector<std::string>{"Сообщение: СССП через год после ремонта занесена в базу"});
    EXPECT_EQ(Number("select count(*) from msr_trail"), 3);
    // A row per kilometre of the repair, 8 to 10.
    EXPECT_EQ(Number("select count(*) from repair_sssp_in_year"), 3);
    EXPECT_EQ(record->FileYearAfter.GetName(), L"через год.c4f");
    const VListFiles& files = window.GetListModel()->GetMainFiles();
    const std::int64_t listed = files.FindByName(L"через год.c4f");
    ASSERT_GE(listed, 0);
    EXPECT_TRUE(files.GetItems()[static_cast<std::size_t>(listed)]->IsInBase);
    EXPECT_EQ(Command(window, VRepairMainFrame::IdEstimateYearAfter),
              std::vector<std::string>{
                  "Ошибка: СССП через год уже занесено в базу. Для пересчета необходимо переоценить ремонт"});

    // Repeated with its year after.
    EXPECT_EQ(Command(window, VRepairMainFrame::IdReestimateRepair),
              std::vector<std::string>{Estimated});
    EXPECT_EQ(Number("select count(*) from repair_sssp_in_year"), 3);
    EXPECT_EQ(record->FileYearAfter.GetName(), L"через год.c4f");

    EXPECT_EQ(Command(window, VRepairMainFrame::IdDeleteEstimate),
              std::vector<std::string>{"Сообщение: Оценка ремонта удалена"});
    EXPECT_EQ(Number("select count(*) from repair_estim"), 0);
    EXPECT_EQ(Command(window, VRepairMainFrame::IdEstimateYearAfter),
              std::vector<std::string>{"Ошибка: Необходимо предварительно оценить ремонт"});
    EXPECT_EQ(window.GetDatabase()->GetOpenTransactionCount(), 0u);
}

TEST_F(RepairEstimateCommands, AFailedEvaluationShowsItsErrorAndStoresNothing)
{
    // The ride as the car wrote it: no profile marks.
    testkit::SampleRides()[1].ride.Write(rides.Path() / "после ремонта.c4f");
    VRepairMainFrame& window = Open({L"до ремонта.c4f"}, {});
    const auto record = window.GetRepairList()->GetSelected();
    EXPECT_EQ(Command(window, VRepairMainFrame::IdEstimateRepair),
              std::vector<std::string>{"Ошибка: Необходимо выбрать файл после ремонта"});

    SelectRides(*window.GetRidesAfter(), {L"после ремонта.c4f"});
    const std::vector<std::string> failed = Command(window, VRepairMainFrame::IdEstimateRepair);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].starts_with("Ошибка: Файл после ремонта: Не загружен параметр: Метки профиля")) << failed[0];
    EXPECT_EQ(Number("select count(*) from repair_estim"), 0);
    EXPECT_FALSE(record->IsInBase);

    // A repeated evaluation that fails keeps the stored estimate and the row that shows it.
    AddEstimate(PROJECT, Number("select id from msr_trail where filename = 'до ремонта.c4f'"),
                Number("select id from msr_trail where filename = 'после ремонта.c4f'"), "2025-06-05 10:00:00");
    const std::int64_t stored = EstimateId();
    record->IsInBase = true;
    const std::vector<std::string> again = Command(window, VRepairMainFrame::IdReestimateRepair);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].starts_with("Ошибка: Файл после ремонта: Не загружен параметр")) << again[0];
    EXPECT_EQ(EstimateId(), stored);
    EXPECT_EQ(Number("select count(*) from repair_sections"), 2);
    EXPECT_TRUE(record->IsInBase);
    EXPECT_EQ(window.GetDatabase()->GetOpenTransactionCount(), 0u);
}
