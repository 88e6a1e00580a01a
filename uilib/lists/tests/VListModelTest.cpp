// The ride-file list model over a data folder of test-kit rides: its scans with and without the cache files, the
// files it copies in and out and deletes, under its real progress windows with the message boxes answered.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <utime.h>

#include <boost/make_shared.hpp>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/ListCache.h"
#include "uilib/lists/RideFileCopy.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <chrono>

namespace fs = std::filesystem;

namespace
{
// The cache file names as they appear inside the data folder. The tests both open these files and
// hand MainCache to WriteListCache, so a changed name in the program must be changed here too.
const wchar_t* const MainCache = L"_cache_magistrals.tmp";
const wchar_t* const StationCache = L"_cache_stations.tmp";

// A short ride: its file is a few hundred kilobytes.
testkit::VSyntheticRide SmallRide(std::int32_t firstKm, std::uint16_t day)
{
    // The arguments come back as fields of the listed item: firstKm as Section.start.km and day as
    // RailDate.day. A test can therefore tell which version of a file was read. The number in
    // braces governs the file's size: the cache test uses 1500 for its large files and 100 for its
    // small ones.
    testkit::VSyntheticRide ride;
    ride.SetKilometres(firstKm, {400});
    ride.rideDate = VDateTime(2025, 5, day, 9, 30);
    return ride;
}

// The time is in whole seconds, the unit utime takes, so a test can read a time, add to it and set
// it back. It is used on the data folder as well as on files.
std::int64_t LastWrite(const fs::path& path)
{
    FileTimes times;
    VFileName(StringToWString(path.string())).GetFileTimes(&times);
    return times.lastWriteTime;
}

// Sets the access and modification times together. Tests move times by 5 or 10 seconds with it
// instead of waiting for the clock, since two writes within one second could carry the same time.
// A failed ASSERT here leaves only this helper; the calling test goes on, marked as failed.
void SetLastWrite(const fs::path& path, std::int64_t seconds)
{
    const utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// Sorted, because the list keeps an order of its own that these checks don't depend on. Duplicates
// are kept, so a file listed twice makes a comparison fail.
template <typename List> std::vector<std::wstring> Names(const List& list)
{
    std::vector<std::wstring> names;
    for (const auto& item : list.GetItems())
        names.push_back(item->GetName());
    std::sort(names.begin(), names.end());
    return names;
}

// The match is exact, letter case included. For a name the list doesn't hold the result is an
// empty pointer, which some tests compare with nullptr; the others use it directly, for names they
// have already put in the list. The pointer is returned by copy because the return type is a plain
// auto.
template <typename List> auto Item(const List& list, const std::wstring& name)
{
    for (const auto& item : list.GetItems())
        if (item->GetName() == name)
            return item;
    return typename List::Item();
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that never looks through the rest of the text.
std::size_t CountStarting(const std::vector<std::string>& texts, const std::string& prefix)
{
    return static_cast<std::size_t>(std::count_if(texts.begin(), texts.end(), [&prefix](const std::string& text)
                                                  { return text.rfind(prefix, 0) == 0; }));
}

// The texts stay in the order the recorder holds them, so an equality check covers the number of
// boxes, their order and their wording at once.
std::vector<std::wstring> MessagesOf(const std::vector<VShownDialog>& shown)
{
    std::vector<std::wstring> messages;
    for (const VShownDialog& box : shown)
        messages.push_back(box.message.ToStdWstring());
    return messages;
}

bool HasMessageStarting(const std::vector<VShownDialog>& shown, const std::wstring& prefix)
{
    return std::any_of(shown.begin(), shown.end(),
                       [&prefix](const VShownDialog& box) { return box.message.ToStdWstring().rfind(prefix, 0) == 0; });
}

class ListModel : public testing::Test
{
protected:
    // The ride days run 3, 1, 2 for a, b, c, so date order (b, c, a) differs from name order and a
    // list sorted by name would be noticed. The start kilometres 10, 20 and 30 identify each
    // file's content later.
    void SetUp() override
    {
        // Comes before anything else because the scans open progress windows, which need a running
        // wx application.
        EnsureWxStarted();
        SmallRide(10, 3).Write(data.Path() / "a.c4f");
        SmallRide(20, 1).Write(data.Path() / "b.c4f");
        SmallRide(30, 2).Write(data.Path() / "c.c4f");
        testkit::VSyntheticRide station = SmallRide(0, 4);
        // The station and park names hold the characters HTML reserves, for the report test; other
        // tests use the park name to see that it survives the cache unchanged.
        station.SetStationRide(230000, L"Купавна <сорт. & \"А\">", L"Парк <А>");
        station.Write(data.Path() / "s.s4f");
        // Registered by its bare name, without the folder. Of the rides written here only a.c4f is
        // in the trails, so it alone is expected to have IsInBase set.
        auto registered = boost::make_shared<VTrailDescription>();
        registered->File = VFileName(L"a.c4f");
        trails.GetItems().push_back(registered);
    }

    std::wstring Folder() const { return StringToWString(data.Path().string()); }

    // A model as the program makes one at its start, after reading both lists.
    void ReadBoth(VListModel& model)
    {
        // The last argument forces a search for new files. With false the model searches only when
        // the folder's time has moved, which is enough for a model that has not scanned yet.
        ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
        ASSERT_TRUE(model.ReadStationWayFiles(Folder(), trails, false));
    }

    // Reads the file from disk at each call, so it shows what was saved and not what a model holds
    // in memory. The check is an EXPECT because ASSERT can't be used in a function that returns a
    // value.
    VTagTree Cache(const wchar_t* name) const
    {
        VTagTree tree;
        EXPECT_TRUE(tree.ReadFile(StringToWString((data.Path() / platform::ToPath(name)).string())));
        return tree;
    }

    // GoogleTest makes a new fixture object for each test, so each one starts with its own folder
    // and changes to the files don't reach the next test.
    TempFolder data;
    VListTrails trails;
};

TEST_F(ListModel, FirstReadListsEachKindFromItsFilesAndWritesTheCaches)
{
    // Made before the model, so that the lines of both scans are captured and the count below can
    // be the three main rides plus one station ride.
    VLogCapture log;
    VListModel model(Folder());
    ReadBoth(model);

    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f"}));
    EXPECT_EQ(Names(model.GetStationFiles()), std::vector<std::wstring>{L"s.s4f"});
    EXPECT_TRUE(model.IsMainLoaded());
    EXPECT_TRUE(model.IsStationLoaded());
    EXPECT_EQ(CountStarting(log.Texts(LogLevelInfo), "Добавлен файл: "), 4U);

    // Ordered by the ride date; the registered ride is marked.
    const auto& items = model.GetMainFiles().GetItems();
    EXPECT_EQ(model.GetMainFiles().GetSortState(), 2);
    // Either direction is accepted: the days 1, 2, 3 must come out rising or falling. The mixed
    // order 3, 1, 2 in which the files were written fails both checks.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& x, const auto& y)
                               { return x->RailDate.day < y->RailDate.day; }) ||
                std::is_sorted(items.begin(), items.end(), [](const auto& x, const auto& y)
                               { return x->RailDate.day > y->RailDate.day; }));
    EXPECT_TRUE(Item(model.GetMainFiles(), L"a.c4f")->IsInBase);
    EXPECT_FALSE(Item(model.GetMainFiles(), L"b.c4f")->IsInBase);
    EXPECT_EQ(Item(model.GetMainFiles(), L"b.c4f")->GetFullName(), Folder() + L"/b.c4f");

    // Each record names its file bare, with the time and size the list compares.
    const VTagTree main = Cache(MainCache);
    EXPECT_EQ(main.GetInt(L"cacheVersion", 0), 20);
    EXPECT_EQ(main.GetRecordCount(), 3);
    std::vector<std::wstring> cached;
    // The records are matched to files by the name each one holds, not by position, since their
    // order need not be that of the list. The names are sorted before the comparison for the same
    // reason.
    for (std::size_t i = 0; i < 3; ++i)
    {
        const std::wstring name = main.GetString(MakeIndexedKey(L"", i, L"FileName"), L"");
        cached.push_back(name);
        const fs::path ride = data.Path() / WStringToString(name);
        EXPECT_EQ(main.GetInt(MakeIndexedKey(L"", i, L"FileModified"), 0), LastWrite(ride));
        EXPECT_EQ(main.GetInt(MakeIndexedKey(L"", i, L"FileSize"), 0), static_cast<std::int64_t>(fs::file_size(ride)));
    }
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, Names(model.GetMainFiles()));
    EXPECT_EQ(Cache(StationCache).GetRecordCount(), 1);
}

