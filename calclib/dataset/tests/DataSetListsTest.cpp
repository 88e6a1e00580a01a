// The situation and profile lists of a ride data set: loaded from and saved to the ride file, copied with a
// stretch of the ride, unloaded with their sources; and the profile computed from them on a test-kit ride.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VPlanElemList.h"
#include "calclib/situation/VSidewayList.h"

using testkit::VSyntheticRide;

namespace
{
// Builds a trapezoid of four marks, with plan and level marked at the same frames. With first = F
// and step 400, both are 0 at F, reach their full value at F+400, hold it to F+800 and are back at
// 0 at F+1200. The step counts frames, not metres, while the callers derive the first frame from a
// place in metres.
VCurve MakeCurve(std::uint64_t first, std::uint64_t step, double plan, double level)
{
    VCurve curve;
    curve.AddPlanMark(first, 0);
    curve.AddPlanMark(first + step, plan);
    curve.AddPlanMark(first + 2 * step, plan);
    curve.AddPlanMark(first + 3 * step, 0);
    curve.AddLevelMark(first, 0);
    curve.AddLevelMark(first + step, level);
    curve.AddLevelMark(first + 2 * step, level);
    curve.AddLevelMark(first + 3 * step, 0);
    return curve;
}

// Each test gets its own folder and ride, and data passes between data sets only through the file
// at path: one set saves and is dropped, and a fresh one from Reopen has to read everything back.
// An expectation after Reopen therefore covers both writing and reading.
class DataSetLists : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    // Opens the written ride in a fresh data set.
    std::unique_ptr<VDataSet> Reopen()
    {
        // A failed Open is recorded, but the set is still returned, so the tests assert their
        // first Load to stop there.
        auto dataSet = std::make_unique<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        return dataSet;
    }

    // Writes one curve of the marking and one model curve, two sideway entries and the profile marks.
    void WriteMarking()
    {
        // A failed ASSERT in this helper ends only the helper, and the calling test runs on. When
        // several failures are reported, the one from here is the cause of the others.
        auto dataSet = Reopen();
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        VCurveList& curves = dataSet->GetCurveList(PRM_CURVE_MARKS);
        curves.Append(MakeCurve(ride.GetFrame(2000), 400, 62.5, 90));
        // The list is filled in memory rather than by Load, so its loaded flag is set by hand.
        // MarkChanged then tells the data set that this code has new contents to save; the other
        // lists below follow the same two steps.
        curves.loaded = true;
        dataSet->MarkChanged(PRM_CURVE_MARKS);
        VCurveList& model = dataSet->GetCurveList(PRM_MODEL_CURVES);
        // The model curve lies elsewhere and bends and cants the other way from the marked one, so
        // a test can tell which of the two lists a result came from.
        model.Append(MakeCurve(ride.GetFrame(6300), 400, -83, -70));
        model.loaded = true;
        dataSet->MarkChanged(PRM_MODEL_CURVES);
        VSidewayList& sideways = dataSet->GetSidewayList();
        // Added out of order on purpose, 8300 m before 500 m, so that the sorted order after
        // loading is proved. The kinds differ too, because only the exit may show in a frame's
        // sideway flag.
        sideways.Add({ride.GetFrame(8300), ride.GetFrame(8400), SIDEWAY_EXIT});
        sideways.Add({ride.GetFrame(500), ride.GetFrame(600), SIDEWAY_CURVE_HALF});
        sideways.loaded = true;
        dataSet->MarkChanged(PRM_SIDEWAYS);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }

    TempFolder folder;
    // Also turns metres into frame numbers for the tests, so expected frames follow from the ride
    // that was written and are not typed in.
    VSyntheticRide ride;
    std::filesystem::path path;
};

