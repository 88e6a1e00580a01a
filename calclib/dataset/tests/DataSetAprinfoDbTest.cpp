// The working a-priori data of a ride from a scratch suite database, and the fall-back to the file's copy.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{
// Tests look for this line in the log to tell the file's copy from an answer of the database.
const std::wstring FallbackText = L"Будет использована априорная информация, сохраненная в файле";

// Records with empty speeds are passed over, so the count can be 0 while the list itself has
// entries.
std::size_t CountRestricted(const VAprinfo& aprinfo)
{
    const auto& records = aprinfo.speedTmpList.GetRecords();
    return static_cast<std::size_t>(
        std::count_if(records.begin(), records.end(), [](const auto& record) { return !record.spd.IsEmpty(); }));
}
} // namespace

// Joins the scratch database of the base fixture with a ride file in a temporary folder. A test
// that needs another direction, station or way changes the ride before calling Open, which writes
// it as it stands at that moment.
class DataSetAprinfoDb : public AprinfoDb
{
protected:
    // A ride of the kit over kilometres 2 to 10 of the test passport's direction 12345, way 1.
    void SetUp() override
    {
        // This override replaces the base set-up, so the database fixture is prepared only through
        // this call.
        AprinfoDb::SetUp();
        ride.SetStep(1.0);
        ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        ride.directionCode = 12345;
    }

    void Open(VDataSet& target)
    {
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(target.Open(platform::ToWide(path), VFileOpenMode::Read)) << target.GetLastError();
    }

    // Declared before the data set and therefore destroyed after it, so the folder outlasts the
    // data set that opened a file in it.
    TempFolder folder;
    VSyntheticRide ride;
    VDataSet dataSet;
};

TEST_F(DataSetAprinfoDb, TheMainWayComesFromTheDatabaseOnTheRideDateOrTheDateGiven)
{
    Open(dataSet);
    VLogCapture log;
    // The null date is the header's ride date (2025), after the temporary restriction of 2024-02 to 2024-04.
    const VAprinfo& loaded = dataSet.LoadAprinfoOrUseFile(db, VDateTime());
    EXPECT_EQ(&loaded, &dataSet.GetAprinfo());
    EXPECT_TRUE(loaded.isLoaded) << WStringToString(loaded.message);
    EXPECT_EQ(loaded.dirCode, L"12345");
    EXPECT_EQ(loaded.dirName, L"Москва - Петушки");
    EXPECT_EQ(loaded.wayName, L"1");
    EXPECT_EQ(loaded.dateRide.FormatIsoDate(), ride.rideDate.FormatIsoDate());
    EXPECT_EQ(CountRestricted(loaded), 0u);
    EXPECT_TRUE(dataSet.IsLoaded(PRM_APRINFO));
    // The file copy is not touched.
    EXPECT_EQ(dataSet.GetFileAprinfo().dirName, ride.directionName);

    // The data set is loaded already, yet this call replaces its data. 1 March 2024 lies within
    // the temporary restriction, so one record has speeds, against none on the ride date.
    ASSERT_TRUE(dataSet.LoadAprinfoFromDB(db, VDateTime(2024, 3, 1)));
    EXPECT_EQ(dataSet.GetAprinfo().dateRide.FormatIsoDate(), L"2024-03-01");
    EXPECT_EQ(CountRestricted(dataSet.GetAprinfo()), 1u);
    EXPECT_FALSE(log.Has(LogLevelWarn, FallbackText));
}

// A ride the database does not know: the loader's reason, then the fall-back line, and the file's copy works.
TEST_F(DataSetAprinfoDb, WithoutThePassportInTheDatabaseTheFileCopyIsUsed)
{
    struct Case
    {
        const char* name;
        bool station;
        std::wstring reason;
    };
    const std::vector<Case> cases{{"main way of an unknown direction", false, L"Направление/путь отсутствуют в базе"},
                                  {"station ride the database does not know", true,
                                   L"Отсутствует информация о поездке"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Hides the fixture's data set: each case starts with nothing loaded, and the object is
        // gone before the next case writes the same path again.
        VDataSet dataSet;
        ride.directionCode = 54321;
        // The ride is shared by the cases and not reset between them, so the station case comes
        // last; its settings would carry over to a case after it.
        if (c.station)
            ride.SetStationRide(230000, L"Купавна", L"Парк А");
        Open(dataSet);
        VLogCapture log;
        const VAprinfo& loaded =
            c.station ? dataSet.LoadAprinfoForExport(db, L"none.s4f") : dataSet.LoadAprinfoOrUseFile(db, VDateTime());
        const VAprinfo& file = dataSet.GetFileAprinfo();
        ASSERT_TRUE(file.isLoaded);
        EXPECT_TRUE(loaded.isLoaded);
        EXPECT_EQ(loaded.dirName, file.dirName);
        EXPECT_EQ(loaded.kmList.GetCount(), file.kmList.GetCount());
        // The ride starts at kilometre 2 with kilometres of 1000 m, so 1500 m along it is 500 m
        // into kilometre 3.
        EXPECT_EQ(loaded.GetWayCoord(1500).km, 3);
        EXPECT_TRUE(dataSet.IsLoaded(PRM_APRINFO));

        const std::vector<std::string> errors = log.Texts(LogLevelError);
        const std::vector<std::string> warnings = log.Texts(LogLevelWarn);
        // Comparing the whole list also rules out a second error besides the expected reason.
        EXPECT_EQ(errors, std::vector<std::string>{WStringToString(c.reason)});
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(warnings, std::vector<std::string>{WStringToString(FallbackText)});
        const std::vector<std::string> lines = log.Lines();
        // Finds the first line that contains the text, or the end if none does. Both results point
        // into the same vector, so the smaller iterator is the line logged earlier.
        const auto at = [&lines](const std::string& text)
        { return std::find_if(lines.begin(), lines.end(), [&text](const std::string& line)
                              { return line.find(text) != std::string::npos; }); };
        EXPECT_LT(at(errors[0]), at(warnings[0]));
    }
}

TEST_F(DataSetAprinfoDb, AStationRideTakesTheStationWay)
{
    // Clears the 12345 of the set-up, so the way cannot be found by its direction.
    ride.directionCode = 0;
    ride.SetStationRide(230000, L"Купавна", L"Парк А");
    ride.wayText = "3";
    Open(dataSet);
    VLogCapture log;
    const VAprinfo& loaded = dataSet.LoadAprinfoForExport(db, L"ride.s4f");
    EXPECT_EQ(loaded.mode, L"Станционные пути") << WStringToString(loaded.message);
    EXPECT_EQ(loaded.stName, L"Купавна");
    EXPECT_EQ(loaded.parkName, L"Парк А");
    EXPECT_EQ(loaded.wayName, L"3");
    EXPECT_EQ(loaded.fileName, L"ride.s4f");
    // The station, park and way names were given to the ride too, so they alone would not prove a
    // database load; the absent fall-back line does.
    EXPECT_FALSE(log.Has(LogLevelWarn, FallbackText));
}
