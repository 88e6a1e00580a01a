// The documents of a repair through the menu commands of the main window, on the test display over the suite
// database of the real server: the project page saved where the user says (or its failure told), a report form
// built for the selected repair with its parameters, a graph window over the ride after the repair, the SDMI
// export refused or failing with its message, and the XML export of the database.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filepicker.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VBuildReportOptions.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "repair/ui/VRepairApp.h"
#include "repair/ui/VRepairMainFrame.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/VQueryResultsDialog.h"
#include "uilib/dialogs/VGraphSelectDialog.h"
#include "uilib/dialogs/VSaveTableDialog.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/tests/AdminFrameDriving.h"
#include "uilib/lists/tests/RepairTestData.h"
#include "uilib/trees/VGraphTreeCtrl.h"

namespace fs = std::filesystem;

namespace
{
void SendMenu(wxFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Describe(const std::vector<VShownDialog>& boxes)
{
    std::string text;
    for (const VShownDialog& box : boxes)
        text += "[" + box.title.ToStdString(wxConvUTF8) + ": " + box.message.ToStdString(wxConvUTF8) + "] ";
    return text;
}

bool Shows(const std::vector<VShownDialog>& boxes, const std::string& text)
{
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const VShownDialog& box)
                       { return box.message.ToStdString(wxConvUTF8).find(text) != std::string::npos; });
}

// The first file of the folder with the extension.
fs::path FindFile(const fs::path& folder, const std::string& extension)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == extension)
            return entry.path();
    return {};
}

// The tree item of the label below the item, or an invalid one.
wxTreeItemId FindItem(const wxTreeCtrl& tree, const wxTreeItemId& item, const wxString& label)
{
    if (item.IsOk() && tree.GetItemText(item) == label)
        return item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        if (const wxTreeItemId found = FindItem(tree, child, label); found.IsOk())
            return found;
    return {};
}

std::vector<VDrawingFrame*> GraphWindows(const wxWindow& frame)
{
    std::vector<VDrawingFrame*> windows;
    for (wxWindow* child : frame.GetChildren())
        if (auto* window = dynamic_cast<VDrawingFrame*>(child); window != nullptr && !wxPendingDelete.Member(window))
            windows.push_back(window);
    return windows;
}
} // namespace

class RepairDocuments : public RepairDb
{
protected:
    static void SetUpTestSuite()
    {
        home = new TempFolder;
        setenv("HOME", home->Path().c_str(), 1);
        RepairDb::SetUpTestSuite();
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
        EnsureWxStarted();
        const auto settings = VTestDbSettings::FromEnvironment();
        SetApplicationDbAccount({settings.user, settings.password});
        fs::create_directories(ConfigFile(""));
        fs::remove(ConfigFile(".repair"));
        fs::remove(ConfigFile(".rep_parameters"));
        WriteTestDescriptions(ConfigFile(".databases"), "Database=Тестовая;" + settings.server + ";" + SuitePath() +
                                                            ";" + rides.Path().string() + ";2147483647;2147483647\n");
    }
    void TearDown() override
    {
        Close();
        RepairDb::TearDown();
    }

    VRepairMainFrame& Open()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset(CreateRepairMainFrame());
        frame->Show();
        PumpEvents();
        EXPECT_TRUE(boxes.GetDialogs().empty()) << Describe(boxes.GetDialogs());
        return *frame;
    }
    void Close()
    {
        frame.reset();
        PumpEvents();
    }

    // The repair of 3 km to 6 km with works in May 2024, selected, and the ride lists filled for it.
    void Select(std::int32_t repair)
    {
        frame->GetRepairList()->SelectById(repair);
        frame->FillRideLists();
    }

    // The report options of this run (after the frame has read the option files): the documents into the folder.
    static void SaveDocumentsInto(const fs::path& folder)
    {
        VBuildReportOptions& options = VBuildReportOptions::Instance();
        options.SetDefaults();
        options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
        options.GetVar(L"SAVE_FOLDER").SetValue(platform::ToWide(folder));
    }

    static inline TempFolder* home = nullptr;
    std::unique_ptr<VRepairMainFrame> frame;
};