// A scan that finds every listed file makes its cache while the files are read; one that misses a file makes it
// from the list at the end. Either way the cache file and the report are those the list's items in the cache's
// order write.
TEST_F(ListModel, CacheMadeDuringTheScanIsTheCacheOfTheListedItems)
{
    // Each case changes the folder as the previous one left it, so their order matters. The list
    // grows from 3 files to 4 with d.c4f, to 16 with the dozen, and ends at 15 when c.c4f is
    // removed.
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"first scan", [] {}},
        {"one file changed",
         [this]
         {
             // The old time is read before the rewrite and then moved by 10 seconds. Otherwise the
             // new file could fall within the same second as the old one and the change would rest
             // on the size alone.
             const std::int64_t before = LastWrite(data.Path() / "b.c4f");
             SmallRide(40, 6).Write(data.Path() / "b.c4f");
             SetLastWrite(data.Path() / "b.c4f", before + 10);
         }},
        {"one file new", [this] { SmallRide(50, 5).Write(data.Path() / "d.c4f"); }},
        // It opens with the blocks it holds: the item is read again from what is left.
        {"one file cut short",
         [this] { fs::resize_file(data.Path() / "a.c4f", fs::file_size(data.Path() / "a.c4f") / 2); }},
        // Read on two threads, the small ones done before the large ones begun earlier.
        {"a dozen files new",
         [this]
         {
             // Even numbers give the large rides and odd ones the small, so large and small files
             // alternate in the folder. The start kilometres run from 100 to 210 and the days from
             // 1 to 12, which keeps the items distinct.
             for (std::int32_t n = 0; n < 12; ++n)
             {
                 testkit::VSyntheticRide ride = SmallRide(100 + 10 * n, static_cast<std::uint16_t>(1 + n));
                 ride.SetKilometres(100 + 10 * n, {n % 2 == 0 ? 1500.0 : 100.0});
                 ride.Write(data.Path() / ("n" + std::to_string(n) + ".c4f"));
             }
         }},
        {"one file gone", [this] { fs::remove(data.Path() / "c.c4f"); }},
    };
    // One model serves all the cases, so every scan after the first starts from a filled list and
    // has to bring it up to date.
    VListModel model(Folder());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        // Puts the folder's time past the one the model remembers, so the scan is certain to look
        // for new files even when the change came within the same second.
        SetLastWrite(data.Path(), model.GetFolderScanTime() + 5);
        ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
        const VTagTree cache = Cache(MainCache);
        // Builds a second list from the model's own items, arranged as the cache names them. A
        // record that is missing or names an unlisted file gives an empty pointer, which the count
        // below catches before the list is written.
        VListFiles inCacheOrder;
        for (std::size_t i = 0; i < model.GetMainFiles().GetCount(); ++i)
            inCacheOrder.GetItems().push_back(
                Item(model.GetMainFiles(), cache.GetString(MakeIndexedKey(L"", i, L"FileName"), L"")));
        ASSERT_EQ(std::count(inCacheOrder.GetItems().begin(), inCacheOrder.GetItems().end(), nullptr), 0);
        TempFolder made;
        // Written to a separate folder, so the files the scan made stay untouched for the byte
        // comparison. The call makes the HTML report as well as the cache, and both are compared.
        ASSERT_TRUE(WriteListCache(inCacheOrder, made.Wide(), MainCache));
        EXPECT_EQ(ReadFileBytes(data.Path() / WStringToString(MainCache)),
                  ReadFileBytes(made.Path() / WStringToString(MainCache)));
        EXPECT_EQ(ReadFileBytes(data.Path() / "cacheReport.html"), ReadFileBytes(made.Path() / "cacheReport.html"));
    }
}

