// The options editor over a small option set of its own file: edits, checks, the file written only with what is
// applied, import, export and reset, driven through the grid and the buttons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/filedlg.h>
#include <wx/propgrid/propgrid.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/options/VOptionVar.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VOptionsDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// The options of two sections: a free text, the car's ЕКАСУИ id, a choice and a colour.
VOptionSet MakeSet(const std::wstring& mode = L"")
{
    // An empty mode makes MODE a choice between two texts with Да as the default. Any other mode
    // makes it a free text that defaults to that mode, so a set can be written whose MODE the
    // choice version does not offer, as the import test needs.
    VOptionSet set;
    set.AddSection(L"Общие");
    set.AddVar(VOptionVar(VOptionKind::Text, L"NAME", L"вагон", L"Общие", L"Название"));
    set.AddVar(VOptionVar(VOptionKind::Text, L"VPS_EKASUI", L"", L"Общие", L"Идентификатор ЕКАСУИ"));
    set.AddSection(L"Вид");
    if (mode.empty())
        set.AddVar(VOptionVar(VOptionKind::Text, L"MODE", L"Да", L"Вид", L"Режим", L"Да;Нет"));
    else
        set.AddVar(VOptionVar(VOptionKind::Text, L"MODE", mode, L"Вид", L"Режим"));
    // The default is in lower case on purpose of the save test, which leaves this option unedited
    // and still expects #FF8000 in the set afterwards.
    set.AddVar(VOptionVar(VOptionKind::Colour, L"COLOR", L"#ff8000", L"Вид", L"Цвет"));
    return set;
}

class OptionsDialog : public testing::Test
{
protected:
    // Wx has to be running before a test builds a window. LoadFile comes before the file exists
    // and ties the set to its path, so that a later Save() without an argument, and the editor's
    // own save, go there; the Save that follows creates the file with the defaults.
    void SetUp() override
    {
        EnsureWxStarted();
        set.LoadFile(platform::ToWide(file));
        set.Save(platform::ToWide(file));
    }

    // Runs the editor with the steps inside its loop; the boxes it showed.
    std::vector<VShownDialog> Run(const std::function<void(VOptionsDialog&)>& steps, int& result,
                                  const VModalDialogRecorder::Answer& answer = {})
    {
        // The dialog lives only for this call, while the set belongs to the fixture, so what the
        // editor stored can be checked after Run returns. The result receives the code the modal
        // loop ended with.
        VOptionsDialog dialog(nullptr, L"Настройка расшифровки", set);
        return RunModal(
            dialog, [&] { steps(dialog); }, result, answer);
    }

    // Puts a value into the grid as if it had been edited there; the set does not change until a
    // button stores it. The assertion leaves only this helper, so a misspelt key fails the test
    // but the steps after the call still run.
    static void Show(VOptionsDialog& dialog, const char* key, const wxVariant& value)
    {
        ASSERT_NE(dialog.GetGrid()->GetPropertyByName(key), nullptr) << key;
        dialog.GetGrid()->SetPropertyValue(key, value);
    }

    // The order of the members matters: file is built from the folder's path, so folder has to be
    // declared first.
    TempFolder folder;
    fs::path file = folder.Path() / ".detectoptions";
    VOptionSet set = MakeSet();
};

TEST_F(OptionsDialog, TheGridShowsASectionPerCategoryCollapsedAndARowPerOption)
{
    VOptionsDialog dialog(nullptr, L"Настройка расшифровки", set);
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Настройка расшифровки");
    VOptionsGrid* grid = dialog.GetGrid();
    for (const char* category : {"Общие", "Вид"})
    {
        wxPGProperty* row = grid->GetPropertyByName(wxString::FromUTF8(category));
        ASSERT_NE(row, nullptr) << category;
        EXPECT_TRUE(row->IsCategory());
        EXPECT_FALSE(row->IsExpanded());
    }
    EXPECT_EQ(grid->GetPropertyByName("NAME")->GetLabel().utf8_string(), "Название");
    EXPECT_EQ(grid->GetPropertyByName("MODE")->GetValueAsString().utf8_string(), "Да");
    // The grid keeps the colour as a variant holding a wxColour, which the operator extracts. The
    // default #ff8000 gives ff = 255, 80 = 128 and 00 = 0.
    wxColour colour;
    colour << grid->GetPropertyByName("COLOR")->GetValue();
    EXPECT_EQ(colour, wxColour(255, 128, 0));
}

