/*
 * Checks that ride and station descriptions keep the same facts whether they come from the ride
 * file, from a cache record or from a list's cache file. The fixture writes a synthetic ride into
 * a temporary folder; tests read it, rewrite it in place or pass its description through a cache,
 * and compare. For cache files VTagTree is the yardstick: it and VCacheRecords read the same bytes
 * and have to agree field by field. Where a test depends on a file counting as unchanged, the
 * last-write time is put back after each rewrite, since writing alone moves it.
 */
#include "uilib/lists/VFileDescription.h"
#include "baselib/folders/tests/SaveCutAtByte.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/tagtree/tests/TagBytes.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/lists/DescriptionCache.h"
#include "uilib/lists/ListCache.h"
#include "uilib/lists/VCacheRecords.h"
#include "uilib/lists/VListFiles.h"
#include "uilib/lists/VListStations.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VStationDescription.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace
{
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, with no line-end conversion, so sizes and
// contents can be compared exactly. A file that does not open gives an empty string.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every field a cache record keeps.
void ExpectSameCachedFields(const VFileDescription& a, const VFileDescription& b)
{
    // Only the name part is compared, since a record keeps no folder: a restored description has
    // none until SetFolder gives it back. A field added to the cache record needs a line here, or
    // its loss goes unnoticed by the tests that use this function.
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.FileModified, b.FileModified);
    EXPECT_EQ(a.FileSize, b.FileSize);
    // Equality is put together from the two orderings: neither date lies before the other. The
    // milliseconds get their own check, so a lost fraction is noticed even if the orderings do not
    // look at it.
    EXPECT_FALSE(a.RailDate.CompareLess(b.RailDate) || a.RailDate.CompareGreater(b.RailDate));
    EXPECT_EQ(a.RailDate.millisecond, b.RailDate.millisecond);
    EXPECT_EQ(a.IsInBase, b.IsInBase);
    EXPECT_EQ(a.SessionID, b.SessionID);
    EXPECT_EQ(a.Peregon, b.Peregon);
    EXPECT_EQ(a.Dir, b.Dir);
    EXPECT_EQ(a.Way, b.Way);
    EXPECT_EQ(a.Section, b.Section);
    EXPECT_EQ(a.TypeOfTrail, b.TypeOfTrail);
    EXPECT_EQ(a.CntCurves, b.CntCurves);
    EXPECT_EQ(a.CntModelCurves, b.CntModelCurves);
    EXPECT_EQ(a.CntOversteps, b.CntOversteps);
    EXPECT_EQ(a.CntPrfMarks, b.CntPrfMarks);
    EXPECT_EQ(a.CntPicStdLeft, b.CntPicStdLeft);
    EXPECT_EQ(a.CntPicStdRight, b.CntPicStdRight);
    EXPECT_EQ(a.CntPicRALeft, b.CntPicRALeft);
    EXPECT_EQ(a.CntPicRARight, b.CntPicRARight);
    EXPECT_EQ(a.CntTrackMsr, b.CntTrackMsr);
    EXPECT_EQ(a.CntPprGraph, b.CntPprGraph);
    EXPECT_EQ(a.DirType, b.DirType);
    EXPECT_EQ(a.HavePPR, b.HavePPR);
    EXPECT_EQ(a.HaveKOS, b.HaveKOS);
    EXPECT_EQ(a.CntZazStdLeft, b.CntZazStdLeft);
    EXPECT_EQ(a.CntZazStdRight, b.CntZazStdRight);
    EXPECT_EQ(a.CntZazPPRLeft, b.CntZazPPRLeft);
    EXPECT_EQ(a.CntZazPPRRight, b.CntZazPPRRight);
    EXPECT_EQ(a.CntZazRALeft, b.CntZazRALeft);
    EXPECT_EQ(a.CntZazRARight, b.CntZazRARight);
}

class FileDescription : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ride.rideDate = VDateTime(2025, 5, 14, 9, 30, 15, 0);
        ride.Write(path);
    }

    // The ride file with the curve marking and the model curves of its passport curves saved into it.
    void SaveCurveMarks() const
    {
        VDataSet data;
        // ASSERT leaves only this function, not the calling test, though the failure is still
        // recorded. The call belongs before the description is read, because saving changes the
        // file that the description is compared with.
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        testkit::MarkPassportCurves(data, ride, ride.GetCurves());
        // The marks are put straight into the loaded data, so the two parameters are named as
        // changed before Save is asked to write them.
        data.MarkChanged(PRM_CURVE_MARKS);
        data.MarkChanged(PRM_MODEL_CURVES);
        ASSERT_TRUE(data.Save(std::wstring())) << data.GetLastError();
    }

    // The declaration order matters: members are built from top to bottom, and path is made from
    // folder.
    TempFolder folder;
    testkit::VSyntheticRide ride;
    fs::path path = folder.Path() / "ride.c4f";
};
} // namespace