TEST_F(DataSetLists, MarkingIsSavedAndLoadsBackSorted)
{
    WriteMarking();
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_CURVE_MARKS)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_MODEL_CURVES)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_SIDEWAYS)) << dataSet->GetLastError();
    const VCurveList& curves = dataSet->GetCurveList(PRM_CURVE_MARKS);
    ASSERT_EQ(curves.GetCount(), 1u);
    // Compared for equality with a freshly built curve, so both the frames and the values of all
    // four marks must survive the file unchanged.
    EXPECT_EQ(curves.GetItem(0).GetPlanMarks(), MakeCurve(ride.GetFrame(2000), 400, 62.5, 90).GetPlanMarks());
    EXPECT_EQ(dataSet->GetCurveList(PRM_MODEL_CURVES).GetCount(), 1u);
    const VSidewayList& sideways = dataSet->GetSidewayList();
    ASSERT_EQ(sideways.GetCount(), 2u);
    EXPECT_EQ(sideways.GetItem(0).start, ride.GetFrame(500));
    EXPECT_EQ(sideways.GetItem(1).start, ride.GetFrame(8300));
    // The frame's point tells whether it lies on an exit.
    ASSERT_TRUE(dataSet->Load(PRM_LEVEL));
    // Frame 8350 m lies inside the exit at 8300 to 8400 m and gives 1. Frame 550 m lies inside an
    // entry as well, 500 to 600 m, but that one is a half curve, so its flag stays 0.
    EXPECT_EQ(dataSet->GetParameterAt(PRM_LEVEL, ride.GetFrame(8350)).sideway, 1);
    EXPECT_EQ(dataSet->GetParameterAt(PRM_LEVEL, ride.GetFrame(550)).sideway, 0);
}

TEST_F(DataSetLists, MissingBlocksFailWithTheReaderText)
{
    auto dataSet = Reopen();
    // The ride as SetUp leaves it has none of these blocks, since WriteMarking is not called here.
    for (std::int32_t code : {PRM_CURVE_MARKS, PRM_SIDEWAYS, PRM_LINE_MARKS, PRM_PROF_MARKS})
    {
        SCOPED_TRACE(code);
        EXPECT_FALSE(dataSet->Load(code));
        EXPECT_FALSE(dataSet->IsLoaded(code));
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix with the parameter's name and leaves the reason after it open.
        EXPECT_EQ(dataSet->GetLastError().rfind(L"Не загружен параметр: " + GetParameterDisplayName(code), 0), 0u)
            << dataSet->GetLastError();
    }
    // Plan elements of a ride without marking: one straight over the whole ride.
    ASSERT_TRUE(dataSet->Load(PRM_PLAN_ELEM_LIST)) << dataSet->GetLastError();
    const VPlanElemList& elements = dataSet->GetPlanElemList(PRM_PLAN_ELEM_LIST);
    ASSERT_EQ(elements.GetCount(), 1u);
    EXPECT_EQ(elements.GetItem(0).kind, PLAN_ELEM_STRAIGHT);
}

TEST_F(DataSetLists, PlanElementsFollowTheMarkingAndAreUnloadedWithIt)
{
    WriteMarking();
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_PLAN_ELEM_LIST)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_MODEL_PLAN_ELEM_LIST)) << dataSet->GetLastError();
    const VPlanElemList& elements = dataSet->GetPlanElemList(PRM_PLAN_ELEM_LIST);
    // These positions are metres along the ride, not frames. 2150 lies in the marked curve that
    // begins at 2000, and 6400 in the model curve that begins at 6300, so each element list must
    // reflect its own curve list alone.
    EXPECT_TRUE(elements.IsCurveAt(2150));
    EXPECT_FALSE(elements.IsCurveAt(6400));
    EXPECT_TRUE(elements.IsSidewayAt(8350));
    EXPECT_TRUE(dataSet->GetPlanElemList(PRM_MODEL_PLAN_ELEM_LIST).IsCurveAt(6400));

    const std::set<std::int32_t> unloaded = dataSet->UnloadParameter(PRM_CURVE_MARKS);
    // Equality, not containment: the marking takes its own plan elements with it and nothing more.
    // The model elements are built from the other curve list and have to stay.
    EXPECT_EQ(unloaded, (std::set<std::int32_t>{PRM_CURVE_MARKS, PRM_PLAN_ELEM_LIST}));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_PLAN_ELEM_LIST));
    EXPECT_EQ(dataSet->GetPlanElemList(PRM_PLAN_ELEM_LIST).GetCount(), 0u);
    EXPECT_TRUE(dataSet->IsLoaded(PRM_MODEL_PLAN_ELEM_LIST));
    // The next load reads the marking again.
    ASSERT_TRUE(dataSet->Load(PRM_PLAN_ELEM_LIST)) << dataSet->GetLastError();
    EXPECT_TRUE(dataSet->GetPlanElemList(PRM_PLAN_ELEM_LIST).IsCurveAt(2150));
}

