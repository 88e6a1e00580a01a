// Trolley rides of ТЕРНАВ and Радиоавионика made into main-way ride files with the passport of a suite database: the
// file forms, the coordinates placed in the passport range, the rails rebuilt from the angles (a curve of known
// radius gives the versine of its chords) and a bad file that leaves no ride behind.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admin/commands/TrolleyRideImport.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/types/VWaySectionItem.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"

namespace fs = std::filesystem;

namespace
{
constexpr double Pi = 3.141592653589793;
// The curve of the fixtures: the course (and in the profile the pitch) turns by one radian every Radius metres.
constexpr double Radius = 1000; // m
// Chord ends fall on records (a chord end is a record next to its coordinate, not necessarily the nearer one).
constexpr double Step = 0.1;  // m between records
constexpr int Records = 2001; // 200 m

double Degrees(double radians)
{
    return radians * 180 / Pi;
}

// The versine of a circle of the radius at a point between chord ends back and front metres away, mm.
double Versine(double back, double front)
{
    return 1000 * back * front / (2 * Radius);
}

std::vector<std::string> Files(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TrolleyRideImport : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        fs::create_directory(dataFolder);
        ASSERT_TRUE(passport.LoadDirectionWay(db, way.directionCode, way.wayCode,
                                              VWaySection({-100000, 0}, {100000, 0}), VDateTime::Now()))
            << WStringToUtf8(passport.message);
    }

    void Write(const std::vector<std::string>& lines) const
    {
        std::ofstream out(trolleyPath, std::ios::binary);
        out << "header line\r\n";
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    std::wstring Import(VTrolleyMaker maker, bool invert = false)
    {
        return ImportTrolleyRide(db, platform::ToWide(dataFolder), way, platform::ToWide(trolleyPath), maker, invert);
    }

    // The ride read back with the codes loaded.
    std::unique_ptr<VDataSet> ReadBack(const std::wstring& path, const std::vector<std::int32_t>& codes) const
    {
        auto ride = std::make_unique<VDataSet>();
        EXPECT_TRUE(ride->Open(path, VFileOpenMode::Read)) << WStringToUtf8(ride->GetLastError());
        for (std::int32_t code : codes)
            EXPECT_TRUE(ride->Load(code)) << code << " " << WStringToUtf8(ride->GetLastError());
        return ride;
    }

    TempFolder folder;
    fs::path dataFolder = folder.Path() / "data";
    fs::path trolleyPath = folder.Path() / "trolley.csv";
    VWaySectionItem way{L"12345", L"1", {}, {}};
    VAprinfo passport;
};

// A ТЕРНАВ line: coordinate, -, speed, mark, gauge, -, course, roll, pitch, -, -, -, latitude, longitude, altitude and
// three more fields, blanks between them (several at places).
std::string TernavLine(double coord, double courseDeg, double rollDeg, double pitchDeg, double altitude = 150)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.3f 0  12.5 Piket  1520.0 0 %.9f   %.9f %.9f 0 0 0 55.75 37.5 %.3f 0 0 0", coord,
                  courseDeg, rollDeg, pitchDeg, altitude);
    return text;
}
} // namespace

