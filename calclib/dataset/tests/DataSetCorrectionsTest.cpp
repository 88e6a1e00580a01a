// Hand corrections of a ride on synthetic rides as the car writes them.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{
// Every test gets its own folder, ride file and data set opened for reading, so a correction saved
// by one test can't reach another. Members are destroyed in reverse order, so dataSet goes before
// the folder that holds its file.
class DataSetCorrections : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fault flags have to be added before Write to get into the file. Tests compare 1005
        // m, inside this range, with 3000 m, well outside it.
        ride.AddCorrupt({PRM_RICH_LEFT, 1000, 1010});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // The on-board program starts every ride file's history with its creation record.
        VBaseDataFile file;
        // The history goes in through a separate read-write handle, which is closed again before
        // dataSet opens the same path.
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VHistory created;
        created.Add(VOperationRecord::CREATED_BY_PROGRAM, L"Запись поездки 1.0");
        ASSERT_TRUE(created.Save(file));
        file.Close();
        // A fatal failure in SetUp makes gtest skip the test body, so tests may rely on an open
        // data set.
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    // Reads the history as it stands in memory and calls no Load itself. The count is checked
    // first because GetCount() - 1 has no valid item in an empty history.
    std::wstring LastHistoryText()
    {
        VHistory& history = dataSet.GetHistory();
        return history.GetCount() == 0 ? L"" : history.GetItem(history.GetCount() - 1).text;
    }

    // Replaces the coordinate by the given points, as a ride of that many frames.
    void SetCoordinates(std::initializer_list<double> points)
    {
        // ASSERT_TRUE leaves only this helper: a failed load is reported, but the calling test
        // runs on. The points are written after the load, over whatever it brought in.
        ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
        VAbsCoordData& coords = dataSet.GetAbsCoord();
        // The series is created at exactly the number of points, so the index in the loop below
        // stays in range.
        coords.Create(points.size(), 0, 0.0);
        std::uint64_t i = 0;
        for (double x : points)
            coords.GetItem(i++) = x;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(DataSetCorrections, ScaleAndZeroCorrectionChangeEveryValueAndRecordTheirLine)
{
    const std::wstring name = GetParameterDisplayName(PRM_WIDTH);
    struct Case
    {
        double factor;
        double shift;
        std::wstring scaleText;
        std::wstring shiftText;
    };
    // Factor 1 and shift 0 change no value but still mark the code and record the line.
    const Case cases[] = {
        {1.0, 0.0, L"на 1.00", L"на 0.00 мм"},
        {2.0, -1.25, L"на 2.00", L"на -1.25 мм"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        // A new data set for each case, read from the unchanged file. With a shared one the second
        // case would work on values already corrected by the first, and the expected formula would
        // no longer hold.
        VDataSet fresh;
        ASSERT_TRUE(fresh.Open(platform::ToWide(path), VFileOpenMode::Read));
        fresh.ScaleParameter(PRM_WIDTH, c.factor);
        EXPECT_TRUE(fresh.IsChanged(PRM_WIDTH));
        EXPECT_TRUE(fresh.IsChanged(PRM_HISTORY));
        // Held by reference, so the same variable also shows the record that ZeroCorrection
        // appends further down.
        VHistory& history = fresh.GetHistory();
        ASSERT_GT(history.GetCount(), 0U);
        EXPECT_EQ(history.GetItem(history.GetCount() - 1).text,
                  L"Масштабирование параметра \"" + name + L"\" " + c.scaleText);
        fresh.ZeroCorrection(PRM_WIDTH, c.shift, L"мм");
        EXPECT_EQ(history.GetItem(history.GetCount() - 1).text, L"Коррекция нуля \"" + name + L"\" " + c.shiftText);
        // Checks the first frame, one inside and the last. The shift is applied after the factor:
        // with 2 and -1.25 a value of 1520 becomes 3038.75, whereas the opposite order would give
        // 3037.5.
        for (std::uint64_t i : {std::uint64_t{0}, std::uint64_t{4000}, ride.GetFrameCount() - 1})
            EXPECT_NEAR(fresh.GetParameter(PRM_WIDTH).GetItem(i), ride.Value(PRM_WIDTH, i) * c.factor + c.shift, 1e-3)
                << i;
    }
}

TEST_F(DataSetCorrections, ScaledParameterAndHistorySurviveSaving)
{
    // The fixture's data set lets go of the file first, because another one is about to save into
    // it.
    dataSet.CloseFile();
    {
        VDataSet changed;
        ASSERT_TRUE(changed.Open(platform::ToWide(path), VFileOpenMode::Read));
        changed.ScaleParameter(PRM_LEVEL, 0.5);
        ASSERT_TRUE(changed.Save(L"")) << changed.GetLastError();
    }
    // Reads the result from disk through a new object, so that values left in memory can't hide a
    // failed save. The block above has already destroyed the data set that wrote them.
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_LEVEL));
    ASSERT_TRUE(reopened.Load(PRM_HISTORY));
    const std::uint64_t frame = ride.GetFrame(2200);
    EXPECT_NEAR(reopened.GetParameter(PRM_LEVEL).GetItem(frame), ride.Value(PRM_LEVEL, frame) * 0.5, 1e-3);
    VHistory& history = reopened.GetHistory();
    ASSERT_GT(history.GetCount(), 0U);
    EXPECT_EQ(history.GetItem(history.GetCount() - 1).text,
              L"Масштабирование параметра \"" + GetParameterDisplayName(PRM_LEVEL) + L"\" на 0.50");
}

