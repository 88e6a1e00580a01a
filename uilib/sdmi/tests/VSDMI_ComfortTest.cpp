// The ride-comfort files on test-kit rides whose acceleration channels, roll and curves are stored through the data
// set's own save: ikar_ldeviation.csv from the comfort oversteps and the curve transitions, the binary data files
// with ikarinfo.csv, their info.xml descriptions and the failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

using VRow = VSdmiRow;
using VShape = std::function<float(double)>;

// The big-endian 16-bit field at the byte offset.
std::int16_t Field(const std::string& bytes, std::size_t offset)
{
    // The bytes go through an unsigned type first, since a plain char may be signed and 0xFF would
    // then spread its sign over the high byte. For example FF 85 gives -123 and 7F FF gives 32767.
    // at() throws if the file is shorter than the offset.
    const auto high = static_cast<std::uint8_t>(bytes.at(offset));
    const auto low = static_cast<std::uint8_t>(bytes.at(offset + 1));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
}

std::wstring Fixed(const char* format, double value)
{
    return FormatSdmi(format, value);
}

// The tests use positions in this list: 2 to 8 are the length, the step, the value and the four
// acceleration figures, 15 to 18 the start and end, 19 the speed and 20 to 22 the position.
const VRow DeviationHeader{L"Direction", L"Way",  L"Leng", L"Stp", L"Val",       L"Ugr_max", L"Ugr_avg", L"Uvr_max",
                           L"Uvr_avg",   L"Vorg", L"Typ",  L"Dv",  L"NeedCheck", L"Corr",    L"Prim",    L"s_km",
                           L"s_m",       L"e_km", L"e_m",  L"spd", L"Lat",       L"Lon",     L"Alt"};

// A test calls Make, then Load, then a writer, and reads the result through Staged. Load and
// Staged use the processor, which does not exist before Make.
class SdmiComfort : public testing::Test
{
protected:
    void SetUp() override { UseDefaultOptions(); }

    // Writes the ride with the channels (each a function of the absolute coordinate) and the curves (each the
    // coordinates of its plan and level marks), then applies the change; the processor stages in the test's folder.
    void Make(const std::map<std::int32_t, VShape>& channels, const std::vector<std::vector<double>>& curves = {},
              const std::function<void(VDataSet&)>& change = {})
    {
        test.Write(
            [&](VDataSet& data)
            {
                const std::uint64_t n = data.GetFrameCount();
                for (const auto& [code, shape] : channels)
                {
                    VParameter& series = data.GetParameter(code);
                    // The series gets one sample per frame, and the shape is evaluated at the
                    // coordinate of that frame, so a test can state its expected values in metres.
                    series.Create(n, 0, 0.0f);
                    for (std::uint64_t i = 0; i < n; ++i)
                        series.GetItem(i) = shape(test.ride.GetCoord(i));
                    series.ResetCaches();
                    data.MarkChanged(code);
                }
                for (const std::vector<double>& marks : curves)
                {
                    VCurve curve;
                    for (std::size_t k = 0; k < marks.size(); ++k)
                    {
                        // The first and last marks are 0 and those between them hold the full
                        // value. {2000, 2060, 2360, 2420} thus gives 0, 62.5, 62.5, 0: a
                        // transition, a circle and a transition. {6300, 6400} has no inner mark
                        // and makes a single element with zeros at both ends.
                        const bool inner = k > 0 && k + 1 < marks.size();
                        curve.AddPlanMark(test.ride.GetFrame(marks[k]), inner ? 62.5 : 0.0);
                        curve.AddLevelMark(test.ride.GetFrame(marks[k]), inner ? 90.0 : 0.0);
                    }
                    data.GetCurveList(PRM_CURVE_MARKS).Append(curve);
                }
                // Without curves the list is neither flagged as loaded nor marked as changed, so
                // the save is not told of curve marks.
                if (!curves.empty())
                {
                    data.GetCurveList(PRM_CURVE_MARKS).loaded = true;
                    data.MarkChanged(PRM_CURVE_MARKS);
                }
                // Runs last, when the channels and curves are in place.
                if (change)
                    change(data);
            });
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
    }

    // Loads what the ride-comfort part loads before its writers; each must load.
    void Load(std::initializer_list<std::int32_t> codes)
    {
        // ASSERT_TRUE returns from the function it stands in, which must therefore return void. A
        // failed load ends this helper, but the test that called it goes on.
        for (const std::int32_t code : codes)
            ASSERT_TRUE(processor->dataSet->Load(code)) << code << WStringToUtf8(processor->dataSet->GetLastError());
    }

