// The graph description tree under the test display, over description files in the program's graphics folder
// (beside the test program) and the user's graphics folder (below a home of this test process).

#include "uilib/trees/VGraphTreeCtrl.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/trees/VGraphSetupDialog.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The arguments go into the XML unescaped, so a name, group or filter given here must not hold a
// quote, an ampersand or an angle bracket. The single area is the same in all of them; the tests
// tell graphs apart by name, group and filter alone.
std::string Description(const std::string& name, const std::string& group, const std::string& filter)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<graphics name=\"" + name + "\" group=\"" + group +
           "\" filter=\"" + filter + "\"><area name=\"a\"/></graphics>\n";
}

// A test starts with both graphics folders empty and works under an exclusive file lock until
// TearDown. The user's folder lies below a home made for this process, while the program's folder
// is common to parallel processes, which is why the lock is needed. Files are written first, then
// Make() builds a tree that reads them.
class GraphTree : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The random suffix keeps the homes of processes running at the same time apart. The path
        // is held by a static pointer because it must outlive the single tests, which get a new
        // fixture object each.
        home = new fs::path(TemporaryScratchPath("uilib-graph-home-", "-" + std::to_string(std::random_device()())));
        fs::create_directories(*home);
        // HOME has to point to the new folder before SetUp() asks VDirectory for the user's
        // graphics folder; otherwise the tests would empty the graphics folder of the person
        // running them.
        setenv("HOME", home->c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        // This takes the user's graphics folder with it, and also the "shared" folder that the
        // import test makes beside it.
        fs::remove_all(*home);
        delete home;
    }

    void SetUp() override
    {
        EnsureWxStarted();
        program = WStringToString(VDirectory::Instance().GetProgramGraphicsDir().GetFullName());
        user = WStringToString(VDirectory::Instance().GetGraphicsDir().GetFullName());
        // The program's folder is shared by the test processes that run side by side.
        lock = open((fs::path(program).parent_path() / ".graph-tree-tests.lock").c_str(), O_CREAT | O_RDWR, 0644);
        // A fatal assertion leaves SetUp() at once, so the folders are not emptied here without
        // the lock. GoogleTest still calls TearDown() after that, with the members as they are at
        // this point.
        ASSERT_GE(lock, 0);
        // flock() blocks until the process holding the lock closes its descriptor. The lock file
        // sits beside the program's graphics folder, not in it, so removing that folder does not
        // remove the file the others wait on.
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        // Both folders are emptied before the test, not just after it. A run that was cut short
        // leaves its program files behind, and TearDown() does not touch the user's folder, so
        // files of the previous test are still there.
        fs::remove_all(program);
        fs::remove_all(user);
        fs::create_directories(program);
        fs::create_directories(user);
        frame = new wxFrame(nullptr, wxID_ANY, "graphs", wxDefaultPosition, wxSize(400, 400));
        frame->Show();
    }
    void TearDown() override
    {
        // The order matters: the window goes first, then the files, and the lock last. Closing the
        // descriptor releases the lock, and if that came before the removal, this process could
        // delete files that the next one has just written.
        DestroyMadeWindow(frame);
        fs::remove_all(program);
        // The descriptor is still -1 when open() failed in SetUp().
        if (lock >= 0)
            close(lock);
    }
    // Replaces a file that is already there. The stream is a temporary that is flushed and closed
    // at the end of its statement, so the tree can read the whole text straight afterwards.
    void Write(const fs::path& file, const std::string& text) const
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // The tree is a child of the frame and is destroyed with it; a test that makes several calls
    // Destroy() on the earlier ones. Descriptions should be written before this call, since a file
    // added later shows up after Update().
    VGraphTreeCtrl* Make(const wxString& filter)
    {
        auto* tree = new VGraphTreeCtrl(frame, filter);
        PumpEvents();
        return tree;
    }
    // Gives the direct children only, in the order the tree shows them, as UTF-8 so that they
    // compare with the plain literals in the tests.
    static std::vector<std::string> Texts(const VGraphTreeCtrl* tree, const wxTreeItemId& parent)
    {
        std::vector<std::string> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie))
            texts.push_back(tree->GetItemText(child).utf8_string());
        return texts;
    }
    // "group/name" of every graph item, in tree order.
    static std::vector<std::string> Graphs(const VGraphTreeCtrl* tree)
    {
        std::vector<std::string> graphs;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId group = tree->GetFirstChild(tree->GetRootItem(), cookie); group.IsOk();
             group = tree->GetNextChild(tree->GetRootItem(), cookie))
            for (const std::string& name : Texts(tree, group))
                graphs.push_back(tree->GetItemText(group).utf8_string() + "/" + name);
        return graphs;
    }
    // Returns the first match in tree order, so of two graphs with the same group and name the
    // second cannot be reached this way.
    static wxTreeItemId Find(const VGraphTreeCtrl* tree, const std::string& group, const std::string& name)
    {
        wxTreeItemIdValue groupCookie;
        for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), groupCookie); g.IsOk();
             g = tree->GetNextChild(tree->GetRootItem(), groupCookie))
        {
            if (tree->GetItemText(g).utf8_string() != group)
                continue;
            // An empty name asks for the group item itself.
            if (name.empty())
                return g;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = tree->GetFirstChild(g, cookie); item.IsOk(); item = tree->GetNextChild(g, cookie))
                if (tree->GetItemText(item).utf8_string() == name)
                    return item;
        }
        // Nothing found gives an invalid id, for which IsOk() is false.
        return {};
    }
    // Answers a file dialog with the path.
    static VModalDialogRecorder::Answer Choose(const fs::path& path, std::vector<wxString>* proposed = nullptr)
    {
        // The path is captured by value because the answer runs later, when the dialog comes up.
        // The vector is captured as a pointer and must still exist then.
        return [path, proposed](wxDialog* dialog)
        {
            if (auto* file = dynamic_cast<wxFileDialog*>(dialog))
            {
                // What the dialog proposes has to be read before the calls below overwrite it. The
                // order is directory, file name, wildcard.
                if (proposed != nullptr)
                    *proposed = {file->GetDirectory(), file->GetFilename(), file->GetWildcard()};
                file->SetDirectory(path.parent_path().string());
                file->SetFilename(path.filename().string());
                return int(wxID_OK);
            }
            // Any other dialog gets Yes, so this answer used alone also agrees to replace an
            // existing file.
            return int(wxID_YES);
        };
    }

    static fs::path* home;
    fs::path program;
    fs::path user;
    // Stays -1 until the lock file is open.
    int lock = -1;
    wxFrame* frame = nullptr;
};
fs::path* GraphTree::home = nullptr;
} // namespace

