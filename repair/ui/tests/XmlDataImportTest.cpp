// The command "Импорт данных" over a suite database on the real server, on the test display: the file chosen in
// its dialog, the questions of the file answered in their boxes, the progress window's cancel pressed, and the
// repair projects the file inserts read back.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "baselib/digest/Base64.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "repair/ui/XmlDataImport.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/VProgressShowDelay.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
const char* const Projects = R"X(<?xml version="1.0" encoding="UTF-8"?>
<import>
  <command sql="insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, name) values (901, 1, 10, 0, 12, 0, '2024-05-01', 'Первый')"/>
  <command_part_1 confirm="Добавить ремонты?" sql="insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, name) values ">
    <command_part_2 sql="(902, 1, 20, 0, 21, 0, '2024-06-01', 'Второй')"/>
    <command_part_2 sql="(903, 1, 30, 0, 31, 0, '2024-07-01', 'Третий')"/>
  </command_part_1>
  <command confirm="Записать проект?" sql="update repair_project set html = ? where id = 901" blob="data:image/png;base64,%BLOB%">
    <command sql="update repair_project set pms = 5 where id = 901"/>
  </command>
</import>)X";

class ImportXml : public AprinfoDb
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        AprinfoDb::SetUp();
        Exec("DELETE FROM repair_project");
        database = boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {});
    }

    // The repair projects as "id name html pms".
    std::vector<std::wstring> Rows()
    {
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        VIBDataHandlerParameter result;
        db.ExecuteQuery(transaction,
                        "select id || ' ' || name || ' ' || coalesce(cast(html as varchar(100)), '-') || ' ' || "
                        "coalesce(pms, '-') from repair_project order by id",
                        result);
        db.Commit(transaction);
        std::vector<std::wstring> rows;
        for (size_t row = 0; row < result.GetRowCount(); ++row)
            rows.push_back(ReadText(result, row, 0));
        return rows;
    }

    fs::path Write(std::string text)
    {
        const std::string marker = "%BLOB%";
        if (const size_t at = text.find(marker); at != std::string::npos)
            text.replace(at, marker.size(), Base64Encode("<p>plan 1</p>"));
        return folder.Write("импорт данных.xml", text);
    }

    // Runs the command with the file dialog answered by the path (cancelled when empty) and every other box by
    // the answer; the boxes shown after the file dialog.
    bool Import(const fs::path& path, const VModalDialogRecorder::Answer& answer = {})
    {
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                {
                    wildcard = chooser->GetWildcard();
                    if (path.empty())
                        return int(wxID_CANCEL);
                    chooser->SetPath(wxString(platform::ToWide(path)));
                    return int(wxID_OK);
                }
                return answer ? answer(shown) : int(wxID_YES);
            });
        const bool imported = ImportXmlData(nullptr, database);
        shown = boxes.GetDialogs();
        EXPECT_FALSE(shown.empty());
        if (!shown.empty())
        {
            EXPECT_EQ(shown.front().title, wxString::FromUTF8("Открыть файл..."));
            shown.erase(shown.begin());
        }
        EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
        return imported;
    }

    std::vector<wxString> Titles() const
    {
        std::vector<wxString> titles;
        for (const VShownDialog& box : shown)
            titles.push_back(box.title);
        return titles;
    }

    TempFolder folder;
    boost::shared_ptr<VIBDatabase> database;
    wxString wildcard;
    std::vector<VShownDialog> shown;
};

const std::vector<std::wstring> AllProjects{L"901 Первый <p>plan 1</p> 5.000000000000000", L"902 Второй - -",
                                            L"903 Третий - -"};
} // namespace

TEST_F(ImportXml, EveryStatementOfTheChosenFileIsCommitted)
{
    EXPECT_TRUE(Import(Write(Projects)));
    EXPECT_EQ(wildcard, wxString::FromUTF8("Файлы XML (*.xml)|*.xml"));
    EXPECT_EQ(Rows(), AllProjects);
    ASSERT_EQ(Titles(),
              (std::vector<wxString>{wxString::FromUTF8("Подтверждение"), wxString::FromUTF8("Подтверждение")}));
    // Each question shows the statements that the answer lets run.
    EXPECT_EQ(shown[0].message.ToStdWstring(),
              L"Добавить ремонты?\n\nБудут выполнены команды SQL:\n"
              L"insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, name) values "
              L"(902, 1, 20, 0, 21, 0, '2024-06-01', 'Второй')\n"
              L"insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, name) values "
              L"(903, 1, 30, 0, 31, 0, '2024-07-01', 'Третий')");
    EXPECT_EQ(shown[1].message.ToStdWstring(), L"Записать проект?\n\nБудут выполнены команды SQL:\n"
                                               L"update repair_project set html = ? where id = 901");
    EXPECT_TRUE(shown[1].style & wxYES_NO);
}