    // Takes the folder from the processor and not from the kit, so it follows a test that
    // redirects the staging.
    std::wstring Staged(const std::wstring& name) const { return processor->stagingFolder + name; }

    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
};

// A lateral acceleration of 0.5 m/s² over both curves and a jolt of every acceleration at 7000-7010 m.
float Lateral(double x)
{
    // The jolt at 7000 to 7010 m lies apart from both curves, so the comfort overstep and the
    // transitions do not mix.
    if (x >= 7000 && x <= 7010)
        return 4;
    // The stretches reach beyond the curves at 2000 to 2420 m and 6300 to 6400 m, so the
    // acceleration is a constant 0.5 over their elements and the maximum equals the mean.
    return (x >= 1900 && x <= 2500) || (x >= 6200 && x <= 6500) ? 0.5f : 0;
}

float Vertical(double x)
{
    return x >= 7000 && x <= 7010 ? 3.0f : 0.0f;
}

// The statistics of a channel's shape over the frames of a deviation as the row states them: the largest absolute
// value before the last frame, and the mean absolute value of all frames, 0 for a single frame or a range that
// leaves the frames between the shape's first and last non-zero value.
struct VRangeStatistics
{
    double maxAbs = 0;
    double meanAbs = 0;
};

// Works the figures out from the shape itself, apart from the data set, so that the test does not
// compare the writer with its own arithmetic. The frames first and last both belong to the range.
VRangeStatistics Statistics(const testkit::VSyntheticRide& ride, float (*shape)(double), std::uint64_t first,
                            std::uint64_t last)
{
    // With a shape that is zero everywhere these starting values remain, and no range can pass the
    // check at the end, so the mean stays 0.
    std::uint64_t firstNonZero = ride.GetFrameCount();
    std::uint64_t lastNonZero = 0;
    for (std::uint64_t i = 0; i < ride.GetFrameCount(); ++i)
        if (shape(ride.GetCoord(i)) != 0)
        {
            firstNonZero = std::min(firstNonZero, i);
            lastNonZero = i;
        }
    VRangeStatistics result;
    double sum = 0;
    for (std::uint64_t i = first; i <= last; ++i)
    {
        const double value = std::fabs(shape(ride.GetCoord(i)));
        // The last frame is left out of the maximum but counts in the sum. A range of 10 m at 0.25
        // m has 41 frames, of which 40 are searched for the maximum and 41 averaged.
        if (i < last)
            result.maxAbs = std::max(result.maxAbs, value);
        sum += value;
    }
    // A range from 2000 to 2060 m lies before the first non-zero vertical value at 7000 m, so its
    // vertical mean stays 0. For the lateral shape the non-zero part runs from 1900 to 7010 m, so
    // the zeros between its stretches count as inside.
    if (first < last && first >= firstNonZero && last <= lastNonZero)
        result.meanAbs = sum / static_cast<double>(last - first + 1);
    return result;
}

} // namespace