// A description belongs to a tree when one of the words in its filter equals the tree's word. The
// five files cover both separators, spaces around words, letter case and empty words, and lie in
// both folders, which end up in one tree.
TEST_F(GraphTree, FilterWordsPickTheDescriptions)
{
    Write(program / "both.xml", Description("Оба", "Г", "main,station"));
    // An empty filter counts as one empty word, so this graph is found by the empty word and by no
    // other.
    Write(program / "empty.xml", Description("Пустой", "Г", ""));
    // Spaces around a word do not count: "station;  main " gives "station" and "main".
    Write(program / "sub" / "spaced.xml", Description("Пробелы", "Г", "station;  main "));
    Write(user / "capital.xml", Description("Заглавный", "Г", "Main"));
    // The separator at the end leaves an empty word after it. The filter therefore holds "station"
    // and "", and the graph appears in both of those trees.
    Write(user / "blank.xml", Description("Пропуск", "Г", "station;"));
    const struct
    {
        const char* word;
        // The graphs in tree order, which is by name and not by folder: "Пропуск" from the user's
        // folder comes before "Пустой" from the program's, because "р" sorts before "у".
        std::vector<std::string> graphs;
    } cases[] = {
        {"main", {"Г/Оба", "Г/Пробелы"}},
        {"station", {"Г/Оба", "Г/Пробелы", "Г/Пропуск"}},
        {"", {"Г/Пропуск", "Г/Пустой"}},
        {"Main", {"Г/Заглавный"}},
    };
    for (const auto& c : cases)
    {
        VGraphTreeCtrl* tree = Make(c.word);
        EXPECT_EQ(Graphs(tree), c.graphs) << c.word;
        tree->Destroy();
    }
}

