/*
 * Runs the choice of a level zero line end to end: a synthetic ride is written to a temporary
 * folder, opened again as a data set, and its channels are cut into one window per curve for
 * BuildFromVariants. One line object serves both curves, so each pass adds its four points, and
 * the final count of ten is 2 * 4 plus the two sentinels. The choice is checked twice, by the
 * geometry of the result and by the records it leaves in the program log.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/profile/VZeroLineVariants.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/profile/VZeroLineTraits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

class EmptyHome : public ::testing::Environment
{
public:
    // HOME is changed for the whole process, so it holds for every test linked into the same
    // program.
    void SetUp() override { setenv("HOME", home.Path().c_str(), 1); }

private:
    TempFolder home;
};
// Registration happens during static initialisation, ahead of RUN_ALL_TESTS, which calls SetUp
// before the first test. GoogleTest takes ownership of the object, so it is not deleted here.
const auto* const emptyHome = ::testing::AddGlobalTestEnvironment(new EmptyHome);

// Pairs coordinate i with value i, so the channel must already be loaded and share the
// coordinates' indexing. Both bounds are inclusive, and a window without coordinates gives an
// empty series.
VPointList SeriesOf(VDataSet& dataSet, std::int32_t code, double from, double to)
{
    const VAbsCoordData& x = dataSet.GetAbsCoord();
    const VParameter& values = dataSet.GetParameter(code);
    VPointList series;
    for (std::uint64_t i = 0; i < x.GetCount(); ++i)
        if (x.GetItem(i) >= from && x.GetItem(i) <= to)
            series.push_back({x.GetItem(i), values.GetItem(i)});
    return series;
}

} // namespace

// The level zero line of both curves of the standard synthetic ride, fitted to its LEVEL channel against the
// passport shapes of its a-priori data.
TEST(ZeroLineRide, TheLevelLineOfEachCurveIsChosenAmongFactAndPassport)
{
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    TempFolder folder;
    const testkit::VSyntheticRide synthetic;
    synthetic.Write(folder.Path() / testkit::RideFileName);
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(folder.Path() / testkit::RideFileName), VFileOpenMode::Read))
        << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_LEVEL) && dataSet.Load(PRM_CURV) && dataSet.Load(PRM_APRINFO));

    VZeroLine line =
        VZeroLine::FromLevelCurves(dataSet.GetAprinfo().GetAllPassportLevelCurves(), VPassportUse::Repository);
    line.SetTraits(std::make_shared<VZeroLineTraitsLevel>());
    ASSERT_EQ(2u, line.GetMainRepository().size());

    for (const testkit::VSyntheticCurve& curve : synthetic.GetCurves())
    {
        SCOPED_TRACE(curve.start);
        // Records from this index on belong to the current curve; without the mark, the second
        // pass would find the first curve's listing.
        const std::size_t mark = VProgramLog::Instance().GetVisibleCount();
        const VPointList level = SeriesOf(dataSet, PRM_LEVEL, curve.start - 100, curve.End() + 100);
        const VPointList curvature = SeriesOf(dataSet, PRM_CURV, curve.start - 100, curve.End() + 100);
        VPointList directions;
        for (const point_t& p : level)
            directions.push_back({p.x, static_cast<double>(curve.orientation)});
        const VSpeeds speeds = dataSet.GetAprinfo().GetMinSpeedsInRange(curve.start, curve.End());
        const VZeroLineVariantInputs inputs{level, level, directions, curvature, {}, 10, 10, speeds, false, true};

        const VPointList chosen = BuildFromVariants(line, inputs);
        ASSERT_EQ(4u, chosen.size());
        EXPECT_NEAR(curve.start, chosen[0].x, 5);
        EXPECT_NEAR(curve.End(), chosen[3].x, 5);
        // Read from the line, not from the returned points, 100 past the entry transition. The
        // sign follows the side: orientation -1 with level 50 expects -50, give or take 3.
        EXPECT_NEAR(curve.orientation * curve.level, line.GetValue(curve.start + curve.transitionIn + 100), 3);

        std::vector<std::wstring> lines;
        for (std::size_t i = mark; i < VProgramLog::Instance().GetVisibleCount(); ++i)
            lines.push_back(VProgramLog::Instance().GetVisibleRecord(i).GetText());
        // The listing names the variants, then the source used.
        const auto listed = std::find(lines.begin(), lines.end(), L"Варианты:");
        ASSERT_NE(lines.end(), listed);
        EXPECT_EQ(0u, listed[1].find(L" aвторазметка : 4/"));
        // The search starts at the listing, so a source record written before it does not count.
        const auto used =
            std::find_if(listed, lines.end(),
                         [](const std::wstring& text) { return text.starts_with(L"Использован источник данных - "); });
        ASSERT_NE(lines.end(), used);
        if (curve.orientation > 0)
        {
            // The passport shape of the right curve matches its side: both repositories are tried.
            EXPECT_EQ(0u, listed[2].find(L" основной репозиторий : 4/"));
            EXPECT_EQ(0u, listed[3].find(L" дополнительный репозиторий : 4/"));
        }
    }
    // Both curves are in the line, between its sentinels.
    EXPECT_EQ(10u, line.GetPointCount());
}
