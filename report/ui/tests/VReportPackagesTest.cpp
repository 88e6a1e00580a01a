// The packages of report forms on the test display: saved into a settings file of a Cyrillic folder and read back
// by a new window (names with "|", ";" and Cyrillic letters), chosen to check their templates, overwritten only
// after the question, also when the name differs in letter case only, and deleted with the keys renumbered.

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/textdlg.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "report/ui/VReportPackages.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/trees/VReportTemplateTree.h"

namespace fs = std::filesystem;

namespace
{
using Names = std::vector<std::pair<std::wstring, std::wstring>>;

// Runs the steps inside the dialog's own modal loop: a loop that runs before that one starts (the toolkit waiting
// for the window manager to place the dialog on a loaded display) passes them on until it does.
void InModalLoop(wxDialog* dialog, const wxEventLoopBase* outer, std::function<void()> steps)
{
    dialog->CallAfter(
        [dialog, outer, steps]
        {
            if (wxEventLoopBase::GetActive() == outer || !dialog->IsModal())
                InModalLoop(dialog, outer, steps);
            else
                steps();
        });
}

void WriteTemplate(const fs::path& file, const std::string& name, const std::string& group)
{
    std::ofstream(file) << "<root><report name=\"" << name << "\" group=\"" << group << "\"/></root>";
}
} // namespace

class ReportPackages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        const fs::path templates = folder.Path() / "шаблоны";
        fs::create_directories(templates);
        WriteTemplate(templates / "a.xml", "Итоги; сводка", "Группа|1");
        WriteTemplate(templates / "b.xml", "Отступления", "Группа|1");
        WriteTemplate(templates / "c.xml", "Кривые\\план", "Прочее;2");
        Open();
    }
    void TearDown() override { DestroyMadeWindow(window); }

    // A new window over the settings file as it stands on disk.
    void Open()
    {
        if (window != nullptr)
            window->Destroy();
        PumpEvents();
        settings = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString(platform::ToWide(settingsFile)),
                                                  wxString(), wxCONFIG_USE_LOCAL_FILE);
        window = new wxFrame(nullptr, wxID_ANY, L"Отчеты");
        tree = new VReportTemplateTree(window, wxID_ANY);
        tree->Load(wxString(platform::ToWide(folder.Path() / "шаблоны")), wxString(), wxString(), false);
        packages = new VReportPackages(window, *tree, *settings);
        window->Show();
        PumpEvents();
    }

    void Check(const Names& names)
    {
        std::vector<VReportTemplateTree::VTemplateName> checked;
        for (const auto& [name, group] : names)
            checked.push_back({name, group});
        tree->CheckTemplates(checked, L"");
    }
    Names Checked() const
    {
        Names names;
        for (const auto& report : tree->GetCheckedTemplates())
            names.emplace_back(report->GetName(), report->GetGroup());
        return names;
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        for (const wxString& entry : packages->GetPackageBox()->GetStrings())
            entries.push_back(entry.ToStdString(wxConvUTF8));
        return entries;
    }

    // "Сохранить пакет" with the name typed and OK pressed; the question answered; the dialog cancelled when it
    // stays open. The boxes shown over the dialog, and whether it stayed open.
    std::vector<VShownDialog> Save(const std::string& name, int answer, bool& stayed, std::string* proposed = nullptr)
    {
        stayed = false;
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                auto* entry = dynamic_cast<wxTextEntryDialog*>(shown);
                if (entry == nullptr)
                    return answer;
                if (proposed != nullptr)
                    *proposed = entry->GetValue().ToStdString(wxConvUTF8);
                InModalLoop(entry, wxEventLoopBase::GetActive(),
                            [entry, name, &stayed]
                            {
                                entry->SetValue(wxString::FromUTF8(name));
                                dialog_test::Press(static_cast<wxButton*>(entry->FindWindow(wxID_OK)));
                                stayed = entry->IsModal();
                                if (stayed)
                                    entry->EndModal(wxID_CANCEL);
                            });
                return int(wxID_NONE);
            });
        dialog_test::Press(packages->GetSaveButton());
        // The name dialog first, then the boxes over it.
        const std::vector<VShownDialog>& shown = boxes.GetDialogs();
        EXPECT_FALSE(shown.empty());
        return shown.empty() ? shown : std::vector<VShownDialog>(shown.begin() + 1, shown.end());
    }

    TempFolder folder;
    const fs::path settingsFile = folder.Path() / "настройки" / ".report";
    std::unique_ptr<wxFileConfig> settings;
    wxFrame* window = nullptr;
    VReportTemplateTree* tree = nullptr;
    VReportPackages* packages = nullptr;
};

