// Zero lines of the curves measured during a ride, built by the track situation, and their CSV files.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{

// A frame every metre: side mark, level (mm) and curvature; its point number is 1000 past its coordinate. The
// level weights are those the chain writes inside a curve: one per side, the both-rail weight left unwritten.
VKespParameterPtr Frame(double x, std::int32_t side, float level, float curvature)
{
    auto frame = std::make_shared<VKespParameter>();
    frame->absCoord = x;
    frame->coordinate = x;
    frame->valid = 1;
    frame->curveSign = side;
    frame->pointNumber = static_cast<std::int64_t>(x) + 1000;
    frame->levelWeightLeft = 1;
    frame->levelWeightRight = 1;
    frame->Slot(PRM_LEVEL).Check(level, false);
    frame->Slot(PRM_CURV).Check(curvature, false);
    frame->Slot(PRM_RICH_LEFT).Check(curvature, false);
    frame->Slot(PRM_RICH_RIGHT).Check(curvature, false);
    frame->means[0].curv = frame->Slot(PRM_CURV);
    return frame;
}

// 0 up to 100 m, a 30 m ramp to the peak, 100 m flat, a 30 m ramp down, 0 from 260 m to 360 m.
double Trapezoid(double x, double peak)
{
    if (x < 100 || x >= 260)
        return 0;
    // With a peak of 60 the ramp gives 30 at 115 m, and the one down gives 20 at 250 m.
    if (x < 130)
        return peak * (x - 100) / 30;
    if (x < 230)
        return peak;
    return peak * (260 - x) / 30;
}

// A curve of the side: frames inside the ramps and the flat carry the side, the others 0.
VFrameRun Curve(std::int32_t side, double level, double curvature)
{
    VFrameRun frames;
    for (int i = 0; i < 360; ++i)
    {
        const double x = i;
        // Asked with a peak of 1, so that a curve with no level or no curvature still marks its
        // frames with the side. At 100 m the ramp is still 0, so the side starts at 101 m and ends
        // at 259 m.
        const bool inside = Trapezoid(x, 1) > 0;
        frames.push_back(Frame(x, inside ? side : 0, static_cast<float>(side * Trapezoid(x, level)),
                               static_cast<float>(side * Trapezoid(x, curvature))));
    }
    return frames;
}

void ExpectSamePoints(const VPointList& a, const VPointList& b)
{
    // A fatal failure leaves this helper only, before b could be indexed past its end; the calling
    // test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
    }
}

// Gives each test a situation on the bare passport, which has no curves of its own. The options
// and the log are shared by the whole program, so they are set anew each time and before Build.
class SituationZeroLines : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::Instance().SetDefaults();
        InstallDefaultDetectOptions();
        // The tests look for messages of debug level, which a stricter level would keep out of the
        // log.
        VProgramLog::Instance().SetLevel(LogLevelDebug);
        situation = VSituation::Build(BarePassport());
    }

    VSituation situation;
};

TEST_F(SituationZeroLines, ALevelCurveNeedsAHundredFramesOfCantWithoutAPassportCurve)
{
    for (const int cant : {99, 100})
    {
        SCOPED_TRACE(cant);
        situation = VSituation::Build(BarePassport());
        VFrameRun frames;
        for (int i = 0; i < 300; ++i)
            frames.push_back(Frame(i, i >= 100 && i < 100 + cant ? 1 : 0, i >= 100 && i < 100 + cant ? 40.f : 0.f, 0));
        VLogCapture log;
        situation.BuildLevelZeroLine(frames, 1, true);
        const bool skipped =
            log.Has(LogLevelDebug, L"Среднее значение возвышения на участке меньше порога, нулевая линия равна 0: "
                                   L"1:0 : 1:299 [прав.]");
        EXPECT_EQ(skipped, cant == 99);
        // The messages and the points go together: 99 frames give the skip message and no points,
        // 100 the build message and points. 1:0 and 1:299 are the first and last frame as km and
        // metre.
        EXPECT_EQ(situation.GetLevelZeroLineRef().HasPoints(), cant == 100);
        EXPECT_EQ(log.Has(LogLevelDebug, L"Построение нулевых линий для кривой (уровень): 1:0 : 1:299 [прав.]"),
                  cant == 100);
    }
}