TEST_F(GraphTree, GroupsAndNamesInCodeUnitOrderWithImages)
{
    Write(program / "a.xml", Description("График 2", "Пути", "main"));
    Write(program / "b.xml", Description("График 10", "Пути", "main"));
    // A description with an empty group is shown under "Прочие".
    Write(program / "c.xml", Description("Без группы", "", "main"));
    // "Ё" is U+0401 and the letters "А" to "Я" start at U+0410, so by code unit "Ёж" precedes
    // "Прочие" and "Пути", where a dictionary would put it after "Е".
    Write(user / "d.xml", Description("Ёлка", "Ёж", "main"));
    Write(user / "e.xml", Description("Z", "Пути", "main"));
    VGraphTreeCtrl* tree = Make("main");
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), wxString(L"Графики"));
    EXPECT_TRUE(tree->HasFlag(wxTR_HIDE_ROOT));
    EXPECT_EQ(Texts(tree, tree->GetRootItem()), (std::vector<std::string>{"Ёж", "Прочие", "Пути"}));
    // Latin "Z" comes before Cyrillic letters, and "График 10" before "График 2" because the
    // character "1" is less than "2"; the digits are not read as numbers.
    EXPECT_EQ(Texts(tree, Find(tree, "Пути", "")), (std::vector<std::string>{"Z", "График 10", "График 2"}));
    EXPECT_EQ(tree->GetItemImage(Find(tree, "Пути", "")), VGraphTreeCtrl::GroupImage);
    EXPECT_EQ(tree->GetItemImage(Find(tree, "Пути", ""), wxTreeItemIcon_Selected), VGraphTreeCtrl::GroupImage);
    // The image tells the folder a graph was read from: "График 2" was written to the program's
    // folder and "Z" to the user's, though both are in one group.
    EXPECT_EQ(tree->GetItemImage(Find(tree, "Пути", "График 2")), VGraphTreeCtrl::ProgramGraphImage);
    EXPECT_EQ(tree->GetItemImage(Find(tree, "Пути", "Z")), VGraphTreeCtrl::UserGraphImage);
    EXPECT_FALSE(tree->IsExpanded(Find(tree, "Пути", "")));
    EXPECT_EQ(tree->GetImageList()->GetImageCount(), 3);
    // An empty name stands for the root here. It is not turned into "Прочие", which happens to
    // descriptions without a group when the tree is filled.
    EXPECT_EQ(tree->FindOrAddGroup(""), tree->GetRootItem());
    // A group that exists is returned, not added a second time.
    EXPECT_EQ(tree->FindOrAddGroup(L"Пути"), Find(tree, "Пути", ""));
    // Groups start collapsed, so without this the picture would not show the graphs of the group.
    tree->Expand(Find(tree, "Пути", ""));
    EXPECT_TRUE(CaptureScreen(CapturePath("graph-description-tree.png")));
}

