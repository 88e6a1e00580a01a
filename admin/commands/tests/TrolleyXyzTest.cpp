// The rails of a measured ride by dead reckoning: a test-kit ride given a curve of known radius in plan and profile,
// its table beside it, the chord measures written back, and the fit onto surveyed reference points.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "admin/commands/TrolleyXyz.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"

namespace fs = std::filesystem;

namespace
{
constexpr double Radius = 1000; // m, of the curve in plan and in profile
constexpr double Step = 0.1;    // m between frames: chord ends fall on frames
constexpr double Length = 200;  // m

double Versine(double back, double front)
{
    return 1000 * back * front / (2 * Radius);
}

// A file that cannot be opened yields an empty list, so the size checks in the tests also catch a
// missing output file.
std::vector<std::string> Lines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Field positions are kept, so a column of the table is its index here: 2 to 4 are the left rail,
// 5 to 7 the right rail, 9 is r_left. std::stod throws on a field without a number, so the header
// line must not be passed in.
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> numbers;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        numbers.push_back(std::stod(field));
    return numbers;
}

// Each test starts from its own ride in its own folder: SetUp writes a plain kit ride, then
// reopens it and replaces its three angles. The tests run the calculation on that file and judge
// it by the files and channels it leaves behind.
class TrolleyXyz : public testing::Test
{
protected:
    void SetUp() override
    {
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        trip.ClearPassport();
        trip.SetStep(Step);
        trip.SetKilometres(100, {Length});
        trip.AddOpMark({50, {0}});
        trip.Write(ridePath);
        // The course turns by 1/R a metre (the survey's plane is turned by 1.06 rad), the pitch likewise; no roll.
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(ride.Load(PRM_ABS_COORD));
        const std::uint64_t n = ride.GetFrameCount();
        for (std::int32_t code : {PRM_KURS, PRM_TANGAGE, PRM_KREN})
        {
            VParameter& angle = ride.GetParameter(code);
            angle.Create(n, 0, 0.0f);
            // Roll skips the loop and keeps the zeros it was created with. The other two angles
            // grow linearly with distance, which is what makes the curve circular: at 100 m the
            // pitch is 0.1 rad and the course 1.16 rad.
            for (std::uint64_t i = 0; i < n && code != PRM_KREN; ++i)
                angle.GetItem(i) =
                    static_cast<float>(ride.GetAbsCoord().GetItem(i) / Radius + (code == PRM_KURS ? 1.06 : 0.0));
            ride.MarkChanged(code);
        }
        ASSERT_TRUE(ride.Save(platform::ToWide(ridePath))) << WStringToUtf8(ride.GetLastError());
    }

    // Surveyed points of the left rail at five places, 2.6 m east and 1.4 m south of where the table puts it.
    std::string SurveyedPoints(const std::vector<std::string>& table) const
    {
        std::ostringstream file;
        for (double s : {20.0, 60.0, 100.0, 140.0, 180.0})
        {
            // Row 0 of the table is its header, so frame f stands in row f + 1.
            const std::vector<double> row = Numbers(table[trip.GetFrame(s) + 1]);
            // Six fields separated by semicolons, the first two being the coordinates. The stream
            // prints six significant digits, so values from 1000 up are rounded to a centimetre or
            // so, far below the 0.3 m allowed after the fit.
            file << row[2] + 2.6 << ';' << row[3] - 1.4 << ";a;b;c;d\n";
        }
        return file.str();
    }

    TempFolder folder;
    // Initialised from `folder`, so it must stay declared after it.
    fs::path ridePath = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide trip;
};
} // namespace