TEST_F(FileDescription, StartsFreshAndReadsTheRideFile)
{
    // With false the constructor takes the name and leaves the file unread, so the starting values
    // show although a readable ride lies at the path. The -1 of the two type fields tells "not
    // read yet" from a real type 0.
    const VFileDescription fresh(VFileName(platform::ToWide(path)), false);
    EXPECT_EQ(fresh.GetFullName(), platform::ToWide(path));
    EXPECT_EQ(fresh.FileModified, 0);
    EXPECT_EQ(fresh.FileSize, 0);
    EXPECT_EQ(fresh.TypeOfTrail, -1);
    EXPECT_EQ(fresh.DirType, -1);
    EXPECT_EQ(fresh.CntZazStdLeft, 0);
    EXPECT_TRUE(fresh.Peregon.empty());
    EXPECT_EQ(fresh.Section, VWaySection());

    SaveCurveMarks();
    // The capture starts before the read, so that the message logged while the constructor reads
    // the file is caught. The expected text uses the session id that the same read delivered.
    const VLogCapture log;
    VFileDescription read(VFileName(platform::ToWide(path)), true);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Перечитывается файл: ride.c4f (session_id: " + read.SessionID + L")"));
    FileTimes times;
    ASSERT_TRUE(VFileName(platform::ToWide(path)).GetFileTimes(&times));
    EXPECT_EQ(read.FileModified, times.lastWriteTime);
    EXPECT_EQ(read.FileSize, static_cast<std::int64_t>(fs::file_size(path)));
    EXPECT_TRUE(read.RailDate.FormatIsoDate() == L"2025-05-14" && read.RailDate.FormatTime() == L"09:30:15");
    EXPECT_EQ(read.Dir, L"10101");
    EXPECT_EQ(read.Way, L"1");
    EXPECT_EQ(read.Section.start, (VWayCoord{100, 0}));
    EXPECT_EQ(read.Section.end, (VWayCoord{110, 0})) << "the end of the 10.1 km of kilometres 100 to 109";
    EXPECT_EQ(read.CntCurves, static_cast<std::int32_t>(ride.GetCurves().size()));
    EXPECT_EQ(read.CntModelCurves, static_cast<std::int32_t>(ride.GetCurves().size()));
    EXPECT_GT(read.CntCurves, 0);
    EXPECT_EQ(read.CntOversteps, 0);
    EXPECT_EQ(read.CntPicStdLeft + read.CntPicStdRight + read.CntPicRALeft + read.CntPicRARight, 0);
    // The expected joint counts come from the synthetic ride itself, with -1 for the left rail and
    // 1 for the right, so they follow the ride if its layout changes.
    EXPECT_EQ(read.CntZazStdLeft, static_cast<std::int32_t>(ride.GetJointFrames(-1).size()));
    EXPECT_EQ(read.CntZazStdRight, static_cast<std::int32_t>(ride.GetJointFrames(1).size()));
    EXPECT_EQ(read.CntZazPPRLeft + read.CntZazRARight, 0);
    EXPECT_FALSE(read.HavePPR);
    EXPECT_FALSE(read.HaveKOS);
    EXPECT_TRUE(read.ReadFromFile()) << "an unchanged file is current";
}

TEST_F(FileDescription, ReadsTheFileAgainOnlyWhenItsTimeOrSizeChanged)
{
    VFileDescription description(VFileName(platform::ToWide(path)), true);
    ASSERT_EQ(description.CntCurves, 0);
    // A marker that the file does not contain: a real read would overwrite it, so finding it
    // afterwards proves that the file was not read again.
    description.Peregon = L"не из файла";

    // Another ride of the same size written with the same last-write time counts as the same file.
    const auto written = fs::last_write_time(path);
    // The new code has five digits like 10101, which keeps the file the same size; the ASSERT
    // below makes sure of it. With the time put back as well, neither of the two things compared
    // differs, and the old direction has to stay.
    ride.directionCode = 20202;
    ride.Write(path);
    ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(path)), description.FileSize);
    fs::last_write_time(path, written);
    EXPECT_TRUE(description.ReadFromFile());
    EXPECT_EQ(description.Peregon, L"не из файла");
    EXPECT_EQ(description.Dir, L"10101");

    // Now the time alone differs, by ten seconds, well above the time resolution of common file
    // systems. That is enough for a full read, which brings the new direction and wipes the
    // marker.
    fs::last_write_time(path, written + std::chrono::seconds(10));
    EXPECT_TRUE(description.ReadFromFile());
    EXPECT_EQ(description.Dir, L"20202");
    EXPECT_NE(description.Peregon, L"не из файла");
}

TEST_F(FileDescription, AMissingFileGivesFalseAndChangesNothing)
{
    VFileDescription description(VFileName(platform::ToWide(path)), true);
    // The copy is taken while the file still exists; after the removal, a failed read must not
    // have reset any of the compared fields.
    const VFileDescription before = description;
    fs::remove(path);
    EXPECT_FALSE(description.ReadFromFile());
    ExpectSameCachedFields(description, before);
}

