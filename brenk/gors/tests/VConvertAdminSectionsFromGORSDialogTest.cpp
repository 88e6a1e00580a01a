// The dialog of the GORS administrative sections on the test display over the suite's database on the real server,
// with an export written by the passport test kit into a Cyrillic folder.

#include "brenk/gors/VConvertAdminSectionsFromGORSDialog.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>

#include <algorithm>

namespace
{
class AdminSectionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        Clean();
        VSuiteDatabase::Instance().Run(
            {"insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')",
             "insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')",
             "insert into adm_distantion (code, name, adm_road_id) select 'ПЧ-5', 'Д', id from adm_road where code "
             "= '2'"});
        database = VSuiteDatabase::Instance().Connect();
        std::filesystem::create_directories(folder);
        WriteGorsExport(folder / "kv_podr.xml",
                        {{{"H_ID_TYPE", "1"}, {"NPCH", "ПЧ-5"}, {"MEX", "ПЧУ'1"}, {"FIO_PODR", "Петров"}}});
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
    }
    void TearDown() override
    {
        // A set-up that the server refused (the server restarting under the test) stopped before the window or the
        // connection was made.
        DestroyMadeWindow(frame);
        if (database)
        {
            if (transaction->handle != 0)
                database->Rollback(*transaction);
            database->Disconnect();
        }
        Clean();
    }
    static void Clean() { VSuiteDatabase::Instance().Run({"delete from adm_road where code in ('1', '2')"}); }
    std::vector<std::string> Rows(const char* sql)
    {
        VIBTransaction reading;
        database->StartTransaction(reading);
        VIBDataHandlerParameter result;
        database->ExecuteQuery(reading, sql, result);
        database->Commit(reading);
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < result.GetRowCount(); ++row)
            rows.push_back(WStringToUtf8(ReadText(result, row, 0)));
        return rows;
    }

    TempFolder root;
    std::filesystem::path folder = root.Path() / "выгрузка ГОР-С";
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
};
} // namespace

TEST_F(AdminSectionsDialogTest, LoadsTheChosenRoadIntoTheLentTransaction)
{
    VConvertAdminSectionsFromGORSDialog dialog(frame, platform::ToWide(folder), database, transaction);
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Загрузка БД ГОР-С"));
    std::vector<wxString> roads;
    for (unsigned i = 0; i < dialog.GetRoads()->GetCount(); ++i)
        roads.push_back(dialog.GetRoads()->GetString(i));
    std::sort(roads.begin(), roads.end());
    EXPECT_EQ(roads, (std::vector<wxString>{L"1 - Первая", L"2 - Вторая"}));
    EXPECT_EQ(dialog.GetRoads()->GetSelection(), 0);
    int result = 0;
    dialog_test::RunModal(
        dialog,
        [&]
        {
            dialog.GetRoads()->SetStringSelection(L"2 - Вторая");
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    int questions = 0;
    EXPECT_TRUE(dialog.LoadSections([&] { return ++questions, true; }));
    // Nothing was pending: no question, and the load waits in the transaction for the main window.
    EXPECT_EQ(questions, 0);
    ASSERT_NE(transaction->handle, 0u);
    EXPECT_TRUE(Rows("select code from adm_pchu").empty());
    database->Commit(*transaction);
    EXPECT_EQ(Rows("select c.code || ' ' || c.fio || ' ' || r.code from adm_pchu c join adm_distantion d on d.id = "
                   "c.adm_distantion_id join adm_road r on r.id = d.adm_road_id"),
              std::vector<std::string>{"ПЧУ'1 Петров 2"});
}
