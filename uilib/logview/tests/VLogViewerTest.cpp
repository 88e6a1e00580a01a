/*
 * Tests the log list and the support archive against real wx windows, real files and the log
 * shared by the whole process. A global environment first points HOME at a scratch profile, so log
 * and config folders are the tests' own. Since records of earlier tests stay in the log, the list
 * tests count from its present state or from the last row and do not assume an empty list. They
 * call Update themselves after writing and do not wait for an idle event.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>
#include <zip.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/logview/LogArchive.h"
#include "uilib/logview/VLogViewer.h"

// The folders of the suite hang from the profile folder, read once per process: this program gives itself
// a profile of its own before anything asks for them.
namespace
{
// Filled in by OwnProfile::SetUp, so it is empty until the environment has run; the archive tests
// also place their ZIP files here.
std::filesystem::path profile;

class OwnProfile : public testing::Environment
{
public:
    void SetUp() override
    {
        profile = TemporaryScratchPath("tg-logview-", "-" + std::to_string(std::rand()));
        std::filesystem::create_directories(profile);
        ::setenv("HOME", profile.c_str(), 1);
        EnsureWxStarted();
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code keeps a failed clean-up from throwing.
        std::filesystem::remove_all(profile, ignored);
    }
};

// Initialised before main, so the environment is registered before the tests run. GoogleTest takes
// ownership of the object and deletes it.
const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new OwnProfile);

std::filesystem::path Folder(const VFileName& folder)
{
    return platform::ToPath(folder.GetFullName());
}

// Writes a file and sets its modification time back by the given age; without one it counts as
// written now.
void Write(const std::filesystem::path& path, const std::string& text, std::chrono::hours age = {})
{
    // The temporary stream is closed at the end of this statement. A stream still open could write
    // its text after the next line and so set the time to now again.
    std::ofstream(path) << text;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

// Names of all entries, folders included with their closing slash, such as "log/". A file that
// does not open as an archive gives an empty set, so a comparison fails with a readable
// difference.
std::set<std::string> Entries(const std::string& archivePath)
{
    std::set<std::string> names;
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.insert(zip_get_name(archive, i, 0));
    zip_close(archive);
    return names;
}

// Reads one entry in pieces of up to 256 bytes until zip_fread returns 0 at the end or a negative
// value on error. An entry that is not there gives an empty text.
std::string EntryText(const std::string& archivePath, const std::string& name)
{
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    std::string text;
    if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0))
    {
        char buffer[256];
        for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(file);
    }
    zip_close(archive);
    return text;
}

// A shown frame with a viewer inside; the width matters because the message column is computed
// from it. The viewer is a child of the frame and goes with it.
struct LogWindow
{
    LogWindow(int width = 1000) : frame(new wxFrame(nullptr, wxID_ANY, "log", wxDefaultPosition, wxSize(width, 300)))
    {
        viewer = new VLogViewer(frame, wxID_ANY);
        frame->Show();
    }
    ~LogWindow()
    {
        frame->Destroy();
        // Destroy on a top-level window only queues the deletion; the events must run for the
        // frame to be gone before the next test.
        PumpEvents();
    }
    wxFrame* frame;
    VLogViewer* viewer;
};
} // namespace

TEST(LogViewer, RowsShowTimeLevelAndTextWithLevelColours)
{
    LogWindow window;
    // Earlier tests may have left records, so the number visible now is the row where the first of
    // the three new records will stand.
    const std::size_t first = GetProgramLog().GetVisibleCount();
    WriteLog(LogLevelError, L"Ошибка чтения");
    WriteLog(LogLevelWarn, L"Предупреждение");
    WriteLog(LogLevelInfo, L"Сведения");
    window.viewer->Update();
    const long row = static_cast<long>(first);
    ASSERT_EQ(window.viewer->GetItemCount(), row + 3);
    EXPECT_EQ(window.viewer->OnGetItemText(row, 1), "error");
    EXPECT_EQ(window.viewer->OnGetItemText(row, 2), wxString::FromUTF8("Ошибка чтения"));
    // The time with milliseconds takes 23 characters, and the dot at index 2 follows a two-digit
    // first part.
    EXPECT_EQ(window.viewer->OnGetItemText(row, 0).length(), 23u);
    EXPECT_EQ(window.viewer->OnGetItemText(row, 0)[2], '.');
    // A column that does not exist gives an empty text.
    EXPECT_EQ(window.viewer->OnGetItemText(row, 5), "");
    EXPECT_EQ(window.viewer->OnGetItemAttr(row)->GetTextColour(), wxColour(192, 0, 0));
    EXPECT_EQ(window.viewer->OnGetItemAttr(row + 1)->GetTextColour(), wxColour(0, 0, 255));
    // A row past the end must not fail: the log answers with a record that carries this text.
    EXPECT_EQ(window.viewer->OnGetItemText(row + 100, 2), "Log request error");
    // The default window is 1000 wide, less the 400 of messageColumnBase.
    EXPECT_EQ(window.viewer->GetColumnWidth(2), 600);
}

TEST(LogViewer, MessageColumnFollowsTheOwnerWidth)
{
    // 300 is not above the base of 400, so the column falls back to 400; 600 and 1400 give the
    // difference, 200 and 1000.
    for (const auto& [owner, column] : {std::pair{300, 400}, std::pair{600, 200}, std::pair{1400, 1000}})
    {
        SCOPED_TRACE(owner);
        LogWindow window(owner);
        window.frame->SetSize(owner, 300);
        window.viewer->Update();
        EXPECT_EQ(window.viewer->GetColumnWidth(2), column);
    }
}

TEST(LogViewer, FollowsTheEndOnlyWhileTheLastRowHasTheFocus)
{
    LogWindow window;
    WriteLog(LogLevelInfo, L"первая");
    window.viewer->Update();
    long last = window.viewer->GetItemCount() - 1;
    // The first Update of a new window finds no rows and so puts the focus on the last one, which
    // the next Update then takes as the sign to follow.
    EXPECT_TRUE(window.viewer->GetItemState(last, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED);
    WriteLog(LogLevelInfo, L"вторая");
    window.viewer->Update();
    EXPECT_TRUE(window.viewer->GetItemState(last + 1, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED);

    // The user looks at an older row: new records come below it, the focus stays.
    window.viewer->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    WriteLog(LogLevelInfo, L"третья");
    window.viewer->Update();
    last = window.viewer->GetItemCount() - 1;
    // Row 0 has the focus when Update looks at the old last row, so the list grows without
    // scrolling and the new last row stays unfocused.
    EXPECT_FALSE(window.viewer->GetItemState(last, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED);
    EXPECT_TRUE(window.viewer->GetItemState(0, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED);
}

TEST(LogViewer, ShowsTheRecordsTheLogHoldsAndKeepsFollowingWhenTheOldestGo)
{
    LogWindow window;
    // Writes one record more than the log holds, so it is full and has dropped its oldest whatever
    // earlier tests left. Counting from 0, the last text is "запись 10000".
    for (std::size_t i = 0; i <= VProgramLog::HeldRecords; ++i)
        WriteLog(LogLevelInfo, L"запись " + std::to_wstring(i));
    window.viewer->Update();
    const long rows = static_cast<long>(VProgramLog::HeldRecords);
    ASSERT_EQ(window.viewer->GetItemCount(), rows);
    EXPECT_EQ(window.viewer->OnGetItemText(rows - 1, 2), wxString::FromUTF8("запись 10000"));
    EXPECT_EQ(window.viewer->OnGetItemText(rows - 2, 2), wxString::FromUTF8("запись 9999"));

    WriteLog(LogLevelInfo, L"новая");
    window.viewer->Update();
    // The count cannot show the change in a full log; the viewer has to notice that its first
    // record moved. The former last text is now one row higher.
    EXPECT_EQ(window.viewer->GetItemCount(), rows);
    EXPECT_EQ(window.viewer->OnGetItemText(rows - 1, 2), wxString::FromUTF8("новая"));
    EXPECT_EQ(window.viewer->OnGetItemText(rows - 2, 2), wxString::FromUTF8("запись 10000"));
    EXPECT_TRUE(window.viewer->GetItemState(rows - 1, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED);
}

TEST(LogViewer, DebugCommandTogglesTheThresholdAndTheCheckMark)
{
    // The log may hold as many records as it keeps already (an earlier test of the process filled it): then the
    // debug record takes the place of the oldest held one, and the rows are counted against what is shown after.
    LogWindow window;
    // The threshold is shared by the process, so the test sets its starting point itself.
    GetProgramLog().SetLevel(LogLevelInfo);
    WriteLog(LogLevelInfo, L"сведения");
    // Written below the threshold: the log keeps the record but does not count it as visible, and
    // it turns up as the last row once debug is switched on.
    WriteLog(LogLevelDebug, L"отладка");
    window.viewer->Update();
    const long withoutDebug = window.viewer->GetItemCount();
    EXPECT_EQ(window.viewer->OnGetItemText(withoutDebug - 1, 2), wxString::FromUTF8("сведения"));
    EXPECT_FALSE(window.viewer->PrepareContextMenu().IsChecked(VLogViewer::IdToggleDebug));

    wxCommandEvent toggle(wxEVT_MENU, VLogViewer::IdToggleDebug);
    // The handler runs inside this call, and OnToggleDebug updates the list itself, so the row
    // count can be read at once.
    window.viewer->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelDebug);
    const long withDebug = window.viewer->GetItemCount();
    EXPECT_GE(withDebug, withoutDebug);
    EXPECT_TRUE(window.viewer->PrepareContextMenu().IsChecked(VLogViewer::IdToggleDebug));
    EXPECT_EQ(window.viewer->OnGetItemText(withDebug - 1, 1), "debug");
    EXPECT_EQ(window.viewer->OnGetItemText(withDebug - 1, 2), wxString::FromUTF8("отладка"));
    EXPECT_EQ(window.viewer->OnGetItemAttr(withDebug - 1)->GetTextColour(), wxColour(128, 128, 128));

    // Switching back hides the debug record again without removing it, which takes exactly one row
    // away.
    window.viewer->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelInfo);
    const long shown = window.viewer->GetItemCount();
    EXPECT_EQ(shown, withDebug - 1);
    EXPECT_LE(shown, withoutDebug);
    EXPECT_EQ(window.viewer->OnGetItemText(shown - 1, 2), wxString::FromUTF8("сведения"));
}

TEST(LogViewer, ArchiveCommandAsksForTheFileAndCancelWritesNothing)
{
    LogWindow window;
    // Answers the modal dialog in place of a user; the checks run inside the callback while the
    // dialog exists, and the returned wxID_CANCEL makes OnArchive stop before any writing.
    VModalDialogRecorder cancel(
        [](wxDialog* dialog)
        {
            auto* file = dynamic_cast<wxFileDialog*>(dialog);
            EXPECT_EQ(file->GetMessage(), wxString::FromUTF8("Сохранить как..."));
            EXPECT_TRUE(file->GetFilename().StartsWith("vorkan["));
            EXPECT_TRUE(file->GetFilename().EndsWith("].zip"));
            EXPECT_EQ(file->GetWildcard(), wxString::FromUTF8("Файлы zip(*.zip)|*.zip"));
            return wxID_CANCEL;
        });
    wxCommandEvent archive(wxEVT_MENU, VLogViewer::IdArchiveWeek);
    window.viewer->GetEventHandler()->ProcessEvent(archive);
    // One dialog in all: after the cancel no failure box follows.
    EXPECT_EQ(cancel.GetDialogs().size(), 1u);
}

TEST(LogArchive, TakesRecentLogsAndTheSuitesSettingsOnly)
{
    const std::filesystem::path logs = Folder(VDirectory::Instance().GetLogDir());
    const std::filesystem::path config = Folder(VDirectory::Instance().GetConfigDir());
    Write(logs / "admin[20260101.000000.1].log", "recent");
    // Age is judged by the modification time, set back 48 hours here, and not by the date in the
    // name: the file is too old for one day but goes into the seven-day archive below.
    Write(logs / "admin[20250101.000000.1].log", "old", std::chrono::hours(48));
    Write(logs / "notes.txt", "not a log");
    Write(config / ".calcoptions", "CALC=1");
    Write(config / ".ui", "appearance=0");
    // This file and the next lie in the config folder but are not among the named settings files,
    // so they must stay out of the archive.
    Write(config / ".databases", "Database=localhost;/db.fdb;SYSDBA;secret");
    Write(config / "id_rsa", "PRIVATE KEY");

    const std::string day = (profile / "day.zip").string();
    ASSERT_TRUE(ArchiveLogFiles(nullptr, StringToWString(day), 1));
    // Compared as a whole set, so an unexpected entry fails the test as well as a missing one.
    // Settings files that were never written, such as .debug, leave no entry.
    EXPECT_EQ(Entries(day), (std::set<std::string>{"log/", "config/", "log/admin[20260101.000000.1].log",
                                                   "config/.calcoptions", "config/.ui"}));
    EXPECT_EQ(EntryText(day, "config/.calcoptions"), "CALC=1");

    const std::string week = (profile / "week.zip").string();
    // The target already exists and is not even a ZIP file; it must be replaced and not opened for
    // adding.
    Write(week, "an older archive of that name is replaced");
    ASSERT_TRUE(ArchiveLogFiles(nullptr, StringToWString(week), 7));
    EXPECT_TRUE(Entries(week).contains("log/admin[20250101.000000.1].log"));
    EXPECT_FALSE(Entries(week).contains("config/.databases"));
    EXPECT_FALSE(Entries(week).contains("config/id_rsa"));
}

TEST(LogArchive, APathThatCannotBeWrittenIsReportedAsAFailure)
{
    // Stands in for the user, so the failure box cannot block the test, and keeps its message for
    // the checks.
    VModalDialogRecorder recorder;
    EXPECT_FALSE(ArchiveLogFiles(nullptr, L"/nonexistent/folder/logs.zip", 1));
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    // The box says why: the folder is not there.
    const std::wstring message = recorder.GetDialogs()[0].message.ToStdWstring();
    // rfind with position 0 finds the text just at the very start, so this checks that the message
    // begins with it.
    EXPECT_EQ(message.rfind(L"Не удалось создать ZIP-файл!\n", 0), 0u) << message;
    EXPECT_NE(message.find(L"/nonexistent/folder/logs.zip"), std::wstring::npos) << message;
    // ENOENT is the error for a missing file or folder; its system text must reach the user along
    // with the path.
    EXPECT_NE(message.find(StringToWString(std::strerror(ENOENT))), std::wstring::npos) << message;
}

TEST(LogViewer, ScreenshotShowsTheLog)
{
    LogWindow window;
    WriteLog(LogLevelInfo, L"Соединение с базой установлено");
    WriteLog(LogLevelError, L"Файл проезда не найден");
    window.viewer->Update();
    const std::string path = CapturePath("log-viewer.png");
    const long last = window.viewer->GetItemCount() - 1;
    // Taken from the viewer itself, so the pixel search follows the theme colour instead of a
    // fixed value.
    const wxColour errorColour = window.viewer->OnGetItemAttr(last)->GetTextColour();
    // Drawing happens through events after Update, so the capture is repeated until more than 20
    // pixels come near the error colour.
    const wxImage shown = CaptureWindowUntil(
        *window.viewer, path, [&](const wxImage& capture) { return CountPixelsNear(capture, errorColour) > 20; });
    ASSERT_TRUE(shown.IsOk()) << path;
    // The two new rows are the last ones on the screen, with their texts.
    const long top = window.viewer->GetTopItem();
    // Both new rows must lie between the top row and the end of the page; otherwise their texts
    // would prove nothing about the screen.
    ASSERT_GE(last - 1, top);
    ASSERT_LT(last, top + window.viewer->GetCountPerPage());
    EXPECT_EQ(window.viewer->GetItemText(last - 1, 2), wxString::FromUTF8("Соединение с базой установлено"));
    EXPECT_EQ(window.viewer->GetItemText(last, 2), wxString::FromUTF8("Файл проезда не найден"));
    // The error row is drawn in the error colour.
    EXPECT_GT(CountPixelsNear(shown, errorColour), 20);
}