TEST_F(ImportXml, ARefusedQuestionSkipsItsElementAndWhatLiesBelow)
{
    const auto refuseProject = [](wxDialog* box)
    {
        const wxString message = dynamic_cast<wxMessageDialogBase*>(box)->GetMessage();
        return message.StartsWith(wxString::FromUTF8("Записать проект?")) ? int(wxID_NO) : int(wxID_YES);
    };
    EXPECT_TRUE(Import(Write(Projects), refuseProject));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"901 Первый - -", L"902 Второй - -", L"903 Третий - -"}));
}

// The third statement breaks the section check: the two before it are taken back, and the box says so.
TEST_F(ImportXml, AFailingStatementLeavesNothingOfTheFile)
{
    std::string text = Projects;
    const std::string good = "(903, 1, 30, 0, 31, 0,";
    text.replace(text.find(good), good.size(), "(903, 1, 31, 0, 30, 0,");
    EXPECT_FALSE(Import(Write(text)));
    EXPECT_TRUE(Rows().empty());
    ASSERT_EQ(Titles(), (std::vector<wxString>{wxString::FromUTF8("Подтверждение"), wxString::FromUTF8("Ошибка")}));
    const std::wstring message = shown[1].message.ToStdWstring();
    EXPECT_NE(message.find(L"Команда импорта не выполнена. Импорт отменён, данные файла не сохранены."),
              std::wstring::npos)
        << message;
    EXPECT_NE(message.find(L"REPAIR_PROJECT"), std::wstring::npos) << message;
    EXPECT_NE(message.find(L"(903, 1, 31, 0, 30, 0, '2024-07-01', 'Третий')"), std::wstring::npos) << message;
}

// The user presses "Отмена" of the progress window while the first question is open: the import stops before the
// next element, takes back the first statement and tells the cancel in a box of its own. The question comes before
// the import has lasted long enough to show its progress window as well: it goes over the window, shown for it.
TEST_F(ImportXml, ACancelTakesBackWhatRan)
{
    const auto cancelAtQuestion = [](wxDialog* box)
    {
        if (box->GetTitle() == wxString::FromUTF8("Подтверждение"))
        {
            auto* progress = dynamic_cast<VProgressWindow*>(box->GetParent());
            EXPECT_NE(progress, nullptr);
            if (progress != nullptr)
            {
                EXPECT_TRUE(progress->IsShown());
                EXPECT_EQ(progress->GetTitle(), wxString::FromUTF8("Импорт данных"));
                // The user sees the window before pressing its button.
                PumpEvents();
                dialog_test::Press(progress->GetCancelButton());
            }
        }
        return int(wxID_YES);
    };
    for (const std::chrono::milliseconds delay : {std::chrono::milliseconds::zero(),
                                                  std::chrono::milliseconds(std::chrono::minutes(10))})
    {
        SCOPED_TRACE(delay.count());
        const VProgressShowDelay shownAfter(delay);
        EXPECT_FALSE(Import(Write(Projects), cancelAtQuestion));
        EXPECT_TRUE(Rows().empty());
        ASSERT_EQ(Titles(), (std::vector<wxString>{wxString::FromUTF8("Подтверждение"), wxString::FromUTF8("Вопрос"),
                                                   wxString::FromUTF8("Сообщение")}));
        EXPECT_EQ(shown[2].message,
                  wxString::FromUTF8("Импорт данных прерван пользователем. Данные файла не сохранены."));
        EXPECT_TRUE(shown[2].style & wxICON_INFORMATION);
    }
}

TEST_F(ImportXml, NoFileChosenRunsNothing)
{
    EXPECT_FALSE(Import({}));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ImportXml, AFileThatIsNotXmlIsToldAndRunsNothing)
{
    const fs::path path = Write("<import><command sql=\"insert into repair_project (id, adm_way_id) values (1, 1)\">");
    EXPECT_FALSE(Import(path));
    ASSERT_EQ(Titles(), (std::vector<wxString>{wxString::FromUTF8("Ошибка")}));
    EXPECT_TRUE(shown[0].message.StartsWith(wxString::FromUTF8("Ошибка при загрузке XML: ")));
    EXPECT_TRUE(Rows().empty());
}