TEST_F(DataSetLists, CopiedStretchTakesTheListsThatLieInIt)
{
    WriteMarking();
    auto source = Reopen();
    ASSERT_TRUE(source->Load(PRM_APRINFO));
    VAprinfo& aprinfo = source->GetAprinfo();
    // The stretch holds the marked curve from 2000 m, but neither the model curve at 6300 m nor
    // the sideways at 500 and 8300 m. The bounds go through the way coordinates because the copy
    // takes a section of the way, not frames.
    const VWaySection range(aprinfo.GetWayCoord(1500), aprinfo.GetWayCoord(5000));
    VDataSet destination;
    VDataSet::CopyParameters(destination, *source, range, nullptr);
    // Lists that come out empty, such as the model curves here, are marked changed as well.
    for (std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES, PRM_SIDEWAYS})
        EXPECT_TRUE(destination.IsChanged(code)) << code;
    const VCurveList& curves = destination.GetCurveList(PRM_CURVE_MARKS);
    ASSERT_EQ(curves.GetCount(), 1u);
    // Frame 0 of the copy lies at 1500 m.
    EXPECT_EQ(curves.GetItem(0).GetPlanMarks().front().index, ride.GetFrame(2000) - ride.GetFrame(1500));
    EXPECT_EQ(destination.GetCurveList(PRM_MODEL_CURVES).GetCount(), 0u);
    EXPECT_EQ(destination.GetSidewayList().GetCount(), 0u);
    // Profile marks the source lacks are reported, the rest of the copy goes on.
    EXPECT_NE(destination.GetLastError().find(GetParameterDisplayName(PRM_PROF_MARKS)), std::wstring::npos);

    const std::filesystem::path copy = folder.Path() / "copy.c4f";
    // The destination was never opened from a file, so it has to be given a path to save to.
    ASSERT_TRUE(destination.Save(platform::ToWide(copy))) << destination.GetLastError();
    VDataSet reread;
    ASSERT_TRUE(reread.Open(platform::ToWide(copy), VFileOpenMode::Read)) << reread.GetLastError();
    ASSERT_TRUE(reread.Load(PRM_CURVE_MARKS)) << reread.GetLastError();
    EXPECT_EQ(reread.GetCurveList(PRM_CURVE_MARKS).GetCount(), 1u);
}

// Rows of frames on sideways: kept, written with zero values, or left out.
TEST_F(DataSetLists, CsvExportOfFramesOnSideways)
{
    WriteMarking();
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_APRINFO));
    VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VWaySection range(aprinfo.GetWayCoord(400), aprinfo.GetWayCoord(700));
    // Exports the same stretch in the given mode into memory and splits the text into lines: 0
    // keeps the rows on sideways, 1 zeroes their values, 2 leaves them out.
    const auto lines = [&](int mode)
    {
        VTextFileWriter writer;
        dataSet->ExportCsv(writer, {PRM_WIDTH, PRM_DPP}, 0, 0, range, mode, L";", nullptr);
        std::vector<std::wstring> result;
        std::wistringstream in(Utf8ToWString(writer.GetBuffer()));
        for (std::wstring line; std::getline(in, line);)
            result.push_back(line);
        return result;
    };
    const std::vector<std::wstring> kept = lines(0);
    const std::vector<std::wstring> zeroed = lines(1);
    const std::vector<std::wstring> cut = lines(2);
    // Both end frames belong to the sideway, hence the + 1.
    const std::uint64_t onSideway = ride.GetFrame(600) - ride.GetFrame(500) + 1;
    ASSERT_EQ(zeroed.size(), kept.size());
    EXPECT_EQ(cut.size(), kept.size() - onSideway);
    // A row on the sideway keeps its frame, counter and coordinates; its gauge is 0.
    const std::uint64_t row = ride.GetFrame(550) - ride.GetFrame(400) + 1;
    const std::wstring& original = kept[row];
    const std::wstring& zero = zeroed[row];
    // Splitting at the last separator parts the gauge from all the columns before it, which must
    // be identical in both modes.
    EXPECT_EQ(zero.substr(0, zero.rfind(L';')), original.substr(0, original.rfind(L';')));
    EXPECT_EQ(zero.substr(zero.rfind(L';') + 1), L"0.000000");
    EXPECT_NE(original.substr(original.rfind(L';') + 1), L"0.000000");
    // The first row, at 400 m, lies before the sideway, so zeroing must not touch it.
    EXPECT_EQ(zeroed[1], kept[1]);
}

// A ride at 150 km/h whose gradient writes a profile that rises 1 cm a metre with a 6 cm dip 20 m long at 3000 m.
class DataSetProfile : public DataSetLists
{
protected:
    // The middle of the dip, which therefore reaches from 2990 to 3010 m.
    static constexpr double DipAt = 3000;
    static constexpr double DipLength = 20;
    static constexpr double DipDepth = 6; // cm