TEST_F(ListModel, LaterStartTakesTheCacheWithoutOpeningARide)
{
    {
        // The first model ends with this block, so the one made later can learn about the rides
        // only from the files on disk.
        VListModel first(Folder());
        ReadBoth(first);
    }
    // Every ride made unreadable with its time and size kept: only a model that opens a file would notice.
    std::vector<fs::path> rides = {data.Path() / "a.c4f", data.Path() / "b.c4f", data.Path() / "c.c4f",
                                   data.Path() / "s.s4f"};
    for (const fs::path& ride : rides)
    {
        // Time and size are taken before the file is overwritten, as they are what a cached record
        // is compared with. The filler has the same length and the old time is put back, so the
        // record still matches.
        const std::int64_t written = LastWrite(ride);
        const auto size = fs::file_size(ride);
        data.Write(ride.filename().string(), std::string(size, '\x5a'));
        SetLastWrite(ride, written);
    }
    VLogCapture log;
    VListModel model(Folder());
    ReadBoth(model);

    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f"}));
    EXPECT_EQ(Names(model.GetStationFiles()), std::vector<std::wstring>{L"s.s4f"});
    // The day, the kilometre and the park name can come only from the cache now, because the ride
    // files hold nothing but filler.
    EXPECT_EQ(Item(model.GetMainFiles(), L"b.c4f")->RailDate.day, 1);
    EXPECT_EQ(Item(model.GetMainFiles(), L"c.c4f")->Section.start.km, 30);
    EXPECT_EQ(Item(model.GetMainFiles(), L"c.c4f")->GetFullName(), Folder() + L"/c.c4f");
    EXPECT_EQ(Item(model.GetStationFiles(), L"s.s4f")->Park, L"Парк <А>");
    EXPECT_TRUE(Item(model.GetMainFiles(), L"a.c4f")->IsInBase);
    // An opened file leaves a line either as added or as skipped, so both counts must be zero to
    // show that no ride was read.
    EXPECT_EQ(CountStarting(log.Texts(LogLevelInfo), "Добавлен файл: "), 0U);
    EXPECT_EQ(CountStarting(log.Texts(LogLevelInfo), "Пропущен файл: "), 0U);
}

TEST_F(ListModel, ScanFollowsChangedRemovedAndNewFiles)
{
    VListModel model(Folder());
    ReadBoth(model);
    const fs::path changed = data.Path() / "b.c4f";
    const std::int64_t before = LastWrite(changed);
    SmallRide(40, 1).Write(changed);
    SetLastWrite(changed, before + 10);
    fs::remove(data.Path() / "c.c4f");
    SmallRide(50, 5).Write(data.Path() / "d.c4f");
    // The folder's time moves with the new and removed files; a file changed in place does not move it.
    SetLastWrite(data.Path(), model.GetFolderScanTime() + 5);

    VLogCapture log;
    ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));

    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"d.c4f"}));
    EXPECT_EQ(Item(model.GetMainFiles(), L"b.c4f")->Section.start.km, 40);
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Добавлен файл: " + Folder() + L"/b.c4f"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Добавлен файл: " + Folder() + L"/d.c4f"));
    // Only the changed b.c4f and the new d.c4f are read; a.c4f is unchanged and keeps its item.
    // The cache still ends with three records, as one file went and one came.
    EXPECT_EQ(CountStarting(log.Texts(LogLevelInfo), "Добавлен файл: "), 2U);
    EXPECT_EQ(Cache(MainCache).GetRecordCount(), 3);
    // The scan saves its cache in the very folder it scans, which can move the folder's time. The
    // model has to remember the time after that, or its own writing would look like new files at
    // the next scan.
    EXPECT_EQ(model.GetFolderScanTime(), LastWrite(data.Path()));
}

TEST_F(ListModel, NewFilesAreLookedForOnlyWhenTheFolderTimeMovedOrWhenForced)
{
    VListModel model(Folder());
    ReadBoth(model);
    const std::int64_t scanned = model.GetFolderScanTime();
    SmallRide(50, 5).Write(data.Path() / "d.c4f");
    // Takes back the move of the folder's time that creating d.c4f caused. The plain scan
    // therefore stays at 3 files, and only the forced one finds the fourth.
    SetLastWrite(data.Path(), scanned);

    ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
    EXPECT_EQ(model.GetMainFiles().GetCount(), 3U);
    ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, true));
    EXPECT_EQ(model.GetMainFiles().GetCount(), 4U);
}

