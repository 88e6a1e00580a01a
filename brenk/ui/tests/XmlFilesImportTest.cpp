// The command "Импорт из XML" of the database editor over the suite's database on the real server: command files in
// a Cyrillic folder, run in the shared transaction, their questions and error boxes answered on the test display.

#include "brenk/ui/XmlFilesImport.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/ui/tests/SharedTransactionFixture.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <wx/filedlg.h>

#include <chrono>

namespace
{
const char* const TwoRoads = R"X(<?xml version="1.0" encoding="UTF-8"?>
<import>
  <command sql="insert into ADM_ROAD (code, name) values ('Q-1', 'Первая')"/>
  <command_part_1 confirm="Добавить дороги?" sql="insert into ADM_ROAD (code, name) values ">
    <command_part_2 sql="('Q-2', 'Вторая')"/>
  </command_part_1>
</import>)X";

const char* const QuestionInTheMiddle = R"X(<?xml version="1.0" encoding="UTF-8"?>
<import>
  <command sql="insert into ADM_ROAD (code, name) values ('Q-1', 'Первая')"/>
  <command confirm="Добавить дорогу?" sql="insert into ADM_ROAD (code, name) values ('Q-2', 'Вторая')"/>
  <command sql="insert into ADM_ROAD (code, name) values ('Q-3', 'Третья')"/>
  <command sql="insert into ADM_ROAD (code, name) values ('Q-4', 'Четвёртая')"/>
</import>)X";

const char* const MoreRoads = R"X(<?xml version="1.0" encoding="UTF-8"?>
<import>
  <command sql="insert into ADM_ROAD (code, name) values ('Q-3', 'Третья')"/>
</import>)X";

const char* const Failing = R"X(<?xml version="1.0" encoding="UTF-8"?>
<import>
  <command sql="insert into ADM_ROAD (code, name) values ('Q-4', 'Четвёртая')"/>
  <command sql="insert into NO_SUCH_TABLE values (1)"/>
</import>)X";

class XmlImportTest : public SharedTransactionTest
{
protected:
    std::wstring Write(const std::string& name, const std::string& text)
    {
        return platform::ToWide(folder.Write(name, text));
    }

    // The main window's question as a test answers it: with its own steps, counted.
    VConfirmPendingChanges Pending(std::function<bool()> answer)
    {
        return [this, answer]
        {
            ++questions;
            return answer();
        };
    }

    std::vector<wxString> Titles(const VModalDialogRecorder& boxes) const
    {
        std::vector<wxString> titles;
        for (const VShownDialog& box : boxes.GetDialogs())
            titles.push_back(box.title);
        return titles;
    }

    TempFolder folder;
    int questions = 0;
};
} // namespace

TEST_F(XmlImportTest, TheChosenFileRunsInTheSharedTransactionAndIsNotCommitted)
{
    const std::wstring path = Write("дороги для импорта.xml", TwoRoads);
    wxString wildcard;
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
            {
                wildcard = chooser->GetWildcard();
                chooser->SetPath(wxString(path));
                return int(wxID_OK);
            }
            return int(wxID_YES);
        });
    EXPECT_TRUE(ImportChosenXmlFiles(frame, database, transaction, Pending([] { return true; })));
    EXPECT_EQ(wildcard, wxString(L"Файлы XML (*.xml)|*.xml"));
    EXPECT_EQ(Titles(boxes), (std::vector<wxString>{L"Открыть файл...", L"Подтверждение"}));
    // Nothing was pending: nobody was asked about it.
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Held(), (std::vector<std::string>{"Q-1|Первая", "Q-2|Вторая"}));
    EXPECT_EQ(Committed(), std::vector<std::string>{});
}

