// The profile and slope providers on a test-kit ride whose profile rises 10 ‰ to 400 m and falls 5 ‰ after, marked
// at 0, 400 and 1000 m: the slopes of the elements and of the kilometres, their heights, breaks and differences,
// the slope file, the editing of the marks and the passport's profile marks.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VBaseDataFile.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/profile/VSlopeList.h"
#include "grlib/providers/ProviderTexts.h"
#include "grlib/providers/VProfileElementsData.h"
#include "grlib/providers/VProfileMarkData.h"
#include "grlib/providers/VSlopeData.h"
#include "grlib/providers/tests/RideProviderFixture.h"

namespace
{
// The tests build a ride file with known gradients, load it into a data set and read what the
// providers derive from it. Heights are in centimetres and coordinates in metres, so a gradient of
// 10 ‰ is 1 cm per metre. The providers work on the mark and slope lists owned by the data set,
// which the tests change directly or through the editing provider. The order of preparation
// matters: the profile must be loaded before the marks can take their heights from it, and the
// marks must stand before the slopes are rebuilt.
class ProfileProviders : public RideProviderFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the options and the ride's folder are used right after
        // it.
        RideProviderFixture::SetUp();
        // These options are switched off before the ride is opened and its profile loaded, because
        // the expected heights are those of the gradient written below and of nothing else.
        for (const wchar_t* key : {L"USE_GPS_ALTITUDE", L"USE_GNSS_ALTITUDE", L"USE_PROFILE_REFERENCE_POINTS"})
            ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(L"Нет"));
        ride = ShortRide();
        const std::filesystem::path path = folder.Path() / "ride.c4f";
        ride.Write(path);
        {
            VBaseDataFile file;
            // The ride written by the kit is reopened to add the gradient and closed again before
            // the data set opens the same path.
            file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
            VParameter gradient;
            // All frames start at 10 ‰ and those from 400 m on are overwritten with -5 ‰, so the
            // profile gains 400 cm and then loses 600 * 0.5 = 300 cm.
            gradient.Create(ride.GetFrameCount(), 0, 10.0f);
            for (std::uint64_t i = At(400); i < ride.GetFrameCount(); ++i)
                gradient.GetItem(i) = -5.0f;
            ASSERT_TRUE(gradient.Save(file, GetParameterDataType(PRM_GRADIENT)));
            file.Close();
        }
        dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read))
            << WStringToString(dataSet->GetLastError());
        ASSERT_TRUE(dataSet->Load(PRM_PROFILE)) << WStringToString(dataSet->GetLastError());
        // The result is not checked, since the list is emptied and filled by hand below whatever
        // the file holds.
        dataSet->Load(PRM_PROF_MARKS);
        VProfileMarkList& marks = dataSet->GetProfileMarkList();
        marks.Reset();
        // Each mark takes the height of the loaded profile at its own coordinate, so the marks
        // start exactly on the profile.
        for (double x : {0.0, 400.0, 1000.0})
            marks.Add({At(x), x, Profile(x), false});
        // The list was filled in memory and not by a load, so it is declared loaded before the
        // slopes are built from it.
        marks.loaded = true;
        dataSet->RebuildProfileSlopes();
    }
    // The options are one instance for the whole process, so a value set here or in a test body
    // would otherwise reach the tests that run later.
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    // Gives the height in cm of the frame that At finds for the coordinate, which requires the
    // profile to be loaded.
    double Profile(double x) const { return dataSet->GetParameter(PRM_PROFILE).GetItem(At(x)); }

    std::vector<double> Xs(const VDataProvider& provider) const
    {
        std::vector<double> xs;
        for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
            xs.push_back(provider.GetX(i));
        return xs;
    }
    std::vector<std::wstring> Labels(const VDataProvider& provider) const
    {
        std::vector<std::wstring> labels;
        for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
            labels.push_back(provider.GetLabel(i));
        return labels;
    }

    // Replaces the element slopes by the given ones.
    void SetElements(std::initializer_list<VSlope> slopes)
    {
        // This is the data set's own list, taken by reference, so a provider built earlier sees
        // the new elements at its next call. The list counts as loaded even when no slope is
        // given, which makes an empty list a valid state.
        VSlopeList& list = dataSet->GetSlopeList(VSlopeCode::Element);
        list.Reset();
        for (const VSlope& slope : slopes)
            list.Add(slope);
        list.loaded = true;
    }

    // Coordinates are in metres and heights in cm, so the gradient in ‰ is the height difference
    // times 10 over the length. The curve fields keep their defaults, and a test that needs a
    // vertical curve sets them on the result.
    static VSlope Straight(double startX, double startHeight, double endX, double endHeight)
    {
        VSlope slope;
        slope.startX = startX;
        slope.startHeight = startHeight;
        slope.endX = endX;
        slope.endHeight = endHeight;
        return slope;
    }
};
} // namespace

