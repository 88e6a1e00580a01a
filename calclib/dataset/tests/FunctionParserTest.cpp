// Parameter expressions evaluated over a synthetic ride.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFunctionParser.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/signal/VParameterFunctions.h"
#include "calclib/signal/VWindowStatistics.h"

using testkit::VSyntheticRide;

namespace
{

// The tests run one expression through the parser and compare the result frame by frame with a
// direct call of the computation behind it. The ride file is written once for the whole suite,
// while every test gets its own data set, so parameters loaded by one test are not there in the
// next.
class FunctionParser : public testing::Test
{
protected:
    // The ride object is local, so later tests see only the file it wrote. The two speed ranges
    // meet at 1200 and differ in both speeds, which lets a lookup at 500 be told from one at 1500.
    // The corrupt stretch from 1500 to 1502 is the one probed at 1501.
    static void SetUpTestSuite()
    {
        folder = new TempFolder;
        VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000});
        ride.AddSpeed({0, 1200, 120, 80});
        ride.AddSpeed({1200, 2000, 100, 60});
        ride.AddCurve({300, 40, 200, 40, 700, 60, 1});
        ride.AddDefect({PRM_WIDTH, 900, 8, 14});
        ride.AddCorrupt({PRM_WIDTH, 1500, 1502});
        path = new std::wstring(platform::ToWide(folder->Path() / "ride.c4f"));
        ride.Write(platform::ToPath(*path));
    }

    static void TearDownTestSuite()
    {
        delete path;
        delete folder;
    }

    // A failed open is fatal here, so the test body is then not run on an unopened data set.
    void SetUp() override { ASSERT_TRUE(dataSet.Open(*path, VFileOpenMode::Read)) << dataSet.GetLastError(); }

    // Parser errors leave through this helper as exceptions. Parameters named in the expression
    // stay loaded in the data set after the local parser is destroyed, and several tests rely on
    // this when they call GetParameter right after Calc.
    std::unique_ptr<VParameter> Calc(const std::wstring& expression)
    {
        auto out = std::make_unique<VParameter>();
        VFunctionParser parser(dataSet);
        parser.Calculate(expression, *out);
        return out;
    }

    // The size is taken from the coordinates at the time of the call, so each caller runs Calc
    // first.
    std::unique_ptr<VParameter> NewResult()
    {
        auto r = std::make_unique<VParameter>();
        r->Create(dataSet.GetAbsCoord().GetCount(), 0, 0.0f);
        return r;
    }

    // Values are compared exactly, without a tolerance, so both sides must do the same float
    // operations. The counts are checked first, which keeps every index valid in both. A failed
    // assertion ends only this helper, not the calling test.
    static void ExpectSame(const VParameter& a, const VParameter& b)
    {
        ASSERT_EQ(a.GetCount(), b.GetCount());
        for (std::uint64_t i = 0; i < a.GetCount(); ++i)
        {
            ASSERT_EQ(a.GetItem(i), b.GetItem(i)) << i;
            ASSERT_EQ(a.IsCorrupt(i), b.IsCorrupt(i)) << i;
        }
    }

    static TempFolder* folder;
    static std::wstring* path;
    VDataSet dataSet;
};

TempFolder* FunctionParser::folder = nullptr;
std::wstring* FunctionParser::path = nullptr;

TEST_F(FunctionParser, ParameterCopiesTheRideArrayWithItsFlags)
{
    const auto width = Calc(L"PARAMETER(WIDTH)");
    const VParameter& own = dataSet.GetParameter(PRM_WIDTH);
    ExpectSame(*width, own);
    EXPECT_TRUE(width->IsCorrupt(dataSet.GetAbsCoord().FindIndex(1501, VClamp::On)));
    ExpectSame(*Calc(L"  PARAMETER( WIDTH ) "), own);
    // The parameter stays loaded after the parser is gone.
    EXPECT_TRUE(dataSet.IsLoaded(PRM_WIDTH));
}

TEST_F(FunctionParser, EquivalentSpellingsGiveTheSameResult)
{
    const auto mean = Calc(L"MEAN(WIDTH,10)");
    // The direct computation.
    ASSERT_TRUE(dataSet.Load(PRM_WIDTH));
    auto direct = NewResult();
    VWindowStatistics::CalcMean(dataSet.GetParameter(PRM_WIDTH), 10, *direct, dataSet.GetAbsCoord());
    ExpectSame(*mean, *direct);
    // Going by these cases, SMA equals MEAN, text after the closing bracket is ignored, a missing
    // last bracket is accepted, an empty argument is dropped and 10.0 counts as 10.
    for (const wchar_t* same : {L"MEAN(PARAMETER(WIDTH),10)", L"SMA(WIDTH,10)", L"MEAN(WIDTH,10)XYZ",
                                L"MEAN(WIDTH,10", L"MEAN(WIDTH,,10)", L"MEAN(PARAMETER( WIDTH ),10.0)"})
    {
        SCOPED_TRACE(std::wstring(same));
        ExpectSame(*Calc(same), *mean);
    }
    // A bare key inside a call, and a nested call without its closing bracket but without a comma.
    ExpectSame(*Calc(L"ABS(ABS(WIDTH)"), *Calc(L"ABS(WIDTH)"));
}