TEST_F(ListModel, NamesDifferingInLetterCaseAreTwoItems)
{
    // Needs a file system that tells letter case apart. The registered name a.c4f must not mark
    // A.c4f as well, although the two files have the same content.
    fs::copy_file(data.Path() / "a.c4f", data.Path() / "A.c4f");
    VListModel model(Folder());
    ReadBoth(model);
    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"A.c4f", L"a.c4f", L"b.c4f", L"c.c4f"}));
    EXPECT_TRUE(Item(model.GetMainFiles(), L"a.c4f")->IsInBase);
    EXPECT_FALSE(Item(model.GetMainFiles(), L"A.c4f")->IsInBase);
}

TEST_F(ListModel, CancelledScanLeavesTheListEmptyAndTheNextOneTakesTheCache)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    {
        // Leaves a valid cache behind, so the test can see that a cancelled scan neither empties
        // nor rewrites it with fewer records.
        VListModel first(Folder());
        ReadBoth(first);
    }
    VListModel model(Folder());
    // The user presses "Отмена" as soon as the progress window takes events, and confirms.
    VModalDialogRecorder boxes(wxID_YES);
    // Only queued here: it runs inside the scan below, when the progress window lets events
    // through, and by then the window is among the top-level ones. The cast passes over windows of
    // other kinds. The recorder must exist already, because it answers the confirmation that the
    // press brings up.
    wxTheApp->CallAfter(
        []
        {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* progress = dynamic_cast<VProgressWindow*>(window))
                    dialog_test::Press(progress->GetCancelButton());
        });
    EXPECT_FALSE(model.ReadMainWayFiles(Folder(), trails, false));
    EXPECT_EQ(model.GetMainFiles().GetCount(), 0U);
    EXPECT_FALSE(model.IsMainLoaded());
    EXPECT_EQ(Cache(MainCache).GetRecordCount(), 3);

    VLogCapture log;
    // The same model is used again, so this also shows that a cancel leaves it able to scan. No
    // file is opened, as the cache was kept.
    ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f"}));
    EXPECT_EQ(CountStarting(log.Texts(LogLevelInfo), "Добавлен файл: "), 0U);
}

TEST_F(ListModel, BrokenCacheIsIgnoredWithALogLine)
{
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    const std::vector<Case> cases = {
        {"not a tag tree", [](const fs::path& cache) { std::ofstream(cache, std::ios::binary) << "garbage"; }},
        {"cut short",
         [](const fs::path& cache)
         {
             // The bytes are read first, because opening the output stream empties the file.
             const std::string bytes = ReadFileBytes(cache);
             std::ofstream(cache, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
         }},
        {"version 19",
         [](const fs::path& cache)
         {
             VTagTree tree;
             ASSERT_TRUE(tree.ReadFile(StringToWString(cache.string())));
             // The tree stays well formed and its records are still right, so the version number
             // is the only ground for rejecting this cache.
             tree.SetInt(L"cacheVersion", 19);
             ASSERT_TRUE(tree.SaveToFile(StringToWString(cache.string())));
         }},
        {"a record count beyond its records",
         [](const fs::path& cache)
         {
             VTagTree tree;
             ASSERT_TRUE(tree.ReadFile(StringToWString(cache.string())));
             // Only three records exist. A reader that went by the stored count alone would walk
             // through a million million of them, so the count has to be checked against what is
             // there.
             tree.SetRecordCount(1000000000000);
             ASSERT_TRUE(tree.SaveToFile(StringToWString(cache.string())));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // Makes sure a good cache exists before it is spoiled, whatever the previous case did
            // to it.
            VListModel first(Folder());
            ReadBoth(first);
        }
        const fs::path cache = data.Path() / WStringToString(MainCache);
        c.spoil(cache);
        VLogCapture log;
        VListModel model(Folder());
        ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));

        EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f"}));
        // All three rides are opened again, as nothing is taken from the spoiled cache. The
        // station list isn't read here, so its file is not counted.
        EXPECT_EQ(CountStarting(log.Texts(LogLevelInfo), "Добавлен файл: "), 3U);
        const std::vector<std::string> warnings = log.Texts(LogLevelWarn);
        // Exactly one warning may name the cache file: the fault is reported once, not once for
        // each record or ride.
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(), [](const std::string& text)
                                { return text.find(WStringToUtf8(L"кэш-файл")) != std::string::npos &&
                                         text.find("_cache_magistrals.tmp") != std::string::npos; }),
                  1);
        // The scan has replaced the spoiled file with a complete one, so the next start can use
        // the cache again.
        EXPECT_EQ(Cache(MainCache).GetInt(L"cacheVersion", 0), 20);
        EXPECT_EQ(Cache(MainCache).GetRecordCount(), 3);
    }
}

TEST_F(ListModel, FolderWithoutRidesOrCacheGivesAnEmptyListAndNoCache)
{
    TempFolder empty;
    VListModel model(empty.Wide());
    // An empty folder is a successful scan: the call returns true and the list counts as loaded,
    // unlike the missing folder in the next test, which gives false for both.
    EXPECT_TRUE(model.ReadMainWayFiles(empty.Wide(), trails, false));
    EXPECT_EQ(model.GetMainFiles().GetCount(), 0U);
    EXPECT_TRUE(model.IsMainLoaded());
    EXPECT_FALSE(fs::exists(empty.Path() / WStringToString(MainCache)));
}