TEST_F(TrolleyRideImport, ATernavRideOfACurveBecomesARideFileWithTheVersinesOfItsChords)
{
    // The trolley's own coordinates lie before the passport's range: the ride moves so that it starts there.
    const double start = passport.absCoordBase - 1000;
    std::vector<std::string> lines;
    for (int i = Records - 1; i >= 0; --i) // last record first: the import sorts
    {
        const double s = i * Step;
        lines.push_back(TernavLine(start + s, Degrees(s / Radius), 0, -Degrees(s / Radius)));
    }
    lines.insert(lines.begin() + 10, "12.0 0 12.5 Piket 15x0.0 0 0 0 0 0 0 0 55 37 150 0 0 0"); // not a number
    lines.insert(lines.begin() + 20, "12.0 0 12.5 Piket 1520.0 0 0 0 0");                       // too short
    Write(lines);

    const std::wstring created = Import(VTrolleyMaker::Ternav);
    const fs::path createdPath(WStringToUtf8(created));
    EXPECT_EQ(createdPath.parent_path(), dataFolder);
    EXPECT_EQ(createdPath.filename().string().rfind("Тележка_12345_1_", 0), 0u) << createdPath;
    EXPECT_EQ(createdPath.extension(), ".c4f");
    // Only the ride: its temporary name is gone.
    EXPECT_EQ(Files(dataFolder), std::vector<std::string>{createdPath.filename().string()});

    const auto ride = ReadBack(created, {PRM_ABS_COORD, PRM_SPEED, PRM_WIDTH, PRM_KURS, PRM_KREN, PRM_TANGAGE,
                                         PRM_LEVEL, PRM_GPS_ALTITUDE, PRM_GPS_LATITUDE, PRM_PIT_LEFT, PRM_PIT_RIGHT,
                                         PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_APRINFO});
    ASSERT_EQ(ride->GetFrameCount(), static_cast<std::uint64_t>(Records));
    EXPECT_EQ(ride->GetCarNumber(), L"Тележка");
    EXPECT_EQ(ride->GetDataSourceText(), L"Тележка");
    EXPECT_EQ(ride->GetDirectionCodeText(), L"12345");
    const VAbsCoordData& coords = ride->GetAbsCoord();
    EXPECT_DOUBLE_EQ(coords.GetItem(0), passport.absCoordBase);
    EXPECT_DOUBLE_EQ(coords.GetItem(Records - 1), passport.absCoordBase + (Records - 1) * Step);
    const std::uint64_t mid = Records / 2;
    EXPECT_FLOAT_EQ(ride->GetParameter(PRM_SPEED).GetItem(mid), 12.5f);
    EXPECT_FLOAT_EQ(ride->GetParameter(PRM_WIDTH).GetItem(mid), 1520.0f);
    EXPECT_NEAR(ride->GetParameter(PRM_KURS).GetItem(mid), mid * Step / Radius, 1e-6);
    // Pitch and roll change sign; the altitude stays in metres as recorded.
    EXPECT_NEAR(ride->GetParameter(PRM_TANGAGE).GetItem(mid), mid * Step / Radius, 1e-6);
    EXPECT_DOUBLE_EQ(ride->GetDoubleParameter(PRM_GPS_ALTITUDE).GetItem(mid), 150);
    EXPECT_NEAR(ride->GetDoubleParameter(PRM_GPS_LATITUDE).GetItem(mid), 55.75 * Pi / 180, 1e-9);

    const VParameter& pitLeft = ride->GetParameter(PRM_PIT_LEFT);
    const VParameter& richLeft = ride->GetParameter(PRM_RICH_LEFT);
    const VParameter& richRight = ride->GetParameter(PRM_RICH_RIGHT);
    EXPECT_NEAR(std::abs(pitLeft.GetItem(mid)), 0.5 * Versine(2.7, 14.3), 0.4);
    EXPECT_NEAR(std::abs(richLeft.GetItem(mid)), Versine(4.1, 17.4), 1.0);
    EXPECT_NEAR(std::abs(richRight.GetItem(mid)), Versine(4.1, 17.4), 1.0);
    // The second trace follows the first at the gauge: the right pit is measured with the opposite sign, the rich
    // with the same.
    EXPECT_NEAR(ride->GetParameter(PRM_PIT_RIGHT).GetItem(mid), -pitLeft.GetItem(mid), 0.2);
    EXPECT_GT(richLeft.GetItem(mid) * richRight.GetItem(mid), 0);
    // The ends, without room for a chord, stay 0.
    EXPECT_EQ(pitLeft.GetItem(2), 0.0f);
    EXPECT_EQ(richLeft.GetItem(Records - 3), 0.0f);
    EXPECT_EQ(ride->GetParameter(PRM_PIT_RIGHT).GetItem(Records - 3), 0.0f);
}