TEST_F(GraphTree, OnlyGraphsCanBeSelected)
{
    Write(program / "a.xml", Description("Уровень", "Пути", "main"));
    // No description has this filter word, so the tree has nothing to select.
    VGraphTreeCtrl* empty = Make("nothing");
    EXPECT_FALSE(empty->HasSelectedGraph());
    empty->Destroy();

    VGraphTreeCtrl* tree = Make("main");
    const wxTreeItemId graph = Find(tree, "Пути", "Уровень");
    tree->SelectItem(graph);
    ASSERT_TRUE(tree->HasSelectedGraph());
    EXPECT_EQ(tree->GetSelectedDrawing()->GetName(), L"Уровень");
    // The item data keeps the full path of the file as a wide string. The cast is unchecked and
    // holds because this item is a graph.
    EXPECT_EQ(static_cast<VTreeItemGraph*>(tree->GetItemData(graph))->file, platform::ToWide(program / "a.xml"));
    // Choosing a group is refused and the selection stays on the graph, so commands that act on
    // the selected graph still have one.
    tree->SelectItem(Find(tree, "Пути", ""));
    EXPECT_EQ(tree->GetSelection(), graph);
    EXPECT_TRUE(tree->HasSelectedGraph());
}

// Three of the five files have something wrong: one is the second description of a graph, and two
// hold values that are not whole numbers. The tree is still built, and both graphs with the same
// name are listed.
TEST_F(GraphTree, DuplicatesAndBrokenDescriptionsAreLoggedAndTheRestShown)
{
    Write(program / "level.xml", Description("Уровень", "Пути", "main"));
    Write(program / "bad.xml", "<graphics name=\"Плохой\" filter=\"main\"><area rel_size=\"x\"/></graphics>");
    Write(user / "level.xml", Description("Уровень", "Пути", "main"));
    Write(user / "broken.xml", "<graphics name=\"Сломанный\" left_margin=\"1.5\"/>");
    Write(user / "other.xml", Description("Другой", "Пути", "main"));
    // The capture has to exist before the tree is made, because the errors are logged while the
    // tree is being filled.
    VLogCapture log;
    VGraphTreeCtrl* tree = Make("main");
    EXPECT_EQ(Texts(tree, Find(tree, "Пути", "")), (std::vector<std::string>{"Другой", "Уровень", "Уровень"}));
    // A program description that cannot be read is listed by its file name, as it has no usable
    // graph name. The user's broken.xml does not appear here.
    EXPECT_EQ(Texts(tree, Find(tree, "Неверные описания графиков", "")), (std::vector<std::string>{"bad.xml"}));
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 3u);
    // The message names the user's copy of the pair, not the program's.
    const std::string duplicate = "Дублируются названия графиков: Уровень (" + (user / "level.xml").string() + ")";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), duplicate), 1);

    // The broken program description is seen but cannot be chosen.
    tree->SelectItem(Find(tree, "Пути", "Другой"));
    // The selection stays on "Другой", the same way as when a group is chosen.
    tree->SelectItem(Find(tree, "Неверные описания графиков", "bad.xml"));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), wxString(L"Другой"));
}

TEST_F(GraphTree, DeleteAsksThenRemovesAndRefills)
{
    Write(user / "a.xml", Description("Уровень", "Пути", "main"));
    Write(user / "b.xml", Description("Шаблон", "Пути", "main"));
    VGraphTreeCtrl* tree = Make("main");
    tree->SelectItem(Find(tree, "Пути", "Уровень"));
    {
        // The block ends this recorder before the one that answers Yes is made.
        VModalDialogRecorder no(wxID_NO);
        tree->DeleteGraphFile();
        ASSERT_EQ(no.GetDialogs().size(), 1u);
        EXPECT_EQ(no.GetDialogs()[0].message, wxString(L"Удалить файл графика?"));
        EXPECT_EQ(no.GetDialogs()[0].title, wxString(L"Удаление"));
    }
    EXPECT_TRUE(fs::exists(user / "a.xml"));
    VModalDialogRecorder yes(wxID_YES);
    tree->DeleteGraphFile();
    EXPECT_FALSE(fs::exists(user / "a.xml"));
    // Update() is not called here: DeleteGraphFile() refills the tree itself.
    EXPECT_EQ(Graphs(tree), (std::vector<std::string>{"Пути/Шаблон"}));
}