    // Replaces the base SetUp without calling it, so the options, the path and the writing of the
    // ride are repeated here. The gradient can only be added afterwards, through a data set opened
    // on the written ride.
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        ride.ClearPassport();
        ride.SetKilometres(100, std::vector<double>(6, 1000));
        ride.AddSpeed({0, 6000, 150, 80});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        auto dataSet = Reopen();
        const std::uint64_t n = dataSet->GetFrameCount();
        VParameter& gradient = dataSet->GetParameter(PRM_GRADIENT);
        gradient.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
            gradient.GetItem(i) = static_cast<float>(Gradient(ride.GetCoord(i)));
        // The values were written straight through GetItem, so statistics cached earlier have to
        // be dropped.
        gradient.ResetCaches();
        dataSet->MarkChanged(PRM_GRADIENT);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }

    // Per mille: ten times the slope of the height in cm per m.
    static double Gradient(double x)
    {
        const double begin = DipAt - DipLength / 2;
        double slope = 1;
        // The height below the even rise is DipDepth / 2 * (1 - cos(2 * pi * t / DipLength)), t
        // metres into the dip, and the line below subtracts its derivative. It is 0 at both ends
        // and 6 cm at t = 10. At t = 5 the slope falls to 1 - 0.94 = 0.06, at t = 15 it rises to
        // 1.94. The sine is 0 at the edges, so the gradient has no jump there.
        if (x > begin && x < begin + DipLength)
            slope -= DipDepth * std::numbers::pi / DipLength * std::sin(2 * std::numbers::pi * (x - begin) / DipLength);
        return 10 * slope;
    }
};

TEST_F(DataSetProfile, ProfileIntegratesTheGradient)
{
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_PROFILE)) << dataSet->GetLastError();
    const VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
    ASSERT_EQ(profile.GetCount(), ride.GetFrameCount());
    // Only differences of height are compared, so the height at which the integration starts does
    // not matter.
    const auto rise = [&](double from, double to)
    { return profile.GetItem(ride.GetFrame(to)) - profile.GetItem(ride.GetFrame(from)); };
    EXPECT_NEAR(rise(1000, 1100), 100, 0.01);
    // From 2950 m to the bottom the even rise gives 50 cm and the dip takes 6 away, leaving 44.
    EXPECT_NEAR(rise(DipAt - 50, DipAt), 50 - DipDepth, 0.05);
    EXPECT_FALSE(profile.GetText().empty());
}