// "Отчет о проектных данных ремонта": the page proposed under the repair's name in the report folder, written as
// UTF-8 where the user says (a Cyrillic folder with blanks), holding the project; a file that cannot be opened is
// told in the save dialog's error box, not as done.
TEST_F(RepairDocuments, TheProjectPageIsWrittenWhereTheUserSaysOrItsFailureTold)
{
    const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    AddProjectSpeed(repair);
    VRepairMainFrame& window = Open();
    Select(repair);
    TempFolder output;
    fs::create_directories(output.Path() / "папка отчётов");

    const auto save = [&](const fs::path& target, std::wstring& proposed)
    {
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                auto* table = dynamic_cast<VSaveTableDialog*>(shown);
                if (table == nullptr)
                    return int(wxID_OK);
                proposed = table->GetFileName();
                table->CallAfter(
                    [table, target]
                    {
                        table->GetFilePicker()->SetPath(wxString(platform::ToWide(target)));
                        table->GetOpenCheck()->SetValue(false);
                        dialog_test::Press(table->GetSaveButton());
                    });
                return int(wxID_NONE);
            });
        SendMenu(window, VRepairMainFrame::IdRepairProjectReport);
        return boxes.GetDialogs();
    };

    const fs::path page = output.Path() / "папка отчётов" / "проект ремонта 1.html";
    std::wstring proposed;
    const std::vector<VShownDialog> shown = save(page, proposed);
    EXPECT_EQ(shown.size(), 1u) << Describe(shown) << "the save dialog alone";
    EXPECT_EQ(platform::ToPath(proposed), platform::ToPath(VDirectory::Instance().GetReportDir().GetFullName()) /
                                              ("repair_12345_1_id" + std::to_string(repair) + "_project.html"));
    const std::string text = ReadAll(page);
    EXPECT_NE(text.find("<title>Информация о проектных данных ремонта</title>"), std::string::npos) << text;
    EXPECT_NE(text.find("charset=utf-8"), std::string::npos);
    EXPECT_NE(text.find("12345-1"), std::string::npos);
    EXPECT_NE(text.find("<b>ID ремонта в базе данных:</b> " + std::to_string(repair)), std::string::npos);
    EXPECT_NE(text.find("<tr><td>3 км 0 м</td><td>6 км 0 м</td>"), std::string::npos) << "the project speed";

    const std::vector<VShownDialog> failed = save(output.Path() / "нет такой папки" / "проект.html", proposed);
    ASSERT_EQ(failed.size(), 2u) << Describe(failed);
    EXPECT_EQ(failed[1].title, wxString::FromUTF8("Ошибка при построении отчета"));
    // The reason names the file, in the folder that is not there.
    EXPECT_NE(failed[1].message.utf8_string().find("нет такой папки"), std::string::npos) << failed[1].message;

    // On a full disk the page written before stays whole, and the reason is told.
    SmallFileSystem disk(256 << 10);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const fs::path onDisk = disk.Path() / "проект ремонта 1.html";
    ASSERT_EQ(save(onDisk, proposed).size(), 1u);
    const std::string before = ReadAll(onDisk);
    disk.Fill();
    const std::vector<VShownDialog> full = save(onDisk, proposed);
    // The save dialog, its question whether to replace the page, and the error.
    ASSERT_EQ(full.size(), 3u) << Describe(full);
    const std::string reason = full[2].message.utf8_string();
    EXPECT_NE(reason.find(onDisk.filename().string()), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::strerror(ENOSPC)), std::string::npos) << reason;
    EXPECT_EQ(ReadAll(onDisk), before);
}

