// The ride information dialog over rides that the fixture registers in a suite database with the test
// passport: the tree it fills, a ride it cannot find, and the page it saves, read back from the file.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <boost/make_shared.hpp>
#include <wx/filedlg.h>
#include <wx/treectrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VTrailInfoDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// The apostrophe is deliberate test data: the name is looked up in the database, where an
// unescaped quote would end the SQL string early. The insert below writes it doubled for the same
// reason.
const std::wstring Ride = L"ride'1.c4f";

// Collects the texts of the direct children only, in the order of the tree. The cookie carries the
// position from GetFirstChild to GetNextChild, so both need the same variable. An item without
// children gives an empty vector.
std::vector<std::wstring> Children(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    std::vector<std::wstring> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        texts.push_back(tree.GetItemText(child).ToStdWstring());
    return texts;
}

class TrailInfoDialog : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        // The statements run in this order: the two ride ids are cleared before they are inserted,
        // and the result rows that refer to ride 901 come after it. The two operator marks and the
        // one twist are the counts expected in the tree.
        for (const char* sql :
             {"delete from msr_trail where id in (901, 902)",
              "insert into msr_trail (id, adm_way_id, filename, nvps, date_trail, start_km, start_m, end_km, end_m, "
              "enu_type_of_trail_id, enu_tsp_515_id, enu_crv_instruction_id, prog_version) values (901, 1, "
              "'ride''1.c4f', 'ВПС <5>', '2025-05-14 09:30:15', 1, 100, 12, 500, 1, 3, 2, '<b>v1</b> & co')",
              // An instruction the database does not know: the ride counts as not found.
              "insert into msr_trail (id, adm_way_id, filename, enu_type_of_trail_id, enu_tsp_515_id, "
              "enu_crv_instruction_id) values (902, 1, 'unknown.c4f', 0, 9, 1)",
              "insert into msr_opmark (msr_trail_id, abscoord) values (901, 10)",
              "insert into msr_opmark (msr_trail_id, abscoord) values (901, 20)",
              "insert into msr_per_tel (msr_trail_id, abscoord) values (901, 30)"})
            Exec(sql);
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    boost::shared_ptr<VIBDatabase> database;
};

TEST_F(TrailInfoDialog, ShowsTheRideAndTheRowCountsOfItsResults)
{
    VTrailInfoDialog dialog(nullptr, database, Ride);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Информация о проезде: ride'1.c4f"));
    const wxTreeCtrl& tree = *dialog.GetTree();
    const wxTreeItemId root = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(root), wxString(Ride));
    std::vector<std::wstring> lines = Children(tree, root);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], L"Направление/путь: 12345-1 (Москва - Петушки)");
    // The stamp as the database layer writes it.
    EXPECT_EQ(lines[1].rfind(L"Дата проезда: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(L"09:30:15"), std::wstring::npos) << lines[1];
    EXPECT_EQ(lines[3], L"Границы проезда: 1 км 100 м - 12 км 500 м");
    // The tree shows the markup characters as they are stored. They are escaped only when the page
    // is saved.
    EXPECT_EQ(lines[4], L"Версия программы: <b>v1</b> & co");
    EXPECT_EQ(lines[5], L"ID проезда: 901");
    EXPECT_EQ(lines[6], L"Инструкция по расшифровке: ЦП-617");
    // The row stores only the ids 3, 2 and 1 for the two instructions and the ride type, and the
    // dialog has to turn them into the names expected here.
    EXPECT_EQ(lines[7], L"Инструкция по оценке кривых: ЦДИ-436/р");
    EXPECT_EQ(lines[8], L"Тип проезда: Контрольный");
    EXPECT_EQ(lines[9], L"ВПС: ВПС <5>");
    EXPECT_EQ(lines[10], L"Измерительная информация");

    wxTreeItemIdValue cookie;
    // Children() returns texts only, so the node is searched again to get its id. The loop stops
    // at the matching text or, if there is none, at an invalid item.
    wxTreeItemId counts = tree.GetFirstChild(root, cookie);
    while (counts.IsOk() && tree.GetItemText(counts) != wxString::FromUTF8("Измерительная информация"))
        counts = tree.GetNextChild(root, cookie);
    const std::vector<std::wstring> rows = Children(tree, counts);
    // Of the 34 kinds, body twists and planned-speed sections are left out without rows.
    EXPECT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows.front(), L"Отступления: 0 записей");
    // Kinds without rows are still listed with a zero, apart from the two that are left out.
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"Оценка километров: 0 записей"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"Метки оператора: 2 записей"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"Перекосы на базе тележки: 1 записей"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), L"Перекосы на базе кузова: 0 записей"), rows.end());
    EXPECT_TRUE(tree.IsExpanded(root));
    EXPECT_FALSE(tree.IsExpanded(counts));
}

