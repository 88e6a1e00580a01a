// The providers of a ride's parameters over a test-kit ride: the points, extremes and flags they give, the
// range they show, the corrupt marks they set and the files they write.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VFunctionParser.h"
#include "grlib/providers/VAbsCoordStepData.h"
#include "grlib/providers/VCurrentSpeedData.h"
#include "grlib/providers/VGPSAltitudeData.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/tests/RideProviderFixture.h"

namespace
{

// Builds a short ride with known defects and checks what the parameter, function, coordinate step,
// speed and altitude providers answer about it. The fixture writes the ride to a temporary folder
// and opens it as a shared data set; a test may then overwrite frames by hand before it asks a
// provider. Frames lie 0.25 m apart, so frame = x / 0.25 links the coordinates to the indices
// expected below. Exports go to files in the same folder and are compared as whole strings.
constexpr double Gauge = 1520;
// The widening of the test ride: 14 mm at 500 m.
constexpr double Widening = 14;

class RideParameterProviders : public RideProviderFixture
{
protected:
    void SetUp() override
    {
        // The base step comes first: it points HOME at the temporary folder and marks the options
        // as initialised before a ride is opened.
        RideProviderFixture::SetUp();
        testkit::VSyntheticRide synthetic = ShortRide();
        synthetic.AddDefect({PRM_WIDTH, 500, 10, static_cast<float>(Widening)});
        synthetic.AddDefect({PRM_PIT_LEFT, 700, 4, 6});
        synthetic.AddCorrupt({PRM_WIDTH, 300, 301});
        // Open writes the ride to disk and reads it back, so defects and corrupt stretches have to
        // be added before this call.
        Open(synthetic);
    }

    // Values of WIDTH set by hand from frame 0 on.
    void SetWidths(const std::vector<float>& values)
    {
        // A failed ASSERT in a void helper returns from the helper only; the calling test runs on.
        ASSERT_TRUE(dataSet->Load(PRM_WIDTH));
        VParameter& width = dataSet->GetParameter(PRM_WIDTH);
        for (std::size_t i = 0; i < values.size(); ++i)
            width.GetItem(i) = values[i];
        // The items are written straight into the parameter, so results cached from the old values
        // must be dropped before extremes are read.
        width.ResetCaches();
    }

    // The first and the last frame of the pit at 700 m.
    std::vector<std::uint64_t> PitFrames() const
    {
        // Stays empty if no frame differs from 0. Otherwise the first hit is stored twice and
        // later hits replace the second entry: hits at 2800, 2801 and 2802 give {2800, 2800},
        // {2800, 2801}, {2800, 2802}. A pit of a single frame thus still gives a pair.
        std::vector<std::uint64_t> frames;
        for (std::uint64_t i = 0; i < ride.GetFrameCount(); ++i)
            if (ride.Value(PRM_PIT_LEFT, i) != 0)
            {
                if (frames.empty())
                    frames.push_back(i);
                frames.resize(1);
                frames.push_back(i);
            }
        return frames;
    }

    // The option belongs to the shared VCalcOptions instance, not to a provider, so a test sets it
    // before each answer that depends on it.
    static void SetShowUndefined(const wchar_t* value)
    {
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"SHOW_UNDEFINED_VALUES").SetValue(value));
    }
};

// The whole window of the ride, and more.
std::vector<std::uint64_t> Everything(const VDataProvider& provider)
{
    return provider.GetVisibleRange(-1e6, 0, 1e6, 0);
}