// Follows one profile through the four slope providers: n elements give n slopes, n + 1 heights
// and n breaks, so the two elements here give 2, 3 and 2 points.
TEST_F(ProfileProviders, TheMarkedProfileGivesItsElementsHeightsAndBreaks)
{
    // The measured profile the marks stand on: 4 m up by 400 m, 3 m down by 1000 m.
    ASSERT_NEAR(Profile(400) - Profile(0), 400, 1);
    ASSERT_NEAR(Profile(1000) - Profile(400), -300, 1);

    const VSlopeData slopes(dataSet, VSlopeCode::Element);
    EXPECT_EQ(Xs(slopes), std::vector<double>({0, 400}));
    EXPECT_EQ(Labels(slopes), std::vector<std::wstring>({L"10.0", L"-5.0"}));
    // A rising straight is flagged 1 and a falling one 2.
    EXPECT_EQ(slopes.GetFlags(0), 1u);
    EXPECT_EQ(slopes.GetFlags(1), 2u);
    // The size is the element's extent from its start: 1000 - 400 = 600 m along the way and -300
    // cm in height.
    EXPECT_EQ(slopes.GetSizeX(1), 600);
    EXPECT_NEAR(slopes.GetSizeY(1), -300, 1);
    EXPECT_EQ(slopes.GetType(), VSlopeCode::Element);
    EXPECT_TRUE(slopes.CanSaveAsCSV());

    const VHeightData heights(dataSet, VSlopeCode::Element);
    EXPECT_EQ(Xs(heights), std::vector<double>({0, 400, 1000}));
    EXPECT_NEAR(heights.GetY(2), Profile(1000), 1);
    // The label turns centimetres into metres, so about 400 cm reads as 4.0 and a further digit
    // that depends on the measured profile.
    EXPECT_EQ(heights.GetLabel(1), FormatNumber(L"%0.2f", heights.GetY(1) / 100));
    EXPECT_EQ(heights.GetLabel(1).substr(0, 3), L"4.0");

    const VSlopeAngleData breaks(dataSet, VSlopeCode::Element);
    EXPECT_EQ(Xs(breaks), std::vector<double>({400, 1000}));
    // A break is the next gradient less the one before it: -5 - 10 = -15. The last element has no
    // successor, so its end is a point with an empty label.
    EXPECT_EQ(Labels(breaks), std::vector<std::wstring>({L"-15.0", L""}));
    EXPECT_EQ(breaks.GetY(0), 0);

    // Against itself the element profile differs by nothing; the kilometre's straight from 0 to 1000 m lies
    // 360 cm below the break at 400 m.
    VSlopeDiffData difference(dataSet, VSlopeCode::Element);
    EXPECT_EQ(Xs(difference), std::vector<double>({0, 400, 1000}));
    for (std::uint64_t i = 0; i < difference.GetCount(); ++i)
        EXPECT_NEAR(difference.GetY(i), 0, 1e-6) << i;
    // The type can be changed on a live provider, which then compares with the kilometre's
    // straight but keeps the same three points.
    difference.SetType(VSlopeCode::Km);
    EXPECT_EQ(difference.GetType(), VSlopeCode::Km);
    ASSERT_EQ(Xs(difference), std::vector<double>({0, 400, 1000}));
    EXPECT_NEAR(difference.GetY(0), 0, 1e-6);
    // The straight climbs from 0 to 100 cm over 1000 m and so stands at 40 cm by 400 m, where the
    // element profile has 400 cm: 400 - 40 = 360.
    EXPECT_NEAR(difference.GetY(1), 360, 1);
    EXPECT_NEAR(difference.GetY(2), 0, 1e-6);
    EXPECT_EQ(difference.GetLabel(1), FormatNumber(L"%0.0f", difference.GetY(1)));
    // The points are 0 to 2, so 3 is the first index past the end.
    EXPECT_THROW(difference.GetX(3), std::runtime_error);

    // The kilometre kind: one straight over the kilometre; a code of no kind reads the elements.
    VSlopeData switched(dataSet, VSlopeCode::Element);
    switched.SetType(VSlopeCode::Km);
    EXPECT_EQ(Xs(switched), std::vector<double>({0}));
    EXPECT_EQ(Xs(VSlopeData(dataSet, 999)), std::vector<double>({0, 400}));
}

