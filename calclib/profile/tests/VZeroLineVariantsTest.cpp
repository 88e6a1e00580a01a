#include "calclib/profile/VZeroLineVariants.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VLogMute.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/profile/VZeroLineTraits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <future>
#include <stdexcept>

namespace
{

// The developer options keep their defaults: the config folder lies in an empty home for the whole run.
class EmptyHome : public ::testing::Environment
{
public:
    void SetUp() override { setenv("HOME", home.Path().c_str(), 1); }

private:
    TempFolder home;
};
const auto* const emptyHome = ::testing::AddGlobalTestEnvironment(new EmptyHome);

// A curve of value 60 from 400 m to 600 m with ramps of 100 m, sampled every metre over [0, 1000].
VPointList CurveSeries(double from = 0, double to = 1000)
{
    VPointList series;
    for (double x = from; x <= to; x += 1)
    {
        double y = 0;
        if (x > 300 && x <= 400)
            y = 0.6 * (x - 300);
        else if (x > 400 && x <= 600)
            y = 60;
        else if (x > 600 && x < 700)
            y = 0.6 * (700 - x);
        series.push_back({x, y});
    }
    return series;
}

VPointList Constant(const VPointList& series, double value)
{
    VPointList result;
    for (const point_t& p : series)
        result.push_back({p.x, value});
    return result;
}

// Reduction that always fails: stands for any error inside one fit.
class VFailingTraits : public VZeroLineTraits
{
public:
    bool Reduce(VPointList&, const VPointList&, const VSpeeds&, const VPointList&, bool) const override
    {
        throw std::runtime_error("сбой подбора");
    }
};

class ZeroLineVariants : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        VProgramLog::Instance().SetLevel(LogLevelDebug);
        mark = VProgramLog::Instance().GetVisibleCount();
    }
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }

    // The log lines written since the test began, one per line.
    std::vector<std::wstring> LogLines() const
    {
        std::vector<std::wstring> lines;
        for (std::size_t i = mark; i < VProgramLog::Instance().GetVisibleCount(); ++i)
            lines.push_back(VProgramLog::Instance().GetVisibleRecord(i).GetText());
        return lines;
    }
    bool Logged(const std::wstring& text) const
    {
        for (const std::wstring& line : LogLines())
            if (line == text)
                return true;
        return false;
    }
    VZeroLineVariantInputs Inputs(bool passport, bool hasSwitch) const
    {
        return {series, series, directions, series, tags, 10, 10, speeds, hasSwitch, passport};
    }

    std::size_t mark = 0;
    const VPointList series = CurveSeries();
    const VPointList directions = Constant(series, 1);
    const VPointList tags{{0, 7.9}, {1000, -3.5}};
    const VSpeeds speeds{};
};

ZeroLineVariant Variant(std::size_t count, double score)
{
    ZeroLineVariant v;
    for (std::size_t i = 0; i < count; ++i)
        v.points.push_back({100.0 + 10 * i, i == 0 || i + 1 == count ? 0.0 : 5.0});
    v.score = score;
    return v;
}

} // namespace

TEST_F(ZeroLineVariants, TheFactVariantAloneFitsTheCurveAndIsMergedAndTagged)
{
    VZeroLine line;
    const VPointList chosen = BuildFromVariants(line, Inputs(false, false));
    ASSERT_EQ(4u, chosen.size());
    EXPECT_NEAR(300, chosen[0].x, 5);
    EXPECT_NEAR(400, chosen[1].x, 5);
    EXPECT_NEAR(60, chosen[1].y, 2);
    EXPECT_NEAR(700, chosen[3].x, 5);
    // Merged between the sentinels and tagged by the nearest tag-source point, truncated.
    ASSERT_EQ(6u, line.GetPointCount());
    EXPECT_EQ(chosen[1].x, line.GetPoint(2).x);
    EXPECT_EQ(7, line.GetTags().at(chosen[0].x));
    EXPECT_EQ(-3, line.GetTags().at(chosen[3].x));
    // One variant is listed, and no priority message is written.
    EXPECT_TRUE(Logged(L"Варианты:"));
    EXPECT_TRUE(Logged(L"Использован источник данных - aвторазметка"));
    for (const std::wstring& text : LogLines())
        EXPECT_EQ(std::wstring::npos, text.find(L"Паспорт имеет приоритет"));
}