TEST_F(RideParameterProviders, ParameterPointsAreTheFramesOfTheRide)
{
    VParameterData width(dataSet, PRM_WIDTH);
    ASSERT_EQ(width.GetCount(), ride.GetFrameCount());
    // The test does not load CORRUPT itself, yet the flags read below come from it, so it has to
    // be present once the WIDTH provider is built.
    EXPECT_TRUE(dataSet->IsLoaded(PRM_CORRUPT));
    for (double x : {0.0, 250.0, 500.0, 1000.0})
    {
        SCOPED_TRACE(x);
        EXPECT_DOUBLE_EQ(width.GetX(At(x)), x);
        EXPECT_FLOAT_EQ(width.GetY(At(x)), ride.Value(PRM_WIDTH, At(x)));
    }
    EXPECT_DOUBLE_EQ(width.GetMinY(), Gauge);
    EXPECT_DOUBLE_EQ(width.GetMaxY(), Gauge + Widening);
    EXPECT_DOUBLE_EQ(width.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(width.GetMaxX(), 1000);
    // The corrupt frames of the measuring system come as flags 1.
    EXPECT_EQ(width.GetFlags(At(300.5)), 1u);
    // Both probes lie a metre outside the stretch of 300 to 301 m, so they do not depend on how
    // its edges are rounded to frames.
    EXPECT_EQ(width.GetFlags(At(299)), 0u);
    EXPECT_EQ(width.GetFlags(At(302)), 0u);
    EXPECT_TRUE(width.GetLabel(0).empty());
    // The count is one past the last valid index.
    EXPECT_THROW(width.GetY(width.GetCount()), std::out_of_range);
}

TEST_F(RideParameterProviders, ValueAtXIsThatOfTheNearestFrame)
{
    SetWidths({10, 20, 30});
    const VParameterData width(dataSet, PRM_WIDTH);
    const struct
    {
        double x;
        double y;
    } cases[]{{-50, 10}, {0.1, 10}, {0.2, 20}, {0.3, 20}, {0.45, 30}, {5000, Gauge}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(width.GetYAt(c.x), c.y) << c.x;
}

TEST_F(RideParameterProviders, ColumnPointsOfTheWholeRideKeepTheWideningAndAFallHandSet)
{
    // A narrowing of 7 mm at frame 10, near the start of the ride.
    std::vector<float> start(11, static_cast<float>(Gauge));
    // The vector has 11 entries, so the last one is frame 10, at 2.5 m. A fall of one frame is
    // easily lost when many frames share a column.
    start.back() = static_cast<float>(Gauge - 7);
    SetWidths(start);
    const VParameterData width(dataSet, PRM_WIDTH);
    struct Case
    {
        double left, right;
        std::uint32_t columns;
    };
    // 4001 frames in 100 and in 1920 columns (reduced), and a window of 50 m in 1920 columns (every frame).
    const Case cases[] = {{0, 1000, 100}, {0, 1000, 1920}, {480, 530, 1920}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right << " in " << c.columns);
        const std::vector<std::uint64_t> indices = width.GetColumnPoints(c.left, 0, c.right, 0, c.columns);
        // The bound is two points for a column plus two more. For 100 columns that is 202 of 4001
        // frames, so the reduction must choose points that keep both extremes.
        EXPECT_LE(indices.size(), 2 * c.columns + 2);
        double highest = -1e9;
        double lowest = 1e9;
        for (std::uint64_t i : indices)
        {
            highest = std::max(highest, width.GetY(i));
            lowest = std::min(lowest, width.GetY(i));
        }
        EXPECT_FLOAT_EQ(highest, Gauge + Widening);
        // Only the windows that start at 0 contain frame 10; from 480 to 530 m the lowest value is
        // the plain gauge.
        if (c.left == 0)
        {
            EXPECT_FLOAT_EQ(lowest, Gauge - 7);
        }
    }
    // From 480 to 530 m the frames run from 1920 to 2120, which is 201 with both ends. One
    // neighbour on each side makes 203, so a line drawn through the points reaches the window's
    // edges.
    EXPECT_EQ(width.GetColumnPoints(480, 0, 530, 0, 1920).size(), At(530) - At(480) + 3);
}

// An empty data set is accepted, unlike a null pointer: the count is 0, the extremes and values at
// x are 0, and the ranges are empty.
TEST_F(RideParameterProviders, ARideWithoutFramesGivesNoPoints)
{
    const auto empty = std::make_shared<VDataSet>();
    const VParameterData width(empty, PRM_WIDTH);
    EXPECT_EQ(width.GetCount(), 0u);
    EXPECT_DOUBLE_EQ(width.GetYAt(100), 0);
    EXPECT_DOUBLE_EQ(width.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(width.GetMaxX(), 0);
    EXPECT_DOUBLE_EQ(width.GetMinY(), 0);
    EXPECT_TRUE(Everything(width).empty());
    const VAbsCoordStepData steps(empty);
    EXPECT_EQ(steps.GetCount(), 0u);
    EXPECT_TRUE(Everything(steps).empty());
    // A parameter that does not load (the ride has no such channel), over a ride with frames: no value at any x.
    const VParameterData missing(dataSet, PRM_PPR_IZN_INT_LEFT);
    // A failed load does not throw from the constructor; the reason is left in the data set and
    // the provider behaves as one without points.
    EXPECT_FALSE(dataSet->GetLastError().empty());
    EXPECT_EQ(missing.GetCount(), 0u);
    EXPECT_DOUBLE_EQ(missing.GetYAt(100), 0);
    EXPECT_TRUE(Everything(missing).empty());
}

// A value of 0 counts as unmeasured. With the option off (Нет) the range shrinks to the first and
// last non-zero frames, and is empty if there are none; with it on (Да) zeros count as points.
TEST_F(RideParameterProviders, UnmeasuredFramesAtTheEndsAreShownOnlyWhenAsked)
{
    SetWidths(std::vector<float>(100, 0.0f));
    const VParameterData width(dataSet, PRM_WIDTH);
    // PIT_LEFT is 0 but for the pit at 700 m.
    const VParameterData pit(dataSet, PRM_PIT_LEFT);
    // The zeros cover frames 0 to 99, up to 24.75 m. The window from 10 to 40 m would begin at
    // frame 39, but the zeros push the start to 100, while its end is 161, one frame past 40 m.
    // With zeros shown, 1 to 10 m gives 3 to 41, a neighbour on each side; at the ends of the ride
    // the range is cut to 0 and the last frame.
    const std::uint64_t last = width.GetCount() - 1;
    const struct
    {
        const wchar_t* option;
        const VParameterData& provider;
        double left;
        double right;
        std::vector<std::uint64_t> expected;
    } cases[]{
        {L"Нет", width, -10, 2000, {100, last}},
        {L"Да", width, -10, 2000, {0, last}},
        {L"Нет", width, 10, 40, {100, At(40) + 1}},
        // A window over unmeasured frames only.
        {L"Нет", width, 1, 10, {}},
        {L"Да", width, 1, 10, {At(1) - 1, At(10) + 1}},
        {L"Нет", pit, 0, 1000, PitFrames()},
        {L"Нет", pit, 100, 200, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << WStringToString(c.option) << " " << c.left << " " << c.right);
        // The providers were built before the option changes, so GetVisibleRange has to read it at
        // the time of the call.
        SetShowUndefined(c.option);
        EXPECT_EQ(c.provider.GetVisibleRange(c.left, 0, c.right, 0), c.expected);
    }
}

TEST_F(RideParameterProviders, SettingFlagsMarksTheCorruptPointsToSave)
{
    VParameterData width(dataSet, PRM_WIDTH);
    // Clearing the mark first makes sure that the change seen below comes from SetFlags.
    dataSet->ClearChanged(PRM_CORRUPT);
    width.SetFlags(10, 1);
    EXPECT_EQ(width.GetFlags(10), 1u);
    EXPECT_TRUE(dataSet->IsChanged(PRM_CORRUPT));
    width.SetFlags(At(300.5), 0);
    EXPECT_EQ(width.GetFlags(At(300.5)), 0u);
    EXPECT_THROW(width.SetFlags(width.GetCount() + 5, 1), std::out_of_range);

    // A parameter without a mask takes no flag, but CORRUPT is still marked changed.
    const auto empty = std::make_shared<VDataSet>();
    VParameterData unloaded(empty, PRM_WIDTH);
    // Index 0 is already past the end of a provider without points, yet this call does not throw,
    // whereas an index past the end of the loaded ride does.
    unloaded.SetFlags(0, 1);
    EXPECT_EQ(unloaded.GetFlags(0), 0u);
    EXPECT_TRUE(empty->IsChanged(PRM_CORRUPT));
}

TEST_F(RideParameterProviders, FlagChangesThroughTheMaskAreThoseOfEveryPointsFlags)
{
    // The corrupt stretch 300 to 301 m and one corrupt frame by hand: from before, inside and after each, up to
    // the end and to an end before the change, the mask's answer is that of reading every point's flags.
    VParameterData width(dataSet, PRM_WIDTH);
    width.SetFlags(10, 1);
    const std::uint64_t count = width.GetCount();
    // Frame 1202, in the middle of the corrupt stretch. Hence run - 3 is frame 1199, just before
    // 300 m, and run + 50 lies well after 301 m.
    const std::uint64_t run = At(300.5);
    struct Case
    {
        std::uint64_t from, to;
    };
    const std::vector<Case> cases = {{0, count},       {9, count},        {10, count},    {11, count},
                                     {run - 3, count}, {run, count},      {run, run + 1}, {run + 50, count},
                                     {11, run - 2},    {count - 2, count}};
    for (const auto& [from, to] : cases)
    {
        SCOPED_TRACE(testing::Message() << from << ".." << to);
        // The qualified name bypasses the virtual override and runs the base class search over the
        // same provider, which serves as the reference answer.
        EXPECT_EQ(width.FindFlagsChange(from, to), width.VDataProvider::FindFlagsChange(from, to));
    }
    // Frame 10 is flagged alone, so a search from 0 stops at it, and a search from 10 stops at 11,
    // where the flag falls back to 0.
    EXPECT_EQ(width.FindFlagsChange(0, count), 10u);
    EXPECT_EQ(width.FindFlagsChange(10, count), 11u);
}

TEST_F(RideParameterProviders, CsvHasTheLinesOfThePointsInTheInterval)
{
    // Frames at 12.25, 12.5, 12.75 and 13 m.
    VParameter& width = dataSet->GetParameter(PRM_WIDTH);
    // There is no Load call here, so the provider is built before the items are written. It reads
    // the data set at the time of saving and therefore sees values set after its construction.
    VParameterData provider(dataSet, PRM_WIDTH);
    for (std::uint64_t i = 49; i <= 52; ++i)
        width.GetItem(i) = static_cast<float>(i - 49) * 0.25f;
    ASSERT_TRUE(provider.CanSaveAsCSV());
    // An interval includes its ends unless the two flags say otherwise: {12.5, 13, false, true}
    // drops the point at 12.5 and keeps 13. An interval between two frames gives an empty file,
    // without a header line.
    const struct
    {
        zel::interval<double> range;
        std::string expected;
    } cases[]{
        {{12.5, 12.5}, "12.500, 0.250\n"},
        {{12.5, 13, false, true}, "12.750, 0.500\n13.000, 0.750\n"},
        {{12.25, 13, true, false}, "12.250, 0.000\n12.500, 0.250\n12.750, 0.500\n"},
        {{12.3, 12.4}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // The same name is used for every case, so a save has to replace the earlier contents and
        // not append to them.
        provider.SaveAsCSV(FilePath("points.csv"), c.range);
        EXPECT_EQ(ReadFile("points.csv"), c.expected);
    }
}

TEST_F(RideParameterProviders, AnExportThatCannotWriteItsFileIsAnErrorNamingTheFile)
{
    SetWidths({1, 2, 3, 4, 5, 6, 7, 8});
    VParameterData width(dataSet, PRM_WIDTH);
    const zel::interval<double> all{0, 1000};
    struct Case
    {
        const char* name;
        std::function<void(const std::wstring&)> save;
    };
    const std::vector<Case> cases = {
        {"points", [&](const std::wstring& file) { width.SaveAsCSV(file, all); }},
        {"spectrum", [&](const std::wstring& file) { width.SaveSpectre(file, all); }},
        {"statistics", [&](const std::wstring& file) { width.SaveStatistics(file, all); }},
    };
    // The first target fails on opening, the second only when bytes reach the device. So short an
    // output may wait in the stream's buffer until it is flushed or closed, so an export must
    // check for failure after that point too.
    const std::pair<std::wstring, std::wstring> targets[] = {
        {FilePath("no-such-folder/out.csv"), L"Не удалось сохранить файл"},
        // Opens, and refuses every byte.
        {L"/dev/full", L"Не удалось сохранить файл"},
    };
    for (const Case& c : cases)
        for (const auto& [file, message] : targets)
        {
            SCOPED_TRACE(std::string(c.name) + " " + WStringToUtf8(file));
            try
            {
                c.save(file);
                // Reached only if the save returned normally. Any exception other than VException
                // leaves the loop and fails the test.
                ADD_FAILURE() << "no error";
            }
            catch (const VException& error)
            {
                EXPECT_EQ(error.what(), message);
                // The message is the same for each export; the path is found in the details only.
                EXPECT_NE(error.GetDetails().find(file), std::wstring::npos) << WStringToUtf8(error.GetDetails());
            }
        }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "no-such-folder"));
}

TEST_F(RideParameterProviders, StatisticsOfThePointsInTheInterval)
{
    // y = 1, 2, 3, 4 at x = 0, 0.25, 0.5, 0.75: slope 4, population deviation √1.25.
    SetWidths({1, 2, 3, 4});
    VParameterData width(dataSet, PRM_WIDTH);
    ASSERT_TRUE(width.CanSaveStatistics());
    const std::string header = WStringToCp1251(L"размер, мин., макс., ср., СКО, k") + "\n";
    // The no-value marker in full, as the C library writes it.
    char buffer[400];
    // The largest double has 309 digits before the point; with the point, three decimals and the
    // terminating zero it needs 314 characters, so 400 are enough.
    std::snprintf(buffer, sizeof buffer, "%.3f", std::numeric_limits<double>::max());
    const std::string max = buffer;
    // One point gives deviation and slope 0. With no points the minimum and maximum keep their
    // starting markers and the mean is not a number, but the line is still written.
    const struct
    {
        zel::interval<double> range;
        std::string line;
    } cases[]{
        {{0, 0.75}, "4, 1.000, 4.000, 2.500, 1.118, 4.000\n"},
        {{0.25, 0.25}, "1, 2.000, 2.000, 2.000, 0.000, 0.000\n"},
        {{0.1, 0.2}, "0, " + max + ", -" + max + ", nan, 0.000, 0.000\n"},
    };
    for (const auto& c : cases)
    {
        // The line without points holds two numbers of over 300 digits, so the trace is cut short.
        SCOPED_TRACE(c.line.substr(0, 20));
        width.SaveStatistics(FilePath("stat.csv"), c.range);
        EXPECT_EQ(ReadFile("stat.csv"), header + c.line);
    }
}

TEST_F(RideParameterProviders, SpectrumLeavesOutTheConstantTerm)
{
    // 8 points at 0.25 m of a wave of 1 m (wave number 2 of 8) and amplitude 3 over a constant 5.
    std::vector<float> values;
    for (int i = 0; i < 8; ++i)
        values.push_back(static_cast<float>(5 + 3 * std::cos(2 * M_PI * i / 4)));
    SetWidths(values);
    VParameterData width(dataSet, PRM_WIDTH);
    ASSERT_TRUE(width.CanSaveSpectre());
    // The interval ends at 1.75 m, the eighth frame. Going on to 2 m would take in a ninth frame,
    // which still holds the gauge, and spoil the spectrum.
    width.SaveSpectre(FilePath("spectrum.csv"), {0, 1.75});
    // Bin k at k / (n Δ) = k / 2 1/m; the one-sided amplitude of the wave is half of it.
    EXPECT_EQ(ReadFile("spectrum.csv"), "w[1/m], A[mm]\n"
                                        "0.500000, 0.000000\n"
                                        "1.000000, 1.500000\n"
                                        "1.500000, 0.000000\n"
                                        "2.000000, 0.000000\n");
}

// The function is evaluated when the provider is built and the result is kept: at 500 m it is 2 *
// 1534 = 3068, and it stays so when WIDTH changes. The flags still follow the ride's corrupt
// frames.
TEST_F(RideParameterProviders, FunctionResultIsComputedOnce)
{
    VParameterFunctionData sum(dataSet, L"SUM(WIDTH,WIDTH)");
    ASSERT_EQ(sum.GetCount(), ride.GetFrameCount());
    EXPECT_DOUBLE_EQ(sum.GetX(At(500)), 500);
    EXPECT_DOUBLE_EQ(sum.GetY(At(500)), 2 * (Gauge + Widening));
    EXPECT_DOUBLE_EQ(sum.GetMaxY(), 2 * (Gauge + Widening));
    EXPECT_DOUBLE_EQ(sum.GetMinY(), 2 * Gauge);
    EXPECT_DOUBLE_EQ(sum.GetYAt(500.1), 2 * (Gauge + Widening));
    EXPECT_EQ(sum.GetFlags(At(300.5)), 1u);
    EXPECT_EQ(sum.GetFlags(At(100)), 0u);
    EXPECT_FALSE(sum.CanSaveSpectre());
    EXPECT_TRUE(sum.CanSaveAsCSV());

    // Later changes of the ride do not reach it.
    dataSet->GetParameter(PRM_WIDTH).GetItem(At(500)) = 0;
    EXPECT_DOUBLE_EQ(sum.GetY(At(500)), 2 * (Gauge + Widening));

    // Its leading and trailing zeros are never shown.
    SetShowUndefined(L"Да");
    const VParameterFunctionData pit(dataSet, L"SCALE(PIT_LEFT,2.0)");
    // Scaling leaves zeros at zero, so the range ends at the same frames as the pit itself, even
    // with the option on that makes VParameterData show zeros.
    EXPECT_EQ(Everything(pit), PitFrames());

    sum.SaveAsCSV(FilePath("sum.csv"), {0, 0});
    EXPECT_EQ(ReadFile("sum.csv"), "0.000, 3040.000\n");

    // The closing bracket is missing; the parser's error comes out of the constructor, so no
    // provider exists for a malformed formula.
    EXPECT_THROW(VParameterFunctionData(dataSet, L"SUM(WIDTH"), VFunctionParserError);
}

// A step belongs to the frame it starts from. The 4001 frames give 4000 steps, and the last one
// starts at 999.75 m.
TEST_F(RideParameterProviders, CoordinateStepsRunFromEachFrameToTheNext)
{
    const VAbsCoordStepData steps(dataSet);
    ASSERT_EQ(steps.GetCount(), ride.GetFrameCount() - 1);
    EXPECT_DOUBLE_EQ(steps.GetX(1), 0.25);
    EXPECT_DOUBLE_EQ(steps.GetY(0), 0.25);
    EXPECT_DOUBLE_EQ(steps.GetY(steps.GetCount() - 1), 0.25);
    EXPECT_DOUBLE_EQ(steps.GetMinX(), 0);
    EXPECT_DOUBLE_EQ(steps.GetMaxX(), 999.75);
    // The extremes are 0 although the steps read above are 0.25, and the value at an x is the
    // no-value marker. The visible range likewise ignores the window and covers the whole series.
    EXPECT_DOUBLE_EQ(steps.GetMinY(), 0);
    EXPECT_DOUBLE_EQ(steps.GetMaxY(), 0);
    EXPECT_DOUBLE_EQ(steps.GetYAt(10), std::numeric_limits<double>::max());
    EXPECT_EQ(steps.GetVisibleRange(10, 0, 20, 0), (std::vector<std::uint64_t>{0, steps.GetCount() - 1}));
    EXPECT_THROW(steps.GetX(steps.GetCount()), std::out_of_range);
    EXPECT_FALSE(steps.CanSaveAsCSV());
}

TEST_F(RideParameterProviders, SpeedOfTheCar)
{
    VCurrentSpeedData speed(dataSet);
    ASSERT_EQ(speed.GetCount(), ride.GetFrameCount());
    EXPECT_DOUBLE_EQ(speed.GetY(At(400)), ride.Value(PRM_SPEED, At(400)));
    EXPECT_DOUBLE_EQ(speed.GetMinY(), 90);
    EXPECT_DOUBLE_EQ(speed.GetMaxY(), 90);
    dataSet->GetParameter(PRM_SPEED).GetItem(0) = 0;
    dataSet->GetParameter(PRM_SPEED).GetItem(1) = 40;
    // The extremes were already asked for above, so without the reset the minimum could still be
    // the cached 90.
    dataSet->GetParameter(PRM_SPEED).ResetCaches();
    // The minimum passes over the 0 in frame 0 and gives the 40 of frame 1, while the value at x =
    // -5 is clamped to frame 0 and does return 0.
    EXPECT_DOUBLE_EQ(speed.GetMinY(), 40);
    EXPECT_DOUBLE_EQ(speed.GetYAt(-5), 0);
    EXPECT_DOUBLE_EQ(speed.GetMaxX(), 1000);
    EXPECT_EQ(speed.GetFlags(1), 0u);
}

TEST_F(RideParameterProviders, GpsAltitudeInCentimetres)
{
    VGPSAltitudeData altitude(dataSet);
    auto& series = dataSet->GetDoubleParameter(PRM_GPS_ALTITUDE);
    // The ride may come without altitudes. The extremes then start from the largest double, and
    // the factor of 100 for centimetres overflows it to infinity.
    if (series.GetCount() == 0)
    {
        // Without values the extremes are the no-value marker's multiples.
        EXPECT_EQ(altitude.GetMinY(), std::numeric_limits<double>::infinity());
        EXPECT_EQ(altitude.GetMaxY(), -std::numeric_limits<double>::infinity());
        series.Create(ride.GetFrameCount(), 0, 150.0);
    }
    series.GetItem(3) = 149.5;
    series.GetItem(7) = 151.25;
    ASSERT_EQ(altitude.GetCount(), ride.GetFrameCount());
    EXPECT_DOUBLE_EQ(altitude.GetY(3), 14950);
    // Extremes follow the values as they are now, even if they were asked for while the series was
    // empty. 149.5 m gives 14950 and 151.25 m gives 15125.
    EXPECT_DOUBLE_EQ(altitude.GetMinY(), 14950);
    EXPECT_DOUBLE_EQ(altitude.GetMaxY(), 15125);
    // 1.8 / 0.25 = 7.2, so the nearest frame is 7.
    EXPECT_DOUBLE_EQ(altitude.GetYAt(1.8), 15125);
    EXPECT_DOUBLE_EQ(altitude.GetMinX(), 0);
}

TEST(RideParameterProvidersNull, AnEmptyDataSetIsRefused)
{
    // This is a null pointer, not a data set without frames, which the providers accept.
    const std::shared_ptr<VDataSet> none;
    const std::vector<std::function<void()>> constructors{
        [&] { VParameterData{none, PRM_WIDTH}; }, [&] { VParameterFunctionData{none, L"SUM(WIDTH,WIDTH)"}; },
        [&] { VAbsCoordStepData{none}; },         [&] { VCurrentSpeedData{none}; },
        [&] { VGPSAltitudeData{none}; },
    };
    for (std::size_t k = 0; k < constructors.size(); ++k)
    {
        SCOPED_TRACE(k);
        try
        {
            constructors[k]();
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            // The text is checked for the start of a class name and the end of a source file name,
            // so renaming either can break this test.
            EXPECT_TRUE(std::string(error.what()).starts_with("Null pointer V")) << error.what();
            EXPECT_NE(std::string(error.what()).find("Data.cpp:"), std::string::npos) << error.what();
        }
    }
}

} // namespace
