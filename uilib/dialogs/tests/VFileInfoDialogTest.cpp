// The ride-file information dialog over test-kit rides: the tree of the scan with its blocks, a damaged file
// (a block of no size, a block without stamps) with a compressed block, the page it saves read back, the commands given by the caller and
// the ids it does not know.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "baselib/strlib/RussianCounts.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBlockHeader.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VCorrectTrailDialog.h"
#include "uilib/dialogs/VFileInfoDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Writes synthetic rides to a temporary folder, opens the information dialog on them and compares
// its tree, buttons, title and saved page with the file itself. The helpers at the top turn tree
// items into texts, so that the tests look lines up by wording and not by position. Expected block
// numbers come from reading the same file with VMainFile. Modal boxes opened by a command are
// answered by RunModal or a VModalDialogRecorder, which must exist before the button is pressed or
// the event is sent.
std::vector<std::wstring> Children(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    std::vector<std::wstring> texts;
    // The cookie keeps the place of the walk, so GetNextChild must get the same variable that
    // GetFirstChild filled.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        texts.push_back(tree.GetItemText(child).ToStdWstring());
    return texts;
}

// The child of the item whose text begins with the prefix; invalid when there is none.
wxTreeItemId Child(const wxTreeCtrl& tree, const wxTreeItemId& item, const std::wstring& prefix)
{
    wxTreeItemIdValue cookie;
    // rfind with position 0 can match at the start alone, which makes it a test for a prefix. The
    // first match wins, so a prefix shared by several children gives the topmost one.
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        if (tree.GetItemText(child).ToStdWstring().rfind(prefix, 0) == 0)
            return child;
    return {};
}

// Compares whole lines, so a longer line that merely contains the text does not count.
bool Holds(const std::vector<std::wstring>& lines, const std::wstring& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The block under the blocks group whose lines name the data type.
wxTreeItemId BlockOfType(const wxTreeCtrl& tree, const wxTreeItemId& group, std::uint32_t type)
{
    wxTreeItemIdValue cookie;
    // The block's lines are read from the tree and compared whole, so type 88 does not find the
    // block of type 888. With several blocks of one type, the first is returned.
    for (wxTreeItemId block = tree.GetFirstChild(group, cookie); block.IsOk(); block = tree.GetNextChild(group, cookie))
        if (Holds(Children(tree, block), L"Код параметра: " + std::to_wstring(type)))
            return block;
    return {};
}

// A block header of the data type with the flags and stored length, the stamps of 2024-03-05 10:20:30.
VBlockHeader Header(std::uint32_t type, std::uint32_t flags, std::uint32_t stored)
{
    VBlockHeader header;
    header.SetFrame();
    header.SetDataType(type);
    header.SetFlags(flags);
    header.SetStoredLength(stored);
    // Both stamps are filled whatever the flags are. The flags decide whether they count: the
    // block of type 888 below gets these stamps but not the flags for them, and the dialog shows
    // its creation date as not given.
    header.SetCreationTime(VDateTime(2024, 3, 5, 10, 20, 30));
    header.SetChangeTime(VDateTime(2024, 3, 5, 10, 20, 30));
    return header;
}

class FileInfoDialog : public testing::Test
{
protected:
    void SetUp() override { EnsureWxStarted(); }

    // Writes the ride under the name and gives its path in the form the dialog takes. The name may
    // contain a subfolder, which the tests create first.
    VFileName Write(testkit::VSyntheticRide& ride, const std::string& name)
    {
        const fs::path path = folder.Path() / name;
        ride.Write(path);
        return VFileName(platform::ToWide(path));
    }

    TempFolder folder;
};
} // namespace