TEST_F(GraphTree, ExportProposesTheNameAndAsksBeforeReplacing)
{
    const std::string text = Description("Уровень", "Пути", "main");
    Write(program / "level.xml", text);
    const fs::path target = user / "copy.xml";
    VGraphTreeCtrl* tree = Make("main");
    tree->SelectItem(Find(tree, "Пути", "Уровень"));
    std::vector<wxString> proposed;
    {
        VModalDialogRecorder chosen(Choose(target, &proposed));
        tree->ExportGraphFile();
        ASSERT_EQ(chosen.GetDialogs().size(), 1u);
        EXPECT_EQ(chosen.GetDialogs()[0].message, wxString(L"Экспортировать файл"));
    }
    ASSERT_EQ(proposed.size(), 3u);
    EXPECT_EQ(fs::path(proposed[0].utf8_string()), user);
    // The proposed file name is made from the graph's name, not from level.xml, the file it was
    // read from.
    EXPECT_EQ(proposed[1], wxString(L"Уровень.xml"));
    EXPECT_EQ(proposed[2], wxString(L"Файлы xml|*.xml"));
    EXPECT_TRUE(fs::exists(target));

    // Text that differs from the description makes it visible below whether the file was replaced.
    Write(target, "old");
    {
        // The file dialog gets the path and the question that follows gets No. Choose() alone
        // would answer that question with Yes.
        VModalDialogRecorder no([&](wxDialog* dialog)
                                { return dynamic_cast<wxFileDialog*>(dialog) ? Choose(target)(dialog) : wxID_NO; });
        tree->ExportGraphFile();
        ASSERT_EQ(no.GetDialogs().size(), 2u);
        EXPECT_EQ(no.GetDialogs()[1].message, wxString(L"Файл графика с таким именем уже существует. Заменить?"));
        EXPECT_EQ(no.GetDialogs()[1].title, wxString(L"Экспорт графика"));
    }
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    VModalDialogRecorder yes(Choose(target));
    tree->ExportGraphFile();
    std::ifstream replaced(target);
    // The export is an exact copy of the source file's text, not a description written anew.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), text);
}

TEST_F(GraphTree, ImportCopiesUnderTheCleanedFullPathAndRefills)
{
    // This lies beside the user's graphics folder, not in it, so the tree does not list the file
    // until it is imported.
    const fs::path outside = *home / "shared" / "a.xml";
    Write(outside, Description("Внешний", "Пути", "main"));
    VGraphTreeCtrl* tree = Make("main");
    EXPECT_TRUE(Graphs(tree).empty());
    std::string cleaned = outside.string();
    // The copy is named after the whole source path with slashes turned into underscores:
    // "/tmp/h/shared/a.xml" would become "_tmp_h_shared_a.xml". Files of the same name from
    // different folders thus do not replace each other.
    std::replace(cleaned.begin(), cleaned.end(), '/', '_');
    const fs::path target = user / cleaned;
    {
        VModalDialogRecorder chosen(Choose(outside));
        tree->ImportGraphFile();
        EXPECT_EQ(chosen.GetDialogs()[0].message, wxString(L"Импортировать файл"));
    }
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(Graphs(tree), (std::vector<std::string>{"Пути/Внешний"}));

    Write(target, "old");
    VModalDialogRecorder no([&](wxDialog* dialog)
                            { return dynamic_cast<wxFileDialog*>(dialog) ? Choose(outside)(dialog) : wxID_NO; });
    tree->ImportGraphFile();
    ASSERT_EQ(no.GetDialogs().size(), 2u);
    EXPECT_EQ(no.GetDialogs()[1].message,
              wxString(L"Файл графика с таким именем уже существует. Заменить на импортируемый?"));
    EXPECT_EQ(no.GetDialogs()[1].title, wxString(L"Импорт графика"));
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    // Still a single file: the refused import did not store a copy under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
}