TEST_F(ListModel, MissingFolderEmptiesTheListAndSaysSoWhenNamed)
{
    VListModel model(Folder());
    ReadBoth(model);
    const std::wstring missing = Folder() + L"/нет";
    struct Case
    {
        std::wstring folder;
        std::vector<std::wstring> boxes;
    };
    // A folder that was named but doesn't exist brings up one box; an empty name, as when no
    // folder is set, fails without one. The list is emptied in both cases.
    for (const Case& c : std::vector<Case>{{missing, {L"Не существует папка файлов с поездками " + missing}},
                                           {L"", {}}})
    {
        SCOPED_TRACE(WStringToUtf8(c.folder));
        // Fills the list again before each case, so that its being empty afterwards is the work of
        // the failed call.
        ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
        VModalDialogRecorder boxes;
        EXPECT_FALSE(model.ReadMainWayFiles(c.folder, trails, false));
        EXPECT_EQ(MessagesOf(boxes.GetDialogs()), c.boxes);
        // Guards the index below: the case with an empty name shows no box to look at.
        if (!c.boxes.empty())
        {
            EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Ошибка"));
        }
        EXPECT_EQ(model.GetMainFiles().GetCount(), 0U);
        EXPECT_FALSE(model.IsMainLoaded());
    }
}

TEST_F(ListModel, TransientlyUnreadableFileIsReadAgainLater)
{
    VListModel model(Folder());
    ReadBoth(model);
    const fs::path ride = data.Path() / "b.c4f";
    // The good bytes are kept to restore the file later. The two writes are dated 10 and 20
    // seconds after the original, so each differs from the time recorded at the scan before it.
    const std::string bytes = ReadFileBytes(ride);
    const std::int64_t written = LastWrite(ride);
    data.Write("b.c4f", "not yet written");
    SetLastWrite(ride, written + 10);

    VLogCapture log;
    ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
    EXPECT_TRUE(log.HasStart(L"Пропущен файл: " + Folder() + L"/b.c4f: Файл поврежден: "));
    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f"}));
    EXPECT_TRUE(Item(model.GetMainFiles(), L"b.c4f")->IsDamaged());
    EXPECT_TRUE(fs::exists(ride));

    // Whole again, in place: the folder's time has not moved, and still the file comes back.
    data.Write("b.c4f", bytes);
    SetLastWrite(ride, written + 20);
    ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f"}));
    EXPECT_EQ(Item(model.GetMainFiles(), L"b.c4f")->Section.start.km, 20);
    EXPECT_FALSE(Item(model.GetMainFiles(), L"b.c4f")->IsDamaged());
}

// A ride of no ride kind and a file of another kind among the rides: both stay listed, each kind in its list, marked
// with their damage, and so does a later start that takes the cache.
TEST_F(ListModel, DamagedFilesStayListedMarkedWithTheirDamage)
{
    const std::string ride = ReadFileBytes(data.Path() / "c.c4f");
    // The extension alone decides which list a file goes to: cut.c4f joins the main list, and
    // other.s4f the station list although its bytes come from a main ride.
    data.Write("cut.c4f", testkit::OfNoRideKind(ride));
    data.Write("other.s4f", ReadFileBytes(data.Path() / "a.c4f").substr(0, 100));
    // The first pass reads the files and writes the caches. The second makes a new model that
    // finds those caches, so the damage texts must have been saved with the records.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start == 0 ? "first read" : "from the cache");
        VListModel model(Folder());
        ReadBoth(model);

        ASSERT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f", L"cut.c4f"}));
        ASSERT_EQ(Names(model.GetStationFiles()), (std::vector<std::wstring>{L"other.s4f", L"s.s4f"}));
        EXPECT_EQ(Item(model.GetMainFiles(), L"cut.c4f")->Damage, L"Файл поврежден: неверный тип файла");
        EXPECT_TRUE(Item(model.GetStationFiles(), L"other.s4f")->Damage.starts_with(L"Файл поврежден: "));
        EXPECT_FALSE(Item(model.GetMainFiles(), L"c.c4f")->IsDamaged());
        EXPECT_FALSE(Item(model.GetStationFiles(), L"s.s4f")->IsDamaged());
        // Three good rides and the damaged one: a damaged file has its own record too.
        EXPECT_EQ(Cache(MainCache).GetRecordCount(), 4);
    }
}

TEST_F(ListModel, AddFileReadsANewFileOrRereadsTheListedOne)
{
    VListModel model(Folder());
    ReadBoth(model);
    SmallRide(60, 6).Write(data.Path() / "e.c4f");
    EXPECT_TRUE(model.AddFile(VFileName(Folder(), L"e.c4f")));
    EXPECT_EQ(Item(model.GetMainFiles(), L"e.c4f")->Section.start.km, 60);

    const fs::path ride = data.Path() / "a.c4f";
    const std::int64_t written = LastWrite(ride);
    SmallRide(70, 3).Write(ride);
    // The later time marks the listed file as changed. Its start kilometre goes from 10 to 70,
    // while the count is 4 because of e.c4f alone: rereading updates the item and adds no second
    // one.
    SetLastWrite(ride, written + 10);
    EXPECT_TRUE(model.AddFile(VFileName(Folder(), L"a.c4f")));
    EXPECT_EQ(Item(model.GetMainFiles(), L"a.c4f")->Section.start.km, 70);
    EXPECT_EQ(model.GetMainFiles().GetCount(), 4U);

    // A file that cannot be read is a failure, listed so that the next scan tries it again.
    data.Write("f.c4f", "not a ride");
    EXPECT_FALSE(model.AddFile(VFileName(Folder(), L"f.c4f")));
    VLogCapture log;
    ASSERT_TRUE(model.ReadMainWayFiles(Folder(), trails, false));
    EXPECT_TRUE(log.HasStart(L"Пропущен файл: " + Folder() + L"/f.c4f: "));
}