TEST_F(DataSetCorrections, SwapExchangesValuesAndFaultMarks)
{
    const std::uint64_t corrupt = ride.GetFrame(1005);
    const std::uint64_t clean = ride.GetFrame(3000);
    // No Load precedes this call: the swap has to bring both series in by itself.
    ASSERT_TRUE(dataSet.SwapParameters(PRM_RICH_LEFT, PRM_RICH_RIGHT));
    VParameter& left = dataSet.GetParameter(PRM_RICH_LEFT);
    VParameter& right = dataSet.GetParameter(PRM_RICH_RIGHT);
    EXPECT_NEAR(left.GetItem(clean), ride.Value(PRM_RICH_RIGHT, clean), 1e-3);
    EXPECT_NEAR(right.GetItem(clean), ride.Value(PRM_RICH_LEFT, clean), 1e-3);
    // The marks travel with the values. The file flags RICH_LEFT at 1005 m, and after the swap the
    // flag is found under RICH_RIGHT only, which is why PRM_CORRUPT counts as changed too.
    EXPECT_TRUE(right.IsCorrupt(corrupt));
    EXPECT_FALSE(left.IsCorrupt(corrupt));
    for (std::int32_t code : {PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_CORRUPT, PRM_HISTORY})
        EXPECT_TRUE(dataSet.IsChanged(code)) << code;
    EXPECT_EQ(LastHistoryText(), L"Переставлены параметры " + GetParameterDisplayName(PRM_RICH_LEFT) + L" и " +
                                     GetParameterDisplayName(PRM_RICH_RIGHT));
}

