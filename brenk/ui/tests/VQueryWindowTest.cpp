// The free query window on the test display over the suite's database on the real server: texts typed into its
// editor and run by its tools and F9, checked by what the grid shows, what the shared transaction and another
// connection read, the error boxes and the history.

#include "brenk/ui/VQueryWindow.h"

#include "brenk/ui/tests/SharedTransactionFixture.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <wx/toolbar.h>

namespace
{
class QueryWindowTest : public SharedTransactionTest
{
protected:
    void SetUp() override
    {
        SharedTransactionTest::SetUp();
        window = new VQueryWindow(database, transaction, frame, [this] { ++changes; });
        window->Show();
        PumpEvents();
    }

    void Tool(int id)
    {
        wxToolBar* tools = window->GetTools();
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(tools);
        tools->GetEventHandler()->ProcessEvent(event);
    }

    void Run(const std::wstring& text)
    {
        window->GetEditor()->SetValue(text);
        Tool(VQueryWindow::ID_EXECUTE);
    }

    // F9 in the editor, as the keyboard sends it.
    void PressF9()
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_F9;
        event.SetId(VQueryWindow::ID_EDITOR);
        event.SetEventObject(window->GetEditor());
        window->GetEditor()->GetEventHandler()->ProcessEvent(event);
    }

    // The grid and the window hidden and shown again, as the user and the main window's panes do.
    void HideAndShowTwice()
    {
        for (int round = 0; round < 2; ++round)
        {
            window->GetGrid()->Show(false);
            PumpEvents();
            window->GetGrid()->Show(true);
            PumpEvents();
            window->Hide();
            PumpEvents();
            window->Show();
            PumpEvents();
        }
    }

    // After the grid's reloads, of a text that added the road Q-0 "Новая" at each run: no box, the one road held in
    // the shared transaction and marked there, none committed.
    void ExpectRunOnceAfterReloads(const VModalDialogRecorder& boxes)
    {
        HideAndShowTwice();
        EXPECT_EQ(boxes.GetDialogs().size(), 0u);
        EXPECT_EQ(Held(), std::vector<std::string>{"Q-0|Новая"});
        EXPECT_EQ(Committed(), std::vector<std::string>{});
        EXPECT_TRUE(transaction->executed);
    }

    // Previous enabled, next enabled.
    std::pair<bool, bool> Navigation() const
    {
        return {window->GetTools()->GetToolEnabled(VQueryWindow::ID_PREVIOUS),
                window->GetTools()->GetToolEnabled(VQueryWindow::ID_NEXT)};
    }

    std::wstring EditorText() const { return window->GetEditor()->GetValue().ToStdWstring(); }

    VQueryWindow* window = nullptr;
    int changes = 0;
};
} // namespace

TEST_F(QueryWindowTest, ASelectShowsItsRowsUnderTheNamesOfTheResult)
{
    VSuiteDatabase::Instance().Run({"insert into ADM_ROAD (code, name) values ('Q-1', 'Первая')",
                                    "insert into ADM_ROAD (code, name) values ('Q-2', 'Вторая')"});
    EXPECT_EQ(Navigation(), std::make_pair(false, false));
    // A name spelt as a change of rows is a name: the select reloads its rows on every show and hide.
    Run(L"select code as \"Код\", name, 1 as \"DELETE\" from ADM_ROAD where code starting with 'Q-' order by code");
    HideAndShowTwice();
    VDBGrid* grid = window->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    ASSERT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColLabelValue(0), wxString(L"Код"));
    EXPECT_EQ(grid->GetColLabelValue(1), wxString(L"NAME"));
    EXPECT_EQ(grid->GetColLabelValue(2), wxString(L"DELETE"));
    EXPECT_EQ(grid->GetCellValue(1, 1), wxString(L"Вторая"));
    // The grid started the shared transaction; a select changes nothing in it.
    EXPECT_NE(transaction->handle, 0u);
    EXPECT_FALSE(transaction->executed);
    EXPECT_EQ(changes, 0);
}

// A select for update with a lock is a select: its rows are shown and reload, and the shared transaction holds no
// change.
TEST_F(QueryWindowTest, ASelectForUpdateShowsItsRowsAndChangesNothing)
{
    VSuiteDatabase::Instance().Run({"insert into ADM_ROAD (code, name) values ('Q-1', 'Первая')",
                                    "insert into ADM_ROAD (code, name) values ('Q-2', 'Вторая')"});
    Run(L"select code, name from ADM_ROAD where code starting with 'Q-' order by code for update with lock");
    HideAndShowTwice();
    VDBGrid* grid = window->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetCellValue(1, 1), wxString(L"Вторая"));
    EXPECT_FALSE(transaction->executed);
    EXPECT_EQ(changes, 0);
}