TEST_F(ListModel, UpdateItemFollowsARenamedFile)
{
    VListModel model(Folder());
    ReadBoth(model);
    fs::rename(data.Path() / "a.c4f", data.Path() / "a2.c4f");
    // The old name finds the item and the second argument is the full path of the file now. The
    // item loses its IsInBase mark because the trails still register a.c4f, not a2.c4f.
    model.UpdateMainItem(VFileName(Folder(), L"a.c4f"), Folder() + L"/a2.c4f");

    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a2.c4f", L"b.c4f", L"c.c4f"}));
    EXPECT_FALSE(Item(model.GetMainFiles(), L"a2.c4f")->IsInBase);

    // A name the list does not hold: the file at the new path is added.
    fs::rename(data.Path() / "s.s4f", data.Path() / "s2.s4f");
    model.UpdateStationItem(VFileName(Folder(), L"x.s4f"), Folder() + L"/s2.s4f");
    // Since x.s4f matched nothing, no item was replaced: s.s4f stays listed beside the added
    // s2.s4f, although its file has just been renamed.
    EXPECT_EQ(Names(model.GetStationFiles()), (std::vector<std::wstring>{L"s.s4f", L"s2.s4f"}));
    EXPECT_EQ(Item(model.GetStationFiles(), L"s2.s4f")->Park, L"Парк <А>");
}

class ListModelCopy : public ListModel
{
protected:
    // a.c4f exists in both folders, with kilometre 80 here against 10 in the data folder, and so
    // raises the replace question. n.c4f is only in the source and is copied without one.
    void SetUp() override
    {
        ListModel::SetUp();
        SmallRide(80, 7).Write(source.Path() / "a.c4f");
        SmallRide(90, 8).Write(source.Path() / "n.c4f");
        // The source is the newer file of the replace question.
        SetLastWrite(source.Path() / "a.c4f", LastWrite(data.Path() / "a.c4f") + 100);
    }

    std::wstring Source() const { return StringToWString(source.Path().string()); }

    TempFolder source;
};

TEST_F(ListModelCopy, CopyInAsksBeforeReplacingAndListsWhatItCopied)
{
    struct Case
    {
        int answer;
        std::int32_t listedKm; // of a.c4f afterwards
        bool newCopied;
        bool finished;
    };
    // Yes replaces a.c4f and goes on. No keeps the listed file at kilometre 10 but still copies
    // n.c4f. Cancel ends the whole copy, so n.c4f, which comes second, is not copied and the
    // closing message is not shown.
    const std::vector<Case> cases = {
        {wxID_YES, 80, true, true},
        {wxID_NO, 10, true, true},
        {wxID_CANCEL, 10, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Undoes the previous case: n.c4f goes, and a.c4f is again the ride from kilometre 10 even
        // after Yes replaced it. Removing a file that isn't there is no error.
        fs::remove(data.Path() / "n.c4f");
        SmallRide(10, 3).Write(data.Path() / "a.c4f");
        VListModel model(Folder());
        ReadBoth(model);
        wxString question;
        VModalDialogRecorder boxes(
            [&](wxDialog* dialog)
            {
                // The cast is unchecked, so it holds only while the copy shows nothing but message
                // boxes as modal dialogs.
                const wxString message = static_cast<wxMessageDialog*>(dialog)->GetMessage();
                if (message.StartsWith(L"Файл с именем"))
                {
                    question = message;
                    return c.answer;
                }
                // The closing message gets a plain OK. The conversion is needed because a lambda
                // without a declared return type must return the same type everywhere, and the
                // other return gives an int.
                return int(wxID_OK);
            });
        model.CopyMainFilesIn({L"a.c4f", L"n.c4f"}, Source(), trails, nullptr);

        EXPECT_TRUE(question.StartsWith(L"Файл с именем \"a.c4f\" уже существует  в папке. Заменить?\n\nИсходный файл: "))
            << question;
        EXPECT_NE(question.Find(L" МБ [новый файл]\nКонечный файл: "), wxNOT_FOUND) << question;
        EXPECT_EQ(Item(model.GetMainFiles(), L"a.c4f")->Section.start.km, c.listedKm);
        // Checks both directions at once: the two files must be equal after Yes and must differ
        // after No and Cancel.
        EXPECT_EQ(ReadFileBytes(data.Path() / "a.c4f") == ReadFileBytes(source.Path() / "a.c4f"), c.answer == wxID_YES);
        EXPECT_EQ(fs::exists(data.Path() / "n.c4f"), c.newCopied);
        EXPECT_EQ(Item(model.GetMainFiles(), L"n.c4f") != nullptr, c.newCopied);
        // Registered in the database, whichever file it is now.
        EXPECT_TRUE(Item(model.GetMainFiles(), L"a.c4f")->IsInBase);
        EXPECT_EQ(HasMessageStarting(boxes.GetDialogs(), L"Добавление файлов завершено"), c.finished);
        // Whatever was copied is in the cache, without a second item of the replaced name.
        EXPECT_EQ(Cache(MainCache).GetRecordCount(), c.newCopied ? 4 : 3);
        EXPECT_EQ(model.GetFolderScanTime(), LastWrite(data.Path()));
    }
}

// Among the files to add, a ride of no ride kind and a file of another kind: neither is copied, the good one is, and
// the closing message names the two with their damage.
TEST_F(ListModelCopy, CopyInRefusesDamagedFilesAndNamesThemAtTheEnd)
{
    const std::string ride = ReadFileBytes(source.Path() / "n.c4f");
    source.Write("cut.c4f", testkit::OfNoRideKind(ride));
    // As long as a real ride, so its size can't give it away; only its content can.
    source.Write("other.c4f", std::string(ride.size(), 'x'));
    VListModel model(Folder());
    ReadBoth(model);
    VModalDialogRecorder boxes(wxID_OK);
    // The good file stands between the two damaged ones, so this shows that a refused file stops
    // neither the files after it nor the copy as a whole.
    model.CopyMainFilesIn({L"cut.c4f", L"n.c4f", L"other.c4f"}, Source(), trails, nullptr);

    EXPECT_EQ(ReadFileBytes(data.Path() / "n.c4f"), ride);
    EXPECT_FALSE(fs::exists(data.Path() / "cut.c4f"));
    EXPECT_FALSE(fs::exists(data.Path() / "other.c4f"));
    EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"b.c4f", L"c.c4f", L"n.c4f"}));
    EXPECT_EQ(Cache(MainCache).GetRecordCount(), 4);
    // One box in all: the damaged files are gathered for the closing message and don't interrupt
    // the copy one by one.
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title, wxString(L"Копирование"));
    EXPECT_EQ(boxes.GetDialogs()[0].message.ToStdWstring(),
              L"Добавление файлов завершено\n\nНе добавлены поврежденные файлы: 2\n"
              L"cut.c4f - Файл поврежден: неверный тип файла\n"
              L"other.c4f - Файл поврежден: неверный тип файла");
}

