// The providers of a ride's coordinate frame: kilometre posts and pickets, PPR file stretches and sideways.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VLsfNamesData.h"
#include "grlib/providers/VSidewayData.h"

using testkit::VSyntheticRide;

namespace
{
// lowest() is the most negative double; min() would be the smallest positive one and would cut off
// every coordinate at or below zero.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kLargest = std::numeric_limits<double>::max();
const zel::interval<double> kEverywhere(kLowest, kLargest);

// Kilometres of 1000 m from the first number on, the first starting at 0 m.
VAprinfo Kilometres(std::int32_t first, std::size_t count)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    // The parentheses make a vector of count elements of 1000 m each. Braces would be read as a
    // list of two lengths, count and 1000.
    ride.SetKilometres(first, std::vector<double>(count, 1000));
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    return aprinfo;
}

// The indices of the kilometre points, the pickets left out.
std::vector<std::uint64_t> KmPoints(const VCoordinatesData& data)
{
    std::vector<std::uint64_t> points;
    // A picket carries its index within the kilometre in the upper 32 bits, so the kind has to be
    // compared in the lower 32 alone. The third picket's flags are 2 | 2 << 32, which as a whole
    // number differs from COORDINATE_PICKET.
    for (std::uint64_t i = 0; i < data.GetCount(); ++i)
        if ((data.GetFlags(i) & 0xffffffffu) != COORDINATE_PICKET)
            points.push_back(i);
    return points;
}

// Passes when make throws a runtime_error whose text begins with "Null pointer "; the rest of the
// text is left open. An exception of another type is not caught here and fails the test through
// GoogleTest.
void ExpectNullPointer(const std::function<void()>& make)
{
    try
    {
        make();
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(0u, std::string(error.what()).find("Null pointer ")) << error.what();
    }
}
} // namespace

