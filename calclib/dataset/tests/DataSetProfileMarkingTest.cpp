// The marking of the longitudinal profile of a ride: automatic marks and splits, vertical curves, the
// optimisation of the inner marks, the placement rules and the heights of the marks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VProfileMarkList.h"

using testkit::VSyntheticRide;

namespace
{
// Cancels from the n-th question on.
class VCancellingProgress : public VProgressInterface
{
public:
    explicit VCancellingProgress(int n) : left(n) {}
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring&) override {}
    void SetTitle(const std::wstring& text) override { title = text; }
    bool IsCancelled() override { return --left <= 0; }
    void Update() override {}

    int left;
    std::wstring title;
};

// Heights, cm, of a profile flat up to 3000 m that then climbs by 5 ‰ (0.5 cm a metre) up to 6000 m.
double TwoBreaks(double x)
{
    return x < 3000 ? 0 : (x < 6000 ? (x - 3000) * 0.5 : 1500);
}

// A crest: 10 ‰ up to 4000 m, a vertical curve of 30 km radius that turns it into -10 ‰ by 4600 m.
double Crest(double x)
{
    constexpr double radius = 30000; // m
    if (x < 4000)
        return x * 1.0;
    if (x < 4600)
        return 4000 + (x - 4000) - (x - 4000) * (x - 4000) / (2 * radius) * 100;
    return Crest(4599.999) - (x - 4600);
}

// The crest followed at once by a sag of the same radius back to 10 ‰ by 5200 m.
double CrestAndSag(double x)
{
    constexpr double radius = 30000; // m
    if (x < 4600)
        return Crest(x);
    if (x < 5200)
        return Crest(4600) - (x - 4600) + (x - 4600) * (x - 4600) / (2 * radius) * 100;
    return CrestAndSag(5199.999) + (x - 5200);
}

class ProfileMarking : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    }

    void TearDown() override
    {
        VCalcOptions& options = VCalcOptions::Instance();
        options.GetVar(L"MIN_PROFILE_ELEMENT_LENGTH").SetValue(L"200");
        options.GetVar(L"MAX_PROFILE_OFFSET").SetValue(L"150");
        options.GetVar(L"AUTOMARK_VERTICAL_CURVES").SetValue(L"Нет");
    }

    // The ride's profile from the heights over the coordinate.
    void SetProfile(const std::function<double(double)>& height)
    {
        VParameter& profile = dataSet.GetParameter(PRM_PROFILE);
        profile.Create(ride.GetFrameCount(), 0, 0.0f);
        for (std::uint64_t i = 0; i < ride.GetFrameCount(); ++i)
            profile.GetItem(i) = static_cast<float>(height(ride.GetCoord(i)));
        profile.loaded = true;
        profile.message.clear();
        ASSERT_TRUE(dataSet.Load(PRM_PROFILE)) << dataSet.GetLastError();
    }

    void SetMarks(std::initializer_list<double> coords)
    {
        VProfileMarkList& marks = dataSet.GetProfileMarkList();
        marks.Reset();
        for (double x : coords)
        {
            VProfileMark mark;
            mark.index = F(x);
            mark.x = ride.GetCoord(mark.index);
            mark.height = dataSet.GetParameter(PRM_PROFILE).GetItem(mark.index);
            marks.Add(mark);
        }
        marks.loaded = true;
    }

    std::vector<double> MarkCoords()
    {
        std::vector<double> coords;
        for (const VProfileMark& mark : dataSet.GetProfileMarkList().GetRecords())
            coords.push_back(mark.x);
        return coords;
    }

    // The spread of DIFF_PROFILE between the frames of two marks.
    double Spread(std::uint64_t from, std::uint64_t to)
    {
        VParameter& deviation = dataSet.GetParameter(PRM_DIFF_PROFILE);
        return deviation.GetStdDev(from, to, deviation.GetMean(from, to));
    }

    std::uint64_t F(double x) const { return ride.GetFrame(x); }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