TEST_F(TrolleyXyz, TheRailsOfACurveGiveTheVersinesOfTheirChordsAndATableBesideTheRide)
{
    CalcXyzFromTrolley(platform::ToWide(ridePath), {});

    const std::vector<std::string> table = Lines(folder.Path() / "Тележка 1_12345_1.csv");
    const std::uint64_t n = trip.GetFrameCount();
    ASSERT_EQ(table.size(), n + 1);
    EXPECT_EQ(table[0], "abscoord (m), marks, x_left (m), y_left (m), z_left (m), x_right (m), y_right (m), "
                        "z_right (m), crv (mm), r_left (mm), r_right (mm)");
    const std::vector<double> first = Numbers(table[1]);
    ASSERT_EQ(first.size(), 11u);
    // Both rails start from the same point in the first row, so the gauge can only be checked
    // further along the ride.
    EXPECT_EQ(std::vector<double>(first.begin() + 2, first.begin() + 8),
              (std::vector<double>{1000, 1000, 1000, 1000, 1000, 1000}));
    const std::uint64_t marked = trip.GetFrame(50);
    EXPECT_EQ(Numbers(table[marked + 1])[1], 1);
    // The mark belongs to one frame and does not spill into the next row.
    EXPECT_EQ(Numbers(table[marked + 2])[1], 0);
    // The right rail lies the gauge across the left one (where the means of the windows lie within the ride).
    const std::vector<double> inside = Numbers(table[trip.GetFrame(10) + 1]);
    // Only the distance in plan is compared; the channel is in millimetres and the table in
    // metres.
    EXPECT_NEAR(std::hypot(inside[5] - inside[2], inside[6] - inside[3]), trip.Value(PRM_WIDTH, 1) / 1000, 0.02);
    EXPECT_FALSE(fs::exists(folder.Path() / "xy_left.csv")) << "no fit without reference points";

    VDataSet ride;
    ASSERT_TRUE(ride.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
    for (std::int32_t code : {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT})
        ASSERT_TRUE(ride.Load(code)) << code;
    const std::uint64_t mid = n / 2;
    const float pitLeft = ride.GetParameter(PRM_PIT_LEFT).GetItem(mid);
    // The pit is half the offset of its chord: 0.5 · 19.305, about 9.65 mm. The absolute value
    // leaves the sign of the left rail open, and the next check ties the right rail to it.
    EXPECT_NEAR(std::abs(pitLeft), 0.5 * Versine(2.7, 14.3), 0.4);
    // Without roll both rails have one profile; the right pit has the opposite sign.
    EXPECT_NEAR(ride.GetParameter(PRM_PIT_RIGHT).GetItem(mid), -pitLeft, 1e-3);
    const float richLeft = ride.GetParameter(PRM_RICH_LEFT).GetItem(mid);
    EXPECT_NEAR(std::abs(richLeft), Versine(4.1, 17.4), 1.0);
    EXPECT_NEAR(ride.GetParameter(PRM_RICH_RIGHT).GetItem(mid), richLeft, 1.0);
    // The table and the channel written back to the ride must carry the same measure.
    EXPECT_NEAR(Numbers(table[mid + 1])[9], richLeft, 0.01);
    // Too close to the start or the end for a chord.
    EXPECT_EQ(ride.GetParameter(PRM_PIT_LEFT).GetItem(trip.GetFrame(2.6)), 0.0f);
    // The arm ahead is 17.4 m: with 17.3 m left there is no chord, with 17.5 m left there is one.
    // The pair of checks pins the limit from both sides.
    EXPECT_EQ(ride.GetParameter(PRM_RICH_RIGHT).GetItem(trip.GetFrame(Length - 17.3)), 0.0f);
    EXPECT_NE(ride.GetParameter(PRM_RICH_RIGHT).GetItem(trip.GetFrame(Length - 17.5)), 0.0f);
}

TEST_F(TrolleyXyz, TheLeftRailIsFittedOntoReferencePointsInTheDiagnosticFiles)
{
    // The first run has no reference points; it only supplies the table from which the surveyed
    // points are made.
    CalcXyzFromTrolley(platform::ToWide(ridePath), {});
    const std::vector<std::string> table = Lines(folder.Path() / "Тележка 1_12345_1.csv");
    std::ostringstream file;
    // Of the eight lines only the five with exactly six fields count as points; lines with another
    // number of fields are passed over without an error.
    file << SurveyedPoints(table)
         << "1;2;3;4;5;6;7\n" // seven fields
         << "1;;2;3;4;5;6\n"  // an empty field keeps its place: seven fields, not six
         << "header\n";
    const fs::path references = folder.Path() / "points.csv";
    std::ofstream(references) << file.str();

    const std::deque<VPlanePoint> points = ReadReferencePoints(platform::ToWide(references));
    ASSERT_EQ(points.size(), 5u);
    // Capturing starts after the first run, so only messages of the fitting run are counted.
    VLogCapture log;
    CalcXyzFromTrolley(platform::ToWide(ridePath), points);

    const std::vector<std::string> errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 2u);
    // Both messages begin with a number, the first for the rail before the fit and the second for
    // after it.
    EXPECT_LT(std::stod(errors[1]), std::stod(errors[0])) << "the fit brings the rail closer";
    const std::vector<std::string> diff = Lines(folder.Path() / "diff_left.csv");
    ASSERT_EQ(diff.size(), 5u);
    // One distance per reference point. The points were shifted by hypot(2.6, 1.4), about 2.95 m,
    // so staying under 0.3 m needs a real fit.
    for (const std::string& distance : diff)
        EXPECT_LT(std::stod(distance), 0.3);
    // One line per frame and no header, unlike the table.
    EXPECT_EQ(Lines(folder.Path() / "xy_left.csv").size(), trip.GetFrameCount());
    // The table keeps the unfitted line.
    EXPECT_EQ(Lines(folder.Path() / "Тележка 1_12345_1.csv"), table);
}