TEST_F(ProfileProviders, ElementsAreFlaggedAndLabelledByGradientOrRadius)
{
    // Built once, before the elements are replaced, so the loop below also shows that the provider
    // reads the current list at each call.
    const VSlopeData slopes(dataSet, VSlopeCode::Element);
    VSlope crest = Straight(0, 0, 100, 0);
    crest.isCurve = true;
    crest.centreX = 0;
    // The height is in cm, so the centre is 15000 m from the element's start at height 0 and the
    // radius label, given in km, reads 15.00.
    crest.centreHeight = -1500000; // 15 km below
    VSlope sag = crest;
    // With the centre above the line the radius stays the same and the flag alone tells the sag
    // (4) from the crest (3).
    sag.centreHeight = 1500000;
    struct Case
    {
        VSlope slope;
        std::uint64_t flags;
        const wchar_t* label;
    };
    // The labels have one decimal: 30 cm over 200 m is 0.3 / 200 = 1.5 ‰, and 2 cm is 0.1 ‰, still
    // flagged as a slope. 1 cm over 1000 m is 0.01 ‰, which shows as 0.0 and is flagged level.
    const Case cases[] = {
        {Straight(0, 0, 200, 30), 1, L"1.5"},
        {Straight(0, 0, 200, 2), 1, L"0.1"},
        {Straight(0, 0, 1000, 1), 0, L"0.0"},
        {Straight(0, 30, 200, 0), 2, L"-1.5"},
        {Straight(0, 0, 200, -2), 2, L"-0.1"},
        {crest, 3, L"R=15.00"},
        {sag, 4, L"R=15.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.label));
        SetElements({c.slope});
        EXPECT_EQ(slopes.GetFlags(0), c.flags);
        EXPECT_EQ(slopes.GetLabel(0), c.label);
    }
    // A break next to a vertical curve has no label; an empty list has no points anywhere.
    SetElements({Straight(0, 0, 200, 30), crest, Straight(300, 0, 500, 0)});
    // The first two breaks touch the curve in the middle, one from each side, and the third is the
    // end of the last element, so all three labels are empty.
    EXPECT_EQ(Labels(VSlopeAngleData(dataSet, VSlopeCode::Element)), std::vector<std::wstring>({L"", L"", L""}));
    SetElements({});
    EXPECT_EQ(VSlopeData(dataSet, VSlopeCode::Element).GetCount(), 0u);
    EXPECT_EQ(VHeightData(dataSet, VSlopeCode::Element).GetCount(), 0u);
    EXPECT_EQ(VSlopeAngleData(dataSet, VSlopeCode::Element).GetCount(), 0u);
}

TEST_F(ProfileProviders, SlopeFileHasALinePerElementStartingInTheRange)
{
    // Whole heights replace the measured ones so that the file can be compared as exact text.
    SetElements({Straight(0, 0, 400, 400), Straight(400, 400, 1000, 100)});
    VSlopeData slopes(dataSet, VSlopeCode::Element);
    VAprinfo& aprinfo = dataSet->GetAprinfo();
    // The kilometre and metre come from the ride's own passport, so the expected text follows its
    // way coordinates and does not assume fixed ones.
    const auto way = [&](double x)
    {
        const VWayCoord at = aprinfo.GetWayCoord(x);
        std::ostringstream text;
        text << at.km << ", " << at.m;
        return text.str();
    };
    // The header is expected in the Cyrillic code page 1251, not in UTF-8.
    const std::string header =
        WStringToCp1251(L"Начало (м), Км, м, Профиль (см), Конец (м), Км, м, Профиль (см), Уклон/Радиус, Длина (м)\n");
    const std::string first = "0, " + way(0) + ", 0, 400, " + way(400) + ", 400, 10.0, 400\n";
    const std::string second = "400, " + way(400) + ", 400, 1000, " + way(1000) + ", 100, -5.0, 600\n";
    struct Case
    {
        zel::interval<double> range;
        std::string text;
    };
    // An element belongs to the range by its start alone. With 0 to 300 the first one is written
    // whole, up to its end at 400. The open range 0 to 400 excludes both starts and leaves just
    // the header.
    const Case cases[] = {
        {zel::interval<double>(0, 1000, true, true), header + first + second},
        {zel::interval<double>(0, 300, true, true), header + first},
        {zel::interval<double>(0, 400, false, false), header},
    };
    // The cases write to one file, so each must replace the text of the case before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        slopes.SaveAsCSV(FilePath("slopes.csv"), c.range);
        EXPECT_EQ(ReadFile("slopes.csv"), c.text);
    }
    EXPECT_ANY_THROW(slopes.SaveAsCSV(FilePath("no/such/folder/slopes.csv"), zel::interval<double>(0, 1000)));
}

