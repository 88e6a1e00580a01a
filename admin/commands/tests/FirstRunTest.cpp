// A new user's first hour, on the path of scripts/run: the sample rides program writes the two sample rides into the
// ride folder of the first-run database of a fresh home and stores them, evaluated, in the database; then the main
// window opens on that home as the program opens it (the embedded database, the shipped graph descriptions and
// report templates beside the program) and is driven through its menu commands: the samples listed in the folder and
// in the database with room for several rows, the first selected by a click, the second one evaluated again and its
// overstep statement written, a shipped graph drawn with its kilometre labels, the ride evaluated again updated in
// the database, a shipped report form built over it, and a ride file cut short listed as damaged. Every wait has a
// time limit.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>

#include "admin/commands/AdminCommands.h"
#include "admin/dialogs/VRedetectForm.h"
#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/drawing/tests/PictureFiles.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/FirstRunProgram.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VQueryResultsDialog.h"
#include "uilib/dialogs/VDataExportDialog.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/tests/AdminFrameDriving.h"
#include "uilib/trees/VGraphTreeCtrl.h"

namespace fs = std::filesystem;

namespace
{
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the sample program told its user, line by line up to the colon before a path: Russian, from the making of the
// database to the samples stored in it.
void ExpectSaidInRussian(const std::string& said)
{
    std::istringstream lines(said);
    std::vector<std::string> starts;
    for (std::string line; std::getline(lines, line);)
        starts.push_back(line.substr(0, line.find(':')));
    const std::vector<std::string> expected = {"Создаётся база данных первого запуска. Подождите, это может занять до "
                                               "минуты.",
                                               "Папка поездок",
                                               "Тестовый паспорт загружен в новую базу данных",
                                               "Записан образец поездки",
                                               "Записан образец поездки",
                                               "Размечена поездка после образцового ремонта",
                                               "Оценён образец поездки",
                                               "Оценён образец поездки",
                                               "Образцы поездок занесены в базу данных"};
    EXPECT_EQ(starts, expected) << said;
}

// Ends the frame as the program ends it (its destructor writes the settings), the boxes of its close answered No.
void CloseFrame(VAdminMainFrame* frame)
{
    VModalDialogRecorder boxes(wxID_NO);
    delete frame;
}
using VFramePtr = std::unique_ptr<VAdminMainFrame, decltype(&CloseFrame)>;

// The titles and texts of the boxes shown, for a failure message.
std::string Describe(const std::vector<VShownDialog>& dialogs)
{
    std::string text;
    for (const VShownDialog& shown : dialogs)
        text += shown.title.utf8_string() + ": " + shown.message.utf8_string() + "\n";
    return text;
}

// The file of the folder whose name starts and ends so; empty when there is none.
fs::path FindFile(const fs::path& folder, const std::string& start, const std::string& ending)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(start) && name.ends_with(ending))
            return entry.path();
    }
    return {};
}

// Whether the desktop's opener of this test was given the file, waited for a few seconds.
bool Opened(const fs::path& file)
{
    fs::path opened = file;
    opened += ".opened";
    return PumpEventsUntil([&] { return fs::exists(opened); }, std::chrono::seconds(10));
}

const VFileDescription* Shown(const VFileListCtrl& list, const std::wstring& name)
{
    for (const auto& item : list.GetShown().GetItems())
        if (item->GetName() == name)
            return item.get();
    return nullptr;
}

// The item of the tree below the parent that shows the program's description of that name.
wxTreeItemId FindProgramGraph(const VGraphTreeCtrl& tree, const wxTreeItemId& parent, const wxString& name)
{
    const std::wstring programFolder = VDirectory::Instance().GetProgramGraphicsDir().GetFullName();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie))
    {
        const auto* graph = dynamic_cast<const VTreeItemGraph*>(tree.GetItemData(item));
        if (graph != nullptr && tree.GetItemText(item) == name && graph->file.starts_with(programFolder))
            return item;
        if (const wxTreeItemId found = FindProgramGraph(tree, item, name); found.IsOk())
            return found;
    }
    return {};
}
} // namespace