TEST_F(ZeroLineVariants, APassportShapeIsFittedOnItsOwnThreadBesideTheFact)
{
    VZeroLine line;
    // Shorter than the measured curve and sticking out on the left: shifted by the smaller end difference.
    line.AddToMainRepository({{250, 0}, {340, 55}, {560, 55}, {650, 0}});
    const VZeroLineVariantMap variants = ComputeVariants(line, Inputs(true, false));
    ASSERT_TRUE(variants.contains(zero_line_variant::FACT));
    ASSERT_TRUE(variants.contains(zero_line_variant::MAIN_PASSPORT));
    // The additional repository is empty: its selection falls back to the main one.
    ASSERT_TRUE(variants.contains(zero_line_variant::ADDITIONAL_PASSPORT));
    const ZeroLineVariant& passport = variants.at(zero_line_variant::MAIN_PASSPORT);
    ASSERT_EQ(4u, passport.points.size());
    EXPECT_NEAR(400, passport.points[1].x, 5);
    EXPECT_NEAR(60, passport.points[1].y, 2);

    // With a switch the additional repository is not tried.
    const VZeroLineVariantMap withSwitch = ComputeVariants(line, Inputs(true, true));
    EXPECT_FALSE(withSwitch.contains(zero_line_variant::ADDITIONAL_PASSPORT));
    EXPECT_TRUE(withSwitch.contains(zero_line_variant::MAIN_PASSPORT));
}

TEST_F(ZeroLineVariants, AnErrorInOneFitIsLoggedAndRaisedAfterEveryFitEnded)
{
    VZeroLine line;
    line.SetTraits(std::make_shared<VFailingTraits>());
    line.AddToMainRepository({{300, 0}, {400, 60}, {600, 60}, {700, 0}});
    EXPECT_THROW(BuildFromVariants(line, Inputs(true, false)), std::future_error);
    EXPECT_TRUE(Logged(L"сбой подбора"));
    // Nothing was merged.
    EXPECT_EQ(2u, line.GetPointCount());
}

// The fits run on threads of their own: a caller whose log is muted (an evaluation tried out aside from the ride)
// hears nothing from them either, and still gets the error.
TEST_F(ZeroLineVariants, TheFitsOfACallerWhoseLogIsMutedLogNothing)
{
    VZeroLine line;
    line.SetTraits(std::make_shared<VFailingTraits>());
    line.AddToMainRepository({{300, 0}, {400, 60}, {600, 60}, {700, 0}});
    {
        const VLogMute quiet;
        EXPECT_THROW(BuildFromVariants(line, Inputs(true, false)), std::future_error);
    }
    EXPECT_FALSE(Logged(L"сбой подбора"));
    EXPECT_EQ(2u, line.GetPointCount());
}

TEST_F(ZeroLineVariants, RepositoryShapesAreChosenByDirectionAndMiddle)
{
    VZeroLine line;
    const VPointList inside{{300, 0}, {400, 60}, {600, 60}, {700, 0}};
    line.AddToMainRepository({{1200, 0}, {1300, 60}, {1500, 60}, {1600, 0}}); // middle outside
    line.AddToMainRepository({{300, 0}, {400, -60}, {600, -60}, {700, 0}});   // other side
    line.AddToMainRepository(inside);
    EXPECT_EQ(4u, SelectRepositoryPoints(line, series, 1, VPassportRepository::Main).size());
    EXPECT_EQ(0u, SelectRepositoryPoints(line, series, 0, VPassportRepository::Main).size());

    // Three points do not close a curve.
    VZeroLine three;
    three.AddToMainRepository({{300, 0}, {500, 60}, {700, 0}});
    EXPECT_TRUE(SelectRepositoryPoints(three, series, 1, VPassportRepository::Main).empty());
    EXPECT_TRUE(Logged(L"Точки в основном репозитории не удовлетворяют необходимым условиям."));
    // The additional repository asked for with an empty main selection: the main one is used, the message
    // names the additional one.
    VZeroLine onlyAdditional;
    onlyAdditional.AddToMainRepository({{1200, 0}, {1300, 60}, {1500, 60}, {1600, 0}});
    onlyAdditional.AddToAdditionalRepository(inside);
    EXPECT_TRUE(SelectRepositoryPoints(onlyAdditional, series, 1, VPassportRepository::Additional).empty());
    EXPECT_TRUE(Logged(L"Точки в дополнительном репозитории не удовлетворяют необходимым условиям."));
    // With both selections present the additional one is used.
    line.AddToAdditionalRepository({{310, 0}, {410, 50}, {590, 50}, {690, 0}});
    EXPECT_EQ(310, SelectRepositoryPoints(line, series, 1, VPassportRepository::Additional).front().x);
}