TEST_F(ProfileProviders, MarksAreMovedInsertedAndDeletedUnderTheirRules)
{
    // With this option off a moved mark may keep a height of its own, which the move to 500 m
    // below relies on.
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"DROP_MARKS_ON_PROFILE").SetValue(L"Нет"));
    VProfileElementsData marks(dataSet);
    EXPECT_EQ(Xs(marks), std::vector<double>({0, 400, 1000}));
    EXPECT_EQ(marks.GetLabel(1), FormatNumber(L"%0.0f", Profile(400)));
    EXPECT_EQ(marks.GetMinX(), 0);
    EXPECT_EQ(marks.GetMaxX(), 1000);
    EXPECT_LT(marks.GetMinY(), marks.GetMaxY());

    // Refused: a move to within 4.8 m of the first mark, an insertion 2 m from a mark.
    marks.MovePoint(1, 4.8, 0);
    marks.InsertPoint(0, 402, 0, 0, 0, L"", 0);
    EXPECT_EQ(Xs(marks), std::vector<double>({0, 400, 1000}));
    EXPECT_FALSE(dataSet->IsChanged(PRM_PROF_MARKS));

    // A move 35 cm above the profile keeps the mark 20 cm above it; the elements follow.
    marks.MovePoint(1, 500, Profile(500) + 35);
    EXPECT_EQ(Xs(marks), std::vector<double>({0, 500, 1000}));
    EXPECT_NEAR(marks.GetY(1), Profile(500) + 20, 1e-4);
    EXPECT_TRUE(dataSet->IsChanged(PRM_PROF_MARKS));
    EXPECT_EQ(Xs(VSlopeData(dataSet, VSlopeCode::Element)), std::vector<double>({0, 500}));

    marks.InsertPoint(0, 700, 0, 0, 0, L"", 0);
    EXPECT_EQ(Xs(marks), std::vector<double>({0, 500, 700, 1000}));
    // The insertion passed a height of 0, but the new mark takes the height of the profile at its
    // coordinate.
    EXPECT_FLOAT_EQ(marks.GetY(2), Profile(700));
    EXPECT_EQ(marks.GetFlags(2), 0u);
    EXPECT_EQ(Xs(VSlopeData(dataSet, VSlopeCode::Element)), std::vector<double>({0, 500, 700}));

    // While inactive only the vertical-curve flag changes.
    marks.SetActive(false);
    // These edits have valid indexes and keep well clear of other marks, so it is the inactive
    // state that makes them do nothing.
    marks.DeletePoint(2);
    marks.MovePoint(2, 800, 0);
    marks.InsertPoint(0, 300, 0, 0, 0, L"", 0);
    EXPECT_FALSE(marks.DeleteAll());
    EXPECT_EQ(Xs(marks), std::vector<double>({0, 500, 700, 1000}));
    marks.SetFlags(1, 1);
    EXPECT_EQ(marks.GetFlags(1), 1u);
    marks.SetActive(true);

    marks.DeletePoint(2);
    EXPECT_EQ(Xs(marks), std::vector<double>({0, 500, 1000}));
    EXPECT_THROW(marks.DeletePoint(3), std::out_of_range);
    // The return value is kept because it is compared below with whether the difference profile is
    // loaded; it does not tell whether marks were deleted.
    const bool rebuilt = marks.DeleteAll();
    EXPECT_EQ(marks.GetCount(), 0u);
    // An empty list that still counts as loaded means that the marks were deleted, as opposed to
    // not having been read yet.
    EXPECT_TRUE(dataSet->GetProfileMarkList().loaded);
    EXPECT_TRUE(dataSet->IsChanged(PRM_PROF_MARKS));
    EXPECT_EQ(rebuilt, dataSet->IsLoaded(PRM_DIFF_PROFILE));
}

