// The dialog of the GORS administrative sections on the test display over the suite's database on the real server,
// with an export written by the passport test kit into a Cyrillic folder.

#include "brenk/gors/VConvertAdminSectionsFromGORSDialog.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/tests/PassportDialogTest.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <wx/button.h>
#include <wx/combobox.h>

#include <algorithm>

namespace
{
// Fixture for the road choice and the load. The window, folder, database and transaction come from
// the base; this class adds two roads and a one-row export.
class AdminSectionsDialogTest : public VPassportDialogTest
{
protected:
    AdminSectionsDialogTest() : VPassportDialogTest("выгрузка ГОР-С") {}
    void SetUp() override
    {
        EnsureWxStarted();
        // Roads '1' and '2' left by a run that broke off are removed first, or the inserts below
        // would add to them.
        Clean();
        // The distance ПЧ-5 belongs to road 2 alone, so the final join shows which road the load
        // went to. Its road id is looked up by code because the inserts do not set ids.
        VSuiteDatabase::Instance().Run(
            {"insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')",
             "insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')",
             "insert into adm_distantion (code, name, adm_road_id) select 'ПЧ-5', 'Д', id from adm_road where code "
             "= '2'"});
        OpenTheEditor();
        // The apostrophe in ПЧУ'1 would break a statement that pasted the value in unquoted.
        WriteGorsExport(folder / "kv_podr.xml",
                        {{{"H_ID_TYPE", "1"}, {"NPCH", "ПЧ-5"}, {"MEX", "ПЧУ'1"}, {"FIO_PODR", "Петров"}}});
    }
    void TearDown() override
    {
        VPassportDialogTest::TearDown();
        Clean();
    }
    static void Clean() { VSuiteDatabase::Instance().Run({"delete from adm_road where code in ('1', '2')"}); }
};
} // namespace

TEST_F(AdminSectionsDialogTest, LoadsTheChosenRoadIntoTheLentTransaction)
{
    VConvertAdminSectionsFromGORSDialog dialog(frame, platform::ToWide(folder), database, transaction);
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Загрузка БД ГОР-С"));
    std::vector<wxString> roads;
    for (unsigned i = 0; i < dialog.GetRoads()->GetCount(); ++i)
        roads.push_back(dialog.GetRoads()->GetString(i));
    // Sorted here, so the test does not depend on the order in which the dialog lists the roads.
    std::sort(roads.begin(), roads.end());
    EXPECT_EQ(roads, (std::vector<wxString>{L"1 - Первая", L"2 - Вторая"}));
    EXPECT_EQ(dialog.GetRoads()->GetSelection(), 0);
    int result = 0;
    dialog_test::RunModal(
        dialog,
        [&]
        {
            // Chosen by text, because the position of road 2 in the list is not fixed by the
            // checks above.
            dialog.GetRoads()->SetStringSelection(L"2 - Вторая");
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    int questions = 0;
    // The comma expression counts the call and then answers true, so the counter tells whether the
    // question was put at all.
    EXPECT_TRUE(dialog.LoadSections([&] { return ++questions, true; }));
    // Nothing was pending: no question, and the load waits in the transaction for the main window.
    EXPECT_EQ(questions, 0);
    ASSERT_NE(transaction->handle, 0u);
    // Still empty before the commit: the loaded row is pending in the lent transaction.
    EXPECT_TRUE(Rows("select code from adm_pchu").empty());
    database->Commit(*transaction);
    EXPECT_EQ(Rows("select c.code || ' ' || c.fio || ' ' || r.code from adm_pchu c join adm_distantion d on d.id = "
                   "c.adm_distantion_id join adm_road r on r.id = d.adm_road_id"),
              std::vector<std::string>{"ПЧУ'1 Петров 2"});
}