TEST_F(SdmiComfort, DeviationsAreTheComfortOverstepsThenTheTransitionsOfTheCurves)
{
    // The three accelerations jump together at 7000 m to raise a comfort overstep. The roll is
    // stored as 0, so it adds nothing to the figure of the curve elements.
    Make({{PRM_USK_VERT, Vertical},
          {PRM_USK_HOR, Lateral},
          {PRM_USK_LINEAR, [](double x) { return x >= 7000 && x <= 7010 ? 12.0f : 0.0f; }},
          {PRM_KREN, [](double) { return 0.0f; }}},
         {{2000, 2060, 2360, 2420}, {6300, 6400}});
    Load({PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS, PRM_SPEED, PRM_USK_HOR, PRM_USK_VERT, PRM_CURVE_MARKS});
    VDataSet& data = *processor->dataSet;
    const VOverstepList& oversteps = data.GetOversteps().Get(PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS);
    // Without an overstep the first loop below would check nothing and still pass.
    ASSERT_GE(oversteps.GetCount(), 1u);

    processor->WriteIkarDeviations();

    const std::vector<VRow> rows = ReadStagedCsv(Staged(L"ikar_ldeviation.csv"));
    // The 0.5 m/s² without roll gives (0.2854 × 0.5 − 0.111) × 100 = 3.17 on every element; the circle of the
    // first curve (element 1) is no transition.
    ASSERT_EQ(rows.size(), 1 + oversteps.GetCount() + 3);
    EXPECT_EQ(rows[0], DeviationHeader);
    const VAprinfo& aprinfo = data.GetAprinfo();
    for (std::size_t k = 0; k < oversteps.GetCount(); ++k)
    {
        SCOPED_TRACE(k);
        const VBasicOverstep& o = *oversteps.GetItem(k);
        const VRow& row = rows[1 + k];
        ASSERT_EQ(row.size(), DeviationHeader.size());
        // The statistics work on frames, so the ends of the overstep are turned into indices.
        // Clamping is off, so a coordinate beyond the ride is not moved to its edge.
        const std::uint64_t first = data.GetAbsCoord().FindIndex(o.GetStart(), VClamp::Off);
        const std::uint64_t last = data.GetAbsCoord().FindIndex(o.GetEnd(), VClamp::Off);
        const VRangeStatistics lateral = Statistics(test.ride, Lateral, first, last);
        const VRangeStatistics vertical = Statistics(test.ride, Vertical, first, last);
        // The speed is the mean over all frames of the range, the last included. It is taken from
        // the ride's own values and rounded to whole km/h when it is formatted.
        double speed = 0;
        for (std::uint64_t i = first; i <= last; ++i)
            speed += test.ride.Value(PRM_SPEED, i) / static_cast<double>(last - first + 1);
        const VWayCoord start = aprinfo.GetWayCoord(o.GetStart());
        const VWayCoord end = aprinfo.GetWayCoord(o.GetEnd());
        // The last three cells are copied from the row itself, so this comparison says nothing
        // about them. The position is checked separately below against the overstep's own
        // coordinate.
        const VRow expected{L"10101",
                            L"1",
                            Fixed("%.2f", o.GetLength()),
                            L"",
                            Fixed("%.6f", o.GetValue()),
                            Fixed("%.6f", lateral.maxAbs),
                            Fixed("%.6f", lateral.meanAbs),
                            Fixed("%.6f", vertical.maxAbs),
                            Fixed("%.6f", vertical.meanAbs),
                            L"",
                            L"СТО",
                            L"Pde",
                            L"0",
                            L"",
                            L"",
                            std::to_wstring(start.km),
                            Fixed("%.0f", start.m),
                            std::to_wstring(end.km),
                            Fixed("%.0f", end.m),
                            Fixed("%.0f", speed),
                            row[20],
                            row[21],
                            row[22]};
        EXPECT_EQ(row, expected);
        EXPECT_EQ(row[20] + L";" + row[21] + L";" + row[22], FormatLatLonAlt(data.GetGpsAtCoord(o.GetCoord()), false));
    }

    struct Transition
    {
        std::wstring leng;
        std::wstring startKm;
        std::wstring startM;
        std::wstring endM;
        std::wstring speed;
        // The position belongs to the middle of the whole curve and not of the element, so both
        // transitions of the first curve share (2000 + 2420) / 2 = 2210 m. The second curve gives
        // (6300 + 6400) / 2 = 6350 m.
        double middle;
    };
    // The kit's car runs at 0.9 of the passenger speed: 108 km/h before 5000 m, 90 after; km 104 is 1100 m long.
    const std::vector<Transition> transitions{{L"60.00", L"102", L"0", L"60", L"108", 2210},
                                              {L"60.00", L"102", L"360", L"420", L"108", 2210},
                                              {L"100.00", L"106", L"200", L"300", L"90", 6350}};
    for (std::size_t k = 0; k < transitions.size(); ++k)
    {
        SCOPED_TRACE(k);
        const Transition& t = transitions[k];
        // The transition rows follow the oversteps, so the index skips the header and the
        // oversteps.
        const VRow& row = rows[1 + oversteps.GetCount() + k];
        ASSERT_EQ(row.size(), DeviationHeader.size());
        const std::wstring gps = FormatLatLonAlt(data.GetGpsAtCoord(t.middle), false);
        // The vertical acceleration is 0 there: the stretch lies outside its non-zero part.
        const VRow expected{L"10101",
                            L"1",
                            t.leng,
                            L"",
                            L"3.170000",
                            L"0.500000",
                            L"0.500000",
                            L"0.000000",
                            L"0.000000",
                            L"",
                            L"СТО",
                            L"Pct",
                            L"0",
                            L"",
                            L"",
                            t.startKm,
                            t.startM,
                            t.startKm,
                            t.endM,
                            t.speed,
                            SplitFields(gps)[0],
                            SplitFields(gps)[1],
                            SplitFields(gps)[2]};
        EXPECT_EQ(row, expected);
    }

    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"ikar_ldeviation.csv"});
    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, L"ikar_ldeviation.csv");
    EXPECT_EQ(files[0].objectDescription, L"Файл отступлений по плавности хода");
    EXPECT_EQ(files[0].objectName, L"ikar_ldeviation");
    // The columns described in info.xml must be those of the header, in the same order.
    EXPECT_EQ(ColumnNames(files[0]), DeviationHeader);
    EXPECT_EQ(files[0].columns[0].description, L"");
    EXPECT_EQ(files[0].columns[20].description, L"Широта");
    EXPECT_EQ(files[0].columns[22].description, L"Высота");
}

