/*
 * Drives the real main frame with synthetic wx events over a scratch profile of known logs, and
 * checks what its lists, text boxes, status fields and settings file then show. The profile is
 * built during static initialisation, because HOME must point to it before the folder layout is
 * first used. The log files are shared by the tests and their record counts are written into the
 * expectations, so a record added to the profile changes several tests. The settings file is
 * removed before each test, while a test that needs saved settings writes them itself or closes
 * the frame and opens it again. Events are pumped after a window is shown or destroyed, so that
 * the checks see the settled state.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/statusbr.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "ostif/VOstifApp.h"
#include "ostif/VOstifFrame.h"
#include "ostif/tests/LogFolderFixture.h"
#include "uilib/common/tests/WxTestApp.h"

namespace fs = std::filesystem;

namespace
{
std::wstring LongRecord()
{
    // The first line is 15 characters of Russian text and 240000 of filler, far over the thousand
    // that a cell shows; the second line must appear in the text box but not in the cell.
    return L"Сбой выгрузки: " + std::wstring(240000, L'x') + L"\nподробности";
}

// The profile folder of this test process, set before the first use of the folder layout: its log folder
// holds the logs of several programs and days, with continuation lines and every level.
class ProfileFolder
{
public:
    ProfileFolder()
    {
        std::random_device random;
        path = TemporaryScratchPath("tg-ostif-gui-", RandomScratchRest());
        fs::create_directories(path);
        ::setenv("HOME", path.c_str(), 1);
        // The path has to be the one the program derives from HOME; SetUp compares the two before
        // each test.
        const fs::path logs = path / "Vornek3" / "log";
        // The older of the two "admin" logs: six records that cover all five levels, one of them
        // with three lines. With the three of the next log it makes the nine records of the status
        // text.
        WriteProgramLog(
            logs / "admin[20240301.080000.100].log",
            {
                {L"Программа запущена", LogLevelInfo, VDateTime(2024, 3, 1, 8, 0, 0, 1)},
                {L"Ошибка чтения\nстрока два\nстрока три", LogLevelError, VDateTime(2024, 3, 1, 8, 0, 1, 2)},
                {L"Внимание: кот", LogLevelWarn, VDateTime(2024, 3, 1, 8, 0, 2, 3)},
                {L"отладка", LogLevelDebug, VDateTime(2024, 3, 1, 8, 0, 3, 4)},
                {L"select 1 from RDB$DATABASE", LogLevelSql, VDateTime(2024, 3, 1, 8, 0, 4, 5)},
                {L"Программа закрыта", LogLevelInfo, VDateTime(2024, 3, 1, 8, 0, 5, 6)},
            });
        // The later date puts this log in row 0 of its tab, so it is the one open after a first
        // start.
        WriteProgramLog(logs / "admin[20240302.090000.200].log",
                        {
                            {L"Запуск", LogLevelInfo, VDateTime(2024, 3, 2, 9, 0, 0, 0)},
                            {L"debug line", LogLevelDebug, VDateTime(2024, 3, 2, 9, 0, 1, 0)},
                            {L"Конец", LogLevelInfo, VDateTime(2024, 3, 2, 9, 0, 2, 0)},
                        });
        WriteProgramLog(logs / "brenk[20240301.100000.300].log",
                        {
                            {L"Импорт STR.xml", LogLevelInfo, VDateTime(2024, 3, 1, 10, 0, 0, 0)},
                            {L"Неверная строка", LogLevelWarn, VDateTime(2024, 3, 1, 10, 0, 1, 0)},
                        });
        // The two debug records stand between the others, so hiding that level moves r3 from row 3
        // to row 1 and tells a record's index from its position.
        WriteProgramLog(logs / "repair[20240305.120000.400].log",
                        {
                            {L"r0 info", LogLevelInfo, VDateTime(2024, 3, 5, 12, 0, 0, 0)},
                            {L"r1 debug", LogLevelDebug, VDateTime(2024, 3, 5, 12, 0, 1, 0)},
                            {L"r2 debug", LogLevelDebug, VDateTime(2024, 3, 5, 12, 0, 2, 0)},
                            {L"r3 кот ошибка", LogLevelError, VDateTime(2024, 3, 5, 12, 0, 3, 0)},
                        });
        // A record of a quarter of a million characters, and one that no bounded match gets through.
        WriteProgramLog(
            logs / "report[20240307.000000.500].log",
            {
                {L"Отчёт начат", LogLevelInfo, VDateTime(2024, 3, 7, 0, 0, 0, 0)},
                {LongRecord(), LogLevelError, VDateTime(2024, 3, 7, 0, 0, 1, 0)},
                {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", LogLevelInfo, VDateTime(2024, 3, 7, 0, 0, 2, 0)},
            });
        // A file name without a bracketed stamp: the log is listed under the bare name "kesp" and
        // has a tab of its own.
        WriteProgramLog(logs / "kesp.log", {{L"Поездка начата", LogLevelInfo, VDateTime(2024, 3, 6, 7, 0, 0, 0)},
                                            {L"Поездка окончена", LogLevelInfo, VDateTime(2024, 3, 6, 9, 0, 0, 0)}});
    }
    ~ProfileFolder()
    {
        // The error code overload is used because a destructor must not throw; a folder that can't
        // be removed is left behind.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    fs::path path;
};

const ProfileFolder& Profile()
{
    // Built once, on the first call, which profileReady makes during static initialisation;
    // removed when the process ends.
    static const ProfileFolder profile;
    return profile;
}

// Runs before the test main, so that no code reaches the folder layout with the real profile.
const bool profileReady = (Profile(), true);

VDateTime Stamp()
{
    return VDateTime(2024, 1, 1, 0, 0, 0, 0);
}

// Holds at most one open frame for a test and stands in for the user: its helpers set a control
// and then send the event that a click or a key would have sent.
class OstifFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(profileReady);
        // Stops the test if the log folder is not the scratch one, before a frame is opened on
        // other logs.
        ASSERT_EQ(VDirectory::Instance().GetLogDir().GetFullName(),
                  platform::ToWide(Profile().path / "Vornek3" / "log"));
        std::error_code ignored;
        // Closing a frame saves its selection, so without this a test would start from the
        // selection of the one before. The error code is ignored because the file may not exist
        // yet.
        fs::remove(platform::ToPath(VOstifFrame::GetSettingsPath()), ignored);
    }
    void TearDown() override { CloseFrame(); }

    VOstifFrame* OpenFrame()
    {
        frame = static_cast<VOstifFrame*>(CreateOstifFrame());
        frame->Show();
        PumpEvents();
        return frame;
    }
    void CloseFrame()
    {
        // A test may have closed the frame itself; TearDown then finds the null pointer and does
        // nothing.
        if (frame == nullptr)
            return;
        // Destroy only marks a top-level window for deletion; the event loop deletes it, hence the
        // pumping. The pointer is cleared first, so that it is not used on a dying window.
        frame->Destroy();
        frame = nullptr;
        PumpEvents();
    }

    std::string Status(int field) const { return frame->GetStatusBar()->GetStatusText(field).utf8_string(); }

    void Check(std::size_t box, bool value)
    {
        wxCheckBox* check = frame->GetLevelBox(box);
        // SetValue sends no event, so the checkbox event is built by hand, with the new state as
        // its integer as a real click has it.
        check->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(value ? 1 : 0);
        check->HandleWindowEvent(event);
    }

    void Search(const std::string& request, bool byButton)
    {
        wxTextCtrl* text = frame->GetSearchPanel()->GetSearchText();
        // ChangeValue, unlike SetValue, sends no text event, so the frame hears of the request
        // only through the button or Enter event below.
        text->ChangeValue(wxString::FromUTF8(request));
        if (byButton)
        {
            wxCommandEvent event(wxEVT_BUTTON, VOstifFrame::ID_SEARCH_BUTTON);
            event.SetEventObject(frame->GetSearchPanel()->GetSearchButton());
            frame->GetSearchPanel()->GetSearchButton()->HandleWindowEvent(event);
        }
        else
        {
            wxCommandEvent event(wxEVT_TEXT_ENTER, VOstifFrame::ID_SEARCH_TEXT);
            event.SetEventObject(text);
            text->HandleWindowEvent(event);
        }
    }

    void ActivateHit(long row)
    {
        VOstifFrame::SearchViewer* hits = frame->GetSearchPanel()->GetHitList();
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, VOstifFrame::ID_SEARCH_HITS);
        event.SetEventObject(hits);
        // The frame reads the row from the event and not from the list's selection, so the row
        // needs no selecting first.
        event.m_itemIndex = row;
        hits->HandleWindowEvent(event);
    }

    // Starting from -1 includes row 0 in the search; the result is -1 when no row is selected.
    static long SelectedRow(wxListCtrl* list) { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

    VOstifFrame* frame = nullptr;
};
} // namespace

TEST_F(OstifFrame, FirstStartShowsTabsCountsAndTheNewestLog)
{
    OpenFrame();
    // The number in brackets counts the logs of a tab, not its records: "admin" has two files, and
    // the export tab none.
    const char* const pages[] = {"Ворнек [2]",          "Редактор БД [1]",    "Экспорт [0]",
                                 "Оценка ремонтов [1]", "Отчетные формы [1]", "Zidezizi duzur [1]"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(frame->GetNotebook()->GetPageText(i).utf8_string(), pages[i]);
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Менеджер журналов");
    EXPECT_EQ(frame->GetCurrentPage(), 0);
    VOstifFrame::LogPanel* admin = frame->GetPanel(0);
    ASSERT_EQ(frame->GetCurrentPanel(), admin);
    EXPECT_EQ(admin->GetLogList()->GetItemText(0, 0).utf8_string(), "20240302.090000.200");
    // Row 1 is the older log and column 1 its record count.
    EXPECT_EQ(admin->GetLogList()->GetItemText(1, 1).utf8_string(), "6");
    EXPECT_EQ(SelectedRow(admin->GetLogList()), 0);
    EXPECT_EQ(admin->GetRecordList()->GetItemCount(), 3);
    EXPECT_EQ(SelectedRow(admin->GetRecordList()), 0);
    EXPECT_EQ(admin->GetRecordText()->GetValue().utf8_string(), "Запуск");
    EXPECT_EQ(Status(0), "[Ворнек] журналов 2 :: записей 9");
    EXPECT_EQ(Status(1), "[20240302.090000.200] запись 0");
    EXPECT_TRUE(frame->GetSearchPanel()->GetSearchText()->GetValue().empty());
    EXPECT_EQ(frame->GetPanel(5)->GetLogList()->GetItemText(0, 0).utf8_string(), "kesp");

    // The older log: its multi-line record, its columns and colours.
    admin->SelectLogByName(L"20240301.080000.100", 1);
    VOstifFrame::LogViewer* records = admin->GetRecordList();
    ASSERT_EQ(records->GetItemCount(), 6);
    EXPECT_EQ(SelectedRow(records), 1);
    // A line break written as a bare newline comes back as a space, a carriage return and a
    // newline.
    EXPECT_EQ(admin->GetRecordText()->GetValue().utf8_string(), "Ошибка чтения \r\nстрока два \r\nстрока три");
    EXPECT_EQ(records->OnGetItemText(1, 0).utf8_string(), "1");
    EXPECT_EQ(records->OnGetItemText(1, 1).utf8_string(), "2024-03-01 08:00:01.002");
    EXPECT_EQ(records->OnGetItemText(1, 2).utf8_string(), "error");
    // The size counts the text as read: 13 + 3 + 10 + 3 + 10 = 39, with three characters for each
    // of the two line breaks.
    EXPECT_EQ(records->OnGetItemText(1, 3).utf8_string(), "39");
    // The cell shows the first line, the message.
    EXPECT_EQ(records->OnGetItemText(1, 4).utf8_string(), "Ошибка чтения…");
    // Row 4 is the SQL record, whose level is shown as a dash.
    EXPECT_EQ(records->OnGetItemText(4, 2).utf8_string(), "-");
    // Row 6 is one past the last of the six: it gives an empty cell, and below no attribute,
    // instead of reading beyond the records.
    EXPECT_EQ(records->OnGetItemText(6, 0).utf8_string(), "");
    EXPECT_EQ(records->OnGetItemAttr(1)->GetTextColour(), wxColour(192, 0, 0));
    EXPECT_EQ(records->OnGetItemAttr(4)->GetTextColour(), wxColour(128, 128, 128));
    EXPECT_EQ(records->OnGetItemAttr(6), nullptr);
}

TEST_F(OstifFrame, TabsChangeTheCurrentPanelAndStatus)
{
    OpenFrame();
    // SetSelection sends the page change events, which ChangeSelection would not, so the frame
    // follows as it does on a click.
    frame->GetNotebook()->SetSelection(3);
    PumpEvents();
    EXPECT_EQ(frame->GetCurrentPage(), 3);
    EXPECT_EQ(frame->GetCurrentPanel(), frame->GetPanel(3));
    EXPECT_EQ(Status(0), "[Оценка ремонтов] журналов 1 :: записей 4");
    EXPECT_TRUE(frame->SelectTab(L"kesp"));
    EXPECT_EQ(frame->GetCurrentPage(), 5);
    // An unknown log prefix is refused and the current tab stays.
    EXPECT_FALSE(frame->SelectTab(L"nothing"));
    EXPECT_EQ(frame->GetCurrentPage(), 5);
    // A tab without logs has empty lists.
    frame->SelectLog(L"export", L"", 0);
    EXPECT_EQ(frame->GetCurrentPage(), 2);
    EXPECT_EQ(frame->GetPanel(2)->GetRecordList()->GetItemCount(), 0);
}

TEST_F(OstifFrame, LevelBoxesFilterEveryTab)
{
    OpenFrame();
    VOstifFrame::LogPanel* repair = frame->GetPanel(3);
    ASSERT_EQ(repair->GetRecordList()->GetItemCount(), 4);
    // Box 3 is the debug level: the open "admin" log loses one of its three records, and the
    // "repair" log two of its four.
    Check(3, false);
    EXPECT_EQ(frame->GetPanel(0)->GetRecordList()->GetItemCount(), 2);
    // Counts of all records stay.
    EXPECT_EQ(frame->GetPanel(0)->GetLogList()->GetItemText(0, 1).utf8_string(), "3");
    EXPECT_EQ(Status(0), "[Ворнек] журналов 2 :: записей 9");
    // The tab that is not current shows the filter at once too, with no row beyond its records.
    EXPECT_EQ(repair->GetRecordList()->GetItemCount(), 2);
    // Row 1 now holds the record that was in row 3, so the cells follow the filtered order.
    EXPECT_EQ(repair->GetRecordList()->OnGetItemText(1, 4).utf8_string(), "r3 кот ошибка");
    frame->GetNotebook()->SetSelection(3);
    PumpEvents();
    EXPECT_EQ(repair->GetRecordList()->GetItemCount(), 2);
    Check(3, true);
    EXPECT_EQ(repair->GetRecordList()->GetItemCount(), 4);
}

TEST_F(OstifFrame, SearchListsHitsAndJumpsToTheRecord)
{
    OpenFrame();
    VOstifFrame::SearchViewer* hits = frame->GetSearchPanel()->GetHitList();
    // The request is in capitals and the records in small letters, so the two hits show that case
    // is ignored. This search goes by Enter, a later one by the button.
    Search("КОТ", false);
    ASSERT_EQ(hits->GetItemCount(), 2);
    EXPECT_EQ(Status(2), "[КОТ] 2 записей");
    // Reading order: descending paths, "repair" after "admin".
    EXPECT_EQ(hits->OnGetItemText(0, 0).utf8_string(), "repair/20240305.120000.400");
    EXPECT_EQ(hits->OnGetItemText(0, 1).utf8_string(), "3");
    EXPECT_EQ(hits->OnGetItemText(0, 3).utf8_string(), "error");
    EXPECT_EQ(hits->OnGetItemText(1, 5).utf8_string(), "Внимание: кот");
    // Column 5 is the last; a column beyond it gives an empty cell.
    EXPECT_EQ(hits->OnGetItemText(1, 6).utf8_string(), "");

    // The first hit lies on a tab that is not current, so the jump has to change the tab, the log
    // and the row.
    ActivateHit(0);
    EXPECT_EQ(frame->GetCurrentPage(), 3);
    EXPECT_EQ(SelectedRow(frame->GetPanel(3)->GetRecordList()), 3);
    EXPECT_EQ(frame->GetPanel(3)->GetRecordText()->GetValue().utf8_string(), "r3 кот ошибка");
    EXPECT_EQ(Status(1), "[20240305.120000.400] запись 3");

    // This hit is in the older "admin" log, while the newer one is open, so the jump must also
    // change the log within the tab.
    ActivateHit(1);
    EXPECT_EQ(frame->GetCurrentPage(), 0);
    EXPECT_EQ(frame->GetCurrentPanel()->GetSelectedName(), L"20240301.080000.100");
    EXPECT_EQ(SelectedRow(frame->GetPanel(0)->GetRecordList()), 2);

    // A hit that the filter hides stays listed; activating it changes nothing.
    Check(1, false);
    // Moves to another tab first, so that a wrong jump to the hidden record on page 0 would be
    // seen.
    frame->SelectLog(L"brenk", L"", 0);
    ActivateHit(1);
    EXPECT_EQ(frame->GetCurrentPage(), 1);

    Search("кот", true);
    EXPECT_EQ(hits->GetItemCount(), 2);
    Search("", true);
    EXPECT_EQ(hits->GetItemCount(), 0);
    // An empty request empties the list but leaves the status of the search before it.
    EXPECT_EQ(Status(2), "[кот] 2 записей");
}

TEST_F(OstifFrame, InvalidRequestIsReportedInTheWindow)
{
    OpenFrame();
    // A good search comes first, so that the empty list below shows that the failed request also
    // took away the earlier hits.
    Search("кот", false);
    Search("(кот", false);
    EXPECT_EQ(frame->GetSearchPanel()->GetHitList()->GetItemCount(), 0);
    EXPECT_TRUE(frame->GetLogData().GetSearchResults().empty());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the rest of the message free.
    EXPECT_EQ(Status(2).rfind("[(кот] Ошибка в выражении поиска", 0), 0u) << Status(2);
}

TEST_F(OstifFrame, RecordsBeyondTheMatchingBoundAreCountedInTheStatus)
{
    OpenFrame();
    // On a run of "a" that ends in "b", the nested repeat can split the run in exponentially many
    // ways before it fails, so the matching gives up on that one record. The second alternative
    // still finds its two records, so one hard record doesn't stop the search.
    Search("^(a+)+$|кот", false);
    EXPECT_EQ(frame->GetSearchPanel()->GetHitList()->GetItemCount(), 2);
    EXPECT_EQ(Status(2), "[^(a+)+$|кот] 2 записей; не проверено записей: 1 (выражение слишком сложное)");
}

TEST_F(OstifFrame, ALongRecordShowsItsFirstLineCutInTheCellsAndAllOfItInTheTextBox)
{
    OpenFrame();
    frame->SelectLog(L"report", L"20240307.000000.500", 1);
    VOstifFrame::LogPanel* report = frame->GetPanel(4);
    ASSERT_EQ(SelectedRow(report->GetRecordList()), 1);
    // Group 4 is the data behind tab 4; its text is the full record, the measure for the cells and
    // the box below.
    const std::wstring text = frame->GetLogData().GetGroup(4)[0]->records[1]->text;
    ASSERT_EQ(text, L"Сбой выгрузки: " + std::wstring(240000, L'x') + L" \r\nподробности");
    EXPECT_EQ(report->GetRecordList()->OnGetItemText(1, 3), wxString::Format("%zu", text.size()));
    // The cell is cut at 1000 characters: the 15 of the opening words, 985 of the filler, then the
    // ellipsis, which comes on top.
    EXPECT_EQ(report->GetRecordList()->OnGetItemText(1, 4).ToStdWstring(),
              L"Сбой выгрузки: " + std::wstring(1000 - 15, L'x') + L"…");
    Search("выгрузки", false);
    // The hit list shows the same text one column further right, because its first column names
    // the log.
    EXPECT_EQ(frame->GetSearchPanel()->GetHitList()->OnGetItemText(0, 5), report->GetRecordList()->OnGetItemText(1, 4));

    // The box holds the whole record; its lines are broken so that none is longer than a thousand characters.
    const std::wstring shown = report->GetRecordText()->GetValue().ToStdWstring();
    std::wstring joined;
    std::size_t longest = 0;
    // Goes on while start is at most the size, so that an empty last line counts as a line too.
    // Without a further newline, find gives npos, min turns it into the size, and the next start
    // of size + 1 ends the loop.
    for (std::size_t start = 0; start <= shown.size();)
    {
        const std::size_t end = std::min(shown.find(L'\n', start), shown.size());
        longest = std::max(longest, end - start);
        joined += shown.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_LE(longest, 1000u);
    // The box has breaks that the record lacks, so newlines are taken out of both sides before
    // they are compared. Carriage returns stay in, and a lost or doubled character would still
    // show.
    std::wstring withoutBreaks = text;
    std::erase(withoutBreaks, L'\n');
    EXPECT_EQ(joined, withoutBreaks);
}

TEST_F(OstifFrame, AnUnreadableLogIsListedWithoutRecordsAndSaysSo)
{
    TempFolder folder;
    WriteProgramLog(folder.Path() / "admin[20240102.000000.1].log", {{L"открыт", LogLevelInfo, Stamp()}});
    WriteProgramLog(folder.Path() / "admin[20240101.000000.2].log", {{L"закрыт", LogLevelInfo, Stamp()}});
    // The unreadable file is the newer one, so it comes first in the list and is the log the panel
    // opens with.
    fs::permissions(folder.Path() / "admin[20240102.000000.1].log", fs::perms::none);
    VLogData data;
    {
        // Only the loading runs without root's rights; they are back at the end of this block,
        // before the window is made and the folder is cleaned up.
        AsNobody nobody;
        data.LoadFolder(folder.Wide(), nullptr);
    }
    // All five levels are let through, so the empty record list below comes from the failed
    // reading and not from the filter.
    data.Filter(true, true, true, true, true);
    auto* window = new wxFrame(nullptr, wxID_ANY, "logs");
    // The panel is used without the main frame, on a group of data loaded here, so the shared
    // profile needs no unreadable file.
    auto* panel = new VOstifFrame::LogPanel(window, L"Ворнек", data.GetGroup(0));
    window->Show();
    panel->FillLogList();
    PumpEvents();
    // The log keeps its row, with a count of 0, and the text box names the file that could not be
    // read.
    EXPECT_EQ(panel->GetLogList()->GetItemText(0, 0).utf8_string(), "20240102.000000.1");
    EXPECT_EQ(panel->GetLogList()->GetItemText(0, 1).utf8_string(), "0");
    EXPECT_EQ(panel->GetRecordList()->GetItemCount(), 0);
    EXPECT_EQ(panel->GetRecordText()->GetValue().ToStdWstring(),
              L"Не удалось прочитать файл журнала " + platform::ToWide(folder.Path() / "admin[20240102.000000.1].log"));
    // Another log takes the message away.
    panel->ShowLog(1);
    EXPECT_EQ(panel->GetRecordList()->GetItemCount(), 1);
    EXPECT_TRUE(panel->GetRecordText()->GetValue().empty());
    // The window goes, and its deletion is pumped through, while the data it shows still exists.
    window->Destroy();
    PumpEvents();
}

TEST_F(OstifFrame, SelectionAndRequestAreRestoredOnTheNextStart)
{
    OpenFrame();
    frame->SelectLog(L"repair", L"20240305.120000.400", 2);
    frame->GetSearchPanel()->GetSearchText()->ChangeValue(wxString::FromUTF8("ошибка \\d"));
    // Closing the frame writes the settings, so they can be read from the file right after it.
    CloseFrame();

    // Reads the file with a separate wxFileConfig, so the stored keys are checked apart from the
    // frame's own reading of them.
    wxFileConfig settings(wxEmptyString, wxEmptyString, wxString(VOstifFrame::GetSettingsPath()), wxEmptyString,
                          wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(settings.Read("SelectionPrefix", "").utf8_string(), "repair");
    EXPECT_EQ(settings.Read("SelectionId", "").utf8_string(), "20240305.120000.400");
    EXPECT_EQ(settings.Read("SelectionRecord", -1L), 2);
    EXPECT_EQ(settings.Read("SearchRequest", "").utf8_string(), "ошибка \\d");

    OpenFrame();
    EXPECT_EQ(frame->GetCurrentPage(), 3);
    VOstifFrame::LogPanel* repair = frame->GetPanel(3);
    EXPECT_EQ(repair->GetSelectedName(), L"20240305.120000.400");
    EXPECT_EQ(SelectedRow(repair->GetRecordList()), 2);
    EXPECT_EQ(repair->GetRecordText()->GetValue().utf8_string(), "r2 debug");
    EXPECT_EQ(frame->GetSearchPanel()->GetSearchText()->GetValue().utf8_string(), "ошибка \\d");
    // The request comes back as text only: the search is not run again, so the hit list is empty.
    EXPECT_EQ(frame->GetSearchPanel()->GetHitList()->GetItemCount(), 0);
}

TEST_F(OstifFrame, BadSettingsRestoreTheFirstTab)
{
    {
        // The block matters: wxFileConfig writes its changes to the file when it is destroyed,
        // which must happen before the frame reads the settings.
        wxFileConfig settings(wxEmptyString, wxEmptyString, wxString(VOstifFrame::GetSettingsPath()), wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE);
        settings.Write("SelectionPrefix", "nothing");
        settings.Write("SelectionRecord", "abc");
    }
    OpenFrame();
    // Neither the unknown prefix nor the position that is no number keeps the window from opening;
    // it falls back to the first tab and the first record.
    EXPECT_EQ(frame->GetCurrentPage(), 0);
    EXPECT_EQ(SelectedRow(frame->GetPanel(0)->GetRecordList()), 0);
}

// The position of the selected record that the settings hold, on the error stream of the program: nothing when the
// settings hold none (a first start), a Russian line naming a text that is no number; never the conversion's own
// English words.
TEST_F(OstifFrame, ASelectedRecordThatIsNoNumberIsToldInRussian)
{
    // One saved value and whether it must be told; a null value means that no settings file is
    // written at all.
    struct Case
    {
        const char* name;
        const char* saved;
        bool told;
    };
    for (const Case& c :
         {Case{"a first start", nullptr, false}, Case{"a number", "2", false}, Case{"no number", "abc", true}})
    {
        SCOPED_TRACE(c.name);
        // The frame of the pass before must close first, because closing saves the settings and
        // would put back the file removed below.
        CloseFrame();
        std::error_code ignored;
        fs::remove(platform::ToPath(VOstifFrame::GetSettingsPath()), ignored);
        if (c.saved != nullptr)
        {
            wxFileConfig settings(wxEmptyString, wxEmptyString, wxString(VOstifFrame::GetSettingsPath()), wxEmptyString,
                                  wxCONFIG_USE_LOCAL_FILE);
            settings.Write("SelectionRecord", c.saved);
        }
        // The settings are read while the frame opens, so the capture has to start before that.
        testing::internal::CaptureStderr();
        OpenFrame();
        const std::string errors = testing::internal::GetCapturedStderr();
        // An uncaught or merely forwarded conversion error would carry the function's name as its
        // text.
        EXPECT_EQ(errors.find("stoi"), std::string::npos) << errors;
        // Compares the presence of the line with the expected flag, so the test fails both when it
        // is missing for "abc" and when it appears for a good or absent value.
        EXPECT_EQ(errors.find("Позиция выбранной записи в настройках не число: «abc»; выбрана первая запись\n") !=
                      std::string::npos,
                  c.told)
            << errors;
    }
}

TEST_F(OstifFrame, ExceptionOfAnEventHandlerIsLoggedAndShown)
{
    OpenFrame();
    // The log capture and the dialog recorder are in place before the exception is handled, since
    // the checks read the logged line and the dialog from them.
    VLogCapture capture;
    VModalDialogRecorder dialogs;
    bool goesOn = false;
    try
    {
        throw std::runtime_error("сбой обработчика");
    }
    catch (...)
    {
        // Called inside the catch block, because the function is given just the frame and has to
        // take the exception from the one being handled.
        goesOn = ShowEventHandlerException(frame);
    }
    EXPECT_TRUE(goesOn);
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(dialogs.GetDialogs()[0].message.utf8_string(), "сбой обработчика");
    EXPECT_TRUE(capture.Has(LogLevelError, L"сбой обработчика"));
}

TEST_F(OstifFrame, ScreenshotOfTheMainWindowWithRecords)
{
    OpenFrame();
    frame->SelectLog(L"admin", L"20240301.080000.100", 1);
    PumpEvents();
    VOstifFrame::LogViewer* records = frame->GetPanel(0)->GetRecordList();
    ASSERT_EQ(records->GetItemCount(), 6);
    const std::string path = CapturePath("ostif_main_window.png");
    // Row 2 is the warning record; its colour is taken from the list itself, so a changed palette
    // needs no change here.
    const wxColour warning = records->OnGetItemAttr(2)->GetTextColour();
    // The condition looks for more than 20 pixels near the warning colour, a sign that the rows
    // themselves are drawn and not just an empty window.
    const wxImage list =
        CaptureWindowUntil(*records, path, [&](const wxImage& shown) { return CountPixelsNear(shown, warning) > 20; });
    ASSERT_TRUE(list.IsOk()) << path;
    // Every record of the log is on the screen, each row with its message.
    ASSERT_TRUE(records->IsShownOnScreen());
    // Top row 0 and room for at least six rows mean that the whole log is visible without
    // scrolling.
    EXPECT_EQ(records->GetTopItem(), 0);
    EXPECT_GE(records->GetCountPerPage(), 6);
    const char* const texts[] = {"Программа запущена",         "Ошибка чтения…",   "Внимание: кот", "отладка",
                                 "select 1 from RDB$DATABASE", "Программа закрыта"};
    for (long row = 0; row < 6; ++row)
        EXPECT_EQ(records->GetItemText(row, 4).utf8_string(), texts[row]);
    EXPECT_EQ(SelectedRow(records), 1);
    // The warning row is drawn in its colour, and the text box shows the selected record.
    EXPECT_GT(CountPixelsNear(list, warning), 20);
    wxTextCtrl* text = frame->GetPanel(0)->GetRecordText();
    EXPECT_EQ(text->GetValue().utf8_string(), "Ошибка чтения \r\nстрока два \r\nстрока три");
    const wxColour foreground = text->GetForegroundColour();
    // The same test for the text box, with its own foreground colour: its value alone would not
    // show that the text was painted.
    wxImage box =
        CaptureWindowUntil(*text, path, [&](const wxImage& shown) { return CountPixelsNear(shown, foreground) > 20; });
    EXPECT_GT(CountPixelsNear(box, foreground), 20);
}