TEST_F(TrailInfoDialog, ARideThatIsNotFoundIsReportedWithTheRootAlone)
{
    for (const std::wstring& name : {std::wstring(L"missing.c4f"), std::wstring(L"unknown.c4f")})
    {
        SCOPED_TRACE(name);
        // The dialog reports the missing ride from its constructor, so the recorder has to be in
        // place before the dialog is built. One name has no row at all, while the other has row
        // 902 with the unknown instruction 9, and both end in the same message.
        VModalDialogRecorder boxes;
        VTrailInfoDialog dialog(nullptr, database, name);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString::FromUTF8("Ошибка при получении информации"));
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Информация о поездке не найдена в базе"));
        // The count does not include the item it is asked for, so 0 means that the root stands
        // alone.
        EXPECT_EQ(dialog.GetTree()->GetChildrenCount(dialog.GetTree()->GetRootItem()), 0u);
    }
}

TEST_F(TrailInfoDialog, SavesTheTreeAsAnEscapedPageOrSaysWhyNot)
{
    TempFolder folder;
    VTrailInfoDialog dialog(nullptr, database, Ride);
    struct Case
    {
        fs::path target;
        bool written;
    };
    for (const Case& c :
         {Case{folder.Path() / "info.html", true}, Case{folder.Path() / "missing" / "info.html", false}})
    {
        SCOPED_TRACE(c.target.string());
        wxString proposed;
        int result = 0;
        // The last callback answers each box the dialog shows. The file chooser is first pointed
        // at the target of this case, and any other box, such as the error message, is simply
        // confirmed.
        const auto boxes = RunModal(
            dialog, [&] { Press(dialog.GetSaveButton()); }, result,
            [&](wxDialog* shown)
            {
                if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                {
                    // The proposed name is read before SetFilename replaces it. It is the ride's
                    // name with ".c4f" dropped and "_trailInfo.html" added.
                    proposed = chooser->GetFilename();
                    chooser->SetDirectory(wxString(platform::ToWide(c.target.parent_path())));
                    chooser->SetFilename(wxString(platform::ToWide(c.target.filename())));
                }
                return int(wxID_OK);
            });
        EXPECT_EQ(proposed, "ride'1_trailInfo.html");
        if (!c.written)
        {
            EXPECT_FALSE(fs::exists(c.target));
            // Box 0 is the file chooser, so the error message is box 1. The size is asserted first
            // because the next line indexes the vector.
            ASSERT_GE(boxes.size(), 2u);
            EXPECT_TRUE(boxes[1].message.StartsWith(wxString::FromUTF8("Не удалось сохранить файл: ")));
            continue;
        }
        // Binary mode keeps the byte order mark and the \r\n line ends exactly as written, and
        // both are compared below.
        std::ifstream in(c.target, std::ios::binary);
        const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(page.rfind("\xEF\xBB\xBF", 0), 0u);
        EXPECT_NE(page.find("<title>Информация о файле: ride'1.c4f</title>"), std::string::npos);
        EXPECT_NE(page.find("<h4>ride'1.c4f</h4>"), std::string::npos);
        // The stored "<b>v1</b> & co" must arrive with its angle brackets and ampersand as
        // entities, so that a browser shows the text and does not apply the tag.
        EXPECT_NE(page.find("<li>Версия программы: &lt;b&gt;v1&lt;/b&gt; &amp; co</li>"), std::string::npos);
        // The counts are a list nested after the item that holds them.
        EXPECT_NE(page.find("<li>Измерительная информация</li>\r\n\t<ul>\r\n\t<li>Отступления: 0 записей</li>"),
                  std::string::npos);
        // No raw tag from the data may be left anywhere on the page. The check works because the
        // page uses no <b> of its own.
        EXPECT_EQ(page.find("<b>"), std::string::npos);
    }
}
} // namespace