TEST_F(TrolleyXyz, ARideWithACyrillicNameInACyrillicFolderGetsItsTableAndItsFitBesideIt)
{
    const fs::path rides = folder.Path() / "Поездки 1";
    fs::create_directory(rides);
    const fs::path ride = rides / "Тележка 1_12345_1_поездка.c4f";
    fs::copy_file(ridePath, ride);
    CalcXyzFromTrolley(platform::ToWide(ride), {});
    const std::vector<std::string> table = Lines(rides / "Тележка 1_12345_1_поездка.csv");
    ASSERT_EQ(table.size(), trip.GetFrameCount() + 1);
    EXPECT_EQ(table[0].substr(0, 18), "abscoord (m), mark");

    const fs::path references = rides / "Эталонные точки 1.csv";
    std::ofstream(references) << SurveyedPoints(table);
    const std::deque<VPlanePoint> points = ReadReferencePoints(platform::ToWide(references));
    ASSERT_EQ(points.size(), 5u);
    VLogCapture log;
    CalcXyzFromTrolley(platform::ToWide(ride), points);
    const std::vector<std::string> diff = Lines(rides / "diff_left.csv");
    ASSERT_EQ(diff.size(), 5u);
    for (const std::string& distance : diff)
        EXPECT_LT(std::stod(distance), 0.3);
    EXPECT_EQ(Lines(rides / "xy_left.csv").size(), trip.GetFrameCount());
    // The ride, its table, the reference file, diff_left.csv and xy_left.csv: nothing else may be
    // left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(rides), fs::directory_iterator()), 5);

    VDataSet reread;
    ASSERT_TRUE(reread.Open(platform::ToWide(ride), VFileOpenMode::Read));
    ASSERT_TRUE(reread.Load(PRM_RICH_LEFT));
    // The table was read before the fitting run and the ride after it, so this also shows that the
    // fit leaves the chord measures unchanged.
    EXPECT_NEAR(reread.GetParameter(PRM_RICH_LEFT).GetItem(trip.GetFrameCount() / 2),
                Numbers(table[trip.GetFrameCount() / 2 + 1])[9], 0.01);
}

TEST_F(TrolleyXyz, AReferenceFileWithAPointThatIsNoNumberIsAnError)
{
    // Both lines have six fields, so they count as points and are not skipped like a header. A
    // decimal comma and an empty coordinate are each refused.
    for (const std::string line : {"1,5;2;a;b;c;d", ";2;3;4;5;6"})
    {
        SCOPED_TRACE(line);
        const fs::path references = folder.Path() / "points.csv";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(references) << "1;2;a;b;c;d\n" << line << "\n";
        try
        {
            ReadReferencePoints(platform::ToWide(references));
            ADD_FAILURE() << "read";
        }
        catch (const VSimpleException& error)
        {
            EXPECT_EQ(error.what(), L"Ошибка чтения файла эталонных точек");
            // Lines are counted from 1: the valid first line is passed and the second is named.
            EXPECT_NE(error.GetDetails().find(L"строка 2"), std::wstring::npos);
        }
    }
}