TEST_F(DataSetProfile, SlopesIdealProfileAndDeviationFromTheMarks)
{
    {
        auto dataSet = Reopen();
        ASSERT_TRUE(dataSet->Load(PRM_PROFILE)) << dataSet->GetLastError();
        const VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
        VProfileMarkList& marks = dataSet->GetProfileMarkList();
        // Three marks bound two slopes, 1000 to 2000 m and 2000 to 4000 m. Their heights are read
        // from the computed profile, so they lie on it, and the dip falls inside the second slope,
        // away from any mark.
        for (double x : {1000.0, 2000.0, 4000.0})
        {
            const std::uint64_t i = ride.GetFrame(x);
            marks.Add({i, x, profile.GetItem(i), false});
        }
        marks.loaded = true;
        dataSet->MarkChanged(PRM_PROF_MARKS);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    auto dataSet = Reopen();
    // Only the deviation is asked for; its load has to bring in the profile, the marks, the slopes
    // and the ideal profile, which the loop below checks.
    ASSERT_TRUE(dataSet->Load(PRM_DIFF_PROFILE)) << dataSet->GetLastError();
    for (std::int32_t code : {PRM_PROFILE, PRM_PROF_MARKS, PRM_PROFILE_SLOPE_ELEMENT, PRM_APROX_PROFILE})
        EXPECT_TRUE(dataSet->IsLoaded(code)) << code;
    const VSlopeList& slopes = dataSet->GetSlopeList(PRM_PROFILE_SLOPE_ELEMENT);
    ASSERT_EQ(slopes.GetCount(), 2u);
    // A rise of 1000 cm over 1000 m is 10 per mille.
    EXPECT_NEAR(slopes.GetItem(0).GetGradient(), 10.0, 0.05);
    const VParameter& deviation = dataSet->GetParameter(PRM_DIFF_PROFILE);
    EXPECT_NEAR(deviation.GetItem(ride.GetFrame(1500)), 0, 1);
    // The dip shows in the deviation, in mm.
    EXPECT_NEAR(deviation.GetItem(ride.GetFrame(DipAt)), -10 * DipDepth, 3);

    ASSERT_TRUE(dataSet->Load(PRM_PROFILE_SLOPE_KM)) << dataSet->GetLastError();
    EXPECT_GE(dataSet->GetSlopeList(PRM_PROFILE_SLOPE_KM).GetCount(), 5u);

    // Unloading the marks unloads what was built on them, not the profile.
    const std::set<std::int32_t> unloaded = dataSet->UnloadParameter(PRM_PROF_MARKS);
    // The kilometre slopes were loaded just above and are absent from this set: they rest on the
    // profile alone, so dropping the marks leaves them in place.
    EXPECT_EQ(unloaded,
              (std::set<std::int32_t>{PRM_PROF_MARKS, PRM_PROFILE_SLOPE_ELEMENT, PRM_APROX_PROFILE, PRM_DIFF_PROFILE}));
    EXPECT_EQ(dataSet->GetSlopeList(PRM_PROFILE_SLOPE_ELEMENT).GetCount(), 0u);
    EXPECT_TRUE(dataSet->IsLoaded(PRM_PROFILE));
}

TEST_F(DataSetProfile, DipIsAProfileIrregularityOfTheFirstGrade)
{
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_JAGGY_PROFILE_OVERSTEP)) << dataSet->GetLastError();
    const VParameter& jaggy = dataSet->GetParameter(PRM_JAGGY_PROFILE);
    // An even rise is no irregularity, so away from the dip the value stays near 0 although the
    // profile climbs.
    EXPECT_NEAR(jaggy.GetItem(ride.GetFrame(1500)), 0, 0.5);
    EXPECT_LT(jaggy.GetItem(ride.GetFrame(DipAt)), -40);
    const VProfileOverstepList& list = dataSet->GetProfileOverstepList(PRM_JAGGY_PROFILE_OVERSTEP);
    ASSERT_EQ(list.oversteps.size(), 1u);
    // The list holds its entries by a base type; the cast proves the kind of the entry and gives
    // access to its grade and coordinate.
    const auto* overstep = dynamic_cast<const VJaggyProfileOverstep*>(list.oversteps.front().get());
    ASSERT_NE(overstep, nullptr);
    EXPECT_EQ(overstep->GetGradeText(), L"В");
    EXPECT_NEAR(overstep->GetCoord(), DipAt, 1);

    ASSERT_TRUE(dataSet->Load(PRM_ACCELERATION_VERTICAL_OVERSTEP)) << dataSet->GetLastError();
    // Only the fact that the list was computed is checked, not how many entries it has.
    EXPECT_TRUE(dataSet->GetProfileOverstepList(PRM_ACCELERATION_VERTICAL_OVERSTEP).computed);
    const VParameter& acceleration = dataSet->GetParameter(PRM_JAGGY_ACCELERATION_VERTICAL);
    EXPECT_GT(std::abs(acceleration.GetItem(ride.GetFrame(DipAt))), 0.0);

    // A new gradient makes every result stale.
    const std::set<std::int32_t> unloaded = dataSet->UnloadParameter(PRM_GRADIENT);
    for (std::int32_t code : {PRM_PROFILE, PRM_JAGGY_PROFILE, PRM_JAGGY_ACCELERATION_VERTICAL,
                              PRM_JAGGY_PROFILE_OVERSTEP, PRM_ACCELERATION_VERTICAL_OVERSTEP})
    {
        // Containment is enough here, as other codes may depend on the gradient too; the exact
        // sets are compared in the tests of the marks.
        EXPECT_TRUE(unloaded.contains(code)) << code;
        EXPECT_FALSE(dataSet->IsLoaded(code)) << code;
    }
    EXPECT_TRUE(dataSet->GetProfileOverstepList(PRM_JAGGY_PROFILE_OVERSTEP).oversteps.empty());
}

TEST_F(DataSetProfile, ProfileWithoutGradientOrPitchFails)
{
    // Writing the ride anew replaces the file from SetUp, and with it the gradient saved there.
    ride.Write(path);
    auto dataSet = Reopen();
    EXPECT_FALSE(dataSet->Load(PRM_PROFILE));
    EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_PROFILE, L"Необходимый параметр не загружен"));
    // What is built on the profile fails with the profile's text.
    EXPECT_FALSE(dataSet->Load(PRM_PROFILE_SLOPE_KM));
    // The text names the profile and not the slopes that were asked for, so the message points to
    // the input that is really lacking.
    EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_PROFILE, L"Необходимый параметр не загружен"));
}
} // namespace