// "Отчетные формы" with two templates of the repair group checked last time: the one that fails is shown and the
// next one is built for the selected repair with its parameters into a Cyrillic folder with blanks, as an HTML
// page opened by the report options' command (the path one argument); the choice is kept. Without a selected
// repair its id is -1 and its codes are empty.
TEST_F(RepairDocuments, AReportFormIsBuiltForTheSelectedRepairAfterAFailedOne)
{
    const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    const fs::path templates = platform::ToPath(VDirectory::Instance().GetTemplateDir().GetFullName());
    fs::create_directories(templates);
    std::ofstream(templates / "ремонт.xml")
        << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
           "xmlns:r=\"urn:vornek3:report\"><xsl:output method=\"html\" encoding=\"UTF-8\"/><r:data>"
           "<report name=\"Ремонт\" group=\"Ремонты\" short_name=\"repair\" filter=\"repair\" out_file=\"ремонт.xml\">"
           "<repair id=\"%REPAIR_ID%\" way=\"%WAY_SECTIONS_DESCRIPTION%\" from=\"%START_DATE%\" to=\"%END_DATE%\" "
           "part=\"[%PART_NUMBER%]\"/></report></r:data><xsl:template match=\"/\"><html><body>"
           "<p><xsl:value-of select=\"//repair/@id\"/>|<xsl:value-of select=\"//repair/@way\"/>|"
           "<xsl:value-of select=\"//repair/@from\"/>|<xsl:value-of select=\"//repair/@to\"/>|"
           "<xsl:value-of select=\"//repair/@part\"/></p></body></html></xsl:template></xsl:stylesheet>";
    std::ofstream(templates / "авария.xml")
        << "<root><report name=\"Авария\" group=\"Ремонты\" short_name=\"broken\" filter=\"repair\" "
           "out_file=\"авария.xml\"><query sql=\"select nothing from no_such_table\"><x>%NOTHING%</x></query>"
           "</report></root>";
    std::ofstream(ConfigFile(".repair")) << "CheckedTemplatesRepair=Авария;Ремонты;Ремонт;Ремонты;\n";
    VRepairMainFrame& window = Open();
    TempFolder output;
    const fs::path documents = output.Path() / "отчёты ремонтов";
    fs::create_directories(documents);
    SaveDocumentsInto(documents);
    VBuildReportOptions& options = VBuildReportOptions::Instance();
    options.GetVar(L"REPORT_FILE_FORMAT").SetValue(L"HTML");
    options.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
    options.GetVar(L"OPEN_COMMAND").SetValue(L"touch \"%f.opened\"");

    struct Case
    {
        bool selected;
        std::string line;
    };
    for (const Case& c : {Case{true, std::to_string(repair) + "|12345-1 3 км 0 м - 6 км 0 м|1970-01-01|9999-12-31|[]"},
                          Case{false, "-1|- 0 км 0 м - 0 км 0 м|1970-01-01|9999-12-31|[]"}})
    {
        SCOPED_TRACE(c.selected ? "selected" : "no repair");
        fs::remove_all(documents);
        fs::create_directories(documents);
        if (c.selected)
            Select(repair);
        else
            window.GetRepairList()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VRepairMainFrame::IdReportForms);
        ASSERT_EQ(boxes.GetDialogs().size(), 2u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Отчеты"));
        EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка")) << "the failed template";
        const fs::path page = documents / "ремонт.html";
        ASSERT_TRUE(fs::exists(page)) << Describe(boxes.GetDialogs());
        const std::string text = ReadAll(page);
        EXPECT_NE(text.find("<p>" + c.line + "</p>"), std::string::npos) << text;
        EXPECT_TRUE(PumpEventsUntil([&] { return fs::exists(documents / "ремонт.html.opened"); }));
    }
    Close();
    EXPECT_EQ(ReadKeys(ConfigFile(".repair")).at("CheckedTemplatesRepair"), "Авария;Ремонты;Ремонт;Ремонты;");
}

// "Построить график": refused without a ride after the repair; with one, the chosen graph of the repair group in a
// window of its own over that ride, on the repair's way with its id; the window closes.
TEST_F(RepairDocuments, AGraphWindowOverTheRideAfterTheRepairOpensAndCloses)
{
    const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    WriteRide("июнь после ремонта.c4f", {2024, 6, 3, 9, 0, 0});
    const fs::path graphics = platform::ToPath(VDirectory::Instance().GetGraphicsDir().GetFullName());
    fs::create_directories(graphics);
    std::ofstream(graphics / "ремонт.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                              "<graphics name=\"Геометрия ремонта\" group=\"Ремонт\" "
                                              "filter=\"repair\"><area name=\"a\"/></graphics>\n";
    VRepairMainFrame& window = Open();
    Select(repair);
    {
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VRepairMainFrame::IdShowGraphs);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Выделите файл после ремонта"));
    }
    SelectRides(*window.GetRidesAfter(), {L"июнь после ремонта.c4f"});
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
                        VGraphTreeCtrl* tree = chooser->GetTree();
                        const wxTreeItemId item =
                            FindItem(*tree, tree->GetRootItem(), wxString::FromUTF8("Геометрия ремонта"));
                        ASSERT_TRUE(item.IsOk());
                        tree->SelectItem(item);
                        dialog_test::Press(static_cast<wxButton*>(chooser->FindWindow(wxID_OK)));
                    });
                return int(wxID_NONE);
            });
        SendMenu(window, VRepairMainFrame::IdShowGraphs);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs()) << "the graph chooser alone";
    }
    const std::vector<VDrawingFrame*> graphs = GraphWindows(window);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_TRUE(graphs[0]->IsShown());
    EXPECT_EQ(graphs[0]->GetTitle(), wxString::FromUTF8("Графики параметров"));
    {
        // Let go before the window closes: the drawing's dialogs are the window's children.
        const auto drawing = std::dynamic_pointer_cast<VParameterDrawing>(graphs[0]->GetCanvas()->GetDrawing());
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->GetSubstitutions().at(L"%REPAIR_ID%"), std::to_wstring(repair));
        EXPECT_TRUE(drawing->GetWayDescriptor().isRepair);
        EXPECT_EQ(drawing->GetWayDescriptor().repairId, repair);
        EXPECT_EQ(drawing->GetWayDescriptor().directionCode, L"12345");
        EXPECT_EQ(drawing->GetWayDescriptor().section.start.km, 3);
        ASSERT_EQ(drawing->GetDataSets().size(), 1u);
        EXPECT_EQ(platform::ToPath(drawing->GetDataSets()[0]->GetFileName()).filename(), "июнь после ремонта.c4f");
    }
    graphs[0]->Close(true);
    PumpEvents();
    EXPECT_TRUE(GraphWindows(window).empty());
}