TEST_F(SituationZeroLines, APassportLevelCurveOfTheSideLetsALowCantCurveBeFitted)
{
    // The standard passport holds a right curve at 2000-2420 m.
    situation = VSituation::Build(StandardPassport());
    VFrameRun frames;
    // 99 frames again, 2100 to 2198 m, which were too few without a passport curve; the passport's
    // curve of the same side makes them enough.
    for (int i = 2000; i < 2300; ++i)
        frames.push_back(Frame(i, i >= 2100 && i < 2199 ? 1 : 0, i >= 2100 && i < 2199 ? 40.f : 0.f, 0));
    situation.BuildLevelZeroLine(frames, 1, true);
    EXPECT_TRUE(situation.GetLevelZeroLineRef().HasPoints());
    // No passport curve of the other side lies there.
    for (const auto& frame : frames)
        frame->curveSign = -frame->curveSign;
    // The first situation already holds points, so the left side gets one of its own. The left
    // curve of the passport, at 6300 m, is far from these frames.
    VSituation left = VSituation::Build(StandardPassport());
    left.BuildLevelZeroLine(frames, -1, true);
    EXPECT_FALSE(left.GetLevelZeroLineRef().HasPoints());
}

TEST_F(SituationZeroLines, TheLevelPieceFollowsTheCurveAndTakesThePointNumbersAsTags)
{
    situation.BuildLevelZeroLine(Curve(1, 60, 0), 1, true);
    const VZeroLine& line = situation.GetLevelZeroLineRef();
    ASSERT_TRUE(line.HasPoints());
    EXPECT_NEAR(line.GetValue(180), 60, 2);
    EXPECT_NEAR(line.GetValue(50), 0, 1);
    // The first and last points are left out, as they come from no frame. A point near 130 m takes
    // the number of the frame there, 1130; the tolerance of 1 covers rounding.
    for (std::size_t i = 1; i + 1 < line.GetPointCount(); ++i)
        EXPECT_NEAR(line.GetTag(i), std::round(line.GetPoint(i).x) + 1000, 1) << i;
}

TEST_F(SituationZeroLines, TheLevelIsScaledByTheWeightOfTheCurveSide)
{
    for (const std::int32_t side : {-1, 1})
    {
        SCOPED_TRACE(side);
        situation = VSituation::Build(BarePassport());
        VFrameRun frames = Curve(side, 60, 0);
        // Half the weight on the curve's side, none on the other.
        for (const auto& frame : frames)
        {
            (side < 0 ? frame->levelWeightLeft : frame->levelWeightRight) = 0.5f;
            (side < 0 ? frame->levelWeightRight : frame->levelWeightLeft) = 0;
        }
        situation.BuildLevelZeroLine(frames, side, true);
        const VZeroLine& line = situation.GetLevelZeroLineRef();
        ASSERT_TRUE(line.HasPoints());
        // 60 * 0.5 = 30 with the sign of the side. Taking the weight of the other side would give
        // 0.
        EXPECT_NEAR(line.GetValue(180), side * 30, 2);
    }
}

TEST_F(SituationZeroLines, FramesInDecreasingCoordinatesGiveTheSameLines)
{
    const VFrameRun forward = Curve(-1, 60, 100);
    // Both runs point at the same frames, so a build that changed a frame could show in the other
    // line.
    const VFrameRun backward(forward.rbegin(), forward.rend());
    VSituation reversed = VSituation::Build(BarePassport());
    situation.BuildLevelZeroLine(forward, -1, true);
    reversed.BuildLevelZeroLine(backward, -1, true);
    situation.BuildPlanZeroLine(forward, -1, true);
    reversed.BuildPlanZeroLine(backward, -1, true);
    // Two lines without points would compare as equal, so both must have some first.
    ASSERT_TRUE(situation.GetLevelZeroLineRef().HasPoints());
    ASSERT_TRUE(situation.GetPlanZeroLineRef().HasPoints());
    ExpectSamePoints(situation.GetLevelZeroLineRef().GetPoints(), reversed.GetLevelZeroLineRef().GetPoints());
    ExpectSamePoints(situation.GetPlanZeroLineRef().GetPoints(), reversed.GetPlanZeroLineRef().GetPoints());
    EXPECT_EQ(situation.GetPlanZeroLineRef().GetTags(), reversed.GetPlanZeroLineRef().GetTags());
}

TEST_F(SituationZeroLines, FramesOfTheOppositeSideCountForTheLevelButNotForThePlan)
{
    // The curve's frames all carry the other side but one.
    VFrameRun frames = Curve(-1, 60, 100);
    // This is the frame at 150 m, in the flat. One frame of side 1 is not enough for a plan line
    // of that side, while the level is built from the same frames.
    frames[150]->curveSign = 1;
    VLogCapture log;
    situation.BuildPlanZeroLine(frames, 1, true);
    EXPECT_FALSE(situation.GetPlanZeroLineRef().HasPoints());
    situation.BuildLevelZeroLine(frames, 1, true);
    EXPECT_TRUE(situation.GetLevelZeroLineRef().HasPoints());

    // Straight frames alone give no plan piece either.
    for (const auto& frame : frames)
        frame->curveSign = 0;
    log.Reset();
    situation.BuildPlanZeroLine(frames, 1, true);
    EXPECT_FALSE(log.HasStart(L"Построение нулевых линий для кривой (план)"));
    // With its own side the curve is built.
    situation.BuildPlanZeroLine(Curve(1, 0, 100), 1, true);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Построение нулевых линий для кривой (план): 1:0 : 1:359 [прав.]"));
    EXPECT_EQ(situation.GetPlanZeroLineRef().GetSide(180), 1);
}