TEST_F(OptionsDialog, SaveStoresTrimmedValuesAndColoursInHtmlNotation)
{
    int result = 0;
    Run(
        [&](VOptionsDialog& dialog)
        {
            // Blanks and tabs at both ends have to go before the value is stored.
            Show(dialog, "NAME", wxString::FromUTF8(" \tЦНИИ-4 \t"));
            // A choice is set by its index: in "Да;Нет" index 1 is Нет.
            Show(dialog, "MODE", 1);
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(set.GetVar(L"NAME").GetValue(), L"ЦНИИ-4");
    EXPECT_EQ(set.GetVar(L"MODE").GetValue(), L"Нет");
    EXPECT_EQ(set.GetVar(L"COLOR").GetValue(), L"#FF8000");
    // A new set starts from the defaults, so the edited values can only come from the file. This
    // shows that the save reached the disk and not just the set in memory.
    VOptionSet stored = MakeSet();
    stored.Load(platform::ToWide(file));
    EXPECT_EQ(stored.GetVar(L"NAME").GetValue(), L"ЦНИИ-4");
    EXPECT_EQ(stored.GetVar(L"MODE").GetValue(), L"Нет");
}

TEST_F(OptionsDialog, TheCarIdentifierTakesLatinLettersAndDigitsOnly)
{
    struct Case
    {
        std::string id;
        bool passes;
    };
    // Outer blanks do not count against an identifier, so "  Vag7  " passes, but an inner one
    // does, so "A B" is refused. An empty identifier is allowed.
    for (const Case& c : std::vector<Case>{{"", true},
                                           {"ABC123", true},
                                           {"  Vag7  ", true},
                                           {"АБВ", false},
                                           {"A B", false},
                                           {"A-B", false},
                                           {"A_B", false}})
    {
        SCOPED_TRACE(c.id);
        // The file is not cleared between the cases: the new set loads whatever an earlier passing
        // case stored. That is why the identifier and the bytes to compare with are read anew here
        // instead of being assumed empty.
        set = MakeSet();
        set.LoadFile(platform::ToWide(file));
        set.Save(platform::ToWide(file));
        const std::string before = ReadFileBytes(file);
        const std::wstring id = set.GetVar(L"VPS_EKASUI").GetValue();
        int result = 0;
        const auto boxes = Run(
            [&](VOptionsDialog& dialog)
            {
                Show(dialog, "VPS_EKASUI", wxString::FromUTF8(c.id));
                Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
            },
            result);
        // After a refusal the steps do not end the dialog themselves, and the loop has to report
        // wxID_ABORT, not the wxID_OK of a completed save.
        EXPECT_EQ(result, c.passes ? wxID_OK : wxID_ABORT);
        if (c.passes)
            continue;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title.utf8_string(), "Ошибка настройки");
        // A refused save changes neither side: the set keeps its earlier identifier and the file
        // its exact bytes.
        EXPECT_EQ(set.GetVar(L"VPS_EKASUI").GetValue(), id);
        EXPECT_EQ(ReadFileBytes(file), before);
    }
}

// Another program with the options of the same file: the editor's save writes only what was edited, keeping the
// other's change of an option the editor did not touch; and the set, having stored its edit, does not write it back
// over the other's later change when it saves at close.
TEST_F(OptionsDialog, TheEditorKeepsAnotherProgramsChangesOfItsFile)
{
    // SetUp has already loaded the fixture's set, so it still holds Да for MODE after this second
    // set writes Нет. The editor therefore shows an outdated MODE, and a save of every shown row
    // would put Да back.
    VOptionSet other = MakeSet();
    other.LoadFile(platform::ToWide(file));
    other.GetVar(L"MODE").SetValue(L"Нет");
    other.Save();
    int result = 0;
    Run(
        [&](VOptionsDialog& dialog)
        {
            Show(dialog, "NAME", "edited");
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    VOptionSet stored = MakeSet();
    stored.Load(platform::ToWide(file));
    EXPECT_EQ(stored.GetVar(L"NAME").GetValue(), L"edited");
    EXPECT_EQ(stored.GetVar(L"MODE").GetValue(), L"Нет") << "the editor wrote back the value it had shown";
    // At this point the fixture's set holds "edited", which is already stored. If it still counted
    // as a pending change, the plain Save two lines below would replace "later" with it.
    other.GetVar(L"NAME").SetValue(L"later");
    other.Save();
    set.Save();
    stored.Load(platform::ToWide(file));
    EXPECT_EQ(stored.GetVar(L"NAME").GetValue(), L"later") << "the close undid the other's later change";
}

TEST_F(OptionsDialog, AFileThatCannotBeWrittenLeavesTheSetAsItWas)
{
    // The folder "missing" is not there, so the set is tied to a path where no file can be
    // created.
    set.LoadFile(platform::ToWide(folder.Path() / "missing" / ".detectoptions"));
    int result = 0;
    const auto boxes = Run(
        [&](VOptionsDialog& dialog)
        {
            Show(dialog, "NAME", "other");
            // Apply does not close the editor, so the step has to end the loop itself.
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_APPLY)));
            dialog.EndModal(wxID_CANCEL);
        },
        result);
    EXPECT_EQ(result, wxID_CANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].message.utf8_string().find("Не удалось записать файл конфигурации"), std::string::npos);
    // The edit must not stay in the set when the write fails, or the set would differ from what is
    // stored.
    EXPECT_EQ(set.GetVar(L"NAME").GetValue(), L"вагон");
}