// A file that does not load stops the import before the files run; a failing statement takes back the files before
// it as well.
TEST_F(XmlImportTest, AFailingFileLeavesNothingOfTheImport)
{
    const std::wstring good = Write("первый.xml", TwoRoads);
    const std::wstring failing[] = {Write("с ошибкой.xml", Failing), Write("не XML.xml", "<import><command")};
    for (const std::wstring& bad : failing)
    {
        SCOPED_TRACE(WStringToString(bad));
        VModalDialogRecorder boxes(wxID_YES);
        EXPECT_FALSE(ImportXmlFiles(frame, database, transaction, {good, bad}, Pending([] { return true; })));
        ASSERT_FALSE(boxes.GetDialogs().empty());
        EXPECT_EQ(boxes.GetDialogs().back().title, wxString(L"Ошибка"));
        EXPECT_EQ(Held(), std::vector<std::string>{});
    }
    EXPECT_EQ(Committed(), std::vector<std::string>{});
}

// An unsaved edit of the shared transaction is settled by the owner's question before the import, which would take
// it back with its own statements when it fails.
TEST_F(XmlImportTest, UnsavedChangesAreSettledFirst)
{
    struct Case
    {
        const char* name;
        bool save;
        const char* file;
        bool imported;
        std::vector<std::string> held;
        std::vector<std::string> committed;
    };
    const Case cases[] = {
        {"refused", false, MoreRoads, false, {"Q-0|Правка"}, {}},
        {"saved", true, MoreRoads, true, {"Q-0|Правка", "Q-3|Третья"}, {"Q-0|Правка"}},
        {"saved, import fails", true, Failing, false, {"Q-0|Правка"}, {"Q-0|Правка"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VSuiteDatabase::Instance().Run({"delete from ADM_ROAD where code starting with 'Q-'"});
        questions = 0;
        if (transaction->handle == 0)
            database->StartTransaction(*transaction);
        database->ExecuteSql(*transaction, "insert into ADM_ROAD (code, name) values ('Q-0', 'Правка')");
        const auto answer = [&]
        {
            if (c.save)
                database->Commit(*transaction);
            return c.save;
        };
        VModalDialogRecorder boxes(wxID_YES);
        EXPECT_EQ(ImportXmlFiles(frame, database, transaction, {Write("дороги.xml", c.file)}, Pending(answer)),
                  c.imported);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Held(), c.held);
        EXPECT_EQ(Committed(), c.committed);
        if (transaction->handle != 0)
            database->Rollback(*transaction);
    }
}

// A file's question comes at once, whether or not the import has lasted long enough to show its progress window: it
// goes over that window, shown for it, whose "Отмена" stops the import while the question is open.
TEST_F(XmlImportTest, AQuestionGoesOverTheProgressWindowWhoseCancelStopsTheImport)
{
    for (const std::chrono::milliseconds delay : {std::chrono::milliseconds::zero(),
                                                  std::chrono::milliseconds(std::chrono::minutes(10))})
    {
        SCOPED_TRACE(delay.count());
        const VProgressShowDelay shown(delay);
        const auto cancelAtQuestion = [](wxDialog* box)
        {
            if (box->GetTitle() != wxString(L"Подтверждение"))
                return int(wxID_YES);
            auto* progress = dynamic_cast<VProgressWindow*>(box->GetParent());
            EXPECT_NE(progress, nullptr);
            if (progress != nullptr)
            {
                EXPECT_TRUE(progress->IsShown());
                EXPECT_EQ(progress->GetTitle(), wxString(L"Импорт данных"));
                EXPECT_TRUE(progress->GetCancelButton()->IsEnabled());
                // The user sees the window before pressing its button.
                PumpEvents();
                dialog_test::Press(progress->GetCancelButton());
            }
            return int(wxID_YES);
        };
        VModalDialogRecorder boxes(cancelAtQuestion);
        EXPECT_FALSE(ImportXmlFiles(frame, database, transaction, {Write("дороги.xml", QuestionInTheMiddle)},
                                    Pending([] { return true; })));
        EXPECT_EQ(Titles(boxes), (std::vector<wxString>{L"Подтверждение", L"Вопрос", L"Сообщение"}));
        EXPECT_TRUE(frame->IsEnabled());
        if (transaction->handle != 0)
            database->Rollback(*transaction);
    }
}