TEST_F(TrolleyRideImport, ATernavLevelFollowsFromTheRollAndTheGauge)
{
    Write({TernavLine(100, 0, 2, 0), TernavLine(100.5, 0, -1, 0)});
    const auto ride = ReadBack(Import(VTrolleyMaker::Ternav), {PRM_KREN, PRM_LEVEL});
    // The roll is stored with its sign changed, and the level is −sin(roll) × gauge of the stored roll.
    EXPECT_NEAR(ride->GetParameter(PRM_KREN).GetItem(0), -2 * Pi / 180, 1e-7);
    EXPECT_NEAR(ride->GetParameter(PRM_LEVEL).GetItem(0), std::sin(2 * Pi / 180) * 1520, 1e-3);
    EXPECT_NEAR(ride->GetParameter(PRM_LEVEL).GetItem(1), -std::sin(1 * Pi / 180) * 1520, 1e-3);
}

namespace
{
// A Радиоавионика line: number; coordinate; vertical left; vertical right; lateral left; lateral right; gauge; level;
// -; roll; pitch; course; -; speed; latitude; longitude; satellite latitude; satellite longitude.
std::string RaLine(int number, double coord, double courseDeg, const std::vector<double>& offsets = {0, 0, 0, 0},
                   double level = 0, double rollDeg = 0, double pitchDeg = 0)
{
    char text[400];
    std::snprintf(text, sizeof text, "%d;%.3f;%g;%g;%g;%g;1521;%g;;%.9f;%.9f;%.9f;;40;0.97;0.65;55.7;37.6", number,
                  coord, offsets[0], offsets[1], offsets[2], offsets[3], level, rollDeg, pitchDeg, courseDeg);
    return text;
}
} // namespace

TEST_F(TrolleyRideImport, ARadioavionikaRideOfACurveGetsItsRailsFromTheCentreTraceAndItsCurvature)
{
    const double start = passport.absCoordBase + 100;
    std::vector<std::string> lines;
    for (int i = 0; i < Records; ++i)
    {
        const double s = i * Step;
        lines.push_back(RaLine(i, start + s, Degrees(s / Radius)));
    }
    lines.insert(lines.begin() + 5, "x1;100;0;0;0;0;1520;0;;0;0;0;;40;0;0;0;0"); // a bad record number
    lines.insert(lines.begin() + 6, ";100;0;0;0;0;1520;0;;0;0;0;;40;0;0;0;0");   // no record number
    lines.insert(lines.begin() + 7, "7;100;0;;0;0;1520;0;;0;0;0;;40;0;0;0;0;0"); // an empty offset
    Write(lines);

    const auto ride =
        ReadBack(Import(VTrolleyMaker::Radioavionika), {PRM_ABS_COORD, PRM_WIDTH, PRM_LATITUDE, PRM_GPS_LONGITUDE,
                                                        PRM_CURV, PRM_PIT_LEFT, PRM_RICH_LEFT, PRM_RICH_RIGHT});
    ASSERT_EQ(ride->GetFrameCount(), static_cast<std::uint64_t>(Records));
    // Inside the passport's range: nothing moves.
    EXPECT_DOUBLE_EQ(ride->GetAbsCoord().GetItem(0), start);
    const std::uint64_t mid = Records / 2;
    EXPECT_FLOAT_EQ(ride->GetParameter(PRM_WIDTH).GetItem(mid), 1521.0f);
    EXPECT_FLOAT_EQ(ride->GetParameter(PRM_LATITUDE).GetItem(mid), 0.97f);
    EXPECT_DOUBLE_EQ(ride->GetDoubleParameter(PRM_GPS_LONGITUDE).GetItem(mid), 37.6);
    // The course turns by 1/R a metre: 50000 × 0.001.
    EXPECT_NEAR(std::abs(ride->GetParameter(PRM_CURV).GetItem(mid)), 50, 1);
    EXPECT_NEAR(std::abs(ride->GetParameter(PRM_RICH_LEFT).GetItem(mid)), Versine(4.1, 17.4), 1.0);
    EXPECT_NEAR(std::abs(ride->GetParameter(PRM_RICH_RIGHT).GetItem(mid)), Versine(4.1, 17.4), 1.0);
    // A flat profile.
    EXPECT_NEAR(ride->GetParameter(PRM_PIT_LEFT).GetItem(mid), 0, 1e-3);
}