TEST_F(DataSetCorrections, SwapOfAFixedSeriesAndOfGpsSeries)
{
    // MID_WIDTH, a fixed member, is filled by hand with a constant of as many points, so that the swap shows.
    ASSERT_TRUE(dataSet.Load(PRM_WIDTH));
    // The constant series takes its length from WIDTH, because series of different lengths are
    // refused.
    const std::uint64_t n = dataSet.GetParameter(PRM_WIDTH).GetCount();
    dataSet.GetParameter(PRM_MID_WIDTH).Create(n, 0, 1520.0f);
    ASSERT_TRUE(dataSet.SwapParameters(PRM_WIDTH, PRM_MID_WIDTH));
    EXPECT_FLOAT_EQ(dataSet.GetParameter(PRM_WIDTH).GetItem(n / 2), 1520.0f);
    EXPECT_NEAR(dataSet.GetParameter(PRM_MID_WIDTH).GetItem(n / 2), ride.Value(PRM_WIDTH, n / 2), 1e-3);

    // These two are double series, read through GetDoubleParameter, and are compared at double
    // precision instead of the 1e-3 used for float values.
    ASSERT_TRUE(dataSet.SwapParameters(PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE));
    EXPECT_DOUBLE_EQ(dataSet.GetDoubleParameter(PRM_GPS_LATITUDE).GetItem(10), ride.Value(PRM_GPS_LONGITUDE, 10));
    EXPECT_DOUBLE_EQ(dataSet.GetDoubleParameter(PRM_GPS_LONGITUDE).GetItem(10), ride.Value(PRM_GPS_LATITUDE, 10));
}

TEST_F(DataSetCorrections, SwapRefusesSeriesOfDifferentKindOrLength)
{
    ASSERT_TRUE(dataSet.Load(PRM_WIDTH));
    ASSERT_TRUE(dataSet.Load(PRM_HISTORY));
    // Three points against a whole ride give the length mismatch; WIDTH against a GPS series gives
    // the mismatch of kind, float against double.
    dataSet.GetParameter(PRM_MID_WIDTH).Create(3, 0, 0.0f);
    // Counted after the history is loaded, so that a difference later could only come from a
    // record added by a refused swap.
    const std::uint64_t historyCount = dataSet.GetHistory().GetCount();
    EXPECT_FALSE(dataSet.SwapParameters(PRM_WIDTH, PRM_GPS_LATITUDE));
    EXPECT_FALSE(dataSet.SwapParameters(PRM_WIDTH, PRM_MID_WIDTH));
    EXPECT_FALSE(dataSet.IsChanged(PRM_WIDTH));
    EXPECT_EQ(dataSet.GetHistory().GetCount(), historyCount);
    EXPECT_NEAR(dataSet.GetParameter(PRM_WIDTH).GetItem(100), ride.Value(PRM_WIDTH, 100), 1e-3);
}

TEST_F(DataSetCorrections, AlignCoordinatesSetsTheMeanStep)
{
    // The mean step is (3 - 0) / 2 = 1.5, so the ends stay in place and only the middle point
    // moves, from 1 to 1.5.
    SetCoordinates({0, 1, 3});
    dataSet.AlignCoordinates();
    VAbsCoordData& coords = dataSet.GetAbsCoord();
    EXPECT_DOUBLE_EQ(coords.GetItem(0), 0.0);
    EXPECT_DOUBLE_EQ(coords.GetItem(1), 1.5);
    EXPECT_DOUBLE_EQ(coords.GetItem(2), 3.0);
    EXPECT_TRUE(dataSet.IsChanged(PRM_ABS_COORD));
    EXPECT_EQ(LastHistoryText(), L"Установка постоянного шага измерений. Новый шаг: 1.5000 м");
}

TEST_F(DataSetCorrections, ScaleAndShiftCoordinates)
{
    SetCoordinates({0, 10, 20});
    // An argument of 1 lengthens by one part in ten thousand: 10 becomes 10.001 and 20 becomes
    // 20.002, while 0 stays.
    dataSet.ScaleCoordinates(1);
    VAbsCoordData& coords = dataSet.GetAbsCoord();
    EXPECT_DOUBLE_EQ(coords.GetItem(0), 0.0);
    EXPECT_NEAR(coords.GetItem(1), 10.001, 1e-9);
    EXPECT_NEAR(coords.GetItem(2), 20.002, 1e-9);
    // The return value is the number of points moved. The shift acts on the scaled coordinates, so
    // the last point goes from 20.002 to 19.502.
    EXPECT_EQ(dataSet.ShiftCoordinates(-0.5), 3U);
    EXPECT_NEAR(coords.GetItem(2), 19.502, 1e-9);
    EXPECT_TRUE(dataSet.IsChanged(PRM_ABS_COORD));
    // Unlike AlignCoordinates, scaling and shifting mark the coordinate alone and leave the
    // history unmarked.
    EXPECT_FALSE(dataSet.IsChanged(PRM_HISTORY));
}