// "Экспорт в ЕКАСУИ СДМИ": refused with its message for a repair without an estimate and for one whose evaluated
// ride after is not listed; a listed ride that cannot be exported is told as an error, never as done, and the
// chosen folder is kept.
TEST_F(RepairDocuments, TheSdmiExportIsRefusedWithoutAnEstimateAndAFailureIsNeverDone)
{
    const std::int32_t withoutEstimate = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    const std::int32_t unlisted = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 100, 6, 0);
    const std::int32_t evaluated = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 200, 6, 0);
    const std::int64_t april = RegisterRide(WriteRide("апрель.c4f", {2024, 4, 2, 8, 0, 0}));
    const std::int64_t june = RegisterRide(WriteRide("июнь.c4f", {2024, 6, 3, 9, 0, 0}));
    // The ride before stands where the ride after should: it is not in the list of rides after.
    AddEstimate(unlisted, june, april, "2024-06-05 10:00:00");
    AddEstimate(evaluated, april, june, "2024-06-05 10:00:00");
    TempFolder output;
    const fs::path packets = output.Path() / "пакеты СДМИ";
    fs::create_directories(packets);
    VRepairMainFrame& window = Open();

    struct Case
    {
        std::int32_t repair;
        const char* message;
    };
    for (const Case& c : {Case{withoutEstimate, "Не удалось получить список проездов, по которым оценен ремонт"},
                          Case{unlisted, "Не найден файл, по которому производилась оценка ремонта"}})
    {
        SCOPED_TRACE(c.message);
        Select(c.repair);
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VRepairMainFrame::IdExportSdmi);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Ошибка"));
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8(c.message));
    }

    Select(evaluated);
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            if (auto* chooser = dynamic_cast<wxDirDialog*>(shown))
                chooser->wxDirDialogBase::SetPath(platform::ToWide(packets));
            return int(wxID_OK);
        });
    SendMenu(window, VRepairMainFrame::IdExportSdmi);
    const std::vector<VShownDialog>& shown = boxes.GetDialogs();
    ASSERT_EQ(shown.size(), 2u) << Describe(shown) << "the folder, then the outcome";
    EXPECT_EQ(shown[1].title, wxString::FromUTF8("Ошибка загрузки ФПО")) << "a ride without the estimate document";
    EXPECT_EQ(shown[1].style & wxICON_ERROR, wxICON_ERROR) << Describe(shown);
    EXPECT_FALSE(Shows(shown, "Экспорт завершен.")) << Describe(shown);
    Close();
    EXPECT_EQ(platform::ToPath(Utf8ToWString(ReadKeys(ConfigFile(".repair")).at("SDMI_ExportFolder"))), packets);
}

// "Экспорт в XML": the template chosen in the dialog is run over the database and its XML written into the
// documents folder, not opened.
TEST_F(RepairDocuments, TheXmlExportWritesTheChosenTemplate)
{
    const std::int32_t first = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    const std::int32_t second = AddRepair({2024, 7, 1}, {2024, 7, 9}, 7, 0, 8, 0);
    const fs::path exports = platform::ToPath(VDirectory::Instance().GetExportDir().GetFullName());
    fs::create_directories(exports);
    std::ofstream(exports / "ремонты.xml")
        << "<root><report name=\"Ремонты\" group=\"Выгрузки\" short_name=\"repairs\" out_file=\"ремонты.xml\">"
           "<query sql=\"select r.id from repair_project r order by r.id\"><repair>%ID%</repair></query>"
           "</report></root>";
    VRepairMainFrame& window = Open();
    TempFolder output;
    const fs::path documents = output.Path() / "выгрузка данных";
    fs::create_directories(documents);
    SaveDocumentsInto(documents);
    VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").SetValue(L"HTML");

    VModalDialogRecorder boxes(
        [](wxDialog* shown)
        {
            if (auto* chooser = dynamic_cast<VReportSelectDialog*>(shown))
                chooser->SelectReport(L"Ремонты;Выгрузки;");
            return int(wxID_OK);
        });
    SendMenu(window, VRepairMainFrame::IdExportXml);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << Describe(boxes.GetDialogs());
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Экспорт"));
    const std::string text = ReadAll(documents / "ремонты.xml");
    EXPECT_NE(
        text.find("<repair>" + std::to_string(first) + "</repair><repair>" + std::to_string(second) + "</repair>"),
        std::string::npos)
        << text;
    EXPECT_TRUE(FindFile(documents, ".html").empty()) << "the XML, whatever the report format";
}