// Names with "|", ";", "\" and Cyrillic letters are saved, read back by a new window and checked again.
TEST_F(ReportPackages, NamesWithSeparatorsReadBackAndCheckTheirTemplates)
{
    fs::create_directories(settingsFile.parent_path());
    const Names chosen{{L"Итоги; сводка", L"Группа|1"}, {L"Кривые\\план", L"Прочее;2"}};
    Check(chosen);
    bool stayed = false;
    EXPECT_TRUE(Save("Пакет|сводный; №1", wxID_OK, stayed).empty());
    EXPECT_FALSE(stayed);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Произвольные ведомости", "Пакет|сводный; №1"}));
    EXPECT_TRUE(packages->GetDeleteButton()->IsEnabled());

    Open();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Произвольные ведомости", "Пакет|сводный; №1"}));
    EXPECT_TRUE(Checked().empty());
    dialog_test::Choose(packages->GetPackageBox(), "Пакет|сводный; №1");
    EXPECT_EQ(Checked(), chosen);
    EXPECT_TRUE(packages->GetDeleteButton()->IsEnabled());
    dialog_test::Choose(packages->GetPackageBox(), "Произвольные ведомости");
    EXPECT_TRUE(Checked().empty());
    EXPECT_FALSE(packages->GetDeleteButton()->IsEnabled());
    packages->SelectPackage(wxString::FromUTF8("Пакет|сводный; №1"));
    EXPECT_EQ(Checked(), chosen);
}

// Values written before names were escaped read as they did: the name before the first "|", or the whole value.
TEST_F(ReportPackages, PlainValuesReadAsBefore)
{
    const VReportPackage plain = DecodeReportPackage(L"Старый|Отступления;Группа 1;Кривые;Прочее;");
    EXPECT_EQ(plain.name, L"Старый");
    ASSERT_EQ(plain.templates.size(), 2u);
    EXPECT_EQ(plain.templates[1].name, L"Кривые");
    EXPECT_EQ(plain.templates[1].group, L"Прочее");
    EXPECT_EQ(DecodeReportPackage(L"Без черты").name, L"Без черты");
    EXPECT_TRUE(DecodeReportPackage(L"Без черты").templates.empty());
}

// Another package's name, in the same or another letter case, is taken only after Yes to the question; the
// selected package's own name needs none; an empty name is refused.
TEST_F(ReportPackages, AnotherPackagesNameIsTakenOnlyAfterTheQuestion)
{
    fs::create_directories(settingsFile.parent_path());
    bool stayed = false;
    Check({{L"Отступления", L"Группа|1"}});
    Save("Первый", wxID_OK, stayed);
    Check({{L"Кривые\\план", L"Прочее;2"}});
    Save("Второй", wxID_OK, stayed);

    std::vector<VShownDialog> boxes = Save("", wxID_OK, stayed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, wxString::FromUTF8("Пакет не может иметь пустое имя"));
    EXPECT_TRUE(stayed);

    for (const std::string name : {"Первый", "ПЕРВЫЙ"})
    {
        SCOPED_TRACE(name);
        boxes = Save(name, wxID_NO, stayed);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message, wxString::FromUTF8("Пакет с заданным именем уже существует. Заменить?"));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(DecodeReportPackage(settings->Read("/Package1").ToStdWstring()).templates.size(), 1u);
        EXPECT_EQ(DecodeReportPackage(settings->Read("/Package1").ToStdWstring()).templates[0].name, L"Отступления");
    }
    Check({{L"Итоги; сводка", L"Группа|1"}, {L"Отступления", L"Группа|1"}});
    boxes = Save("ПЕРВЫЙ", wxID_YES, stayed);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Произвольные ведомости", "ПЕРВЫЙ", "Второй"}));
    EXPECT_EQ(packages->GetSelectedPackage(), wxString::FromUTF8("ПЕРВЫЙ"));

    std::string proposed;
    Check({{L"Отступления", L"Группа|1"}});
    EXPECT_TRUE(Save("ПЕРВЫЙ", wxID_NO, stayed, &proposed).empty()) << "its own name";
    EXPECT_EQ(proposed, "ПЕРВЫЙ");
    EXPECT_FALSE(stayed);

    Open();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Произвольные ведомости", "ПЕРВЫЙ", "Второй"}));
    dialog_test::Choose(packages->GetPackageBox(), "ПЕРВЫЙ");
    EXPECT_EQ(Checked(), (Names{{L"Отступления", L"Группа|1"}}));
}

// Deleting the second of three packages after Yes: two keys numbered 1 and 2, the old third under 2; entry 0
// selected and "Удалить пакет" disabled, the check marks left. No deletes nothing.
TEST_F(ReportPackages, DeletingRenumbersTheKeys)
{
    fs::create_directories(settingsFile.parent_path());
    bool stayed = false;
    for (const char* name : {"Один", "Два", "Три"})
        Save(name, wxID_OK, stayed);
    dialog_test::Choose(packages->GetPackageBox(), "Два");
    Check({{L"Отступления", L"Группа|1"}});
    for (const int answer : {wxID_NO, wxID_YES})
    {
        VModalDialogRecorder boxes(answer);
        dialog_test::Press(packages->GetDeleteButton());
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Удаление"));
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Удалить пакет \"Два\"?"));
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Произвольные ведомости", "Один", "Три"}));
    EXPECT_EQ(packages->GetPackageBox()->GetSelection(), 0);
    EXPECT_FALSE(packages->GetDeleteButton()->IsEnabled());
    EXPECT_EQ(Checked().size(), 1u);
    Open();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Произвольные ведомости", "Один", "Три"}));
    EXPECT_FALSE(settings->HasEntry("/Package3"));
}