// Writes beyond the first chunk fail (EFBIG) while it lives, as on a full disk: halfway through a copy.
class VShortFileLimit
{
public:
    VShortFileLimit()
    {
        getrlimit(RLIMIT_FSIZE, &before);
        // By default SIGXFSZ ends the process. With it ignored the write fails with an error
        // instead, so this has to be in place before the limit is lowered.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        // Only the soft limit is lowered; the hard one stays, so the old value can be put back
        // without special rights. The first chunk fits whole and the second is cut off after 1000
        // bytes.
        limited.rlim_cur = static_cast<rlim_t>(RideCopyChunk + 1000);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores in reverse order: the limit goes back first, so no write can meet it once the old
    // signal handling returns. Both settings belong to the whole process, so the object should
    // live only as long as the copy.
    ~VShortFileLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit before{};
    void (*oldHandler)(int) = nullptr;
};

TEST_F(ListModelCopy, FailedCopyOverAListedFileKeepsBothFiles)
{
    struct Case
    {
        const char* what;
        bool shortWrites;
    };
    for (const Case& c : std::vector<Case>{{"the destination cannot be written whole", true},
                                           {"the source has vanished", false}})
    {
        SCOPED_TRACE(c.what);
        // Each case starts with a whole source file, as the second one deletes it.
        SmallRide(80, 7).Write(source.Path() / "a.c4f");
        VListModel model(Folder());
        ReadBoth(model);
        const std::string kept = ReadFileBytes(data.Path() / "a.c4f");
        const std::string copied = ReadFileBytes(source.Path() / "a.c4f");
        // The limit allows one chunk and 1000 bytes, so a file of over two chunks is sure to be
        // stopped midway. A smaller one might be copied whole and the test would prove nothing.
        ASSERT_GT(copied.size(), 2 * static_cast<std::size_t>(RideCopyChunk));
        if (!c.shortWrites)
            fs::remove(source.Path() / "a.c4f");
        VModalDialogRecorder boxes(wxID_YES);
        {
            // The optional keeps the limit to these braces and to the case that needs it. It is
            // lifted before the checks below.
            std::optional<VShortFileLimit> limit;
            if (c.shortWrites)
                limit.emplace();
            model.CopyMainFilesIn({L"a.c4f", L"n.c4f"}, Source(), trails, nullptr);
        }

        EXPECT_EQ(ReadFileBytes(data.Path() / "a.c4f"), kept);
        if (c.shortWrites)
        {
            EXPECT_EQ(ReadFileBytes(source.Path() / "a.c4f"), copied);
        }
        EXPECT_EQ(Item(model.GetMainFiles(), L"a.c4f")->Section.start.km, 10);
        // The copy stopped there, silently, and left nothing behind.
        EXPECT_FALSE(fs::exists(data.Path() / "n.c4f"));
        EXPECT_FALSE(HasMessageStarting(boxes.GetDialogs(), L"Добавление файлов завершено"));
        // Compares every name in the folder, so a partly written or temporary file left by the
        // failed copy would show as an extra entry.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(data.Path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"_cache_magistrals.tmp", "_cache_stations.tmp", "a.c4f", "b.c4f",
                                                  "c.c4f", "cacheReport.html", "s.s4f"}));
    }
}

TEST_F(ListModelCopy, CopyingAFolderOntoItselfIsRefused)
{
    VListModel model(Folder());
    ReadBoth(model);
    const std::string kept = ReadFileBytes(data.Path() / "a.c4f");
    // Yes would agree to any replace question, so only the refusal itself keeps a.c4f from being
    // copied onto itself.
    VModalDialogRecorder boxes(wxID_YES);
    // The trailing slash spells the same folder differently, so comparing the two paths as plain
    // text would not be enough to recognise it.
    model.CopyMainFilesIn({L"a.c4f"}, Folder() + L"/", trails, nullptr);
    model.GetMainSelection().GetItems() = model.GetMainFiles().GetItems();
    model.CopyMainSelectionTo(Folder(), nullptr);

    EXPECT_EQ(ReadFileBytes(data.Path() / "a.c4f"), kept);
    EXPECT_EQ(model.GetMainFiles().GetCount(), 3U);
    // One refusal for each direction, copying in and copying the selection out.
    ASSERT_EQ(boxes.GetDialogs().size(), 2U);
    EXPECT_TRUE(HasMessageStarting(boxes.GetDialogs(), L"Файлы уже находятся в папке "));
}