TEST(CoordinatesData, FlagsMarkTheEndsAndEveryFifthKilometre)
{
    struct Case
    {
        zel::interval<double> range;
        std::vector<std::uint64_t> flags;
        std::vector<std::wstring> labels;
    };
    const VAprinfo aprinfo = Kilometres(4, 4);
    // The end flags go to the first and last kilometre shown, not to those of the passport. The
    // kilometres cover 0 to 4000 m, so 1500 to 2500 m touches 5 (1000 to 2000 m) and 6 (2000 to
    // 3000 m). Kilometre 6 then has 4, the last one's flag, in place of the 1 it has in the full
    // range. When one kilometre is both first and last, the 3 of the first wins.
    const Case cases[] = {
        {kEverywhere, {3, 0, 1, 4}, {L"4", L"5", L"6", L"7"}},
        {zel::interval<double>(1500, 2500), {3, 4}, {L"5", L"6"}},
        {zel::interval<double>(1200, 1800), {3}, {L"5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.range.left);
        const VCoordinatesData data(aprinfo, c.range);
        std::vector<std::uint64_t> flags;
        std::vector<std::wstring> labels;
        for (std::uint64_t i : KmPoints(data))
        {
            flags.push_back(data.GetFlags(i));
            labels.push_back(data.GetLabel(i));
            // A kilometre that the range covers in part keeps its full length: 1200 to 1800 m
            // still gives a point 1000 m long.
            EXPECT_EQ(1000, data.GetSizeX(i));
        }
        EXPECT_EQ(c.flags, flags);
        EXPECT_EQ(c.labels, labels);
    }
}

TEST(CoordinatesData, EachKilometreIsFollowedByItsPickets)
{
    const VCoordinatesData data(Kilometres(4, 2), kEverywhere);
    // Two kilometres of one post and ten pickets each make 2 * 11 = 22 points, so kilometre 5
    // stands at index 11.
    ASSERT_EQ(22u, data.GetCount());
    EXPECT_EQ(L"4", data.GetLabel(0));
    EXPECT_EQ(L"5", data.GetLabel(11));
    EXPECT_EQ(1000, data.GetX(11));
    // The third picket of kilometre 4.
    EXPECT_EQ(2u | 2ull << 32, data.GetFlags(3));
    // The index in the flags counts from 0 and the label from 1: picket index 2 starts at 2 * 100
    // = 200 m and is labelled 3.
    EXPECT_EQ(200, data.GetX(3));
    EXPECT_EQ(100, data.GetSizeX(3));
    EXPECT_EQ(L"3", data.GetLabel(3));
    // The last point is the tenth picket of kilometre 5, at index 11 + 10 = 21, with picket index
    // 9.
    EXPECT_EQ(2u | 9ull << 32, data.GetFlags(21));
    // Equal neighbours are allowed because a kilometre post and its first picket share the same
    // coordinate.
    for (std::uint64_t i = 1; i < data.GetCount(); ++i)
        EXPECT_LE(data.GetX(i - 1), data.GetX(i));
    EXPECT_EQ(0, data.GetY(5));
    EXPECT_EQ(0, data.GetSizeY(5));
    EXPECT_EQ(0, data.GetMinX());
    // The largest x is where the last picket starts, 1000 + 9 * 100, and not its end at 2000 m.
    EXPECT_EQ(1900, data.GetMaxX());
    // The y range is inverted, lowest above highest, which is the neutral start of a minimum and
    // maximum search: widening it by a real range gives just that range.
    EXPECT_EQ(kLargest, data.GetMinY());
    EXPECT_EQ(kLowest, data.GetMaxY());
    EXPECT_THROW(data.GetX(22), std::out_of_range);
    EXPECT_THROW(data.GetLabel(22), std::out_of_range);
    EXPECT_THROW(data.GetY(22), std::out_of_range);
}

TEST(CoordinatesData, NegativeKilometresAreLabelledInParentheses)
{
    // The extra parentheses keep the commas between the braces from splitting the macro's
    // arguments. The sign becomes the parentheses of the label, so -2 reads "(2)", while 0 stays
    // plain.
    EXPECT_EQ((std::vector<std::wstring>{L"(2)", L"(1)", L"0", L"1"}),
              []
              {
                  const VCoordinatesData data(Kilometres(-2, 4), kEverywhere);
                  std::vector<std::wstring> labels;
                  for (std::uint64_t i : KmPoints(data))
                      labels.push_back(data.GetLabel(i));
                  return labels;
              }());
    EXPECT_EQ(L"12", VCoordinatesData(Kilometres(12, 1), kEverywhere).GetLabel(0));
}

TEST(CoordinatesData, APassportWithoutKilometresGivesNoPoints)
{
    const VCoordinatesData data(VAprinfo(), kEverywhere);
    EXPECT_EQ(0u, data.GetCount());
    EXPECT_EQ(0, data.GetMinX());
    EXPECT_EQ(0, data.GetMaxX());
    // Even a query that spans 0 to 100 has to come back empty here, as there is no index it could
    // name.
    EXPECT_TRUE(data.GetVisibleRange(0, 0, 100, 0).empty());
}

namespace
{
// The standard synthetic ride, opened for reading.
class RideFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // The order matters: the ride is written to the folder first and then opened. A failed
        // ASSERT in SetUp makes GoogleTest skip the test body, so the tests can rely on an open
        // data set with its coordinates loaded.
        dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
    }

    // Five points 10 m apart with these file codes and the frame codes 100 to 104.
    void SetPprCodes(const std::vector<std::uint32_t>& files)
    {
        VAbsCoordData& coords = dataSet->GetAbsCoord();
        // This replaces the ride's own coordinates in memory. All three series get the same
        // length, so that index i means the same frame in each of them.
        coords.Create(files.size(), 0, 0.0);
        VUlongParameter& fileCodes = dataSet->GetUlongParameter(PRM_PPR_FILE_CODE);
        VUlongParameter& frameCodes = dataSet->GetUlongParameter(PRM_PPR_KADR_CODE);
        fileCodes.Create(files.size(), 0, 0);
        frameCodes.Create(files.size(), 0, 0);
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            coords.GetItem(i) = 10.0 * static_cast<double>(i);
            fileCodes.GetItem(i) = files[i];
            frameCodes.GetItem(i) = static_cast<std::uint32_t>(100 + i);
        }
    }

    double X(std::uint64_t point) const { return dataSet->GetAbsCoord().GetItem(point); }

    // Members are destroyed in reverse order, so the fixture lets go of the data set before the
    // folder that holds its file.
    TempFolder folder;
    VSyntheticRide ride;
    std::shared_ptr<VDataSet> dataSet;
};