void ExpectCoords(const std::vector<double>& got, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << i;
}

TEST_F(ProfileMarking, AutomaticMarksSplitAtTheBreaks)
{
    SetProfile(TwoBreaks);
    SetMarks({500, 700});
    VCancellingProgress progress(1 << 30);
    ASSERT_TRUE(dataSet.AutomarkProfile(&progress));
    EXPECT_EQ(progress.title, L"Автоматическая разметка профиля");
    ExpectCoords(MarkCoords(), {0, 3000, 6000, ride.GetLength()}, 20);
    EXPECT_TRUE(dataSet.IsChanged(PRM_PROF_MARKS));
    for (const VProfileMark& mark : dataSet.GetProfileMarkList().GetRecords())
        EXPECT_FALSE(mark.curveStart);
    // The ideal profile follows the new marks: the deviation stays within the offset.
    const VParameter& deviation = dataSet.GetParameter(PRM_DIFF_PROFILE);
    ASSERT_TRUE(dataSet.IsLoaded(PRM_DIFF_PROFILE));
    EXPECT_LE(std::abs(deviation.GetItem(deviation.GetMaxAbsIndex(0, ride.GetFrameCount()))), 150);
}

TEST_F(ProfileMarking, SplitsStopAtTheLimits)
{
    struct Case
    {
        const wchar_t* minLength;
        const wchar_t* maxOffset;
        std::vector<double> inner;
    };
    const Case cases[] = {
        // Elements shorter than twice the minimum length are never split.
        {L"6000", L"150", {}},
        // Deviations within the offset split nothing.
        {L"200", L"100000", {}},
        // The split at 6000 m leaves parts shorter than 7000 m.
        {L"3500", L"150", {6000}},
        // The peak at 6000 m lies less than 4500 m before the end: the split goes 4500 m before it.
        {L"4500", L"150", {5600}},
    };
    SetProfile(TwoBreaks);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minLength);
        VCalcOptions::Instance().GetVar(L"MIN_PROFILE_ELEMENT_LENGTH").SetValue(c.minLength);
        VCalcOptions::Instance().GetVar(L"MAX_PROFILE_OFFSET").SetValue(c.maxOffset);
        ASSERT_TRUE(dataSet.AutomarkProfile(nullptr));
        std::vector<double> expected{0};
        expected.insert(expected.end(), c.inner.begin(), c.inner.end());
        expected.push_back(ride.GetLength());
        ExpectCoords(MarkCoords(), expected, 1);
    }
}

TEST_F(ProfileMarking, CancelKeepsTheMarksMadeSoFar)
{
    SetProfile(TwoBreaks);
    VCancellingProgress progress(2);
    ASSERT_TRUE(dataSet.AutomarkProfile(&progress));
    // The first split was made before the second question.
    ExpectCoords(MarkCoords(), {0, 6000, ride.GetLength()}, 20);
    EXPECT_TRUE(dataSet.IsChanged(PRM_PROF_MARKS));
}

TEST_F(ProfileMarking, VerticalCurveGetsItsOwnElement)
{
    SetProfile(Crest);
    VCalcOptions::Instance().GetVar(L"AUTOMARK_VERTICAL_CURVES").SetValue(L"Да");
    ASSERT_TRUE(dataSet.AutomarkProfile(nullptr));
    const std::vector<double> coords = MarkCoords();
    ASSERT_EQ(coords.size(), 4u);
    const std::vector<VProfileMark>& marks = dataSet.GetProfileMarkList().GetRecords();
    EXPECT_TRUE(marks[1].curveStart);
    EXPECT_FALSE(marks[2].curveStart);
    // Where the deflection over 300 m passes 5 cm.
    EXPECT_NEAR(coords[1], 3941, 2);
    EXPECT_NEAR(coords[2], 4659, 2);

    VCalcOptions::Instance().GetVar(L"AUTOMARK_VERTICAL_CURVES").SetValue(L"Нет");
    ASSERT_TRUE(dataSet.AutomarkProfile(nullptr));
    for (const VProfileMark& mark : dataSet.GetProfileMarkList().GetRecords())
        EXPECT_FALSE(mark.curveStart);
}