TEST(FirstRun, TheSampleRidesAreEvaluatedDrawnWrittenAndReportedAndADamagedRideIsListed)
{
    // A fresh home of the user; the desktop's opener of this test notes the file it was given.
    TempFolder home, bin, drawings;
    setenv("HOME", home.Path().c_str(), 1);
    std::ofstream(bin.Path() / "xdg-open") << "#!/bin/sh\ntouch \"$1.opened\"\n";
    fs::permissions(bin.Path() / "xdg-open", fs::perms::owner_all);
    setenv("PATH", (bin.Path().string() + ":" + std::getenv("PATH")).c_str(), 1);
    // The program evaluates both rides and writes them into the database: a generous limit on a loaded machine.
    const fs::path said = home.Path() / "samples.out";
    ASSERT_EQ(std::system(("timeout 300 '" SAMPLE_RIDES_PROGRAM "' >'" + said.string() + "' 2>&1").c_str()), 0)
        << ReadAll(said);
    ExpectSaidInRussian(ReadAll(said));
    const fs::path rides = home.Path() / "Vornek3" / "data";
    const std::vector<testkit::VSampleRide> samples = testkit::SampleRides();
    const std::wstring first = StringToWString(samples.at(0).fileName);
    const std::wstring second = StringToWString(samples.at(1).fileName);

    // The program's start.
    EnsureWxStarted();
    RegisterAdminCommands();
    InstallChainCurveWearBuilder();
    InstallCurveCardRenderer();
    VFramePtr frame(nullptr, CloseFrame);
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        // As the program opens it: sized, its panes laid out, shown.
        frame.reset(
            static_cast<VAdminMainFrame*>(OpenProgramMainWindow(*wxTheApp, [] { return CreateAdminMainFrame(); })));
        PumpEvents();
        ASSERT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());
    }
    VAdminMainFrame& window = *frame;
    EXPECT_TRUE(window.GetTitle().Contains(wxString::FromUTF8("[Локальная база данных]"))) << window.GetTitle();
    ASSERT_EQ(window.GetFileList()->GetShown().GetCount(), 2u);
    ASSERT_NE(Shown(*window.GetFileList(), first), nullptr);
    ASSERT_NE(Shown(*window.GetFileList(), second), nullptr);
    // Both are in the database already, and so in its list.
    EXPECT_TRUE(Shown(*window.GetFileList(), first)->IsInBase);
    EXPECT_TRUE(Shown(*window.GetFileList(), second)->IsInBase);
    ASSERT_EQ(window.GetTrailList()->GetAll().GetCount(), 2u);
    // The file list has room for several rows, and a left click selects the first.
    VFileListCtrl& files = *window.GetFileList();
    EXPECT_TRUE(ShowsRows(files, MinimumListRows)) << files.GetClientSize().GetHeight() << " px";
    files.SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    ClickFirstRow(files);
    PumpEvents();
    EXPECT_NE(files.GetItemState(0, wxLIST_STATE_SELECTED), 0);

    // "Оценка ГРК" of the second sample with the passport of the database, the first choice, its results saved.
    SelectRides(*window.GetFileList(), {second});
    {
        VModalDialogRecorder boxes([](wxDialog* shown)
                                   { return dynamic_cast<VRedetectForm*>(shown) ? int(wxID_OK) : int(wxID_YES); });
        EXPECT_TRUE(SendCommand(window, VAdminMainFrame::IdRedecode));
        ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs()) << "the options and the save question";
    }
    // Its overstep statement, saved where the dialog proposes and opened: a row of each defect, no fault of the
    // evaluation.
    const fs::path reports = platform::ToPath(VDirectory::Instance().GetReportDir().GetFullName());
    SelectRides(*window.GetFileList(), {second});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* table = dynamic_cast<VSaveTableDialog*>(shown);
                if (table == nullptr)
                    return int(wxID_OK);
                table->CallAfter([table] { dialog_test::Press(table->GetSaveButton()); });
                return int(wxID_NONE);
            });
        // "Ведомость отступлений" of the save-table menu.
        EXPECT_TRUE(SendCommand(window, 69));
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the save dialog alone";
    }
    const fs::path statement = FindFile(reports, fs::path(samples[1].fileName).stem().string(), "_ovrsteps.html");
    ASSERT_FALSE(statement.empty());
    const std::string page = ReadAll(statement);
    for (const char* type : {"Уш", "Пр.лв", "Р", "П", "Заз.лв"})
        EXPECT_NE(page.find("<td class=left>" + std::string(type) + "</td>"), std::string::npos) << type;
    EXPECT_EQ(page.find("отказ ГРК"), std::string::npos);
    EXPECT_TRUE(Opened(statement));

    // "Графики параметров" of the second sample with the shipped geometry chosen in the chooser: the drawing's
    // pages saved as a PDF show the number of every kilometre of the ride, 1 to 12, under more than one axes.
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                auto* chooser = dynamic_cast<VGraphSelectDialog*>(shown);
                if (chooser == nullptr)
                    return int(wxID_OK);
                chooser->CallAfter(
                    [chooser]
                    {
                        VGraphTreeCtrl& tree = *chooser->GetTree();
                        const wxTreeItemId geometry =
                            FindProgramGraph(tree, tree.GetRootItem(), wxString::FromUTF8("Геометрия"));
                        ASSERT_TRUE(geometry.IsOk()) << "the shipped geometry is offered";
                        tree.SelectItem(geometry);
                        dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK)));
                    });
                return int(wxID_NONE);
            });
        EXPECT_TRUE(SendCommand(window, VAdminMainFrame::IdShowGraphs));
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the chooser alone";
    }
    VDrawingFrame* graph = nullptr;
    for (wxWindow* child : window.GetChildren())
        if (auto* found = dynamic_cast<VDrawingFrame*>(child))
            graph = found;
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetTitle(), wxString::FromUTF8("Геометрия"));
    ASSERT_NE(graph->GetCanvas()->GetDrawing(), nullptr);
    // Shown and painted as the user sees it before saving: the first paint fits each axes to its values.
    graph->Update();
    PumpEvents();
    const fs::path pdf = drawings.Path() / "geometry.pdf";
    graph->GetCanvas()->GetDrawing()->SavePages(pdf.string(), SAVE_PDF);
    std::istringstream text(PdfText(pdf));
    const std::vector<std::string> words{std::istream_iterator<std::string>(text), {}};
    for (int km = 1; km <= 12; ++km)
        EXPECT_GE(std::ranges::count(words, std::to_string(km)), 2) << "kilometre " << km << ": " << text.str();
    {
        VModalDialogRecorder boxes(wxID_NO);
        graph->Close();
        PumpEvents();
    }

    // "Занесение поездки в базу" of both samples finds nothing to add; "Обновление поездки в базе" of the second
    // one from the database list, every kind ticked in its dialog, writes what its new evaluation gave.
    SelectRides(*window.GetFileList(), {first, second});
    {
        VModalDialogRecorder boxes(wxID_OK);
        EXPECT_TRUE(SendCommand(window, VAdminMainFrame::IdExportToDatabase));
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[0].message,
                  wxString::FromUTF8("В списке отсутствуют файлы, не занесенные в базу"));
    }
    SelectRides(*window.GetTrailList(), {second});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                if (auto* kinds = dynamic_cast<VDataExportDialog*>(shown))
                    kinds->SetAll(true);
                return int(wxID_OK);
            });
        EXPECT_TRUE(SendCommand(window, VAdminMainFrame::IdUpdateTrailInBase));
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the kinds alone";
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Выберите данные для занесения/обновления"));
    }
    ASSERT_EQ(window.GetTrailList()->GetAll().GetCount(), 2u);
    // The update ends with its message in the log.
    std::string log;
    for (const auto& entry : fs::directory_iterator(home.Path() / "Vornek3" / "log"))
        if (entry.path().filename().string().starts_with("admin["))
            log += ReadAll(entry.path());
    EXPECT_NE(log.find("Обновление измерительных данных " + WStringToUtf8(second) + " успешно завершено ["),
              std::string::npos)
        << log;

    // "Отчетные формы": the shipped "Ведомость отступлений" over the second ride, built into the report folder and
    // opened; it holds the ride's oversteps from the database.
    SelectRides(*window.GetTrailList(), {second});
    {
        VModalDialogRecorder boxes(
            [](wxDialog* shown)
            {
                if (auto* selection = dynamic_cast<VReportSelectDialog*>(shown))
                    selection->SelectReport(L"Ведомость отступлений;Поездки;");
                return int(wxID_OK);
            });
        EXPECT_TRUE(SendCommand(window, VAdminMainFrame::IdReportForms));
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the selection alone";
    }
    const fs::path report = FindFile(reports, "oversteps_", ".html");
    ASSERT_FALSE(report.empty());
    const std::string built = ReadAll(report);
    EXPECT_NE(built.find(samples[1].fileName), std::string::npos);
    EXPECT_EQ(built.find(samples[0].fileName), std::string::npos);
    for (const char* type : {"Уш", "Заз.лв"})
        EXPECT_NE(built.find(type), std::string::npos) << type;
    EXPECT_TRUE(Opened(report));

    // A ride file of no ride kind, copied into the ride folder: listed after "Обновить список", marked damaged.
    const fs::path cut = rides / "cut.c4f";
    std::ofstream(cut, std::ios::binary) << testkit::OfNoRideKind(ReadAll(rides / samples[0].fileName));
    EXPECT_TRUE(SendCommand(window, VAdminMainFrame::IdRefreshList));
    const VFileDescription* damaged = Shown(*window.GetFileList(), L"cut.c4f");
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->Damage.starts_with(L"Файл поврежден: ")) << WStringToString(damaged->Damage);
    EXPECT_EQ(window.GetFileList()->GetShown().GetCount(), 3u);
}
