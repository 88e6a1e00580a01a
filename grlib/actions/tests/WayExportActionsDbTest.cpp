// The ISUZhT way exports of test-kit rides over the suite's database with the test passport: a main-way ride of
// 10 km over way 1 of direction 12345 (a frame every 10 m, one curve at 2000 m) and the station ride "ride.s4f" of
// way 3 of park "Парк А" of station 230000. The files are read back, loose and out of the archive.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "dblib/dblib/tests/VRefusedTest.h"

#include <zip.h>

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/actions/VWayExportActions.h"
#include "grlib/actions/tests/TestUi.h"

namespace
{
// The lines of a file whose every line, the last one too, ends with CR LF.
std::vector<std::string> Lines(const std::string& text)
{
    // std::getline splits at LF only, so the CR is still at the end of each line and can be
    // checked and cut off here. "a\r\nb\r\n" gives the two lines "a" and "b", with no empty third
    // one.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        // EXPECT rather than ASSERT: the fatal kind returns without a value, which a function
        // returning a vector does not allow.
        EXPECT_TRUE(line.ends_with('\r')) << "line " << lines.size() << ": " << line;
        if (line.ends_with('\r'))
            line.pop_back();
        lines.push_back(line);
    }
    // getline also hands out a last line that has no LF, so a text ending in a bare CR would pass
    // the loop; this check catches it.
    EXPECT_TRUE(text.empty() || text.ends_with("\r\n"));
    return lines;
}

// The bytes are read in binary mode so that CR LF reaches Lines() untranslated. A file that cannot
// be opened gives an empty string, which the callers' checks on size or content then report.
std::string Content(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The field at a zero-based index, fields being parted by a comma and a space. In "2000.00, 2,
// 0.00, 5" index 2 moves the start from 0 to 9 to 12 and gives "0.00". The index has to exist in
// the line.
std::string Field(const std::string& line, std::size_t index)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = line.find(", ", start) + 2;
    // For the last field find gives npos; the length is then huge and substr cuts it at the end of
    // the line.
    return line.substr(start, line.find(", ", start) - start);
}

// The line from its field of the index on.
std::string Tail(const std::string& line, std::size_t index)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = line.find(", ", start) + 2;
    // "2060.00, 2, 60.00, 25, 800, 90, 1" from index 4 gives "800, 90, 1", so several fields can
    // be compared at once.
    return line.substr(start);
}

// Entry names and contents of an archive, in entry order.
std::vector<std::pair<std::string, std::string>> Entries(const std::filesystem::path& archive)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << error;
    std::vector<std::pair<std::string, std::string>> entries;
    if (zip == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        zip_stat_t stat;
        // The entry's uncompressed size is needed first, because the buffer is made to that length
        // and filled by a single read.
        zip_stat_index(zip, i, 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        entries.emplace_back(stat.name, content);
    }
    // The archive was opened for reading only, so it is let go without writing anything back.
    zip_discard(zip);
    return entries;
}