std::string ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps the line ends as written. A file that cannot be opened reads as an empty
    // string, which differs from the single line end of an empty table.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(SituationZeroLines, CsvListsTheInnerPointsWithWayCoordinatesAndTags)
{
    TempFolder folder;
    const std::filesystem::path empty = folder.Path() / "empty.csv";
    ASSERT_TRUE(situation.WritePlanZeroLineCsv(platform::ToWide(empty)));
    EXPECT_EQ(ReadAll(empty), "\n");

    VZeroLine& line = situation.GetLevelZeroLineRef();
    VPointList& points = line.GetPoints();
    // The points go between the two sentinels, and begin() + 1 relies on the first one being
    // there.
    points.insert(points.begin() + 1, {{1500.4, 12.345}, {2999.5, -60}});
    line.SetTag(1500.4, 7);
    const std::filesystem::path level = folder.Path() / "level.csv";
    ASSERT_TRUE(situation.WriteLevelZeroLineCsv(platform::ToWide(level)));
    // 1500.4 is 500 m into km 2. 2999.5 is 999.5 m into km 3 and its metre rounds to 1000 without
    // moving on to km 4. A point without a tag is written with 0, and a blank line closes the
    // table.
    EXPECT_EQ(ReadAll(level), "2:500, 1500.40, 12.35, 7\n3:1000, 2999.50, -60.00, 0\n\n");

    // A line given as bare points has no sentinels to leave out.
    situation.SetPlanZeroLine({{100, 1}, {200, 2}});
    ASSERT_TRUE(situation.WritePlanZeroLineCsv(platform::ToWide(empty)));
    EXPECT_EQ(ReadAll(empty), "1:100, 100.00, 1.00, 0\n1:200, 200.00, 2.00, 0\n\n");
}

TEST_F(SituationZeroLines, ACsvFileThatCannotBeOpenedIsAnError)
{
    TempFolder folder;
    VLogCapture log;
    // The folder does not exist and writing does not create it, so opening fails with ENOENT.
    const std::filesystem::path path = folder.Path() / "missing" / "level.csv";
    EXPECT_FALSE(situation.WriteLevelZeroLineCsv(platform::ToWide(path)));
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Не удалось записать файл: ")) << errors[0];
    EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::strerror(ENOENT)), std::string::npos) << errors[0];
}

// A table written over an earlier one on a full disk: logged with the file and the full disk, the earlier table whole.
TEST_F(SituationZeroLines, ACsvFileOnAFullDiskKeepsTheEarlierTable)
{
    SmallFileSystem disk(512 << 10);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    situation.SetPlanZeroLine({{100, 1}, {200, 2}});
    const std::filesystem::path path = disk.Path() / "нулевая линия.csv";
    const std::string earlier(8192, 'e');
    // The temporary stream closes at the end of this statement, so the earlier table is complete
    // before the rest of the disk is filled.
    std::ofstream(path, std::ios::binary) << earlier;
    disk.Fill();
    VLogCapture log;
    EXPECT_FALSE(situation.WritePlanZeroLineCsv(platform::ToWide(path)));
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::strerror(ENOSPC)), std::string::npos) << errors[0];
    disk.Unfill();
    // A byte for byte match means that the old file must not be cut or overwritten until the new
    // table is fully written.
    EXPECT_EQ(ReadFileBytes(path), earlier);
}

TEST_F(SituationZeroLines, CsvPathsKeepTheRideNameInTheFolder)
{
    situation.SetOutputBaseName(L"../ride/1");
    // The base name holds ../ and a further folder, yet both paths stay directly in /out: such
    // parts must not act as folders.
    const std::filesystem::path plan(platform::ToPath(situation.GetZeroLineCsvPath(L"/out", true)));
    EXPECT_EQ(plan.parent_path(), "/out");
    // The suffix _plan.csv has 9 characters.
    EXPECT_EQ(plan.filename().string().substr(plan.filename().string().size() - 9), "_plan.csv");
    EXPECT_EQ(platform::ToPath(situation.GetZeroLineCsvPath(L"/out", false)).parent_path(), "/out");
}

} // namespace