TEST_F(DataSetCorrections, FixCourseDeviationSubtractsTheDriftLine)
{
    // y = 0.001 x + 0.2 as a x + b y + c = 0.
    const VLineEquation drift{0.001, -1, 0.2};
    // The value of the line at each frame's coordinate is subtracted: at x = 2000 that is 0.001 *
    // 2000 + 0.2 = 2.2. The history line names only the slope, not the offset.
    dataSet.FixCourseDeviation(drift);
    for (std::uint64_t i : {std::uint64_t{0}, std::uint64_t{8000}, ride.GetFrameCount() - 1})
        EXPECT_NEAR(dataSet.GetParameter(PRM_KURS).GetItem(i),
                    ride.Value(PRM_KURS, i) - (0.001 * ride.GetCoord(i) + 0.2), 1e-3)
            << i;
    EXPECT_TRUE(dataSet.IsChanged(PRM_KURS));
    EXPECT_EQ(LastHistoryText(), L"Поправка увода курсового угла на 0.001000000000");
}

TEST_F(DataSetCorrections, RestoreCourseFromRichIntegratesTheCurvature)
{
    ASSERT_TRUE(dataSet.Load(PRM_RICH_LEFT));
    ASSERT_TRUE(dataSet.Load(PRM_RICH_RIGHT));
    ASSERT_TRUE(dataSet.Load(PRM_KURS));
    const std::uint64_t n = dataSet.GetFrameCount();
    VAbsCoordData& coords = dataSet.GetAbsCoord();
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // A step of 1 and equal readings on both sides make the result easy to work out: 0.7134
        // gives a curvature of 1 at every frame.
        coords.GetItem(i) = static_cast<double>(i);
        dataSet.GetParameter(PRM_RICH_LEFT).GetItem(i) = 0.7134f;
        dataSet.GetParameter(PRM_RICH_RIGHT).GetItem(i) = 0.7134f;
    }
    // Taken before the call, which overwrites the course but keeps its first value as the starting
    // point.
    const double start = dataSet.GetParameter(PRM_KURS).GetItem(0);

    dataSet.RestoreCourseFromRich();

    VParameter& curv = dataSet.GetParameter(PRM_CURV);
    VParameter& kurs = dataSet.GetParameter(PRM_KURS);
    // The 48 m window of MID_CURV is taken only where it lies wholly inside the ride.
    EXPECT_NEAR(dataSet.GetParameter(PRM_MID_CURV).GetItem(n / 2), 1.0, 1e-6);
    for (std::uint64_t i : {std::uint64_t{0}, std::uint64_t{1}, n / 2, n - 1})
    {
        EXPECT_NEAR(curv.GetItem(i), 1.0, 1e-6) << i;
        // Each step of 1 adds curvature * 2 / 100000 to the course, so with curvature 1 frame 1000
        // would lie 0.02 above the start.
        EXPECT_NEAR(kurs.GetItem(i), start + static_cast<double>(i) * 2 / 100000, 1e-6) << i;
    }
    // The flags of RICH_LEFT were written at 1000-1010 m of the ride, frames 4000-4040.
    EXPECT_TRUE(curv.IsCorrupt(ride.GetFrame(1005)));
    EXPECT_FALSE(curv.IsCorrupt(ride.GetFrame(3000)));
    for (std::int32_t code : {PRM_CURV, PRM_KURS, PRM_MID_CURV})
        EXPECT_TRUE(dataSet.IsChanged(code)) << code;
    EXPECT_EQ(LastHistoryText(), L"Курс и кривизна восстановлены по измерениям рихтовки");
}