TEST_F(ProfileProviders, DeletedMarksStayDeletedThroughAReloadAndASave)
{
    // The three marks stored in the ride file.
    dataSet->MarkChanged(PRM_PROF_MARKS);
    ASSERT_TRUE(dataSet->Save(L"")) << WStringToString(dataSet->GetLastError());

    VProfileElementsData marks(dataSet);
    // Stops the test here if the stored marks are not in place, since the checks for an empty list
    // below would then prove nothing.
    ASSERT_EQ(marks.GetCount(), 3u);
    marks.DeleteAll();
    // Neither a reload nor the rebuild of the elements reads the old marks back from the file.
    EXPECT_TRUE(dataSet->Load(PRM_PROF_MARKS));
    EXPECT_EQ(marks.GetCount(), 0u);
    // The slopes are rebuilt from a list without marks, so the element list becomes empty as well.
    dataSet->RebuildProfileSlopes();
    EXPECT_EQ(marks.GetCount(), 0u);
    EXPECT_TRUE(Xs(VSlopeData(dataSet, VSlopeCode::Element)).empty());

    // The save removes the stored marks.
    ASSERT_TRUE(dataSet->Save(L"")) << WStringToString(dataSet->GetLastError());
    // A second data set is needed because the first holds the empty list in memory and could not
    // show what the file contains.
    const auto reread = std::make_shared<VDataSet>();
    ASSERT_TRUE(reread->Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Read));
    reread->Load(PRM_PROF_MARKS);
    EXPECT_EQ(VProfileElementsData(reread).GetCount(), 0u);
}

TEST_F(ProfileProviders, PassportProfileMarksWithinTheRideAreShown)
{
    VAprinfoProfLabel low;
    low.coord = 100;
    low.value = 50;
    VAprinfoProfLabel high;
    high.coord = 500;
    high.value = 120;
    // The marks go into the passport held by the data set, from which the provider built next
    // reads them.
    ASSERT_TRUE(dataSet->GetAprinfo().ReplaceProfileMarks({low, high}));
    const VProfileMarkData marks(dataSet);
    EXPECT_EQ(Xs(marks), std::vector<double>({100, 500}));
    // The values are shown as whole centimetres with their unit, and the same numbers give the
    // range of Y.
    EXPECT_EQ(Labels(marks), std::vector<std::wstring>({L"50 см", L"120 см"}));
    EXPECT_EQ(marks.GetMinY(), 50);
    EXPECT_EQ(marks.GetMaxY(), 120);
    EXPECT_EQ(marks.GetMinX(), 100);
    EXPECT_EQ(marks.GetMaxX(), 500);
    EXPECT_THROW(marks.GetY(2), std::out_of_range);
}

TEST_F(ProfileProviders, EveryRideProviderNeedsARide)
{
    // The null data set is refused by the constructor itself, so no provider exists without a ride
    // to read from.
    EXPECT_THROW(VSlopeData(nullptr, VSlopeCode::Element), std::runtime_error);
    EXPECT_THROW(VHeightData(nullptr, VSlopeCode::Element), std::runtime_error);
    EXPECT_THROW(VSlopeAngleData(nullptr, VSlopeCode::Element), std::runtime_error);
    EXPECT_THROW(VSlopeDiffData(nullptr, VSlopeCode::Element), std::runtime_error);
    EXPECT_THROW(VProfileElementsData(nullptr), std::runtime_error);
    EXPECT_THROW(VProfileMarkData(nullptr), std::runtime_error);
}
