/*
 * Drives the tree of user routes through its commands and checks three things after a step: the
 * route list in memory, the tree items, and the XML files in a temporary folder. The fixture puts
 * the tree in a frame on top of the repair test database. A modal dialog hook stands in for the
 * user: it fills each dialog, presses its OK button and hands back the message boxes for
 * comparison. Files are read back through a separate route list or a second tree, so a change held
 * only in memory would be noticed.
 */
#include "report/ui/VUserRouteTree.h"

#include "baselib/platform/WidePaths.h"
#include "report/ui/VUserRouteDialogs.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/tests/RepairTestData.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Shows the dialog without a modal loop, lets pending events run, then presses OK by hand. Only a
// return code of wxID_OK counts as accepted. Any other code becomes wxID_CANCEL, so the command
// under test sees a dismissed dialog.
int PressOk(wxDialog& dialog)
{
    dialog.Show();
    PumpEvents();
    // The event carries the button's id, so handlers bound to wxID_OK match it. As a command event
    // it travels from the button up to the dialog, like a real click.
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
    dialog.Hide();
    return dialog.GetReturnCode() == wxID_OK ? wxID_OK : wxID_CANCEL;
}

// Kept as text, exactly as a user would type it, so that entries such as "nan" or "2abc" can reach
// the dialog. A default object blanks all four fields.
struct Coordinates
{
    std::wstring startKm, startM, endKm, endM;
};
} // namespace

class UserRoutes : public RepairDb
{
protected:
    void SetUp() override
    {
        RepairDb::SetUp();
        EnsureWxStarted();
        frame = new wxFrame(nullptr, wxID_ANY, L"Маршруты");
        tree = new VUserRouteTree(frame, 10, Routes(), shared);
    }
    void TearDown() override
    {
        // The frame owns the tree and any second tree a test makes as its child, so destroying it
        // removes them too; no test deletes a tree itself. This happens before the base fixture is
        // torn down.
        DestroyMadeWindow(frame);
        RepairDb::TearDown();
    }

    std::wstring Routes() const { return platform::ToWide(routes); }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (size_t i = 0; i < tree->GetRoutes().GetCount(); ++i)
            names.push_back(tree->GetRoutes().At(i).GetName());
        return names;
    }
    wxTreeItemId RouteItem(size_t index) const
    {
        // The cookie holds the position of the walk, so the same one must go through every
        // GetNextChild call. The index must be below the number of routes, otherwise the returned
        // item is not valid.
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        for (size_t i = 0; i < index; ++i)
            item = tree->GetNextChild(tree->GetRootItem(), cookie);
        return item;
    }
    // The file names lying anywhere below the temporary folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), temp.Path()).string());
        // A directory iterator gives its entries in no set order, so the names are sorted to make
        // the result repeatable.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Runs the command with every dialog answered: name dialogs get the name, section dialogs the coordinates,
    // file dialogs the path, questions the answer; the boxes shown.
    std::vector<VShownDialog> Run(const std::function<void()>& command, const std::wstring& name = L"",
                                  const Coordinates& coordinates = {}, const fs::path& file = {},
                                  int answer = wxID_YES)
    {
        // The hook is called in place of showing a dialog modally, and its result is what the
        // command gets from ShowModal. The casts pick the dialog by its class, and whatever
        // matches none of them is treated as a question and gets the plain answer.
        VModalDialogRecorder recorder(
            [&](wxDialog* shown)
            {
                if (auto* dialog = dynamic_cast<VRouteNameDialog*>(shown))
                {
                    dialog->GetNameField()->SetValue(name);
                    return PressOk(*dialog);
                }
                if (auto* dialog = dynamic_cast<VRouteSectionDialog*>(shown))
                {
                    // What the dialog offered is noted before the lines below overwrite it. This
                    // is how a test sees the values it was opened with.
                    filled.push_back(dialog->GetStartKmField()->GetValue() + L"/" + dialog->GetEndKmField()->GetValue() +
                                     L"/" + dialog->GetWayBox()->GetValue());
                    dialog->GetStartKmField()->SetValue(coordinates.startKm);
                    dialog->GetStartMField()->SetValue(coordinates.startM);
                    dialog->GetEndKmField()->SetValue(coordinates.endKm);
                    dialog->GetEndMField()->SetValue(coordinates.endM);
                    return PressOk(*dialog);
                }
                if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                {
                    // The file dialog is not shown at all: its folder and name are set apart, and
                    // OK is reported directly.
                    chooser->SetDirectory(wxString(platform::ToWide(file.parent_path())));
                    chooser->SetFilename(wxString(platform::ToWide(file.filename())));
                    return int(wxID_OK);
                }
                return answer;
            });
        command();
        PumpEvents();
        std::vector<VShownDialog> boxes;
        // The recorder also holds the name, section and file dialogs. Only the error, delete and
        // import titles pass, so an empty result means that the command ended without a message or
        // a question of these kinds.
        for (const VShownDialog& shown : recorder.GetDialogs())
            if (shown.title == L"Ошибка" || shown.title == L"Удаление" || shown.title == L"Импорт маршрута")
                boxes.push_back(shown);
        return boxes;
    }

    // Must stay above the members that call temp.Path() in their initialisers, because members are
    // initialised in the order of declaration.
    TempFolder temp;
    fs::path routes = temp.Path() / fs::path(u8"Данные пользователя/routes");
    wxFrame* frame = nullptr;
    VUserRouteTree* tree = nullptr;
    // One entry per section dialog, as start km/end km/way. It grows over all the Run calls of a
    // test, so back() is the latest dialog.
    std::vector<wxString> filled;