// Every test gets its own temporary folder with an "export" folder in it, and steers the export
// through the option singleton and the answering dialog. The tests keep the dialogs they hand to
// an action, so they can change the answer between two runs and read what was recorded.
class WayExportActionsDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        // Code that takes the home directory from the environment now lands in the temporary
        // folder; the 1 overwrites the value already set.
        setenv("HOME", folder.Path().c_str(), 1);
        VCalcOptions& options = VCalcOptions::Instance();
        // The options are one instance for the whole process, so values left over from elsewhere
        // are dropped before the test sets its own.
        options.SetDefaults();
        for (const wchar_t* key : {L"USE_GPS_ALTITUDE", L"USE_GNSS_ALTITUDE", L"USE_PROFILE_REFERENCE_POINTS"})
            ASSERT_TRUE(options.GetVar(key).SetValue(L"Нет"));
        VCalcOptions::SetInitialized();
        database = SharedDatabase();
        transaction = SharedTransaction();
        // The export does not create its target folder, as the last test shows, so it has to be
        // there before the first run.
        std::filesystem::create_directory(out);
        selectDir->path = platform::ToWide(out);
    }
    void TearDown() override
    {
        // Options changed by a test would otherwise leak into the next user of the singleton.
        VCalcOptions::Instance().SetDefaults();
        AprinfoDb::TearDown();
    }

    // A failing ASSERT leaves this helper only; the test that called it is marked as failed but
    // runs on.
    void Option(const wchar_t* key, const wchar_t* value)
    {
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(value));
    }

    // A ride with its passport as the drawing gives it (the copy of the file's) and a profile that rises 10 per
    // mille.
    std::shared_ptr<VDataSet> Open(const testkit::VSyntheticRide& ride, const std::string& name)
    {
        const std::filesystem::path path = folder.Path() / name;
        // The order matters: the ride is written, the gradient is added and the file is closed
        // before the data set opens it for reading.
        ride.Write(path);
        {
            VBaseDataFile file;
            file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
            VParameter gradient;
            gradient.Create(ride.GetFrameCount(), 0, 10.0f);
            EXPECT_TRUE(gradient.Save(file, GetParameterDataType(PRM_GRADIENT)));
            file.Close();
        }
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        EXPECT_TRUE(dataSet->Load(PRM_ABS_COORD));
        dataSet->GetAprinfo().Assign(dataSet->GetFileAprinfo());
        return dataSet;
    }

    // Ten kilometres of 1000 m, numbered from 0, with a frame every 10 m, so frame 200 lies at
    // 2000 m. The curve takes 60 + 300 + 60 = 420 m from there, which gives the marks at 2000,
    // 2060, 2360 and 2420 m that the first test expects.
    std::shared_ptr<VDataSet> MainRide()
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(0, std::vector<double>(10, 1000));
        ride.SetStep(10);
        ride.directionCode = 12345;
        ride.wayText = "1";
        ride.rideDate = VDateTime(2024, 3, 1, 10, 0, 0, 0);
        ride.AddCurve({.start = 2000, .transitionIn = 60, .circle = 300, .transitionOut = 60, .radius = 800});
        auto dataSet = Open(ride, "main.c4f");
        // The curves come from the marking, not from the passport alone: without this step
        // curves.csv would hold just its header, as for the station ride.
        testkit::MarkPassportCurves(*dataSet, ride, ride.GetCurves());
        return dataSet;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        // A directory iterator has no fixed order, so the names are sorted to be comparable.
        // Folders are listed as well as files.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    // Built from the member above, so it must stay declared after it: members are initialised in
    // the order of declaration.
    std::filesystem::path out = folder.Path() / "export";
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::shared_ptr<VAnsweringSelectDirDialog> selectDir = std::make_shared<VAnsweringSelectDirDialog>();
    std::shared_ptr<VRecordingProgressDialog> progress = std::make_shared<VRecordingProgressDialog>();
};
} // namespace

TEST(WayExportActionsDbRefused, ATestWhoseConnectionTheServerRefusedFailsWithoutCrashingTheProgram)
{
    VRefusedTest<WayExportActionsDb>::Run();
}