TEST_F(GraphTree, NewAndEditOpenTheSetupDialogAndSelectTheSavedGraph)
{
    Write(user / "level.xml", Description("Уровень", "Пути", "station"));
    VGraphTreeCtrl* tree = Make("station");

    // The setup dialog as the user works it: the names it opened with, then the name and group typed and OK
    // pressed, or "Отмена".
    std::vector<wxString> opened;
    // The recorder's answer captures these by reference, so setting them between the steps changes
    // what the next dialog is given.
    wxString name;
    wxString group;
    bool ok = false;
    VModalDialogRecorder setupUser(
        [&](wxDialog* shown)
        {
            auto* setup = dynamic_cast<VGraphSetupDialog*>(shown);
            if (setup == nullptr)
                return static_cast<int>(wxID_NO);
            // The answer runs in place of the modal loop, so the dialog is shown here and its
            // events are pumped before its controls are used.
            setup->Show();
            PumpEvents();
            // The name is noted before it is overwritten, and also when the dialog is then
            // cancelled, so the list grows by one with each setup dialog.
            opened.push_back(setup->GetNameText());
            if (!ok)
                return static_cast<int>(wxID_CANCEL);
            dynamic_cast<wxTextCtrl*>(setup->FindWindow(VGraphSetupDialog::NameId))->SetValue(name);
            dynamic_cast<wxTextCtrl*>(setup->FindWindow(VGraphSetupDialog::GroupId))->SetValue(group);
            // The OK button gets a real press instead of the answer returning wxID_OK, so that the
            // dialog's own handling of OK runs. The return code below is the one which that left
            // behind.
            wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
            setup->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
            return setup->GetReturnCode();
        });

    tree->AddGraph();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], wxString(L"График"));
    // Cancelled: nothing written, the tree as it was.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
    EXPECT_EQ(Graphs(tree), (std::vector<std::string>{"Пути/Уровень"}));

    ok = true;
    name = L"Новый";
    group = L"Станции";
    tree->AddGraph();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(fs::exists(user / "Новый.xml"));
    // The new graph shows up in a tree made for "station", so the saved description carries that
    // filter word although the dialog was given only a name and a group.
    EXPECT_EQ(Graphs(tree), (std::vector<std::string>{"Пути/Уровень", "Станции/Новый"}));
    ASSERT_TRUE(tree->HasSelectedGraph());
    EXPECT_EQ(tree->GetSelectedDrawing()->GetName(), L"Новый");

    // AddGraph() left the new graph selected, so the one to edit has to be chosen first.
    tree->SelectItem(Find(tree, "Пути", "Уровень"));
    name = L"Уровень 2";
    group = L"Пути";
    tree->EditGraph();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], wxString(L"Уровень"));
    EXPECT_EQ(Graphs(tree), (std::vector<std::string>{"Пути/Уровень 2", "Станции/Новый"}));
    ASSERT_TRUE(tree->HasSelectedGraph());
    EXPECT_EQ(tree->GetSelectedDrawing()->GetName(), L"Уровень 2");
    // Still two files after the new name: editing replaced the old description and did not leave
    // it beside a third file.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 2);
}

TEST_F(GraphTree, UpdateFillsTheTreeAgain)
{
    VGraphTreeCtrl* tree = Make("main");
    EXPECT_TRUE(Graphs(tree).empty());
    Write(user / "late.xml", Description("Поздний", "", "main"));
    tree->Update();
    EXPECT_EQ(Graphs(tree), (std::vector<std::string>{"Прочие/Поздний"}));
    // Filling again with unchanged files must replace the items; if the old ones were kept, the
    // graph would be listed twice.
    tree->Update();
    EXPECT_EQ(Graphs(tree), (std::vector<std::string>{"Прочие/Поздний"}));
}