TEST_F(OptionsDialog, ImportExportAndDefaultsWorkOnTheCopyOnly)
{
    const fs::path imported = folder.Path() / "imported.txt";
    // MODE is a free text in this set, so the file can hold Чушь, which the editor's own choices
    // lack.
    VOptionSet other = MakeSet(L"Чушь");
    other.GetVar(L"NAME").SetValue(L"из файла");
    other.Save(platform::ToWide(imported));
    const fs::path exported = folder.Path() / "exported.txt";
    // Makes the answer for a file dialog: it fills in the folder and the name that a user would
    // pick and confirms. The path is captured by copy because the answer is called after choose
    // has returned. Other dialogs are just confirmed.
    const auto choose = [](const fs::path& path)
    {
        return [path](wxDialog* shown)
        {
            auto* chooser = dynamic_cast<wxFileDialog*>(shown);
            if (chooser == nullptr)
                return int(wxID_OK);
            chooser->SetDirectory(wxString(platform::ToWide(path.parent_path())));
            chooser->SetFilename(wxString(platform::ToWide(path.filename())));
            return int(wxID_OK);
        };
    };
    int result = 0;
    Run(
        [&](VOptionsDialog& dialog)
        {
            Press(static_cast<wxButton*>(dialog.FindWindow(VOptionsDialog::ID_IMPORT)));
            EXPECT_EQ(dialog.GetGrid()->GetPropertyByName("NAME")->GetValueAsString().utf8_string(), "из файла");
            EXPECT_EQ(dialog.GetGrid()->GetPropertyByName("MODE")->GetValueAsString().utf8_string(), "Да")
                << "a text outside the choices takes the default";
            EXPECT_FALSE(dialog.GetGrid()->GetPropertyByName(wxString::FromUTF8("Вид"))->IsExpanded());
            // The reset works on the imported values still in the grid: NAME goes from "из файла"
            // back to its default.
            Press(static_cast<wxButton*>(dialog.FindWindow(VOptionsDialog::ID_DEFAULTS)));
            EXPECT_EQ(dialog.GetGrid()->GetPropertyByName("NAME")->GetValueAsString().utf8_string(), "вагон");
            Show(dialog, "VPS_EKASUI", wxString::FromUTF8("не латиница"));
            dialog.EndModal(wxID_CANCEL);
        },
        result, choose(imported));
    EXPECT_EQ(set.GetVar(L"NAME").GetValue(), L"вагон") << "the set is untouched";

    Run(
        [&](VOptionsDialog& dialog)
        {
            // OK would refuse this identifier, but export does not check it and writes it as
            // shown. The set stays empty for it, as the last check confirms.
            Show(dialog, "VPS_EKASUI", wxString::FromUTF8("не латиница"));
            Press(static_cast<wxButton*>(dialog.FindWindow(VOptionsDialog::ID_EXPORT)));
            dialog.EndModal(wxID_CANCEL);
        },
        result, choose(exported));
    VOptionSet written = MakeSet();
    written.Load(platform::ToWide(exported));
    EXPECT_EQ(written.GetVar(L"VPS_EKASUI").GetValue(), L"не латиница") << "export writes what the grid shows";
    EXPECT_EQ(set.GetVar(L"VPS_EKASUI").GetValue(), L"");
}
} // namespace