private:
    // The initialiser creates the folder while the fixture is being constructed, before SetUp
    // gives its path to the tree.
    bool made = fs::create_directories(temp.Path() / fs::path(u8"Данные пользователя/routes"));
};

// One long story in which each step builds on the routes, files and selection left by the step
// before, so the steps can't be reordered.
TEST_F(UserRoutes, RouteLivesThroughTheCommandsAndEveryChangeIsInItsFile)
{
    EXPECT_TRUE(Run([&] { tree->CreateRouteCommand(); }, L"Север").empty());
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Север"}));
    EXPECT_TRUE(fs::exists(routes / fs::path(u8"Север.xml")));
    const auto twice = Run([&] { tree->CreateRouteCommand(); }, L"Север");
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].message, wxString(L"Маршрут с таким именем уже есть."));
    const auto empty = Run([&] { tree->CreateRouteCommand(); }, L"");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].message, wxString(L"Маршрут не может иметь пустое имя"));
    EXPECT_EQ(Names().size(), 1u);

    tree->SelectItem(RouteItem(0));
    EXPECT_TRUE(Run([&] { EXPECT_TRUE(tree->CreateSectionCommand()); }, L"", {L"5", L"0", L"6", L"500.5"}).empty());
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0], wxString(L"1/12/1"));
    // Added second but lying before the section from km 5, so it must become the first child of
    // the route.
    EXPECT_TRUE(Run([&] { tree->CreateSectionCommand(); }, L"", {L"2", L"100", L"3", L"0"}).empty());
    // The route stays selected, its sections in the section order.
    EXPECT_EQ(tree->GetSelection(), RouteItem(0));
    ASSERT_EQ(tree->GetChildrenCount(RouteItem(0), false), 2u);
    wxTreeItemIdValue cookie;
    EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(RouteItem(0), cookie)),
              wxString(L"12345 - 1 - 2 км 100 м : 3 км 0 м"));

    // Refused sections: the metres compare as numbers, the extent first, and numbers only.
    struct Refusal
    {
        Coordinates coordinates;
        const wchar_t* message;
    };
    // The first two cases end 0.7 m before their start and exactly at it; both are refused. The
    // third runs backwards and also lies outside the way, and the expected message shows that the
    // extent is checked first. "nan" and "inf" are accepted by the usual text to number functions,
    // and "2abc" starts with a number, so each needs refusing on its own.
    for (const Refusal& r : {Refusal{{L"10", L"500.7", L"10", L"500"}, L"Координаты начала должны быть меньше координат конца"},
                             Refusal{{L"10", L"500", L"10", L"500"}, L"Координаты начала должны быть меньше координат конца"},
                             Refusal{{L"0", L"900", L"0", L"100"}, L"Введённые координаты выходят за границы пути"},
                             Refusal{{L"12", L"0", L"12", L"500.5"}, L"Введённые координаты выходят за границы пути"},
                             Refusal{{L"2", L"nan", L"3", L"0"}, L"Координаты участка должны быть числами"},
                             Refusal{{L"2", L"0", L"3", L"inf"}, L"Координаты участка должны быть числами"},
                             Refusal{{L"2abc", L"0", L"3", L"0"}, L"Координаты участка должны быть числами"}})
    {
        SCOPED_TRACE(r.message);
        const auto boxes = Run([&] { EXPECT_FALSE(tree->CreateSectionCommand()); }, L"", r.coordinates);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message, wxString(r.message));
    }
    EXPECT_EQ(tree->GetRoutes().At(0).GetCount(), 2u);
    {
        VXMLRouteList saved;
        saved.Load(platform::ToWide(routes / fs::path(u8"Север.xml")));
        ASSERT_EQ(saved.At(0).GetCount(), 2u);
        // 500.5 has an exact binary form, so comparing the float for equality is sound. The
        // section from km 5 is item 1 because the one from km 2 sorts before it.
        EXPECT_EQ(saved.At(0).GetItem(1).endM, 500.5f);
    }

    // Edited in the file at once, and the ride filter holds the edited section.
    tree->SelectItem(tree->GetFirstChild(RouteItem(0), cookie));
    // Moving the section from km 2 to km 7 puts it behind the one from km 5. It therefore changes
    // from item 0 to item 1 in the file, while the selection must follow it.
    EXPECT_TRUE(Run([&] { EXPECT_TRUE(tree->EditSectionCommand()); }, L"", {L"7", L"0", L"8", L"0"}).empty());
    EXPECT_EQ(filled.back(), wxString(L"2/3/1"));
    ASSERT_NE(tree->GetSelectedSection(), nullptr);
    EXPECT_EQ(tree->GetSelectedSection()->startKm, 7);
    ASSERT_EQ(tree->GetSelectedSections().GetCount(), 1u);
    EXPECT_EQ(tree->GetSelectedSections().GetItem(0).range.start.km, 7);
    {
        VXMLRouteList saved;
        saved.Load(platform::ToWide(routes / fs::path(u8"Север.xml")));
        EXPECT_EQ(saved.At(0).GetItem(1).startKm, 7);
    }

    const fs::path exported = temp.Path() / fs::path(u8"Экспорт маршрутов/Мой север.xml");
    fs::create_directories(exported.parent_path());
    tree->SelectItem(RouteItem(0));
    EXPECT_TRUE(Run([&] { tree->ExportRouteCommand(); }, L"", {}, exported).empty());
    ASSERT_TRUE(fs::exists(exported));

    EXPECT_TRUE(Run([&] { tree->RenameRouteCommand(); }, L"Юг").empty());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Юг"}));
    EXPECT_FALSE(fs::exists(routes / fs::path(u8"Север.xml")));
    EXPECT_TRUE(fs::exists(routes / fs::path(u8"Юг.xml")));
    const auto same = Run([&] { tree->RenameRouteCommand(); }, L"Юг");
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].message, wxString(L"Маршрут с таким именем уже есть."));

    // The exported file comes back as the route of its name; once more it asks, and No keeps everything.
    EXPECT_TRUE(Run([&] { tree->ImportRouteCommand(); }, L"", {}, exported).empty());
    // The file is called "Мой север.xml", yet the route comes back as "Север": the name is taken
    // from the content and not from the file name. It was exported before the rename, so it
    // doesn't clash with "Юг".
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Юг", L"Север"}));
    EXPECT_EQ(tree->GetRoutes().At(1).GetCount(), 2u);
    EXPECT_TRUE(fs::exists(routes / fs::path(u8"Север.xml")));
    const auto again = Run([&] { tree->ImportRouteCommand(); }, L"", {}, exported, wxID_NO);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].message, wxString(L"Маршрут с таким именем уже существует. Заменить на импортируемый?"));
    EXPECT_EQ(Names().size(), 2u);

    tree->SelectItem(RouteItem(0));
    const auto asked = Run([&] { EXPECT_TRUE(tree->DeleteRouteCommand()); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, wxString(L"Удалить маршрут?"));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Север"}));
    EXPECT_FALSE(fs::exists(routes / fs::path(u8"Юг.xml")));

    // The remaining route is renumbered: its section commands act on it.
    tree->SelectItem(tree->GetFirstChild(RouteItem(0), cookie));
    Run([&] { EXPECT_TRUE(tree->DeleteSectionCommand()); });
    EXPECT_EQ(tree->GetRoutes().At(0).GetCount(), 1u);

    // A second tree on the same folder knows only what the files hold, which shows that the
    // earlier changes outlive the first tree.
    auto* reread = new VUserRouteTree(frame, wxID_ANY, Routes(), shared);
    reread->LoadRoutesFolder();
    ASSERT_EQ(reread->GetRoutes().GetCount(), 1u);
    EXPECT_EQ(reread->GetRoutes().At(0).GetName(), L"Север");
    EXPECT_EQ(reread->GetRoutes().At(0).GetCount(), 1u);
}