// One action runs twice, first loose and then packed, and the packed contents are compared with
// the loose ones.
TEST_F(WayExportActionsDb, AMainWayGivesItsFiveFilesLooseOrInItsArchive)
{
    Option(L"ZIP_EXPORTED_STATION_WAY", L"Нет");
    const auto ride = MainRide();
    VExportMainWayAction export_(database, transaction, ride, selectDir, progress, L"Экспорт данных для ИСУЖТ НС",
                                 PRM_PROFILE, false);
    export_.Execute();
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"comment.txt", "coordinates.csv", "curves.csv", "objects.csv", "profile.csv"}));
    const std::uint64_t n = ride->GetParameter(PRM_PROFILE).GetCount();
    EXPECT_EQ(progress->titles, std::vector<std::wstring>{L"Экспорт данных в ИСУЖТ"});
    EXPECT_EQ(progress->messages, (std::vector<std::wstring>{L"Профиль", L"Кривые", L"Объекты", L"Пикеты"}));
    // The n profile points and three more steps; packing adds one more, hence n + 4 further down.
    EXPECT_EQ(progress->maximum, n + 3);
    EXPECT_EQ(progress->position, n + 3);
    EXPECT_EQ(progress->open, 0) << "closed at the end";

    const auto profile = Lines(Content(out / "profile.csv"));
    ASSERT_EQ(profile.size(), n + 1) << "every point lies in the a-priori section";
    EXPECT_EQ(profile[0], "Координата, Км, М, Профиль");
    // Row 0 is the header, so row 201 is point 200, at 200 * 10 m = 2000 m. The comma at the end
    // of the 17 characters shows that the metres stop there.
    EXPECT_EQ(profile[201].substr(0, 17), "2000.00, 2, 0.00,");
    // With the precision option left at its default the profile is written as a whole number,
    // rounded to the nearest.
    EXPECT_EQ(Field(profile[201], 3),
              std::to_string(static_cast<long>(std::lround(ride->GetParameter(PRM_PROFILE).GetItem(200)))));

    // One curve of four plan marks: its start, the circular part's two ends and its end; the turn is 360 m of
    // 800 m radius.
    const auto curves = Lines(Content(out / "curves.csv"));
    ASSERT_EQ(curves.size(), 5u);
    EXPECT_EQ(curves[0], "Координата, Км, М, Угол поворота, Радиус, Возвышение, Сторона");
    EXPECT_EQ(curves[1], "2000.00, 2, 0.00, 0, 0, 0, 1");
    EXPECT_EQ(Field(curves[2], 0), "2060.00");
    // The 360 m are the circular part of 300 m and half of each 60 m transition. 360 / 800 is 0.45
    // rad, about 25.8 degrees. The sign of the turn is left open.
    EXPECT_NEAR(std::fabs(std::stod(Field(curves[2], 3))), 360.0 / 800 * 180 / 3.14159265, 0.2);
    EXPECT_EQ(Tail(curves[2], 4), "800, 90, 1");
    EXPECT_EQ(Field(curves[3], 0), "2360.00");
    // Both ends of the circular part carry the same angle, radius, cant and side.
    EXPECT_EQ(Tail(curves[3], 3), Tail(curves[2], 3));
    EXPECT_EQ(curves[4], "2420.00, 2, 420.00, 0, 0, 0, 1");

    const auto pickets = Lines(Content(out / "coordinates.csv"));
    ASSERT_EQ(pickets.size(), 101u) << "ten pickets of each of ten kilometres";
    EXPECT_EQ(pickets[0], "Координата, Км, М, Пикет");
    EXPECT_EQ(pickets[1], "0.00, 0, 0.00, 1");
    // Row 24 is the 24th picket from the start. Pickets count from 1 within their kilometre, so
    // 300 m into it is 300 / 100 + 1 = 4.
    EXPECT_EQ(pickets[24], "2300.00, 2, 300.00, 4");

    EXPECT_EQ(Lines(Content(out / "objects.csv"))[0], "Координата, Км, М, Длина, Профиль, Тип, Сторона, Название");
    EXPECT_GT(Lines(Content(out / "objects.csv")).size(), 1u);
    EXPECT_EQ(Content(out / "comment.txt"), WStringToUtf8(ride->GetParameter(PRM_PROFILE).GetText()) + "\r\n");

    // Packed: the archive alone holds the same files, in writing order.
    std::map<std::string, std::string> loose;
    // The loose files have to be read now, because the next run leaves the archive alone in the
    // folder.
    for (const std::string& name : Files())
        loose[name] = Content(out / name);
    // The action was built before this change, so the run below also shows that the option is read
    // when the action executes.
    Option(L"ZIP_EXPORTED_STATION_WAY", L"Да");
    export_.Execute();
    // The name is made of the direction code and the way text, 12345 and "1".
    EXPECT_EQ(Files(), std::vector<std::string>{"12345-1.zip"});
    EXPECT_EQ(progress->maximum, n + 4);
    EXPECT_EQ(progress->messages.back(), L"Архивация");
    const auto entries = Entries(out / "12345-1.zip");
    std::vector<std::string> names;
    for (const auto& [name, content] : entries)
    {
        names.push_back(name);
        EXPECT_EQ(content, loose[name]) << name;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"profile.csv", "curves.csv", "objects.csv", "coordinates.csv", "comment.txt"}));
}