TEST_F(FileDescription, AFileThatCouldNotBeReadIsReadAgainOnceItCan)
{
    // The bytes of a whole ride, and a file of the same size that is no ride yet (a copy still under way).
    const std::string bytes = ReadBytes(path);
    // The time is noted before the first overwrite and set after both of them. The zero-filled
    // file and the whole ride then agree in size and time, so only the memory of the failed read
    // can make the description try again.
    const auto written = fs::last_write_time(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(bytes.size(), '\0');
    fs::last_write_time(path, written);

    VFileDescription description(VFileName(platform::ToWide(path)), false);
    const VLogCapture log;
    EXPECT_FALSE(description.ReadFromFile());
    EXPECT_EQ(log.Texts(LogLevelError).size(), 1u) << "the reason is logged as an error";
    // The second call fails as well. If the failed read had stored the size and time, this call
    // would find the file unchanged and answer true.
    EXPECT_FALSE(description.ReadFromFile()) << "a failed read is no current description";
    EXPECT_TRUE(description.Dir.empty());

    // The copy completes: same size, same time.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::last_write_time(path, written);
    EXPECT_TRUE(description.ReadFromFile());
    EXPECT_EQ(description.Dir, L"10101");
    EXPECT_EQ(description.FileSize, static_cast<std::int64_t>(bytes.size()));
}

// A ride file of no ride kind and a file of another kind (a tag tree such as the list's cache) under a ride's name:
// the description says why in the words of its row, the reason without its details and source place, while the log
// keeps the error's full text; once the file reads again, the damage is gone.
TEST_F(FileDescription, ADamagedFileNamesTheReasonWithoutItsSourcePlace)
{
    const std::string bytes = ReadBytes(path);
    VTagTree other;
    // The content hardly matters: any valid tag tree is a well-formed file that is not a ride.
    other.SetInt(L"cacheVersion", 20);
    const fs::path otherPath = folder.Path() / "other.tmp";
    ASSERT_TRUE(other.SaveToFile(platform::ToWide(otherPath)));
    struct Case
    {
        // damage is the text kept in the description, error the start of the log entry. Both give
        // the same reason, but the first puts it in lower case after a fixed prefix, and the
        // second begins with it and goes on with the path.
        const char* what;
        std::string content;
        std::wstring damage;
        std::wstring error;
    };
    const std::vector<Case> cases = {
        {"of no ride kind", testkit::OfNoRideKind(bytes), L"Файл поврежден: неверный тип файла",
         L"Неверный тип файла"},
        {"another kind of file", ReadBytes(otherPath), L"Файл поврежден: не удалось прочитать заголовок файла",
         L"Не удалось прочитать заголовок файла"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        const VLogCapture log;
        VFileDescription description(VFileName(platform::ToWide(path)), true);
        EXPECT_TRUE(description.IsDamaged());
        EXPECT_EQ(description.Damage, c.damage);
        // Only the start is compared: what follows the source file's name and colon is left open,
        // so the test does not break when lines move in that source.
        EXPECT_TRUE(log.HasStart(c.error + L" " + platform::ToWide(path) + L" VBaseDataFile.cpp:"));

        // The same description object is used for the repaired file, which shows that a good read
        // clears Damage and does not merely leave it unset in a new object.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_TRUE(description.ReadFromFile());
        EXPECT_FALSE(description.IsDamaged());
        EXPECT_EQ(description.Dir, L"10101");
    }
}

TEST_F(FileDescription, ACacheRecordGivesBackTheDescriptionWithoutOpeningTheFile)
{
    SaveCurveMarks();
    VFileDescription written(VFileName(platform::ToWide(path)), true);
    written.IsInBase = true;
    ASSERT_FALSE(written.SessionID.empty() && written.MachineId.empty() && written.Dir.empty());
    VTagTree cache;
    // The record number becomes the key prefix, here "3.", and a record can be written alone,
    // without records 0 to 2 before it.
    EXPECT_TRUE(written.WriteCache(cache, 3));
    EXPECT_EQ(cache.GetString(L"3.FileName", L""), L"ride.c4f");
    EXPECT_EQ(cache.GetWayCoord(L"3.Section.end"), written.Section.end);
    EXPECT_EQ(cache.Find(L"3.HaveKOS").GetKind(), VTagKind::Int);
    EXPECT_FALSE(cache.Contains(L"3.MachineId"));
    EXPECT_FALSE(cache.Contains(L"3.FragmentId"));

    VFileDescription restored;
    // A marker in a field that records leave out: it survives only if ReadCache sets the recorded
    // fields and does not reset the whole description.
    restored.MachineId = L"kept";
    EXPECT_TRUE(restored.ReadCache(cache, 3));
    ExpectSameCachedFields(restored, written);
    EXPECT_TRUE(restored.GetFolders().empty());
    EXPECT_EQ(restored.MachineId, L"kept") << "fields the record does not hold stay";
    EXPECT_EQ(restored.Section.size, 20);

    // The list model gives the folder back; the unchanged file is then not opened again.
    cache.SetString(L"3.Peregon", L"из кэша");
    ASSERT_TRUE(restored.ReadCache(cache, 3));
    restored.SetFolder(folder.Wide());
    EXPECT_TRUE(restored.ReadFromFile());
    EXPECT_EQ(restored.Peregon, L"из кэша");
    EXPECT_EQ(restored.GetFullName(), platform::ToWide(path));
}

TEST(FileDescriptionCache, KeysMissingFromARecordReadAsZero)
{
    VTagTree cache;
    cache.SetString(L"0.FileName", L"a.c4f");
    cache.SetString(L"0.CntCurves", L"не число");
    VFileDescription restored;
    // Set to true beforehand, so that false afterwards shows that an absent key writes a zero and
    // does not leave the old value.
    restored.HaveKOS = true;
    ASSERT_TRUE(restored.ReadCache(cache, 0));
    EXPECT_EQ(restored.GetFullName(), L"a.c4f");
    EXPECT_FALSE(restored.HaveKOS);
    EXPECT_EQ(restored.TypeOfTrail, 0) << "not the fresh -1";
    EXPECT_EQ(restored.DirType, 0);
    EXPECT_EQ(restored.CntCurves, 0) << "a value of another kind";
    EXPECT_EQ(restored.Section, VWaySection());

    // The value is 4294967296 + 5; its low 32 bits are 5, which is what the 32-bit field receives.
    cache.SetInt(L"0.CntCurves", (std::int64_t{1} << 32) + 5);
    ASSERT_TRUE(restored.ReadCache(cache, 0));
    EXPECT_EQ(restored.CntCurves, 5) << "truncated to 32 bits";
}

TEST(StationDescription, ReadsAStationRideAndGivesItBackFromTheCache)
{
    TempFolder folder;
    testkit::VSyntheticRide ride;
    // The station code is given as a number here and comes back from the description as the text
    // "7001".
    ride.SetStationRide(7001, L"Подсолнечная", L"Парк А");
    const fs::path path = folder.Path() / "station.s4f";
    ride.Write(path);

    const VStationDescription fresh;
    EXPECT_EQ(fresh.FileSize, 0);
    EXPECT_TRUE(fresh.StName.empty());

    VStationDescription read(VFileName(platform::ToWide(path)), true);
    EXPECT_EQ(read.FileSize, static_cast<std::int64_t>(fs::file_size(path)));
    EXPECT_EQ(read.StCode, L"7001");
    EXPECT_EQ(read.StName, L"Подсолнечная");
    EXPECT_EQ(read.Park, L"Парк А");
    EXPECT_EQ(read.Way, L"1");
    EXPECT_EQ(read.CntCurves, 0);
    // These three are set by hand, so the trip through the cache is tested with values that differ
    // from the starting ones; a field left out of the record would come back as 0 or false.
    read.AttachToKnown = 2;
    read.AttachCount = 5;
    read.IsInBase = true;

    VTagTree cache;
    ASSERT_TRUE(read.WriteCache(cache, 0));
    VStationDescription restored;
    ASSERT_TRUE(restored.ReadCache(cache, 0));
    EXPECT_EQ(restored.GetFullName(), L"station.s4f");
    EXPECT_EQ(restored.FileModified, read.FileModified);
    EXPECT_EQ(restored.FileSize, read.FileSize);
    EXPECT_EQ(restored.RailDate.FormatIsoDate(), read.RailDate.FormatIsoDate());
    EXPECT_EQ(restored.StCode, read.StCode);
    EXPECT_EQ(restored.StName, read.StName);
    EXPECT_EQ(restored.Park, read.Park);
    EXPECT_EQ(restored.Way, read.Way);
    EXPECT_EQ(restored.AttachToKnown, 2);
    EXPECT_EQ(restored.AttachCount, 5);
    EXPECT_TRUE(restored.IsInBase);

    // A station file that does not read gives false and is tried again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "no ride";
    // The object that read the ride well is used again. Its size drops to 0, so the next call
    // cannot take the bad file for the one already read, while the station name from the good read
    // stays.
    EXPECT_FALSE(read.ReadFromFile());
    EXPECT_EQ(read.FileSize, 0);
    EXPECT_TRUE(read.Damage.starts_with(L"Файл поврежден: ")) << WStringToString(read.Damage);
    EXPECT_EQ(read.StName, L"Подсолнечная");
}

TEST(FileLists, SetFlagsAndCountsByIndexAndSumTheSizes)
{
    VListFiles files;
    for (const std::int64_t size : {100, 250})
    {
        auto item = boost::make_shared<VFileDescription>();
        item->FileSize = size;
        files.GetItems().push_back(item);
    }
    files.SetInBase(1, true);
    // The list has items 0 and 1, so index 2 lies just past the end and must be ignored without
    // touching memory beyond the items. SetAttachCounts below gets the same test with index 1 in a
    // list of one.
    files.SetInBase(2, true);
    EXPECT_FALSE(files.GetItems()[0]->IsInBase);
    EXPECT_TRUE(files.GetItems()[1]->IsInBase);
    EXPECT_EQ(files.GetTotalSize(), 350);
    EXPECT_EQ(VListFiles().GetTotalSize(), 0);

    VListStations stations;
    stations.GetItems().push_back(boost::make_shared<VStationDescription>());
    stations.SetInBase(0, true);
    stations.SetAttachCounts(0, 3, 7);
    stations.SetAttachCounts(1, 9, 9);
    EXPECT_TRUE(stations.GetItems()[0]->IsInBase);
    EXPECT_EQ(stations.GetItems()[0]->AttachToKnown, 3);
    EXPECT_EQ(stations.GetItems()[0]->AttachCount, 7);
}

TEST(FileLists, FindAnItemByTheNamePartOfItsFile)
{
    VListFiles files;
    files.PushItem(boost::make_shared<VFileDescription>(VFileName(L"/data/a.c4f"), false));
    files.PushItem(boost::make_shared<VFileDescription>(VFileName(L"/data/b.c4f"), false));
    EXPECT_EQ(files.FindByName(L"b.c4f"), 1);
    // The search compares the stored name part exactly: a full path does not match, nor does a
    // name in another letter case. -1 stands for not found, also in an empty list.
    EXPECT_EQ(files.FindByName(L"/data/b.c4f"), -1) << "the name part only";
    EXPECT_EQ(files.FindByName(L"B.c4f"), -1);

    VListStations stations;
    EXPECT_EQ(stations.FindByName(L"a.s4f"), -1);
    stations.PushItem(boost::make_shared<VStationDescription>(VFileName(L"/data/a.s4f"), false));
    EXPECT_EQ(stations.FindByName(L"a.s4f"), 0);

    VListTrails trails;
    auto ride = boost::make_shared<VTrailDescription>();
    ride->File = VFileName(std::wstring(), L"О'Нил.c4f");
    // An empty ride goes in first, so the expected answer is 1; a search that just returned the
    // first item would fail here.
    trails.PushItem(boost::make_shared<VTrailDescription>());
    trails.PushItem(ride);
    EXPECT_EQ(trails.FindByName(L"О'Нил.c4f"), 1);
}

// The list model reads its cache file straight into the descriptions; a record so read holds what the tree's record
// holds, on the cache a list writes and on a file that differs from it the ways a damaged or foreign one can.
TEST_F(FileDescription, CacheFileRecordsReadAsTheTreeReadsThem)
{
    // The marks are saved before the file is copied, so each of the three copies brings curve
    // counts above zero into the cache. Records of zeros would hide a field that was not read.
    SaveCurveMarks();
    VListFiles list;
    for (const wchar_t* name : {L"b.c4f", L"a.c4f", L"Ж ж.c4f"})
    {
        const fs::path copy = folder.Path() / platform::ToPath(name);
        fs::copy_file(path, copy);
        list.GetItems().push_back(boost::make_shared<VFileDescription>(VFileName(platform::ToWide(copy)), true));
    }
    list.GetItems()[1]->IsInBase = true;
    list.GetItems()[2]->Peregon = L"Перегон \"в кавычках\"";
    const std::wstring cacheName = L"кэш списка.tmp";
    ASSERT_TRUE(WriteListCache(list, folder.Wide(), cacheName));
    const std::wstring file = VFileName(folder.Wide(), cacheName).GetFullName();
    VTagTree written;
    ASSERT_TRUE(written.ReadFile(file));

    struct Case
    {
        const char* what;
        std::function<void(VTagTree&)> change;
    };
    const std::vector<Case> cases = {
        {"as the list wrote it", [](VTagTree&) {}},
        {"values of other kinds and missing keys",
         [](VTagTree& tree)
         {
             // A text where a number belongs, a number where a text belongs and a fraction where a
             // coordinate belongs. The record count then claims 4 while the list wrote records 0
             // to 2, so record 3 has no keys at all and both readers must still give the same
             // description.
             tree.SetString(L"1.CntCurves", L"7");
             tree.SetInt(L"1.Peregon", 3);
             tree.SetDouble(L"2.Section.end", 1.5);
             tree.SetRecordCount(4);
         }},
        {"keys that name no record of the list",
         [](VTagTree& tree)
         {
             // Records 0 to 2 exist, so none of these keys may reach one: "01" has a leading zero,
             // "3" lies past the count, "0" and "0." name no field, and "x" is no number. The last
             // prefix is 2 to the power of 64, which would wrap round to record 0 in a 64-bit
             // parse that ignores overflow.
             tree.SetString(L"01.FileName", L"ведущий ноль.c4f");
             tree.SetString(L"3.FileName", L"за счётом.c4f");
             tree.SetInt(L"0", 5);
             tree.SetInt(L"0.", 6);
             tree.SetInt(L"x.CntCurves", 8);
             tree.SetInt(L"18446744073709551616.CntCurves", 9);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case changes its own copy of the tree, so no change carries over into the next
        // case.
        VTagTree tree = written;
        c.change(tree);
        ASSERT_TRUE(tree.SaveToFile(file));
        VCacheRecords records;
        ASSERT_TRUE(records.ReadFile(file));
        // The sizes include the odd keys: these fill no description but still count as entries, in
        // both readers alike.
        EXPECT_EQ(records.GetSize(), tree.GetSize());
        EXPECT_EQ(records.GetRecordCount(), tree.GetRecordCount());
        EXPECT_EQ(records.GetInt(L"cacheVersion", 0), ListCacheVersion);
        for (std::size_t i = 0; i < static_cast<std::size_t>(tree.GetRecordCount()); ++i)
        {
            VFileDescription fromTree;
            VFileDescription fromFile;
            // Both descriptions start fresh, so a field that one reader skips keeps its starting
            // value and shows up as a difference, for example -1 against 0 in TypeOfTrail.
            ASSERT_TRUE(fromTree.ReadCache(tree, i));
            ASSERT_TRUE(fromFile.ReadCache(VCacheRecordReader(records, i)));
            ExpectSameCachedFields(fromFile, fromTree);
        }
    }
}

// A cache file cut at any byte, or whose entry count runs past its entries, is refused.
TEST(FileDescriptionCache, CutCacheFileIsRefused)
{
    TempFolder folder;
    VListStations list;
    list.GetItems().push_back(boost::make_shared<VStationDescription>());
    list.GetItems()[0]->StName = L"Подсолнечная";
    ASSERT_TRUE(WriteListCache(list, folder.Wide(), L"cache.tmp"));
    const fs::path file = folder.Path() / "cache.tmp";
    const std::string bytes = ReadBytes(file);
    const std::wstring name = platform::ToWide(file);
    // Runs from the empty file up to one byte short of the whole one, so cuts fall inside the
    // head, the entry count, keys and values alike.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, size);
        VCacheRecords records;
        VTagTree tree;
        EXPECT_FALSE(records.ReadFile(name)) << "cut to " << size << " bytes";
        EXPECT_FALSE(tree.ReadFile(name)) << "cut to " << size << " bytes";
    }
    // The entry count follows the 12 bytes of the file's head.
    std::string longer = bytes;
    std::uint32_t count = 0;
    // memcpy reads the count out of the byte buffer without demanding alignment or breaking
    // aliasing rules. Raised by one, it promises one entry more than the file holds, while every
    // byte that is there stays valid.
    std::memcpy(&count, bytes.data() + 12, sizeof count);
    ++count;
    std::memcpy(longer.data() + 12, &count, sizeof count);
    VCacheRecords records;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // A good read goes first on purpose: the refused read that follows must clear its records, and
    // with a new object leftovers could not be seen.
    ASSERT_TRUE(records.ReadFile(name));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << longer;
    EXPECT_FALSE(records.ReadFile(name));
    EXPECT_EQ(records.GetRecordCount(), 0) << "nothing of the earlier read is left";

    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // The same object reads the good file once more, which shows that a refused read leaves it
    // usable.
    ASSERT_TRUE(records.ReadFile(name));
    VStationDescription restored;
    ASSERT_TRUE(restored.ReadCache(VCacheRecordReader(records, 0)));
    EXPECT_EQ(restored.StName, L"Подсолнечная");
}

// The cache file and its report are written at once, on two threads. On a disk that fills at any byte each is its old
// file or its new one whole, the answer that of the cache file, and nothing is left beside them; after a kill there,
// the next write clears what the killed one left.
TEST(FileDescriptionCache, CacheAndReportAreEachOldOrNewWholeOnAFullDisk)
{
    const auto stations = [](std::size_t count)
    {
        VListStations list;
        for (std::size_t i = 0; i < count; ++i)
        {
            list.GetItems().push_back(boost::make_shared<VStationDescription>());
            list.GetItems().back()->StName = L"Станция " + std::to_wstring(i);
        }
        return list;
    };
    // One station against twenty, so the new files are longer than the old ones and the two states
    // cannot be mistaken for each other.
    const VListStations before = stations(1);
    const VListStations after = stations(20);
    TempFolder folder;
    const fs::path cache = folder.Path() / "кэш станций.tmp";
    const fs::path report = folder.Path() / platform::ToPath(ListCacheReportName);
    const std::wstring cacheName = L"кэш станций.tmp";
    // The new contents are written first, just to keep their bytes for comparison. Writing the
    // short list afterwards leaves the old pair on disk.
    ASSERT_TRUE(WriteListCache(after, folder.Wide(), cacheName));
    const std::string newCache = ReadBytes(cache);
    const std::string newReport = ReadBytes(report);
    ASSERT_TRUE(WriteListCache(before, folder.Wide(), cacheName));
    const std::string oldCache = ReadBytes(cache);
    const std::string oldReport = ReadBytes(report);
    const std::size_t longest = std::max(newCache.size(), newReport.size());
    // The borders are tested exactly: one byte short of a file's size has to fail and its full
    // size has to succeed. The loop below adds some 50 evenly spread limits; with a longest file
    // of 5000 bytes the step is 101 and the limits run 0, 101 and so on to 4949.
    std::vector<std::size_t> limits = {newCache.size() - 1, newCache.size(), newReport.size() - 1, newReport.size()};
    for (std::size_t limit = 0; limit <= longest; limit += longest / 50 + 1)
        limits.push_back(limit);
    for (const bool killed : {false, true})
        for (const std::size_t limit : limits)
        {
            SCOPED_TRACE(testing::Message() << (killed ? "killed" : "refused") << " at byte " << limit);
            // Puts the old pair back before each attempt. In the killed rounds this write also has
            // to cope with whatever the round before left in the folder.
            ASSERT_TRUE(WriteListCache(before, folder.Wide(), cacheName));
            const int answer =
                SaveCutAtByte(limit, killed, [&] { return WriteListCache(after, folder.Wide(), cacheName); });
            const std::string cacheLeft = ReadBytes(cache);
            const std::string reportLeft = ReadBytes(report);
            EXPECT_TRUE(cacheLeft == oldCache || cacheLeft == newCache);
            EXPECT_TRUE(reportLeft == oldReport || reportLeft == newReport);
            // A killed writer gives no usable answer and may leave extra files, so for it only the
            // wholeness of the two files is checked.
            if (killed)
                continue;
            // The limit works on each file by itself: one that fits is replaced even when the
            // other does not. With a limit between the two sizes, one file is new and the other
            // old, and the answer, 0 for success, follows the cache file alone.
            EXPECT_EQ(cacheLeft == newCache, limit >= newCache.size());
            EXPECT_EQ(reportLeft == newReport, limit >= newReport.size());
            EXPECT_EQ(answer, limit >= newCache.size() ? 0 : 1);
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
        }
    // The killed rounds come last in the loop, so the folder may still hold their remains here.
    // One ordinary write must bring it back to just the cache and its report.
    ASSERT_TRUE(WriteListCache(after, folder.Wide(), cacheName));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

// An older cache holds its keys and texts in UTF-16, some keys twice and a field of a kind no reader knows; the
// records read from it are the tree's.
TEST(FileDescriptionCache, OlderCacheFileRecordsReadAsTheTreeReadsThem)
{
    VBytes entries;
    entries.Utf8("cacheVersion").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(ListCacheVersion);
    entries.Utf16(u"recCount").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(2);
    entries.Utf16(u"0.FileName").Utf16(u"старый.c4f");
    // The key 0.Peregon appears twice, once in UTF-16 and once in UTF-8. Both spellings decode to
    // the same key and the later entry wins, so the expected text is the second one.
    entries.Utf16(u"0.Peregon").Utf8("первый");
    entries.Utf8("0.Peregon").Utf16(u"второй");
    entries.Utf16(u"1.FileSize").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(77);
    entries.Utf8("1.CntCurves").Add<std::uint32_t>(0xABECAE03);
    entries.Utf16(u"1.RailDate").Time({2024, 3, 1, 15, 8, 30, 0, 250});
    VBytes file;
    // Going through std::string leaves out the closing zero of the literal, so the head is exactly
    // 12 bytes and the entry count follows directly.
    for (char c : std::string("MultiData000"))
        file.Add(c);
    // Counts entries and not distinct keys: the repeated 0.Peregon is counted twice, which makes
    // eight.
    file.Add<std::uint32_t>(8);
    file.bytes.insert(file.bytes.end(), entries.bytes.begin(), entries.bytes.end());
    TempFolder folder;
    const fs::path path = folder.Path() / "кэш.tmp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));

    VTagTree tree;
    VCacheRecords records;
    // Both readers are given the same file before anything is compared, so a refusal by either one
    // ends the test here.
    ASSERT_TRUE(tree.ReadFile(platform::ToWide(path)));
    ASSERT_TRUE(records.ReadFile(platform::ToWide(path)));
    EXPECT_EQ(records.GetSize(), tree.GetSize());
    EXPECT_EQ(records.GetRecordCount(), 2);
    EXPECT_EQ(records.GetInt(L"cacheVersion", 0), ListCacheVersion);
    for (std::size_t i = 0; i < 2; ++i)
    {
        VFileDescription fromTree;
        VFileDescription fromFile;
        ASSERT_TRUE(fromTree.ReadCache(tree, i));
        ASSERT_TRUE(fromFile.ReadCache(VCacheRecordReader(records, i)));
        ExpectSameCachedFields(fromFile, fromTree);
        // Agreement alone would also hold if both readers were wrong in the same way, so one known
        // value per record is checked too.
        if (i == 0)
            EXPECT_EQ(fromFile.Peregon, L"второй");
        else
            EXPECT_EQ(fromFile.RailDate.year, 2024);
    }
}

// Key bytes that are no UTF-8 read as the tree reads them, each bad sequence a replacement character: two such keys
// may be one key, and the record count is checked against the keys the tree counts.
TEST(FileDescriptionCache, KeysOfBytesThatAreNoUtf8CountAsTheTreeCountsThem)
{
    VBytes entries;
    entries.Utf8("cacheVersion").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(ListCacheVersion);
    entries.Utf8("recCount").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(5);
    entries.Utf8("0.StName").Utf8("Подсолнечная");
    // Neither FF nor FE can occur in UTF-8, so both keys decode to "z" and a replacement character
    // and become one key. The file has five entries, but just four distinct keys remain.
    entries.Utf8("z\xFF").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(1);
    entries.Utf8("z\xFE").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(2);
    VBytes file;
    for (char c : std::string("MultiData000"))
        file.Add(c);
    file.Add<std::uint32_t>(5);
    file.bytes.insert(file.bytes.end(), entries.bytes.begin(), entries.bytes.end());
    TempFolder folder;
    const fs::path path = folder.Path() / "cache.tmp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));

    VTagTree tree;
    VCacheRecords records;
    ASSERT_TRUE(tree.ReadFile(platform::ToWide(path)));
    ASSERT_TRUE(records.ReadFile(platform::ToWide(path)));
    EXPECT_EQ(records.GetSize(), tree.GetSize());
    const VLogCapture log;
    VListStations list;
    // The two readers above accept the file; it is the list that refuses it, because a record
    // count of 5 is more than the 4 keys can support. A count taken from the raw entries would be
    // 5 and would let it through.
    EXPECT_FALSE(ReadListCache(list, folder.Wide(), L"cache.tmp")) << "five records in four keys";
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Не прочитан кэш-файл " + VFileName(folder.Wide(), L"cache.tmp").GetFullName()));
}

// A station list's cache, written by the list and read back by the list, gives each description as the tree's
// record gives it: texts, a date to the millisecond, integers beyond 32 bits and below zero, flags.
TEST(StationDescription, CachedListReadsAsTheTreeReadsIt)
{
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetStationRide(7001, L"Подсолнечная", L"Парк А");
    const fs::path path = folder.Path() / "Ж ж.s4f";
    ride.Write(path);
    VListStations written;
    written.GetItems().push_back(boost::make_shared<VStationDescription>(VFileName(platform::ToWide(path)), true));
    auto other = boost::make_shared<VStationDescription>();
    // Lies below the 32-bit range and is negative, so both a cut to 32 bits and a lost sign would
    // show.
    other->FileModified = -(std::int64_t{1} << 40) - 3;
    // 2 to the power of 53 plus 1 is the first whole number a double cannot hold. If the value
    // passed through a double on its way, it would come back one smaller.
    other->FileSize = (std::int64_t{1} << 53) + 1;
    // The last millisecond of a leap day: a rounded fraction or a wrong day count would move the
    // date into March.
    other->RailDate = VDateTime(2024, 2, 29, 23, 59, 59, 999);
    other->IsInBase = true;
    other->StName = L"Станция \"в кавычках\"";
    // A negative count and the largest 32-bit value cover both ends of what these fields may carry
    // through the 64-bit integers of the file.
    other->AttachToKnown = -1;
    other->AttachCount = INT32_MAX;
    other->CntPrfMarks = 12;
    written.GetItems().push_back(other);
    ASSERT_TRUE(WriteListCache(written, folder.Wide(), L"кэш.tmp"));

    VTagTree tree;
    ASSERT_TRUE(tree.ReadFile(platform::ToWide(folder.Path() / platform::ToPath(L"кэш.tmp"))));
    VListStations read;
    ASSERT_TRUE(ReadListCache(read, folder.Wide(), L"кэш.tmp"));
    ASSERT_EQ(read.GetItems().size(), 2U);
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        VStationDescription fromTree;
        ASSERT_TRUE(fromTree.ReadCache(tree, i));
        const VStationDescription& fromFile = *read.GetItems()[i];
        EXPECT_EQ(fromFile.GetName(), fromTree.GetName());
        EXPECT_EQ(fromFile.FileModified, fromTree.FileModified);
        EXPECT_EQ(fromFile.FileSize, fromTree.FileSize);
        // Compares the dates byte by byte, so every field of the structure is covered, also one
        // that the date's own comparisons might pass over.
        EXPECT_EQ(std::memcmp(&fromFile.RailDate, &fromTree.RailDate, sizeof(VDateTime)), 0);
        EXPECT_EQ(fromFile.IsInBase, fromTree.IsInBase);
        EXPECT_EQ(fromFile.StCode, fromTree.StCode);
        EXPECT_EQ(fromFile.StName, fromTree.StName);
        EXPECT_EQ(fromFile.Park, fromTree.Park);
        EXPECT_EQ(fromFile.Way, fromTree.Way);
        EXPECT_EQ(fromFile.AttachToKnown, fromTree.AttachToKnown);
        EXPECT_EQ(fromFile.AttachCount, fromTree.AttachCount);
        EXPECT_EQ(fromFile.CntCurves, fromTree.CntCurves);
        EXPECT_EQ(fromFile.CntPrfMarks, fromTree.CntPrfMarks);
    }
    // Fixed values are checked after the comparison with the tree, because the two readers could
    // agree on a value that had already been spoiled when the cache was written.
    EXPECT_EQ(read.GetItems()[1]->FileSize, (std::int64_t{1} << 53) + 1);
    EXPECT_EQ(read.GetItems()[1]->RailDate.millisecond, 999);
    EXPECT_EQ(read.GetItems()[0]->StName, L"Подсолнечная");
}
