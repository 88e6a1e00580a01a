// The command "Выполнить запрос из файла" over the suite's database on the real server: a script in a Cyrillic
// folder chosen in the file dialog and run in the shared transaction, its error box answered on the test display.

#include "brenk/ui/SqlFileRun.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/ui/tests/SharedTransactionFixture.h"

#include <wx/filedlg.h>

namespace
{
using SqlFileRunTest = SharedTransactionTest;

const char* const Script = R"(insert into ADM_ROAD (code, name) values ('Q-1', 'Первая');
SET TERM ^ ;
execute block as
begin
  insert into ADM_ROAD (code, name) values ('Q-2', 'Вторая');
end^
SET TERM ; ^
insert into NO_SUCH_TABLE values (1);
insert into ADM_ROAD (code, name) values ('Q-3', 'Третья');
)";
} // namespace

TEST_F(SqlFileRunTest, TheStatementsBeforeTheFailingOneStayUncommittedInTheSharedTransaction)
{
    TempFolder folder;
    const std::filesystem::path file = folder.Write("запросы к базе.sql", Script);
    wxString wildcard;
    VModalDialogRecorder boxes(
        [&](wxDialog* shown)
        {
            auto* chooser = dynamic_cast<wxFileDialog*>(shown);
            if (chooser == nullptr)
                return int(wxID_OK);
            wildcard = chooser->GetWildcard();
            chooser->SetPath(wxString(platform::ToWide(file)));
            return int(wxID_OK);
        });
    EXPECT_TRUE(RunChosenSqlFile(frame, database, transaction));
    EXPECT_EQ(wildcard, wxString(L"Файлы sql|*.sql"));
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Открыть файл..."));
    EXPECT_EQ(boxes.GetDialogs()[1].title, wxString(L"Ошибка"));
    EXPECT_NE(boxes.GetDialogs()[1].message.Upper().Find(L"NO_SUCH_TABLE"), wxNOT_FOUND)
        << boxes.GetDialogs()[1].message;

    const std::vector<std::string> ran{"Q-1|Первая", "Q-2|Вторая"};
    EXPECT_EQ(Held(), ran);
    EXPECT_EQ(Committed(), std::vector<std::string>{});
    database->Commit(*transaction);
    EXPECT_EQ(Committed(), ran);
}