TEST_F(DataSetCorrections, EnsureFloatParameterKeepsToTheFloatMapList)
{
    EXPECT_TRUE(dataSet.EnsureFloatParameter(PRM_WIDTH));
    EXPECT_FALSE(dataSet.EnsureFloatParameter(PRM_SPEED));
    // MID_WIDTH is refused although GetParameter returns it as a float series elsewhere in these
    // tests, so being float is not enough to be accepted.
    EXPECT_FALSE(dataSet.EnsureFloatParameter(PRM_MID_WIDTH));
}

// Needs no ride file, hence a plain TEST; gtest does not allow TEST and TEST_F to share one suite
// name.
TEST(DataSetCorrectionsClosed, OperationsOnAClosedDataSetAreRefusedAndChangeNothing)
{
    VDataSet dataSet;
    EXPECT_THROW(dataSet.ScaleParameter(PRM_WIDTH, 2), VException);
    EXPECT_THROW(dataSet.ZeroCorrection(PRM_WIDTH, 1, L"мм"), VException);
    EXPECT_THROW(dataSet.FixCourseDeviation({0.001, -1, 0}), VException);
    // The one operation here that returns quietly on a closed data set; an exception would fail
    // the test.
    dataSet.RestoreCourseFromRich();
    EXPECT_THROW(dataSet.ScaleCoordinates(1), VException);
    EXPECT_THROW(dataSet.AlignCoordinates(), VException);
    EXPECT_THROW(dataSet.ShiftCoordinates(1), VException);
    EXPECT_THROW(dataSet.ApplyCoordinateCorrection(1, 0), VException);
    EXPECT_TRUE(dataSet.GetChangedCodes().empty());
    EXPECT_EQ(dataSet.GetHistory().GetCount(), 0U);
}

TEST_F(DataSetCorrections, GapListsAreSwappedAndTheSwapIsSaved)
{
    dataSet.CloseFile();
    {
        VDataSet changed;
        ASSERT_TRUE(changed.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(changed.Load(PRM_ZAZOR_LEFT)) << changed.GetLastError();
        // This reference stays valid across the swap and then shows the right-hand gaps: the
        // contents are exchanged, while each code keeps its own list object.
        const VZazorList& left = changed.GetZazorList(PRM_ZAZOR_LEFT);
        // In the synthetic ride -1 selects the left side and 1 the right.
        const auto joints = ride.GetJointFrames(-1);
        ASSERT_EQ(left.GetCount(), joints.size());
        EXPECT_EQ(left.GetItem(3).index, static_cast<std::int64_t>(joints[3]));
        EXPECT_FLOAT_EQ(left.GetItem(3).GetValue(), ride.GetGap(-1, joints[3]));

        ASSERT_TRUE(changed.SwapParameters(PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT));
        EXPECT_EQ(left.GetItem(0).index, static_cast<std::int64_t>(ride.GetJointFrames(1)[0]));
        EXPECT_TRUE(changed.IsChanged(PRM_ZAZOR_RIGHT));
        ASSERT_TRUE(changed.Save(L"")) << changed.GetLastError();
    }
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_ZAZOR_LEFT));
    ASSERT_TRUE(reopened.Load(PRM_ZAZOR_RIGHT));
    const auto rightJoints = ride.GetJointFrames(1);
    const VZazorList& left = reopened.GetZazorList(PRM_ZAZOR_LEFT);
    ASSERT_EQ(left.GetCount(), rightJoints.size());
    EXPECT_EQ(left.GetItem(5).index, static_cast<std::int64_t>(rightJoints[5]));
    EXPECT_FLOAT_EQ(left.GetItem(5).GetValue(), ride.GetGap(1, rightJoints[5]));
    // The other direction is checked as well, since copying right over left would pass the checks
    // above.
    EXPECT_EQ(reopened.GetZazorList(PRM_ZAZOR_RIGHT).GetItem(0).index,
              static_cast<std::int64_t>(ride.GetJointFrames(-1)[0]));
}