TEST_F(UserRoutes, NamesThatAreNoFileNamesStayInTheRoutesFolder)
{
    for (const wchar_t* name : {L"../../вне", L"a/b\\c", L"..", L"..\\..\\x"})
        EXPECT_TRUE(tree->AddRoute(name));
    VModalDialogRecorder boxes(wxID_OK);
    // The hex escape ends after 01 because the Cyrillic letter that follows is not a hex digit.
    EXPECT_FALSE(tree->AddRoute(L"в\x01не"));
    // "a/b\c" and "a_b_c" share a file: the second is refused, not written over the first.
    EXPECT_FALSE(tree->AddRoute(L"a_b_c"));
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[0].message, wxString(L"Имя маршрута не может содержать управляющие символы"));
    EXPECT_EQ(boxes.GetDialogs()[1].message, wxString(L"Маршрут с таким именем уже есть."));
    EXPECT_TRUE(tree->RenameRoute(RouteItem(0), L"../../../снаружи"));
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    for (const std::string& file : Files())
        EXPECT_EQ(file.rfind("Данные пользователя/routes/", 0), 0u) << file;
    // Four routes were added and one renamed, so a fifth file would mean that the rename left its
    // old one behind.
    EXPECT_EQ(Files().size(), 4u);

    auto* reread = new VUserRouteTree(frame, wxID_ANY, Routes(), shared);
    reread->LoadRoutesFolder();
    EXPECT_EQ(reread->GetRoutes().GetCount(), 4u);
}