TEST_F(WayExportActionsDb, TheProfileTakesThePointsNearTheSectionAndEachCoordinateOnce)
{
    Option(L"ZIP_EXPORTED_STATION_WAY", L"Нет");
    Option(L"EXPORT_PROFILE_PRECISION_CM", L"Нет");
    const auto ride = MainRide();
    // The section is given with its larger end first, yet the rows below start at the smaller one:
    // the order of the ends does not matter.
    ride->GetAprinfo().absCoordBase = 3000;
    ride->GetAprinfo().absCoordEnd = 2000;
    VExportMainWayAction export_(database, transaction, ride, selectDir, nullptr, L"", PRM_PROFILE, false);
    struct Case
    {
        // The margin is the option's text. "100.0" adds 50 m a side, five points each, so 101 + 10
        // = 111 rows from 1950 m. "21" adds 10.5 m, which reaches one point a side: 103 rows from
        // 1990 m. A negative margin counts as none.
        const wchar_t* margin;
        std::size_t rows;
        std::string first;
    };
    // Points every 10 m: the section of 1000 m holds 101, each 10 m of half the margin one more a side.
    for (const Case& c : std::vector<Case>{
             {L"100.0", 111, "1950.00"}, {L"0", 101, "2000.00"}, {L"-20", 101, "2000.00"}, {L"21", 103, "1990.00"}})
    {
        SCOPED_TRACE(WStringToUtf8(c.margin));
        Option(L"EXPAND_STATION_WAY_RANGE", c.margin);
        export_.Execute();
        const auto profile = Lines(Content(out / "profile.csv"));
        ASSERT_EQ(profile.size(), c.rows + 1);
        EXPECT_EQ(Field(profile[1], 0), c.first);
        // From the point to the end of the field there are three characters, the point itself and
        // two digits.
        EXPECT_EQ(Field(profile[1], 3).size() - Field(profile[1], 3).find('.'), 3u) << "two decimals";
    }

    // The ride runs back from 2990 m to 2500 m and on again: the stretch covered already is written once.
    VAbsCoordData& coordinates = ride->GetAbsCoord();
    // Frame 299 stays at 2990 m. Frames 300 to 349 go down from 2980 to 2490 m, frame 350 is at
    // 2500 m, and frame 399 is back at 2990 m, so frame 400 at 3000 m is the first on new ground.
    for (std::uint64_t i = 300; i < coordinates.GetCount(); ++i)
        coordinates.GetItem(i) =
            i < 350 ? 2990.0 - 10.0 * static_cast<double>(i - 299) : 2500.0 + 10.0 * static_cast<double>(i - 350);
    // The section now spans the whole ride, so rows can be missing only because their coordinate
    // was written before.
    ride->GetAprinfo().absCoordBase = 0;
    ride->GetAprinfo().absCoordEnd = 10000;
    export_.Execute();
    const auto profile = Lines(Content(out / "profile.csv"));
    std::set<std::string> xs;
    for (std::size_t i = 1; i < profile.size(); ++i)
        EXPECT_TRUE(xs.insert(Field(profile[i], 0)).second) << profile[i];
    // Frames 0 to 299 give 300 rows, frames 300 to 399 give none, and each frame from 400 on gives
    // one.
    EXPECT_EQ(profile.size() - 1, 300u + (coordinates.GetCount() - 400));
}

TEST_F(WayExportActionsDb, ACurveOfOneMarkGivesItsTwoEndRowsAndOneWithoutMarksStopsTheExport)
{
    Option(L"ZIP_EXPORTED_STATION_WAY", L"Нет");
    const auto ride = MainRide();
    // A reference to the ride's own list, so curves appended here are what the next run exports.
    VCurveList& curves = ride->GetCurveList(PRM_CURVE_MARKS);
    VCurve single;
    // Frame 500 at a step of 10 m is 5000 m. The plan and level values are both negative, and the
    // rows get side -1 where the main curve has 1.
    single.AddPlanMark(500, -62.5);
    single.AddLevelMark(500, -40);
    curves.Append(single);
    VExportMainWayAction export_(database, transaction, ride, selectDir, nullptr, L"", PRM_PROFILE, false);
    export_.Execute();
    const auto rows = Lines(Content(out / "curves.csv"));
    // The header, four rows of the main curve and two of this one, which starts and ends at its
    // only mark.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[5], "5000.00, 5, 0.00, 0, 0, 0, -1");
    EXPECT_EQ(rows[6], rows[5]);

    // A curve without marks has no ends to write; the export throws instead of passing over it.
    curves.Append(VCurve());
    EXPECT_THROW(export_.Execute(), std::out_of_range);
}