TEST_F(FunctionParser, NestedCallsCombineLikeTheDirectComputations)
{
    const auto sum = Calc(L"SUM(WIDTH, PARAMETER(LEVEL))");
    VParameter& width = dataSet.GetParameter(PRM_WIDTH);
    VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    // The parser's result is held in its own object, so this call cannot overwrite what it is
    // compared with.
    auto direct = NewResult();
    VParameterFunctions::CalcSum(width, level, *direct);
    ExpectSame(*sum, *direct);

    // SUM(MEAN(WIDTH,10),SKO(LEVEL,10)) from its parts.
    const auto nested = Calc(L"SUM(MEAN(WIDTH,10),SKO(LEVEL,10))");
    auto mean = NewResult();
    auto sko = NewResult();
    VWindowStatistics::CalcMean(width, 10, *mean, dataSet.GetAbsCoord());
    VWindowStatistics::CalcSko(level, 10, *sko, dataSet.GetAbsCoord());
    auto both = NewResult();
    VParameterFunctions::CalcSum(*mean, *sko, *both);
    ExpectSame(*nested, *both);

    // Functions without a computation give zeros.
    const auto approx = Calc(L"APPROX(WIDTH,5)");
    // Every 97th frame is sampled instead of the whole ride.
    for (std::uint64_t i = 0; i < approx->GetCount(); i += 97)
        ASSERT_EQ(approx->GetItem(i), 0.0f);
}

TEST_F(FunctionParser, SetSpeedAndSpeedDependentMean)
{
    // The fraction is cut off rather than rounded: 1.9 selects category 1, the second speed of
    // each range, hence 80 at 500 and 60 at 1500.
    const auto freight = Calc(L"SPEED(1.9)");
    const VAbsCoordData& c = dataSet.GetAbsCoord();
    EXPECT_EQ(freight->GetItem(c.FindIndex(500, VClamp::On)), 80.0f);
    EXPECT_EQ(freight->GetItem(c.FindIndex(1500, VClamp::On)), 60.0f);
    // A category without a speed there.
    EXPECT_EQ(Calc(L"SPEED(7)")->GetItem(c.FindIndex(500, VClamp::On)), -1.0f);

    VParameter& width = dataSet.GetParameter(PRM_WIDTH);
    const VAprinfo& a = dataSet.GetAprinfo();
    const VSpeedAtCoord speedAt = [&a](double x) { return a.GetSpeeds(x).GetMaxSpeed(); };
    const JAGGY_BASE jaggy;
    const ACCELERATION_BASE acceleration;
    const ANP_BASE anp;
    // The second argument picks the base that sets the window by speed. 3.7 must give the same
    // result as the acceleration base, so here too the number is not rounded up.
    const std::vector<std::pair<const wchar_t*, const SPEED_DEPENDED_BASE*>> cases{
        {L"VAR_MEAN(WIDTH,2)", &jaggy}, {L"VAR_MEAN(WIDTH,3.7)", &acceleration}, {L"VAR_MEAN(WIDTH,7)", &anp}};
    for (const auto& [expression, base] : cases)
    {
        SCOPED_TRACE(std::wstring(expression));
        const auto r = Calc(expression);
        auto direct = NewResult();
        VParameterFunctions::CalcVarMean(width, *direct, c, *base, speedAt);
        ExpectSame(*r, *direct);
        // The last non-zero width frame gets 0 instead of a mean, like the frames near the start.
        EXPECT_EQ(r->GetItem(width.GetLastNonZeroIndex()), 0.0f);
        // Mid-ride the mean of a width without defects is the nominal width.
        EXPECT_NEAR(r->GetItem(c.FindIndex(1800, VClamp::On)), width.GetItem(c.FindIndex(1800, VClamp::On)), 0.5);
        // The window reaches past the ride's start near it.
        EXPECT_EQ(r->GetItem(2), 0.0f);
    }
}