TEST_F(DataSetCorrections, GapListsByCodeAndBySource)
{
    // The options are a single shared instance, so the source is set explicitly before each group
    // of checks instead of relying on its current value.
    VDetectOptions& options = VDetectOptions::Instance();
    options.GetVar(L"ZAZOR_SOURCE").SetValue(L"ППР");
    // Addresses are compared, not contents: the joints code must lead to the very same list object
    // as the PPR code.
    EXPECT_EQ(&dataSet.GetZazorList(PRM_JOINTS_LEFT), &dataSet.GetZazorList(PRM_PPR_ZAZOR_LEFT));
    EXPECT_EQ(&dataSet.GetZazorListRight(), &dataSet.GetZazorList(PRM_PPR_ZAZOR_RIGHT));
    options.GetVar(L"ZAZOR_SOURCE").SetValue(L"стандарт");
    EXPECT_EQ(&dataSet.GetZazorListLeft(), &dataSet.GetZazorList(PRM_ZAZOR_LEFT));
    try
    {
        dataSet.GetZazorList(PRM_WIDTH);
        ADD_FAILURE() << "no exception";
    }
    catch (const VSimpleException& error)
    {
        EXPECT_EQ(error.what(),
                  L"Параметр " + GetParameterCodeName(PRM_WIDTH) + L" не может быть возвращен как VZazorList");
    }
    // A ride without PPR gaps: the list's own status text is the detail.
    EXPECT_FALSE(dataSet.Load(PRM_PPR_ZAZOR_RIGHT));
    EXPECT_EQ(dataSet.GetLastError(),
              MakeNotLoadedText(PRM_PPR_ZAZOR_RIGHT, dataSet.GetZazorList(PRM_PPR_ZAZOR_RIGHT).message));
}

TEST_F(DataSetCorrections, PprGapPhaseIsTheShiftThatPutsMostGapsOnJointBarMarks)
{
    VZazorList& gaps = dataSet.GetZazorList(PRM_PPR_ZAZOR_LEFT);
    for (std::int64_t index : {100, 200, 300, 400})
        gaps.Add(VZazor(index, 5.0f, 0));
    VOpMarkList& marks = dataSet.GetOpMarkList();
    // Clears the list so that only the marks added below can count.
    marks.Reset();
    const auto mark = [&](std::uint64_t index, std::size_t flag)
    {
        VOpMark m;
        m.index = index;
        m.flags[flag] = true;
        marks.Add(m);
    };
    // Shift -1 and +1 put two gaps each on left joint-bar marks; right marks and shift +3 do not count.
    mark(99, 13);
    mark(199, 13);
    mark(301, 13);
    mark(401, 13);
    mark(103, 14);
    mark(203, 14);
    mark(303, 14);
    // Gaps 100 and 200 meet marks 99 and 199 at shift -1; gaps 300 and 400 meet 301 and 401 at +1.
    // The tie of two against two goes to -1. Shift +3 would meet three marks, but they carry flag
    // 14, which is not counted for the left side.
    EXPECT_EQ(dataSet.FindPprGapPhase(PRM_PPR_ZAZOR_LEFT, 5), -1);
    // With a range of 0 no shift other than 0 can be returned.
    EXPECT_EQ(dataSet.FindPprGapPhase(PRM_PPR_ZAZOR_LEFT, 0), 0);
    EXPECT_EQ(dataSet.FindPprGapPhase(PRM_ZAZOR_LEFT, 5), 0);
    // Gap 200 now meets a mark at +1 too, making three hits (201, 301, 401) against two, so the
    // tie is broken in favour of +1.
    mark(201, 13);
    EXPECT_EQ(dataSet.FindPprGapPhase(PRM_PPR_ZAZOR_LEFT, 5), 1);
}
} // namespace