// 2019-05-12 10:33 and 10:34 as frame file codes.
constexpr std::uint32_t kFileA = 2019u << 20 | 5u << 16 | 12u << 11 | 10u << 6 | 33u;
// The minutes fill the lowest six bits, so adding 1 turns 33 into 34 and leaves the hour above
// them alone.
constexpr std::uint32_t kFileB = kFileA + 1;
} // namespace

TEST_F(RideFrame, PprStretchesEndWhereTheFileCodeChanges)
{
    SetPprCodes({kFileA, kFileA, kFileB, kFileB, kFileB});
    const VLsfNamesData data(dataSet);
    ASSERT_EQ(2u, data.GetCount());
    EXPECT_EQ(0, data.GetX(0));
    // A stretch runs from its first point to its last, not to the start of the next one: points 0
    // and 1 give 0 to 10 m, points 2 to 4 give 20 to 40 m, and 10 to 20 m belongs to neither.
    EXPECT_EQ(10, data.GetSizeX(0));
    // The brackets hold the frame codes of the stretch's first and last point.
    EXPECT_EQ(L"2019_05_12_10_33 [100-101]", data.GetLabel(0));
    EXPECT_EQ(20, data.GetX(1));
    EXPECT_EQ(20, data.GetSizeX(1));
    EXPECT_EQ(L"2019_05_12_10_34 [102-104]", data.GetLabel(1));
    EXPECT_EQ(0u, data.GetFlags(1));
    EXPECT_EQ(0, data.GetY(1));
    EXPECT_EQ(0, data.GetMinX());
    EXPECT_EQ(40, data.GetMaxX());
    EXPECT_EQ(0, data.GetMinY());
    EXPECT_EQ(0, data.GetMaxY());
    EXPECT_THROW(data.GetLabel(2), std::out_of_range);

    // With one code throughout there is no change to close the stretch, so the end of the data has
    // to close it.
    SetPprCodes({kFileA, kFileA, kFileA, kFileA, kFileA});
    const VLsfNamesData one(dataSet);
    ASSERT_EQ(1u, one.GetCount());
    EXPECT_EQ(40, one.GetSizeX(0));
    EXPECT_EQ(L"2019_05_12_10_33 [100-104]", one.GetLabel(0));
}

TEST_F(RideFrame, ARideWithoutPprCodesHasNoStretches)
{
    const VLsfNamesData data(dataSet);
    EXPECT_EQ(0u, data.GetCount());
    EXPECT_EQ(0, data.GetMinX());
    EXPECT_EQ(0, data.GetMaxX());
    ExpectNullPointer([] { VLsfNamesData(nullptr); });
}

namespace
{
// The right curve of the passport marked at 2000 - 2420 m, and two sideways.
class Sideways : public RideFrame
{
protected:
    void SetUp() override
    {
        // The base class has to run first, as it creates the data set whose lists are filled
        // below.
        RideFrame::SetUp();
        VCurve curve;
        for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
        {
            // The outer marks carry 0 and the inner ones the full values, so the curve ramps up
            // over 2000 to 2060 m and down over 2360 to 2420 m. Comparing doubles exactly is fine
            // here, because x is a copy of the same literals.
            const bool inside = x != 2000.0 && x != 2420.0;
            curve.AddPlanMark(ride.GetFrame(x), inside ? 62.5 : 0);
            curve.AddLevelMark(ride.GetFrame(x), inside ? 90 : 0);
        }
        VCurveList& curves = dataSet->GetCurveList(PRM_CURVE_MARKS);
        curves.Append(curve);
        // The list is filled by hand and not through Load, so its loaded flag is set by hand too.
        curves.loaded = true;
        VSidewayList& sideways = dataSet->GetSidewayList();
        // An entry holds its first and last frame number, not metres; the tests turn them into
        // coordinates with X().
        sideways.Add({10, 40, SIDEWAY_EXIT});
        sideways.Add({100, 150, SIDEWAY_WAY});
        sideways.loaded = true;
    }
};
} // namespace