TEST_F(FunctionParser, ErrorsNameTheirCauseAndPosition)
{
    struct Case
    {
        const wchar_t* expression;
        std::string message;
        std::size_t position;
    };
    // Positions are zero-based offsets into the whole expression, also for nested parts. In
    // SUM(WIDTH,FOO(LEVEL)) the bracket is at 3, WIDTH takes 4 to 8 and the comma is at 9, so FOO
    // is reported at 10. Errors about a function's name or argument count point at the start of
    // that function. Function names are case-sensitive, and a space before a number makes it
    // invalid.
    const std::vector<Case> cases{
        {L"WIDTH", "Неизвестная функция: WIDTH ", 0},
        {L"mean(WIDTH,10)", "Неизвестная функция: mean ", 0},
        {L"MEAN(WIDTH,10,20)", "Неверное количество параметров функции: MEAN ", 0},
        {L"SUM(WIDTH, LEVEL)", "Неизвестный параметр: WIDTH, LEVEL ", 10},
        {L"PARAMETER(NO_SUCH)", "Неизвестный параметр: NO_SUCH ", 10},
        {L"MEAN(WIDTH, 10)", "Неверное числовое значение:  10 ", 11},
        {L"MEAN(WIDTH,nan)", "Неверное числовое значение: nan ", 11},
        {L"ABS(MEAN(WIDTH,10)", "Отсутствует закрывающая скобка: MEAN(WIDTH,10 ", 4},
        {L"ABS(SKO(WIDTH,10),XYZ(1))", "Неверное количество параметров функции: ABS ", 0},
        {L"SUM(WIDTH,FOO(LEVEL))", "Неизвестная функция: FOO ", 10},
        {L")WIDTH(", "Неверная расстановка скобок: )WIDTH( ", 0},
        {L"LOW_PASS_SINC(WIDTH,0)", "", 0},
        {L"PARAMETER(APRINFO)", "Параметр APRINFO не может быть возвращен как VParameter", 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::wstring(c.expression));
        auto out = std::make_unique<VParameter>();
        // Three items of 4 differ in both count and value from a ride-sized result, so a partial
        // write before the error would show.
        out->Create(3, 0, 4.0f);
        VFunctionParser parser(dataSet);
        try
        {
            parser.Calculate(c.expression, *out);
            ADD_FAILURE() << "no error";
        }
        catch (const VFunctionParserError& e)
        {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the message may go on after the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_EQ(e.GetPosition(), c.position);
        }
        // The output is left as it was.
        EXPECT_EQ(out->GetCount(), 3u);
        EXPECT_EQ(out->GetItem(0), 4.0f);
    }
}

TEST_F(FunctionParser, NestingIsBoundedAndErrorsOfComputationsPassThrough)
{
    std::wstring deep = L"WIDTH";
    // Each pass wraps the text in one more call: two passes give ABS(ABS(WIDTH)). The loop ends
    // with exactly MAX_DEPTH calls, which must still be accepted, and the one added below goes
    // over the limit.
    for (std::size_t k = 0; k < VFunctionParser::MAX_DEPTH; ++k)
        deep = L"ABS(" + deep + L")";
    EXPECT_NO_THROW(Calc(deep));
    try
    {
        Calc(L"ABS(" + deep + L")");
        ADD_FAILURE() << "no error";
    }
    catch (const VFunctionParserError& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Слишком глубокая вложенность функций", 0), 0u) << e.what();
    }
    // A key the ride lacks loads nothing; the computation reports its input.
    try
    {
        // PPR_WIDTH is a known key, so the error is not the one for an unknown parameter. It comes
        // from the computation, yet still arrives as a VFunctionParserError.
        Calc(L"ABS(PPR_WIDTH)");
        ADD_FAILURE() << "no error";
    }
    catch (const VFunctionParserError& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Не удалось выполнить расчет параметра. Исходные данные не загружены.", 0),
                  0u)
            << e.what();
    }
}

// Splitting is static and works on text alone, so no ride or fixture is needed.
TEST(FunctionParserSplit, ArgumentsAtCommasOutsideBrackets)
{
    using V = std::vector<std::wstring>;
    EXPECT_EQ(VFunctionParser::SplitArguments(L"WIDTH,10"), (V{L"WIDTH", L"10"}));
    EXPECT_EQ(VFunctionParser::SplitArguments(L",WIDTH,,10,"), (V{L"WIDTH", L"10"}));
    EXPECT_EQ(VFunctionParser::SplitArguments(L"MEAN(A,1),SKO(B,2)"), (V{L"MEAN(A,1)", L"SKO(B,2)"}));
    // Only commas at bracket depth zero split, even with brackets nested two deep, and the space
    // before MEAN is kept in the argument.
    EXPECT_EQ(VFunctionParser::SplitArguments(L"A, MEAN(B,(1)),3"), (V{L"A", L" MEAN(B,(1))", L"3"}));
    EXPECT_EQ(VFunctionParser::SplitArguments(L""), V{});
    std::vector<std::size_t> offsets;
    // The 5 is added to every offset. A, B and C start at 0, 3 and 10 in the text, giving 5, 8 and
    // 15. The dropped empty argument leaves no offset, so offsets and arguments stay paired.
    VFunctionParser::SplitArguments(L"A,,B(1,2),C", 5, &offsets);
    EXPECT_EQ(offsets, (std::vector<std::size_t>{5, 8, 15}));
}

} // namespace