// Checks a line ride and a station ride with the same steps. Fixed texts are compared for the ride
// itself, while the block texts are built from what VMainFile reads from the same file.
TEST_F(FileInfoDialog, ShowsTheRideAndEveryBlockOfItsFile)
{
    struct Case
    {
        std::string name;
        bool station;
        // Texts that must be among the lines directly under the root, in whatever order.
        std::vector<std::wstring> lines;
    };
    const std::vector<Case> cases = {
        {"main.c4f", false,
         {L"Направление/путь: 10101-1 (Москва - Тверь)", L"Границы поездки: 100 км 0 м - 110 км 0 м [10.1 км]",
          L"Направление движения: на нарастание", L"Тип проезда: Рабочий",
          L"Время начала поездки: 14.05.2025 09:30:00"}},
        {"station.s4f", true, {L"Станция: Депо (77)", L"Парк: Северный"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testkit::VSyntheticRide ride;
        // The ride must be turned into a station ride before Write, because the dialog sees the
        // written file and not this object.
        if (c.station)
            ride.SetStationRide(77, L"Депо", L"Северный");
        const VFileName path = Write(ride, c.name);
        VFileInfoDialog dialog(nullptr, path, nullptr);
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Информация о файле: ") + wxString(c.name));
        EXPECT_EQ(dialog.IsStationRide(), c.station);
        const wxTreeCtrl& tree = *dialog.GetTree();
        const wxTreeItemId root = tree.GetRootItem();
        EXPECT_EQ(tree.GetItemText(root).ToStdWstring(), path.GetFullName());
        const std::vector<std::wstring> lines = Children(tree, root);
        for (const std::wstring& line : c.lines)
            EXPECT_TRUE(Holds(lines, line)) << line;
        EXPECT_TRUE(tree.IsExpanded(root));

        // One item per block, in the order of the file, each with its place and size.
        VMainFile blocks;
        blocks.Open(path.GetFullName(), VFileOpenMode::Read);
        const std::size_t count = blocks.GetBlockCount();
        // Stops the test when the file has too few blocks, since block 0 is dereferenced below and
        // a nearly empty file would prove little about the listing.
        ASSERT_GT(count, 10u);
        const wxTreeItemId group = Child(tree, root, L"Измеренные параметры (всего записей: ");
        ASSERT_TRUE(group.IsOk());
        EXPECT_EQ(tree.GetItemText(group).ToStdWstring(),
                  L"Измеренные параметры (всего записей: " + std::to_wstring(count) + L")");
        EXPECT_FALSE(tree.IsExpanded(group));
        // The false argument counts direct children, so the lines below each block are not added
        // to the number of blocks.
        ASSERT_EQ(tree.GetChildrenCount(group, false), count);
        const VBlockEntry* first = blocks.GetBlock(0);
        // The entry's offset is where the header starts. The dialog shows where the data starts,
        // one header size further on.
        const std::uint64_t data = first->offset + VBlockHeader::Size;
        wxTreeItemIdValue cookie;
        const std::vector<std::wstring> block = Children(tree, tree.GetFirstChild(group, cookie));
        std::wostringstream hex;
        hex << std::hex << data;
        // The first two lines are checked by position, the place and then the type. The size and
        // the record count may stand anywhere among the lines. The hexadecimal form has small
        // letters and no leading zeros, as the stream writes it.
        EXPECT_EQ(block.at(0), L"Смещение в файле: 0x" + hex.str() + L" (" + std::to_wstring(data) + L")");
        EXPECT_EQ(block.at(1), L"Код параметра: " + std::to_wstring(first->copy.GetDataType()));
        EXPECT_TRUE(Holds(block, L"Полный размер данных: " + ByteCountText(first->copy.GetDataLength())));
        EXPECT_TRUE(Holds(block, L"Количество записей: " + std::to_wstring(first->copy.GetRecordCount())));

        const wxTreeItemId extra = Child(tree, root, L"Дополнительные параметры поездки");
        const std::vector<std::wstring> more = Children(tree, extra);
        EXPECT_TRUE(Holds(more, L"Количество кадров: " + std::to_wstring(ride.GetFrameCount())));
        // The length is not the difference of the borders: from 100 km to 110 km is 10 km, but the
        // ride is 10100 m long, shown above as 10.1 km.
        EXPECT_TRUE(Holds(more, L"Длина поездки: 10100 м"));
        // The comparison works both ways: the line must be there for the line ride and must be
        // absent for the station ride.
        EXPECT_EQ(Holds(more, L"Тип направления: 0 (Направление)"), !c.station);
        // The test-kit ride has gap lists and a pulse counter but no PPR counter, oversteps or system coordinate.
        EXPECT_TRUE(dialog.GetButton(VFileInfoDialog::ID_COMPLEX_JOINTS)->IsEnabled());
        EXPECT_FALSE(dialog.GetButton(VFileInfoDialog::ID_CAMERAS)->IsEnabled());
        EXPECT_FALSE(dialog.GetButton(VFileInfoDialog::ID_AVIKON_PICTURES)->IsEnabled());
        EXPECT_FALSE(dialog.GetButton(VFileInfoDialog::ID_TABLE_MEASUREMENTS)->IsEnabled());
        // Opening the dialog and reading the file must not count as a change, because the caller
        // learns from these two flags what it has to reload.
        EXPECT_FALSE(dialog.IsFileChanged());
        EXPECT_FALSE(dialog.IsDatabaseChanged());
    }
}

// Damages a written ride through VMainFile, checks what the tree says of each added block, then
// saves the page and takes its markup apart. The types 133, 888 and 889 serve to find the added
// blocks again.
TEST_F(FileInfoDialog, ADamagedFileShowsWhatItsBlocksLackAndItsPageReadsBack)
{
    testkit::VSyntheticRide ride;
    // The page escapes what the path holds.
    fs::create_directories(folder.Path() / "a&b");
    const VFileName path = Write(ride, "a&b/ride.c4f");
    std::size_t count = 0;
    {
        // The scope ends the writing object before the dialog opens the same file.
        VMainFile blocks;
        blocks.Open(path.GetFullName(), VFileOpenMode::ReadWrite);
        const std::uint8_t text[8] = {'n', 'o', 't', 'e', 0, 0, 0, 0};
        // A block of no size, then one whose header carries neither stamp.
        blocks.InsertBlockAnyType(Header(133, VBlockFlag::Base, 0), text, 0);
        blocks.InsertBlockAnyType(Header(888, VBlockFlag::RecordVersion, sizeof text), text, 1);
        // And a compressed block of 4000 zero bytes.
        VDataBlock packed;
        ASSERT_TRUE(packed.Create(889, VElementType::UnsignedChar, 4000, 4000, 1, 2, VBlockLayout::Records,
                                  VBlockCompression::Zstd));
        ASSERT_TRUE(packed.Write(blocks));
        // Counted after the insertions, so the number includes the block of no size.
        count = blocks.GetBlockCount();
    }
    VFileInfoDialog dialog(nullptr, path, nullptr);
    const wxTreeCtrl& tree = *dialog.GetTree();
    const wxTreeItemId group = Child(tree, tree.GetRootItem(), L"Измеренные параметры");
    // The heading counts the entries of the file, the unreadable one too, so it shows one more
    // than the items listed below it.
    EXPECT_EQ(tree.GetItemText(group).ToStdWstring(),
              L"Измеренные параметры (всего записей: " + std::to_wstring(count) + L")");
    // The block of no size cannot be read and has no item; the walk goes on.
    EXPECT_EQ(tree.GetChildrenCount(group, false), count - 1);
    EXPECT_FALSE(BlockOfType(tree, group, 133).IsOk());
    const wxTreeItemId unstamped = BlockOfType(tree, group, 888);
    ASSERT_TRUE(unstamped.IsOk());
    const std::vector<std::wstring> lines = Children(tree, unstamped);
    EXPECT_TRUE(Holds(lines, L"Дата создания блока: не указана"));
    // The two stamps are treated differently when missing: the creation date keeps its line with a
    // note, while the change date has no line at all.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::wstring& line) { return line.rfind(L"Дата изменения блока", 0) == 0; }),
              0);
    EXPECT_TRUE(Holds(lines, L"Полный размер данных: 8 байт"));
    EXPECT_TRUE(Holds(lines, L"Версия записи: 0"));
    const wxTreeItemId compressed = BlockOfType(tree, group, 889);
    ASSERT_TRUE(compressed.IsOk());
    const std::vector<std::wstring> packedLines = Children(tree, compressed);
    const auto stored = std::find_if(packedLines.begin(), packedLines.end(),
                                     [](const std::wstring& line) { return line.rfind(L"Размер на диске: ", 0) == 0; });
    ASSERT_NE(stored, packedLines.end());
    // The 17 skips the label "Размер на диске: ", and stoul stops at the space after the digits.
    // The compressed size is the library's affair, so the number is taken from the line and the
    // line is then rebuilt from it. The share is a whole number rounded down: 85 bytes of 4000
    // would give 8500 / 4000 = 2%.
    const std::size_t bytes = std::stoul(stored->substr(17));
    EXPECT_EQ(*stored, L"Размер на диске: " + std::to_wstring(bytes) + L" байт [" + std::to_wstring(bytes * 100 / 4000) +
                           L"%]");
    EXPECT_TRUE(Holds(packedLines, L"Алгоритм архивации: zstd"));
    EXPECT_TRUE(Holds(packedLines, L"Полный размер данных: 4000 байт"));
    EXPECT_TRUE(Holds(packedLines, L"Тип данных: unsigned char"));

    const fs::path target = folder.Path() / "info.html";
    wxString proposed;
    int result = 0;
    // Press returns only when the save is over, so the file chooser comes up inside this step and
    // is answered by the function passed last.
    RunModal(
        dialog, [&] { Press(dialog.GetButton(VFileInfoDialog::ID_SAVE_REPORT)); }, result,
        [&](wxDialog* shown)
        {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
            {
                // The proposed name must be read before SetFilename replaces it.
                proposed = chooser->GetFilename();
                chooser->SetDirectory(wxString(platform::ToWide(target.parent_path())));
                chooser->SetFilename(wxString(platform::ToWide(target.filename())));
            }
            // Boxes other than the chooser are answered with OK too, so that none of them holds up
            // the test.
            return int(wxID_OK);
        });
    EXPECT_EQ(proposed, "ride_fileInfo.html");
    std::ifstream in(target, std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The page begins with the UTF-8 byte order mark, which the binary reading above keeps.
    EXPECT_EQ(page.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(page.find("<title>Информация о файле: ride.c4f</title>"), std::string::npos);
    // The folder "a&b" must appear as "a&amp;b". The next check cannot match the escaped form,
    // because there the ampersand is followed by "amp;" and not by "b".
    EXPECT_NE(page.find("a&amp;b/ride.c4f</h4>"), std::string::npos);
    EXPECT_EQ(page.find("a&b"), std::string::npos);
    // The lines of a block are a list nested after the block's item.
    const std::string stamp = "<li>Дата создания блока: не указана</li>";
    const std::size_t at = page.find(stamp);
    ASSERT_NE(at, std::string::npos);
    // Walks backwards from the stamp line: the nearest "<ul>" opens the block's list, and the
    // nearest "</li>" before it closes the block's item. The text before that point must hold the
    // item of the blocks group, which shows that the block lies below it.
    const std::size_t list = page.rfind("<ul>", at);
    const std::size_t item = page.rfind("</li>", list);
    ASSERT_NE(item, std::string::npos);
    EXPECT_NE(page.substr(0, item).rfind("<li>Измеренные параметры"), std::string::npos);
    EXPECT_FALSE(dialog.IsFileChanged());
}

// Gives the dialog one command and runs it twice, returning false and then true. That result alone
// tells the dialog whether the file was changed and has to be scanned again.
TEST_F(FileInfoDialog, CommandsOfTheCallerRunOnTheFileAndAChangeScansItAgain)
{
    testkit::VSyntheticRide ride;
    const VFileName path = Write(ride, "ride.c4f");
    struct Case
    {
        const char* name;
        bool changes;
    };
    for (const Case& c : {Case{"unchanged", false}, Case{"changed", true}})
    {
        SCOPED_TRACE(c.name);
        // Declared before the dialog because the command refers to it, and so it has to outlive
        // the dialog that calls the command.
        std::vector<std::wstring> called;
        VFileInfoCommands commands;
        commands.correctGaps = [&](wxWindow* parent, const VFileName& file, boost::shared_ptr<VIBDatabase>)
        {
            EXPECT_NE(parent, nullptr);
            called.push_back(file.GetFullName());
            return c.changes;
        };
        VFileInfoDialog dialog(nullptr, path, nullptr, commands);
        wxButton* gaps = dialog.GetButton(VFileInfoDialog::ID_CORRECT_GAPS);
        // Oversteps are not given: that button stays off whatever the file holds.
        EXPECT_FALSE(dialog.GetButton(VFileInfoDialog::ID_CORRECT_OVERSTEPS)->IsEnabled());
        ASSERT_TRUE(gaps->IsEnabled());
        wxTreeCtrl& tree = *dialog.GetTree();
        // An item that no scan would produce serves as a marker. It survives when the tree is left
        // alone and vanishes when the tree is built again.
        tree.AppendItem(tree.GetRootItem(), "stale");
        Press(gaps);
        // Comparing the whole list checks the path and also that one press calls the command once.
        EXPECT_EQ(called, std::vector<std::wstring>{path.GetFullName()});
        EXPECT_EQ(dialog.IsFileChanged(), c.changes);
        EXPECT_EQ(Holds(Children(tree, tree.GetRootItem()), L"stale"), !c.changes);
    }

    VFileInfoDialog without(nullptr, path, nullptr);
    EXPECT_FALSE(without.GetButton(VFileInfoDialog::ID_CORRECT_GAPS)->IsEnabled());
    EXPECT_FALSE(without.GetButton(VFileInfoDialog::ID_IMPORT_MEASUREMENTS)->IsEnabled());
    // Scanning again by hand sets the file flag even though no command ran, while the database
    // flag stays off.
    Press(without.GetButton(VFileInfoDialog::ID_RESCAN));
    EXPECT_TRUE(without.IsFileChanged());
    EXPECT_FALSE(without.IsDatabaseChanged());
}

// Renames a ride through the correction dialog and checks that the information dialog follows the
// file to its new name. The Cyrillic letters and the spaces, in the folder as well as in the name,
// go through each conversion on the way.
TEST_F(FileInfoDialog, TheCorrectionRenamesTheRideToACyrillicNameWithASpace)
{
    fs::create_directories(folder.Path() / "Поездки 1");
    testkit::VSyntheticRide ride;
    const VFileName path = Write(ride, "Поездки 1/Тележка 1_12345_1_поездка.c4f");
    const fs::path renamed = folder.Path() / "Поездки 1" / "Тележка 2_12345_1_поездка.c4f";
    VFileInfoDialog dialog(nullptr, path, nullptr);
    // The correction dialog renames and saves inside its own loop.
    VModalDialogRecorder boxes(
        [](wxDialog* shown)
        {
            auto* correction = dynamic_cast<VCorrectTrailDialog*>(shown);
            if (correction == nullptr)
                return int(wxID_OK);
            // The function runs before the correction dialog is shown, so its steps are queued.
            // They run once the dialog's own loop handles events, which wxID_NONE below allows by
            // not answering in its place.
            correction->CallAfter(
                [correction]
                {
                    correction->GetRenameCheck()->SetValue(true);
                    Type(correction->GetNewNameField(), "Тележка 2_12345_1_поездка.c4f");
                    Press(correction->GetSaveButton());
                    // When the save leaves the dialog open, for instance after a refused name,
                    // this ends its loop, and the test fails at the checks below instead of
                    // hanging.
                    if (correction->IsModal())
                        correction->EndModal(wxID_ABORT);
                });
            return int(wxID_NONE);
        });
    Press(dialog.GetButton(VFileInfoDialog::ID_CORRECT_INFO));
    // A message box from a failed rename would be recorded as a second dialog.
    ASSERT_EQ(boxes.GetDialogs().size(), 1u) << "the correction dialog alone";
    EXPECT_TRUE(fs::exists(renamed));
    EXPECT_FALSE(fs::exists(platform::ToPath(path.GetFullName())));
    // The root text and the title must both come from the new path, since the old file no longer
    // exists.
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetRootItem()).ToStdWstring(),
              platform::ToWide(renamed));
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Информация о файле: Тележка 2_12345_1_поездка.c4f"));
    // A rename counts as a change of the database even though the dialog was opened without one.
    EXPECT_TRUE(dialog.IsDatabaseChanged());
}

// Sends the menu event directly, without opening a menu, and follows the statement from the choice
// of a file to its failure.
TEST_F(FileInfoDialog, AStatementOfItsMenusIsBuiltAndItsErrorShown)
{
    testkit::VSyntheticRide ride;
    const VFileName path = Write(ride, "ride.c4f");
    VFileInfoDialog dialog(nullptr, path, nullptr);
    EXPECT_TRUE(dialog.GetButton(VFileInfoDialog::ID_TABLE_OTHER)->IsEnabled());
    VModalDialogRecorder boxes;
    // The repair estimation of a ride that the repair program never estimated.
    wxCommandEvent chosen(wxEVT_MENU, 1051);
    // ProcessEvent returns after the handler has finished, so both boxes are already recorded when
    // they are counted.
    dialog.GetEventHandler()->ProcessEvent(chosen);
    // The save dialog, then the box of the failed build.
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[1].title, wxString::FromUTF8("Ошибка при построении отчета"));
    EXPECT_EQ(boxes.GetDialogs()[1].message, wxString::FromUTF8("Не доступен параметр: Результат оценки ремонта"));
    // A statement that could not be built must leave the file flag alone.
    EXPECT_FALSE(dialog.IsFileChanged());
}

// Buttons and menu items have handlers of their own, and each names an unknown id in its own
// wording.
TEST_F(FileInfoDialog, IdsItDoesNotKnowAreNamedInABox)
{
    testkit::VSyntheticRide ride;
    VFileInfoDialog dialog(nullptr, Write(ride, "ride.c4f"), nullptr);
    struct Case
    {
        wxEventType type;
        int id;
        const char* message;
    };
    // The id 1052 follows directly after 1051, which the test above uses as a known statement, so
    // it checks the edge of the known range. The 999 lies well outside it.
    for (const Case& c : {Case{wxEVT_BUTTON, 99, "Button id 99"}, Case{wxEVT_MENU, 999, "Menu item id 999"},
                          Case{wxEVT_MENU, 1052, "Menu item id 1052"}})
    {
        SCOPED_TRACE(c.message);
        // A new recorder for each case, so that the count starts from zero.
        VModalDialogRecorder boxes;
        wxCommandEvent event(c.type, c.id);
        dialog.GetEventHandler()->ProcessEvent(event);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].message, c.message);
    }
}