TEST_F(TrolleyRideImport, InvertedCoordinatesRiseWithTheLinesInFileOrderAndLeftAndRightExchanged)
{
    // Coordinates falling from 500 to 400 over the passport's start; each line's own values.
    std::vector<std::string> lines;
    for (int i = 0; i <= 200; ++i)
        lines.push_back(RaLine(i, passport.absCoordBase + 500 - i * 0.5, 0, {1.0 * i, -1.0 * i, 2.0 * i, -2.0 * i},
                               0.1 * i, 0.01 * i, 0.02 * i));
    Write(lines);
    const auto ride =
        ReadBack(Import(VTrolleyMaker::Radioavionika, true), {PRM_ABS_COORD, PRM_LEVEL, PRM_KREN, PRM_TANGAGE});
    const VAbsCoordData& coords = ride->GetAbsCoord();
    ASSERT_EQ(coords.GetCount(), 201u);
    EXPECT_DOUBLE_EQ(coords.GetItem(0), passport.absCoordBase + 400);
    EXPECT_DOUBLE_EQ(coords.GetItem(200), passport.absCoordBase + 500);
    for (std::uint64_t i : {std::uint64_t{0}, std::uint64_t{37}, std::uint64_t{200}})
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ride->GetParameter(PRM_LEVEL).GetItem(i), -0.1 * i, 1e-5);
        EXPECT_NEAR(ride->GetParameter(PRM_KREN).GetItem(i), -0.01 * i * Pi / 180, 1e-7);
        EXPECT_NEAR(ride->GetParameter(PRM_TANGAGE).GetItem(i), -0.02 * i * Pi / 180, 1e-7);
    }
}

TEST_F(TrolleyRideImport, AFileWithoutRecordsOrAWayWithoutPassportLeavesNoRideBehind)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        VTrolleyMaker maker;
        const wchar_t* error;
    };
    const std::vector<Case> cases = {
        {"no such file", [&] { fs::remove(trolleyPath); }, VTrolleyMaker::Ternav, L"Не удалось прочитать файл"},
        {"only the header", [&] { Write({}); }, VTrolleyMaker::Ternav, L"Файл не содержит записей проезда тележки"},
        {"ТЕРНАВ lines in a Радиоавионика import", [&] { Write({TernavLine(1, 0, 0, 0)}); },
         VTrolleyMaker::Radioavionika, L"Файл не содержит записей проезда тележки"},
        // Runs of ";" are not one separator: the fields behind an empty one stay where they are, and it is empty.
        {"empty fields", [&] { Write({"1;100;;;0;0;1520;0;;0;0;0;;40;0;0;0;0"}); }, VTrolleyMaker::Radioavionika,
         L"Файл не содержит записей проезда тележки"},
        {"a way the database does not know",
         [&]
         {
             Write({TernavLine(1, 0, 0, 0)});
             way.wayCode = L"99";
         },
         VTrolleyMaker::Ternav, L"Не удалось загрузить априорную информацию"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.prepare();
        VLogCapture log;
        try
        {
            Import(c.maker);
            ADD_FAILURE() << "imported";
        }
        catch (const VSimpleException& error)
        {
            EXPECT_EQ(error.what(), c.error);
        }
        EXPECT_TRUE(Files(dataFolder).empty());
    }
}