TEST_F(Sideways, PointsAreTheEntriesAlongTheRide)
{
    const VSidewayData data(dataSet);
    ASSERT_EQ(2u, data.GetCount());
    EXPECT_EQ(L"Съезд", data.GetLabel(0));
    EXPECT_EQ(L"Путь", data.GetLabel(1));
    EXPECT_EQ(X(10), data.GetX(0));
    EXPECT_EQ(X(40) - X(10), data.GetSizeX(0));
    EXPECT_EQ(X(100), data.GetX(1));
    EXPECT_EQ(X(10), data.GetMinX());
    // The largest x is the end of the last sideway, frame 150, and not its start at frame 100.
    EXPECT_EQ(X(150), data.GetMaxX());
    EXPECT_EQ(0, data.GetY(0));
    EXPECT_EQ(0u, data.GetFlags(0));
    EXPECT_EQ(kLargest, data.GetMinY());
    EXPECT_EQ(kLowest, data.GetMaxY());
    EXPECT_THROW(data.GetX(2), std::out_of_range);
    EXPECT_THROW(data.GetLabel(2), std::out_of_range);

    // What the data set's list holds now is shown, whoever changed it.
    dataSet->GetSidewayList().Add({200, 300, 3});
    EXPECT_EQ(3u, data.GetCount());
    // Kind 3 has no text of its own and falls back to the question mark.
    EXPECT_EQ(L"?", data.GetLabel(2));
    EXPECT_EQ(X(300), data.GetMaxX());
}

TEST_F(Sideways, EditsChangeTheRidesListAndMarkItChanged)
{
    VSidewayData data(dataSet);
    // The edits do not ask whether the provider is active.
    data.SetActive(false);

    // The kind is taken from the lower 32 bits; the 7 in the upper half must not reach the list.
    data.SetFlags(1, 7ull << 32 | SIDEWAY_CURVE_HALF);
    EXPECT_EQ(SIDEWAY_CURVE_HALF, dataSet->GetSidewayList().GetItem(1).kind);
    EXPECT_EQ(L"Крив.", data.GetLabel(1));
    EXPECT_TRUE(dataSet->IsChanged(PRM_SIDEWAYS));
    // The mark is cleared after each edit, so that the next check proves the next edit and not
    // this one.
    dataSet->ClearChanged(PRM_SIDEWAYS);

    // The leading 0 does not put the sideway in front: it comes out at index 2, behind the two
    // others. The text is dropped too, since the label follows from the kind.
    data.InsertPoint(0, 5000, 1, 100, 1, L"ignored", SIDEWAY_EXIT);
    ASSERT_EQ(3u, data.GetCount());
    EXPECT_EQ(5000, data.GetX(2));
    EXPECT_EQ(100, data.GetSizeX(2));
    EXPECT_EQ(L"Съезд", data.GetLabel(2));
    EXPECT_TRUE(dataSet->IsChanged(PRM_SIDEWAYS));
    dataSet->ClearChanged(PRM_SIDEWAYS);

    data.DeletePoint(0);
    ASSERT_EQ(2u, data.GetCount());
    // Deleting moves the later entries down, so the sideway from frame 100 now has index 0. Index
    // 2 is out of range from here on.
    EXPECT_EQ(X(100), data.GetX(0));
    EXPECT_TRUE(dataSet->IsChanged(PRM_SIDEWAYS));
    EXPECT_THROW(data.DeletePoint(2), std::out_of_range);
    EXPECT_THROW(data.SetFlags(2, 1), std::out_of_range);
}

TEST_F(Sideways, ASidewayOverAMarkedCurveIsRefused)
{
    VSidewayData data(dataSet);
    try
    {
        // The stretch from 2300 to 2500 m overlaps the marked curve, which ends at 2420 m.
        data.InsertPoint(0, 2300, 0, 200, 0, L"", SIDEWAY_EXIT);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ("Невозможно объявить участок съездом на боковой путь или неполной кривой. Пересечение с кривой, "
                  "меткой на прямой, съездом на боковой путь или неполной кривой.",
                  std::string(error.what()));
    }
    // A refused insertion leaves no trace: the list keeps its two entries and the data set is not
    // marked as changed.
    EXPECT_EQ(2u, data.GetCount());
    EXPECT_FALSE(dataSet->IsChanged(PRM_SIDEWAYS));
    ExpectNullPointer([] { VSidewayData(nullptr); });
}
