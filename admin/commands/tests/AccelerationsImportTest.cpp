// The accelerations of the Аксиома system loaded into a test-kit ride with the passport of a suite database: the
// CSV forms the rows come in, the interpolation between rows bound to frames, and a bad file that changes nothing.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admin/commands/AccelerationsImport.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"

namespace fs = std::filesystem;

namespace
{
struct VCsvRow
{
    double abs; // m, the frame's coordinate (frames are 1 m apart from 0)
    double ax;  // AX; the other values follow from it
};

class AccelerationsImport : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        VCalcOptions::Instance().SetDefaults();
        trip.SetStep(1.0);
        trip.SetKilometres(2, std::vector<double>(3, 1000.0));
        trip.directionCode = 12345;
        trip.Write(ridePath);
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        ASSERT_TRUE(ride.LoadAprinfoFromDB(db, VDateTime()));
        passport = ride.GetAprinfo();
    }

    // The row as the CSV file has it, with the separator between fields; fields 0 and 1 empty.
    std::string Line(const VCsvRow& row, const std::string& separator) const
    {
        const VWayCoord at = passport.GetWayCoord(row.abs);
        std::vector<std::string> fields = {"", "", std::to_string(at.km), std::to_string(at.m)};
        for (int k = 0; k < 6; ++k)
            fields.push_back(std::to_string(row.ax * (k + 1)));
        fields.push_back(std::to_string(static_cast<int>(row.ax) + 40));
        fields.push_back("extra");
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i == 0 ? "" : separator) + fields[i];
        return line;
    }

    void WriteCsv(const std::vector<std::string>& lines) const
    {
        std::ofstream out(csvPath, std::ios::binary);
        out << "N,x,km,m,AX,AY,AZ,SDAX,SDAY,SDAZ,V\r\n";
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    TempFolder folder;
    fs::path ridePath = folder.Path() / testkit::RideFileName;
    fs::path csvPath = folder.Path() / "axiom 2025.csv";
    testkit::VSyntheticRide trip;
    VAprinfo passport;
};
} // namespace

TEST_F(AccelerationsImport, FramesBetweenTheRowsTakeTheLineThroughThemInEitherCsvForm)
{
    for (const std::string separator : {",", "\t"})
    {
        SCOPED_TRACE(separator == "," ? "commas" : "tabs");
        trip.Write(ridePath);
        // Out of order, one row beyond the ride (dropped), one short line (skipped).
        WriteCsv({Line({1030, 7}, separator), Line({1000, 1}, separator), "1,2,3", Line({1010, 3}, separator),
                  Line({trip.GetLength() + 500, 100}, separator), ""});
        EXPECT_EQ(ImportAccelerations(db, platform::ToWide(ridePath), ReadAxiomRows(platform::ToWide(csvPath)),
                                      platform::ToWide(csvPath)),
                  3u);

        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
        for (std::int32_t code : AxiomCodes())
            ASSERT_TRUE(ride.Load(code)) << code;
        const VParameter& ax = ride.GetParameter(PRM_AXIOM_AX);
        const VParameter& sdaz = ride.GetParameter(PRM_AXIOM_SDAZ);
        const VParameter& speed = ride.GetParameter(PRM_AXIOM_SPEED);
        ASSERT_EQ(ax.GetCount(), trip.GetFrameCount());
        const std::uint64_t first = trip.GetFrame(1000), second = trip.GetFrame(1010), last = trip.GetFrame(1030);
        // Up to and including the first row's frame, and after the last row's, the values stay as they were.
        EXPECT_EQ(ax.GetItem(first - 1), 0.0f);
        EXPECT_EQ(ax.GetItem(first), 0.0f);
        EXPECT_EQ(ax.GetItem(last + 1), 0.0f);
        EXPECT_FLOAT_EQ(ax.GetItem(first + 5), 2.0f);
        EXPECT_FLOAT_EQ(ax.GetItem(second), 3.0f);
        EXPECT_FLOAT_EQ(ax.GetItem(second + 5), 4.0f);
        EXPECT_FLOAT_EQ(ax.GetItem(second + 10), 5.0f);
        EXPECT_FLOAT_EQ(ax.GetItem(last), 7.0f);
        EXPECT_FLOAT_EQ(sdaz.GetItem(second + 10), 6 * 5.0f);
        EXPECT_FLOAT_EQ(speed.GetItem(first + 5), 42.0f);

        ASSERT_TRUE(ride.Load(PRM_HISTORY));
        const VHistory& history = ride.GetHistory();
        ASSERT_GT(history.GetCount(), 0u);
        EXPECT_EQ(history.GetItem(history.GetCount() - 1).text, L"Загрузка ускорений [Аксиома][axiom 2025.csv]");
    }
}

TEST_F(AccelerationsImport, AnEmptyFieldKeepsItsPlaceAndAnEmptyValueIsABadFileThatChangesNothing)
{
    const std::string before = ReadFileBytes(ridePath);
    struct Case
    {
        const char* name;
        std::string line;
    };
    std::string emptyAx = Line({1000, 1}, ",");
    // Field 4 (AX) emptied: with runs of commas taken as one, AY would have moved into its place.
    {
        std::size_t at = 0;
        for (int i = 0; i < 4; ++i)
            at = emptyAx.find(',', at) + 1;
        emptyAx.erase(at, emptyAx.find(',', at) - at);
    }
    const std::vector<Case> cases = {
        {"an empty AX", emptyAx},
        {"a metre that is not a number", "1,2,2,1o0.5,1,2,3,4,5,6,40"},
        {"a fractional speed", "1,2,2,100,1,2,3,4,5,6,40.5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteCsv({Line({1010, 3}, ","), c.line});
        try
        {
            ImportAccelerations(db, platform::ToWide(ridePath), ReadAxiomRows(platform::ToWide(csvPath)),
                                platform::ToWide(csvPath));
            ADD_FAILURE() << "imported";
        }
        catch (const VSimpleException& error)
        {
            EXPECT_EQ(error.what(), L"Ошибка чтения файла ускорений");
            EXPECT_NE(error.GetDetails().find(L"строка 3"), std::wstring::npos) << WStringToUtf8(error.GetDetails());
        }
        EXPECT_EQ(ReadFileBytes(ridePath), before);
    }
}