TEST_F(ProfileMarking, VerticalCurveJustAfterAnotherTakesItsEndMark)
{
    SetProfile(CrestAndSag);
    VCalcOptions::Instance().GetVar(L"AUTOMARK_VERTICAL_CURVES").SetValue(L"Да");
    ASSERT_TRUE(dataSet.AutomarkProfile(nullptr));
    const std::vector<VProfileMark>& marks = dataSet.GetProfileMarkList().GetRecords();
    ASSERT_EQ(marks.size(), 5u);
    // The end of the crest and the start of the sag meet at 4600 m: one mark there starts the sag.
    EXPECT_TRUE(marks[1].curveStart);
    EXPECT_TRUE(marks[2].curveStart);
    EXPECT_FALSE(marks[3].curveStart);
    ExpectCoords(MarkCoords(), {0, 3941, 4600, 5259, ride.GetLength()}, 5);
}

TEST_F(ProfileMarking, OptimisationMovesAnInnerMarkToTheBreak)
{
    SetProfile(TwoBreaks);
    SetMarks({0, 2900, 6000, ride.GetLength()});
    ASSERT_TRUE(dataSet.RebuildProfileSlopes());
    const double before = Spread(F(0), F(6000));
    dataSet.OptimizeProfile(nullptr);
    const std::vector<double> coords = MarkCoords();
    EXPECT_NEAR(coords[1], 3000, 5);
    EXPECT_NEAR(coords[2], 6000, 5);
    EXPECT_LT(Spread(F(0), F(6000)), before);
    EXPECT_TRUE(dataSet.IsChanged(PRM_PROF_MARKS));
    // The derived profiles are those of the final marks.
    const VParameterValues<float> optimised = dataSet.GetParameter(PRM_DIFF_PROFILE).GetValues();
    ASSERT_TRUE(dataSet.RebuildProfileSlopes());
    EXPECT_EQ(dataSet.GetParameter(PRM_DIFF_PROFILE).GetValues(), optimised);
}

TEST_F(ProfileMarking, PlacementRulesAndHeights)
{
    SetProfile(TwoBreaks);
    EXPECT_TRUE(dataSet.CanPlaceProfileMark(F(100)));
    SetMarks({1000, 3200});
    struct Case
    {
        double x;
        bool place;
        bool moveFirst;
    };
    const Case cases[] = {
        {1000, false, true}, {1004.75, false, true}, {1005, true, true}, {995.25, false, true}, {3196, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(dataSet.CanPlaceProfileMark(F(c.x)), c.place);
        EXPECT_EQ(dataSet.CanMoveProfileMark(F(c.x), 0), c.moveFirst);
    }
    EXPECT_FALSE(dataSet.CanPlaceProfileMark(ride.GetFrameCount()));

    dataSet.GetProfileMarkList().GetItem(1).height = 7;
    // A series computed from the slopes of the old marks.
    dataSet.MarkChanged(PRM_JAGGY_PROFILE);
    ASSERT_TRUE(dataSet.IsLoaded(PRM_JAGGY_PROFILE));
    dataSet.AdjustProfileMarkHeights();
    EXPECT_FALSE(dataSet.IsLoaded(PRM_JAGGY_PROFILE));
    EXPECT_FLOAT_EQ(dataSet.GetProfileMarkList().GetItem(1).height, 100);
    EXPECT_TRUE(dataSet.IsChanged(PRM_PROF_MARKS));
    EXPECT_TRUE(dataSet.IsLoaded(PRM_APROX_PROFILE));
}
} // namespace