TEST_F(ListModelCopy, CopySelectionOutAsksBeforeReplacing)
{
    VListModel model(Folder());
    ReadBoth(model);
    auto& selection = model.GetMainSelection().GetItems();
    // a.c4f meets a file of that name in the target folder and b.c4f doesn't, so just one question
    // is expected and the No must not stop b.c4f.
    selection.push_back(Item(model.GetMainFiles(), L"a.c4f"));
    selection.push_back(Item(model.GetMainFiles(), L"b.c4f"));
    const std::string theirs = ReadFileBytes(source.Path() / "a.c4f");
    VModalDialogRecorder boxes(wxID_NO);
    model.CopyMainSelectionTo(Source(), nullptr);

    // The question alone, without the comparison of times and sizes that copying in adds to it. No
    // closing message follows either, as this is the only box.
    EXPECT_EQ(MessagesOf(boxes.GetDialogs()),
              std::vector<std::wstring>{L"Файл с именем \"a.c4f\" уже существует  в папке. Заменить?"});
    EXPECT_EQ(ReadFileBytes(source.Path() / "a.c4f"), theirs);
    EXPECT_EQ(ReadFileBytes(source.Path() / "b.c4f"), ReadFileBytes(data.Path() / "b.c4f"));
    EXPECT_EQ(model.GetMainFiles().GetCount(), 3U);
}

TEST_F(ListModel, DeleteRemovesTheSelectedFilesAndTheirItems)
{
    TempFolder home;
    // On Linux desktops the trash lies in the Trash folder under this path. Pointing it at a
    // temporary folder keeps the test out of the user's own trash and lets it look for the file
    // there.
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    struct Case
    {
        bool toRecycleBin;
        const char* logged;
    };
    for (const Case& c : std::vector<Case>{{false, "Удален файл "}, {true, "Перемещен в корзину файл "}})
    {
        SCOPED_TRACE(c.toRecycleBin);
        // Brings back the file the previous case deleted, so both ways of deleting start from
        // three listed rides.
        SmallRide(20, 1).Write(data.Path() / "b.c4f");
        VListModel model(Folder());
        ReadBoth(model);
        model.GetMainSelection().GetItems().push_back(Item(model.GetMainFiles(), L"b.c4f"));
        // A selected file that is gone already: logged as a failure, the others go on.
        model.GetMainSelection().GetItems().push_back(
            boost::make_shared<VFileDescription>(VFileName(Folder(), L"gone.c4f"), false));
        VLogCapture log;
        model.DeleteMainFiles(c.toRecycleBin);

        EXPECT_FALSE(fs::exists(data.Path() / "b.c4f"));
        EXPECT_EQ(Names(model.GetMainFiles()), (std::vector<std::wstring>{L"a.c4f", L"c.c4f"}));
        EXPECT_TRUE(log.Has(LogLevelInfo, Utf8ToWString(c.logged) + Folder() + L"/b.c4f"));
        // The one error belongs to gone.c4f. It follows b.c4f in the selection, and the list and
        // cache still end up without b.c4f, with two records left.
        EXPECT_EQ(log.Texts(LogLevelError).size(), 1U);
        EXPECT_EQ(fs::exists(home.Path() / "Trash" / "files" / "b.c4f"), c.toRecycleBin);
        EXPECT_EQ(Cache(MainCache).GetRecordCount(), 2);
        EXPECT_EQ(model.GetFolderScanTime(), LastWrite(data.Path()));
    }
    unsetenv("XDG_DATA_HOME");
}

TEST_F(ListModel, CacheReportShowsTheCacheWithItsTextsEscaped)
{
    VListModel model(Folder());
    ReadBoth(model);
    const std::string report = ReadFileBytes(data.Path() / "cacheReport.html");
    // The quotation marks are escaped along with the angle brackets and the ampersand. The last
    // check makes sure the raw form doesn't appear elsewhere in the report.
    EXPECT_NE(report.find(WStringToUtf8(L"Купавна &lt;сорт. &amp; &quot;А&quot;&gt;")), std::string::npos);
    EXPECT_NE(report.find(WStringToUtf8(L"Парк &lt;А&gt;")), std::string::npos);
    EXPECT_EQ(report.find(WStringToUtf8(L"<А>")), std::string::npos);
}

TEST(ReplaceComparison, ShowsTimesSizesAndTheNewerFile)
{
    const std::int64_t noon = VDateTime(2025, 5, 14, 12, 0, 5).ToTimeT();
    struct Case
    {
        std::int64_t sourceTime;
        std::int64_t destinationTime;
        std::wstring expected;
    };
    // Equal times mark neither file. A source 60 seconds later shows 12:01:05 and gets the mark; a
    // destination 3600 seconds later shows 13:00:05 and gets it instead.
    const std::vector<Case> cases = {
        {noon, noon, L"Исходный файл: 14.05.2025 12:00:05, 1.50 МБ\nКонечный файл: 14.05.2025 12:00:05, 1.50 МБ"},
        {noon + 60, noon,
         L"Исходный файл: 14.05.2025 12:01:05, 1.50 МБ [новый файл]\nКонечный файл: 14.05.2025 12:00:05, 1.50 МБ"},
        {noon, noon + 3600,
         L"Исходный файл: 14.05.2025 12:00:05, 1.50 МБ\nКонечный файл: 14.05.2025 13:00:05, 1.50 МБ [новый файл]"},
    };
    for (const Case& c : cases)
    {
        FileTimes source;
        source.lastWriteTime = c.sourceTime;
        // 1572864 bytes are 1.5 times 1024 times 1024, shown as 1.50 with two decimals. The
        // destination starts as a copy of the source, so the sizes are equal and only the times
        // can decide which is newer.
        source.size = 1572864;
        FileTimes destination = source;
        destination.lastWriteTime = c.destinationTime;
        EXPECT_EQ(ReplaceComparisonText(source, destination), c.expected);
    }
}
} // namespace