// The grid reloads on every show and hide: a change must not run again then. It stays in the shared transaction,
// visible to the window's next select and to the main window, and nobody else reads it until the owner commits.
TEST_F(QueryWindowTest, AChangeRunsOnceInTheSharedTransactionAndIsNotCommitted)
{
    // Every run of the text adds one road more, numbered by the roads before it.
    VModalDialogRecorder boxes;
    Run(L"insert into ADM_ROAD (code, name) "
        L"select 'Q-' || count(*), 'Новая' from ADM_ROAD where code starting with 'Q-'");
    EXPECT_EQ(window->GetGrid()->GetNumberCols(), 0);
    EXPECT_EQ(changes, 1);
    ExpectRunOnceAfterReloads(boxes);

    Run(L"select name from ADM_ROAD where code = 'Q-0'");
    ASSERT_EQ(window->GetGrid()->GetNumberRows(), 1);
    EXPECT_EQ(window->GetGrid()->GetCellValue(0, 0), wxString(L"Новая"));
    // The transaction still holds the change: the owner hears of it after this run as well.
    EXPECT_EQ(changes, 2);
}

// A block that adds a road as it gives its row: the row is shown, the owner hears of the change, and the block runs
// once, however often the grid reloads; the change stays in the shared transaction, not committed.
TEST_F(QueryWindowTest, ABlockThatChangesRowsAsItGivesThemRunsOnce)
{
    VModalDialogRecorder boxes;
    Run(L"execute block returns (n integer) as begin insert into ADM_ROAD (code, name) select 'Q-' || count(*), "
        L"'Новая' from ADM_ROAD where code starting with 'Q-'; n = row_count; suspend; end");
    ASSERT_EQ(window->GetGrid()->GetNumberRows(), 1);
    EXPECT_EQ(window->GetGrid()->GetCellValue(0, 0), wxString(L"1"));
    EXPECT_EQ(changes, 1);
    ExpectRunOnceAfterReloads(boxes);
}

TEST_F(QueryWindowTest, AFailingStatementIsShownOnceAndTheGridStaysEmpty)
{
    VSuiteDatabase::Instance().Run({"insert into ADM_ROAD (code, name) values ('Q-1', 'Первая')"});
    const std::wstring failing[] = {
        L"selec code from ADM_ROAD",
        L"select code from NO_SUCH_TABLE",
        L"insert into ADM_ROAD (code, name) values ('Q-1', 'Повтор')",
    };
    for (const std::wstring& text : failing)
    {
        SCOPED_TRACE(WStringToString(text));
        VModalDialogRecorder boxes;
        Run(text);
        HideAndShowTwice();
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Ошибка"));
        EXPECT_FALSE(boxes.GetDialogs()[0].message.empty());
        EXPECT_EQ(window->GetGrid()->GetNumberCols(), 0);
        EXPECT_EQ(window->GetHistory().back(), text);
    }
    EXPECT_EQ(Held(), std::vector<std::string>{"Q-1|Первая"});
}

TEST_F(QueryWindowTest, TheHistoryKeepsEachTextOnceNewestLastAndNavigates)
{
    const std::wstring first = L"select 1 from RDB$DATABASE";
    const std::wstring second = L"select 2 from RDB$DATABASE";
    const std::wstring third = L"select 3 from RDB$DATABASE";
    Run(first);
    Run(first);
    Run(second);
    EXPECT_EQ(window->GetHistory(), (std::vector<std::wstring>{first, second}));
    // The same text with blanks and line breaks around it moves the one entry to the end.
    Run(L"  " + first + L"  \n\n");
    EXPECT_EQ(window->GetHistory(), (std::vector<std::wstring>{second, first}));
    window->GetEditor()->SetValue(third);
    PressF9();
    ASSERT_EQ(window->GetGrid()->GetNumberRows(), 1);
    EXPECT_EQ(window->GetGrid()->GetCellValue(0, 0), wxString(L"3"));
    EXPECT_EQ(window->GetHistory(), (std::vector<std::wstring>{second, first, third}));
    EXPECT_EQ(window->GetHistoryIndex(), 2u);
    EXPECT_EQ(Navigation(), std::make_pair(true, false));

    struct Step
    {
        int tool;
        std::wstring shown;
        std::pair<bool, bool> navigation;
    };
    const Step steps[] = {
        {VQueryWindow::ID_PREVIOUS, first, {true, true}},
        {VQueryWindow::ID_PREVIOUS, second, {false, true}},
        {VQueryWindow::ID_NEXT, first, {true, true}},
        {VQueryWindow::ID_NEXT, third, {true, false}},
    };
    for (const Step& step : steps)
    {
        Tool(step.tool);
        EXPECT_EQ(EditorText(), step.shown);
        EXPECT_EQ(Navigation(), step.navigation);
    }
    // Navigating shows the texts without running them: the grid still shows the last run.
    EXPECT_EQ(window->GetGrid()->GetCellValue(0, 0), wxString(L"3"));
    // Closing only hides the window: shown again, it holds the history as it was.
    window->Close();
    PumpEvents();
    EXPECT_FALSE(window->IsShown());
    window->Show();
    EXPECT_EQ(window->GetHistory().size(), 3u);
    EXPECT_EQ(EditorText(), third);
}

TEST_F(QueryWindowTest, TheHistoryKeepsAUserStatementWithoutItsPassword)
{
    VModalDialogRecorder boxes;
    Run(L"alter user Q_NOBODY password 'секрет1'");
    Run(L"select 1 from RDB$DATABASE");
    Tool(VQueryWindow::ID_PREVIOUS);
    EXPECT_EQ(EditorText(), L"alter user Q_NOBODY password '***'");
    for (const std::wstring& entry : window->GetHistory())
        EXPECT_EQ(entry.find(L"секрет1"), std::wstring::npos) << WStringToString(entry);
}