TEST_F(WayExportActionsDb, AStationWayIsPackedUnderItsStationParkAndWay)
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, {1500});
    ride.SetStep(10);
    ride.SetStationRide(230000, L"Купавна", L"Парк А");
    ride.wayText = "3";
    auto station = Open(ride, "ride.s4f");
    VExportStationWayAction export_(database, transaction, station, selectDir, progress, L"", PRM_PROFILE);
    // The packing option is not set in this test, so the archive is what the defaults give.
    export_.Execute();
    EXPECT_EQ(Files(), std::vector<std::string>{"230000-Парк А-3.zip"});
    std::vector<std::string> names;
    for (const auto& entry : Entries(out / "230000-Парк А-3.zip"))
        names.push_back(entry.first);
    // The same order as for a main way, but without comment.txt.
    EXPECT_EQ(names, (std::vector<std::string>{"profile.csv", "curves.csv", "objects.csv", "coordinates.csv"}));
    EXPECT_EQ(progress->maximum, station->GetParameter(PRM_PROFILE).GetCount() + 4);
    // Entry 1 is curves.csv, by the order checked above.
    const auto curves = Lines(Entries(out / "230000-Парк А-3.zip")[1].second);
    EXPECT_EQ(curves.size(), 1u) << "a ride without curve marking: the header alone";
}

TEST_F(WayExportActionsDb, AFailedArchiveKeepsTheFilesAndACancelledFolderWritesNothing)
{
    const auto ride = MainRide();
    VExportMainWayAction export_(database, transaction, ride, selectDir, progress, L"", PRM_PROFILE, false);
    // A cancelled dialog ends the run before a file or a progress window appears. A null dialog,
    // tried next, writes nothing either.
    selectDir->confirm = false;
    export_.Execute();
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(progress->titles.empty()) << "no progress window";
    VExportMainWayAction(database, transaction, ride, nullptr, progress, L"", PRM_PROFILE, false).Execute();
    EXPECT_TRUE(Files().empty());

    // The archive's name is taken by a folder.
    selectDir->confirm = true;
    // The five files can still be written, but the archive cannot take this name, so the failure
    // comes at the last step.
    std::filesystem::create_directory(out / "12345-1.zip");
    try
    {
        export_.Execute();
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below does not swallow it.
        FAIL() << "the archive cannot be written";
    }
    catch (const std::runtime_error& error)
    {
        // The refusal names the archive and why.
        const std::string text = error.what();
        EXPECT_NE(text.find((out / "12345-1.zip").string() + " не является обычным файлом"), std::string::npos) << text;
    }
    // The loose files are removed only once the archive is there. The first name in the list is
    // the folder made above.
    EXPECT_EQ(Files(), (std::vector<std::string>{"12345-1.zip", "comment.txt", "coordinates.csv", "curves.csv",
                                                 "objects.csv", "profile.csv"}));
    EXPECT_EQ(progress->open, 0) << "closed after the error";

    // A folder that is not there: the first file is refused with its name.
    selectDir->path = platform::ToWide(folder.Path() / "missing");
    try
    {
        export_.Execute();
        FAIL() << "nothing can be written";
    }
    catch (const VException& error)
    {
        EXPECT_NE(error.GetFullText().find(L"profile.csv"), std::wstring::npos) << error.GetFullText();
    }
    // The failed run has not created the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
    // Nothing is executed here: the constructor itself refuses a null ride.
    EXPECT_THROW(VExportStationWayAction(database, transaction, nullptr, selectDir, progress, L"", PRM_PROFILE),
                 std::runtime_error);
}