TEST_F(SdmiComfort, ARideWithoutOverstepsOrCurvesGivesTheHeaderAlone)
{
    // With no acceleration there is nothing to raise an overstep, and no curve marks are stored or
    // loaded. Both sources of rows are empty, yet the file is written with its header.
    Make({{PRM_USK_VERT, [](double) { return 0.0f; }},
          {PRM_USK_HOR, [](double) { return 0.0f; }},
          {PRM_USK_LINEAR, [](double) { return 0.0f; }}});
    Load({PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS, PRM_SPEED, PRM_USK_HOR, PRM_USK_VERT});
    processor->WriteIkarDeviations();
    EXPECT_EQ(ReadStagedCsv(Staged(L"ikar_ldeviation.csv")), std::vector<VRow>{DeviationHeader});
}

TEST_F(SdmiComfort, ADeviationOutsideTheRideIsLoggedAndLeftOut)
{
    Make({{PRM_USK_VERT, [](double) { return 1.0f; }},
          {PRM_USK_HOR, [](double) { return 2.0f; }},
          {PRM_USK_LINEAR, [](double) { return 0.0f; }}});
    // The comfort oversteps are not needed, since the row writer is called directly with
    // deviations made up here.
    Load({PRM_SPEED, PRM_USK_HOR, PRM_USK_VERT});
    const double length = test.ride.GetLength();
    struct Case
    {
        std::string name;
        double start;
        double end;
        std::wstring error;
        std::wstring debug;
    };
    // One case fails on the start and one on the end. The debug line carries the coordinate with
    // two decimals that could not be found.
    const std::vector<Case> cases{
        {"start before the ride", -40, 100, L"Не удалось найти индекс начального кадра", L"AbsCoord: -40.00"},
        {"end after the ride", 100, length + 12.5, L"Не удалось найти индекс конечного кадра",
         L"AbsCoord: " + FormatSdmi("%.2f", length + 12.5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::wostringstream stream;
        const VLogCapture log;
        // The values are the length, the value, the type text with its own ';', the start, the end
        // and the coordinate of the position.
        processor->WriteComfortDeviationRow(stream, {10, 2, L"Pde;", c.start, c.end, 50});
        // A deviation that cannot be placed must leave the stream untouched, since half a row
        // would spoil the file.
        EXPECT_EQ(stream.str(), L"");
        EXPECT_TRUE(log.Has(LogLevelError, c.error));
        EXPECT_TRUE(log.Has(LogLevelDebug, c.debug));
    }

    // Start and end on one frame: no range for the maxima and the means.
    std::wostringstream stream;
    // The channels hold 1 and 2 throughout, so the zeros expected below come from the single frame
    // and not from the data. The speed is 0 for the same reason.
    processor->WriteComfortDeviationRow(stream, {0, 1.5, L"Pct;", 3000, 3000, 3000});
    // The closing line feed is cut off, as it would otherwise stay in the last field.
    const VRow row = SplitFields(stream.str().substr(0, stream.str().size() - 1));
    ASSERT_EQ(row.size(), DeviationHeader.size());
    // Compares cells 2 to 19, leaving out the direction and way in front and the position behind.
    EXPECT_EQ(VRow(row.begin() + 2, row.begin() + 20),
              (VRow{L"0.00", L"", L"1.500000", L"0.000000", L"0.000000", L"0.000000", L"0.000000", L"", L"СТО", L"Pct",
                    L"0", L"", L"", L"103", L"0", L"103", L"0", L"0"}));
}

TEST_F(SdmiComfort, DataFilesHoldOneRecordPerFrameForEachKilometre)
{
    // A lateral wave gives the spread of the lateral acceleration; the car reverses at 12.34 km/h.
    const auto wave = [](double x) { return static_cast<float>(2 * std::sin(x / 7)); };
    Make({{PRM_USK_LINEAR, [](double) { return 0.5f; }},
          {PRM_USK_HOR, wave},
          {PRM_USK_VERT, [](double) { return 1.25f; }},
          {PRM_SPEED, [](double) { return -12.34f; }}},
         {}, [](VDataSet& data) { data.AddSideway(3500, 3600, SIDEWAY_EXIT); });
    ASSERT_TRUE(processor->hasSideways);
    Load({PRM_SPEED, PRM_USK_HOR, PRM_USK_VERT, PRM_USK_LINEAR});

    processor->WriteIkarData();

    std::vector<std::wstring> expectedFiles;
    // The last frame, at 10100 m, begins km 110.
    for (int k = 0; k < 11; ++k)
        expectedFiles.push_back(L"ikar_" + std::to_wstring(100 + k) + L"_" + std::to_wstring(k) + L"_0.dat");
    std::vector<std::wstring> staged = expectedFiles;
    // The info table is staged behind all of the data files.
    staged.push_back(L"ikarinfo.csv");
    EXPECT_EQ(processor->stagedFiles, staged);

    // Every frame is in one file; km 104 is 1100 m of frames 0.25 m apart.
    std::uint64_t total = 0;
    for (const std::wstring& name : expectedFiles)
        total += ReadStagedBytes(Staged(name)).size();
    // A record is eight fields of two bytes. Matching the total to the frame count shows that no
    // frame is lost or written twice where the kilometres meet.
    EXPECT_EQ(total, 16 * test.ride.GetFrameCount());
    EXPECT_EQ(ReadStagedBytes(Staged(L"ikar_104_4_0.dat")).size(), 16u * 4400);

    const std::string first = ReadStagedBytes(Staged(L"ikar_100_0_0.dat"));
    const std::uint64_t at60 = test.ride.GetFrame(60);
    // The first file begins with frame 0, so the frame number is also the record number: 60 m is
    // frame 240 and byte 3840.
    const std::size_t offset = 16 * at60;
    // The accelerations are stored in hundredths, so 0.5 becomes 50 and the 1.25 below becomes
    // 125.
    EXPECT_EQ(Field(first, offset), 50);
    EXPECT_EQ(Field(first, offset + 2), std::lround(wave(60) * 100.0));
    EXPECT_EQ(Field(first, offset + 4), 125);
    // 7F FF is the mark of a field without a value. Its bytes are compared as they stand, which
    // also fixes the byte order.
    EXPECT_EQ(first.substr(offset + 6, 2), "\x7F\xFF");
    EXPECT_EQ(Field(first, offset + 8), 0);
    // The expected spread comes from the processor's own function, so this checks where it is
    // stored and its scale of 100. The bound below keeps a spread of 0 from passing.
    const double spread = VSDMI_Processor::GetParameterSpread(processor->dataSet, PRM_USK_HOR, at60);
    EXPECT_GT(spread, 0.5);
    EXPECT_EQ(Field(first, offset + 10), std::lround(spread * 100));
    EXPECT_EQ(Field(first, offset + 12), 0);
    // The speed is in tenths of km/h and keeps its sign: -12.34 gives -123, which is FF 85.
    EXPECT_EQ(first.substr(offset + 14, 2), "\xFF\x85");
    // 40 m after the start the 100 m window does not fit.
    EXPECT_EQ(Field(first, 16 * test.ride.GetFrame(40) + 10), 0);
    EXPECT_NE(Field(first, 16 * test.ride.GetFrame(40) + 2), 0);

    // A frame on the exit to a side track has no value in any field.
    const std::string fourth = ReadStagedBytes(Staged(L"ikar_103_3_0.dat"));
    // This file starts at 3000 m, so the frames before it are subtracted: 550 m at 0.25 m is
    // record 2200, byte 35200.
    const std::size_t onSideway = 16 * (test.ride.GetFrame(3550) - test.ride.GetFrame(3000));
    std::string noValues;
    for (int k = 0; k < 8; ++k)
        noValues += "\x7F\xFF";
    EXPECT_EQ(fourth.substr(onSideway, 16), noValues);
    // 400 records further on is 100 m, at 3650 m and past the end of the side track at 3600 m,
    // where values are written again.
    EXPECT_EQ(Field(fourth, onSideway + 16 * 400), 50);

    const std::vector<VRow> info = ReadStagedCsv(Staged(L"ikarinfo.csv"));
    ASSERT_EQ(info.size(), 12u);
    EXPECT_EQ(info[0], (VRow{L"Direction", L"Way", L"num", L"Km", L"m", L"sm", L"deltaT", L"Spd_n", L"nextnum", L"ndat",
                             L"fname", L"Lat", L"Lon", L"Alt"}));
    for (std::size_t k = 0; k < expectedFiles.size(); ++k)
    {
        SCOPED_TRACE(k);
        // Up to kilometre 104 the starts are 1000 m apart. Its extra 100 m shift the ones behind
        // it, so k = 5 begins at 5100 m.
        const double start = k <= 4 ? 1000.0 * k : 1000.0 * k + 100;
        const VRow gps =
            SplitFields(FormatLatLonAlt(processor->dataSet->GetGpsFlags(test.ride.GetFrame(start)), false));
        // The table gives the speed without its sign, 12.34, while the data files keep the
        // reversal. The next number is written for the last row too, although no file follows.
        EXPECT_EQ(info[k + 1],
                  (VRow{L"10101", L"1", std::to_wstring(k), std::to_wstring(100 + k), L"0", L"0", L"25.0", L"12.34",
                        std::to_wstring(k + 1), L"0", expectedFiles[k], gps[0], gps[1], gps[2]}));
    }

    // The data files are entered in blocks under their kilometre, one for each of the 11 files.
    // Just the info table is listed among the described files.
    const auto& blocks = processor->context.GetFileBlocks();
    ASSERT_EQ(blocks.size(), 11u);
    ASSERT_EQ(blocks.at(104).size(), 1u);
    const VSDMI_FileBlockEntry& entry = blocks.at(104)[0];
    EXPECT_EQ(entry.name, L"ikar_104_4_0.dat");
    EXPECT_EQ(entry.object, L"Файл данных по плавности хода");
    EXPECT_EQ(entry.extension, L"dat");
    EXPECT_EQ(entry.type, L"Данные");
    const std::vector<VSDMI_FileDescription>& files = processor->context.GetFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, L"ikarinfo.csv");
    EXPECT_EQ(files[0].objectDescription, L"Файл данных по плавности хода");
    EXPECT_EQ(files[0].objectName, L"ikarinfo");
    EXPECT_EQ(ColumnNames(files[0]), info[0]);
    EXPECT_EQ(files[0].columns[11].description, L"Широта");
}

TEST_F(SdmiComfort, FilesThatCannotBeCreated)
{
    Make({{PRM_USK_LINEAR, [](double) { return 0.0f; }},
          {PRM_USK_HOR, [](double) { return 0.0f; }},
          {PRM_USK_VERT, [](double) { return 0.0f; }}});
    Load({PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS, PRM_SPEED, PRM_USK_HOR, PRM_USK_VERT, PRM_USK_LINEAR});
    // Both returns must deduce the same type, so the text for a normal return is made a
    // std::wstring. That text matches none of the expected messages, so a writer that succeeds is
    // noticed.
    const auto details = [&](const std::function<void()>& write)
    {
        try
        {
            write();
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), L"Ошибка");
            return e.GetDetails();
        }
        return std::wstring(L"no exception");
    };

    // A data file of the name of a folder: the files before it stay staged.
    std::filesystem::create_directory(platform::ToPath(Staged(L"ikar_101_1_0.dat")));
    // A folder already bears the name of the second data file, so the first is finished before the
    // writer fails.
    EXPECT_EQ(details([&] { processor->WriteIkarData(); }), L"Не удалось создать файл ikar_101_1_0.dat");
    // The info table is not among the names here, because it is staged after the data files and
    // the writer did not get that far.
    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"ikar_100_0_0.dat"});
    // Kilometre 100 has 1000 m of frames 0.25 m apart, so all 4000 records must be on disk despite
    // the later failure.
    EXPECT_EQ(ReadStagedBytes(Staged(L"ikar_100_0_0.dat")).size(), 16u * 4000);

    // The name left by the failed run is removed, so that the last check speaks of the calls
    // below.
    processor->stagedFiles.clear();
    processor->stagingFolder = test.Staging() + L"absent/";
    EXPECT_EQ(details([&] { processor->WriteIkarDeviations(); }), L"Не удалось создать файл ikar_ldeviation.csv");
    // In a folder that does not exist the message names the info table, which shows that it is
    // opened before the first data file.
    EXPECT_EQ(details([&] { processor->WriteIkarData(); }), L"Не удалось создать файл ikarinfo.csv");
    EXPECT_TRUE(processor->stagedFiles.empty());
}