TEST_F(ZeroLineVariants, ThePassportPriorityScalesTheMainPassportScore)
{
    struct Case
    {
        const wchar_t* priority;
        double factor;
    };
    for (const Case& c :
         {Case{L"нет", 1.0}, Case{L"минимальный", 0.9}, Case{L"средний", 0.7}, Case{L"максимальный", 0.0}})
    {
        SCOPED_TRACE(c.priority);
        ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"PASSPORT_PRIORITY").SetValue(c.priority));
        EXPECT_DOUBLE_EQ(c.factor, GetPassportPriorityFactor());
    }

    // "максимальный" and fewer passport points: the passport wins over a better fact.
    VZeroLine line;
    const VPointList chosen = ChooseVariant(line, {{1, Variant(6, 1.0)}, {2, Variant(4, 5.0)}}, {}, false);
    EXPECT_EQ(4u, chosen.size());
    EXPECT_TRUE(Logged(L"Число точек нулевой линии по паспорту меньше числа точек по факту. Паспорт имеет приоритет."));
    EXPECT_TRUE(Logged(L"Использован источник данных - основной репозиторий"));
    // A switch turns the priority off.
    VZeroLine other;
    EXPECT_EQ(6u, ChooseVariant(other, {{1, Variant(6, 1.0)}, {2, Variant(4, 5.0)}}, {}, true).size());
}

TEST_F(ZeroLineVariants, EqualScoresChooseTheFactAndTheListingShowsEveryVariant)
{
    VZeroLine line;
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"PASSPORT_PRIORITY").SetValue(L"нет"));
    const VPointList chosen = ChooseVariant(line, {{1, Variant(4, 2.5)}, {3, Variant(5, 2.5)}}, {}, false);
    EXPECT_EQ(4u, chosen.size());
    EXPECT_TRUE(Logged(L" aвторазметка : 4/2.5"));
    EXPECT_TRUE(Logged(L" дополнительный репозиторий : 5/2.5"));
    // No variant: nothing chosen, the line unchanged.
    VZeroLine empty;
    EXPECT_TRUE(ChooseVariant(empty, {}, {}, false).empty());
    EXPECT_EQ(2u, empty.GetPointCount());
}

TEST(ZeroLineMerge, NewPointsJoinTheLineAndOverlappingJunctionsMoveTogether)
{
    // A line ending at 500 m; a new curve starting at 400 m overlaps its end.
    VZeroLine line;
    MergePoints(line, {{100, 0}, {200, 5}, {300, 5}, {500, 0}});
    ASSERT_EQ(6u, line.GetPointCount());
    EXPECT_EQ(-DBL_MAX, line.GetPoint(0).x);
    EXPECT_EQ(DBL_MAX, line.GetPoint(5).x);

    MergePoints(line, {{400, 0}, {600, 8}, {700, 8}, {800, 0}});
    // First new x: (500 + 400) / 2 = 450; the old end: (450 + 500) / 2 = 475.
    ASSERT_EQ(10u, line.GetPointCount());
    EXPECT_DOUBLE_EQ(450, line.GetPoint(4).x);
    EXPECT_DOUBLE_EQ(475, line.GetPoint(5).x);

    // Three points or fewer change nothing.
    MergePoints(line, {{900, 0}, {950, 3}, {1000, 0}});
    EXPECT_EQ(10u, line.GetPointCount());
}

TEST(ZeroLineMerge, TagsComeFromTheNearestTagPointTheFirstOnTies)
{
    VZeroLine line;
    const VPointList chosen{{100, 0}, {150, 5}, {250, 5}, {300, 0}};
    SetTags(line, chosen, {{50, 1}, {200, 2}, {250, 3}, {350, 4}});
    EXPECT_EQ(1, line.GetTags().at(100));
    EXPECT_EQ(2, line.GetTags().at(150)); // 50 m from 200, 100 m from 50
    EXPECT_EQ(3, line.GetTags().at(250));
    EXPECT_EQ(3, line.GetTags().at(300)); // 50 m from 250 and from 350: the first
}

TEST(ZeroLinePlacement, PassportPointsAreMovedOntoTheMeasuredRange)
{
    // The fact runs from 100 m to 500 m.
    const VPointList fact{{100, 0}, {300, 5}, {500, 0}};
    struct Case
    {
        const char* what;
        VPointList points;
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        {"inside: kept", {{150, 0}, {200, 5}, {300, 5}, {450, 0}}, {150, 200, 300, 450}},
        // Shorter and sticking out on the left: shifted by the smaller end difference (p0 - f0 = -20).
        {"shorter, out on the left", {{80, 0}, {100, 5}, {200, 5}, {300, 0}}, {100, 120, 220, 320}},
        // Shorter and out on the right: 510 - 500 = 10 against 200 - 100 = 100.
        {"shorter, out on the right", {{200, 0}, {300, 5}, {400, 5}, {510, 0}}, {190, 290, 390, 500}},
        // As long or longer: stretched end to end.
        {"longer", {{0, 0}, {100, 5}, {500, 5}, {800, 0}}, {100, 150, 350, 500}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const VPointList placed = PlaceOnFactRange(c.points, fact);
        ASSERT_EQ(c.expected.size(), placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(c.expected[i], placed[i].x);
            EXPECT_EQ(c.points[i].y, placed[i].y);
        }
    }
}