TEST_F(UserRoutes, FailedWritesAndDeletesAreShownAndChangeNothing)
{
    ASSERT_TRUE(tree->AddRoute(L"Север"));
    // The folder is gone: neither a new route nor a rename can be written.
    fs::rename(routes, temp.Path() / "moved");
    VModalDialogRecorder boxes(wxID_OK);
    EXPECT_FALSE(tree->AddRoute(L"Юг"));
    EXPECT_FALSE(tree->RenameRoute(RouteItem(0), L"Восток"));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Север"}));
    // The folder returns before the next step, so that the delete fails because of the file itself
    // and not for want of the folder.
    fs::rename(temp.Path() / "moved", routes);
    // The file cannot be deleted while a folder stands in its place with something in it.
    fs::remove(routes / fs::path(u8"Север.xml"));
    // An empty folder could still be removed like a file; the inner folder is what makes the
    // removal fail.
    fs::create_directories(routes / fs::path(u8"Север.xml/занято"));
    EXPECT_FALSE(tree->DeleteRoute(RouteItem(0)));
    EXPECT_EQ(Names().size(), 1u);
    ASSERT_EQ(boxes.GetDialogs().size(), 3u);
    EXPECT_TRUE(boxes.GetDialogs()[0].message.StartsWith(L"Не удалось записать файл маршрута: "));
    EXPECT_TRUE(boxes.GetDialogs()[1].message.StartsWith(L"Не удалось записать файл маршрута: "));
    EXPECT_TRUE(boxes.GetDialogs()[2].message.StartsWith(L"Не удалось удалить файл маршрута: "));
}

TEST_F(UserRoutes, SectionDialogBindsTheDirectionCode)
{
    // The doubled quote is SQL's way of writing one apostrophe, so the stored code is О'Нил.
    // Pasted unescaped into a query, that code would end the text literal early; the recorder
    // below would then show an error box.
    Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (900, 'О''Нил', 'Кавычка', 0)");
    Exec("insert into adm_way (id, adm_direction_id, code) values (90001, 900, '7')");
    VModalDialogRecorder boxes(wxID_OK);
    VRouteSectionDialog dialog(frame, shared, false);
    VRouteSection section;
    section.direction = L"О'Нил";
    section.way = L"7";
    section.startKm = 3;
    section.startM = 250.6f;
    dialog.SetSection(section);
    EXPECT_EQ(dialog.GetDirectionBox()->GetValue(), wxString(L"О'Нил - Кавычка"));
    EXPECT_EQ(dialog.GetWayBox()->GetValue(), wxString(L"7"));
    // The metres are shown rounded to a whole number: 250.6 becomes 251.
    EXPECT_EQ(dialog.GetStartMField()->GetValue(), wxString(L"251"));
    EXPECT_TRUE(boxes.GetDialogs().empty());
    // The way goes first because it refers to the direction.
    Exec("delete from adm_way where id = 90001");
    Exec("delete from adm_direction where id = 900");
}
