/*
 * Checks the functions that compute one parameter from others: point-wise arithmetic, derivatives,
 * integral, curvature, chord deflection, wavelet threshold and low-pass filter. Helpers build
 * inputs from value lists or from a function of the coordinate, and outputs are created beforehand
 * with the size of the input. Since a new output is filled with zeros, a zero in an expected
 * result often means that the function left the point alone. Expected values come from hand
 * calculation, known shapes or a direct reference loop, and corrupt marks are checked beside them
 * where they matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VFIRFilter.h"
#include "calclib/signal/VParameterFunctions.h"

namespace
{

using F = VParameterFunctions;

// A ride with even steps and one parameter on it. The function receives the coordinate, not the
// index: with the default start and a 0.25 m step, point 200 gets f(1050).
struct Series
{
    VAbsCoordData coords;
    VParameter p;

    // Points at x0 + i·step with the values of f.
    Series(std::uint64_t n, double step, const std::function<float(double)>& f, double x0 = 1000)
    {
        coords.Create(n, 0, 0.0);
        p.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            coords.GetItem(i) = x0 + static_cast<double>(i) * step;
            p.GetItem(i) = f(coords.GetItem(i));
        }
        p.ResetCaches();
    }
};

// The functions under test need an output that already exists and has the right count. It starts
// as zeros without marks, so untouched points can be recognised.
std::unique_ptr<VParameter> Result(std::uint64_t n)
{
    auto r = std::make_unique<VParameter>();
    r->Create(n, 0, 0.0f);
    return r;
}

// Values and marks are both in place before the caches are reset, so nothing cached can date from
// the empty parameter.
std::unique_ptr<VParameter> Values(const std::vector<float>& values, const std::vector<std::uint64_t>& corrupt = {})
{
    auto r = Result(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        r->GetItem(i) = values[i];
    for (std::uint64_t i : corrupt)
        r->SetCorrupt(i, true);
    r->ResetCaches();
    return r;
}

std::vector<float> ValuesOf(const VParameter& p)
{
    return std::vector<float>(p.GetValues().begin(), p.GetValues().end());
}

// Gives the message of a runtime_error, or an empty string when the call does not throw. An
// exception of another type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ParameterFunctions, PointWiseFunctionsCoverTheirRangesAndCopyFlags)
{
    // Zeros at both ends: ABS and SHIFT work over first..last only, SCALE and POW over every point.
    const auto p = Values({0, -2, 3, 0, -4, 0}, {2, 5});
    struct Case
    {
        const char* name;
        std::function<void(VParameter&, VParameter&)> call;
        std::vector<float> expected;
    };
    // The zero at point 3 lies inside the range, so SHIFT turns it into 1.5 while the zeros at the
    // ends stay. Multiplying 0 by -2 gives negative zero, which still compares equal to 0.
    const std::vector<Case> cases{
        {"ABS", [](VParameter& in, VParameter& out) { F::CalcAbs(in, out); }, {0, 2, 3, 0, 4, 0}},
        {"SHIFT", [](VParameter& in, VParameter& out) { F::Shift(in, out, 1.5); }, {0, -0.5f, 4.5f, 1.5f, -2.5f, 0}},
        {"SCALE", [](VParameter& in, VParameter& out) { F::Scale(in, out, -2); }, {0, 4, -6, 0, 8, 0}},
        {"POW", [](VParameter& in, VParameter& out) { F::Pow(in, out, 2); }, {0, 4, 9, 0, 16, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto r = Result(6);
        c.call(*p, *r);
        EXPECT_EQ(ValuesOf(*r), c.expected);
        for (std::uint64_t i = 0; i < 6; ++i)
        {
            // The bit at 5 lies outside first..last: only the functions of all points copy it.
            const bool copied = i == 2 || (i == 5 && (c.name == std::string("SCALE") || c.name == std::string("POW")));
            EXPECT_EQ(r->IsCorrupt(i), copied) << i;
        }
    }
    // An input of zeros only leaves ABS, SHIFT and the RICH functions all zero.
    const auto zeros = Values({0, 0, 0});
    // The list works because these three functions share one signature; SHIFT takes an amount as
    // well and is called on its own below.
    for (auto call : {F::CalcAbs, F::RichToRadiusSdmi, F::RichToCurvSdmi})
    {
        auto r = Result(3);
        call(*zeros, *r);
        EXPECT_EQ(ValuesOf(*r), (std::vector<float>{0, 0, 0}));
    }
    auto shifted = Result(3);
    // A shift of 7 would be visible at once, but without a non-zero point there is no range to
    // work on.
    F::Shift(*zeros, *shifted, 7);
    EXPECT_EQ(ValuesOf(*shifted), (std::vector<float>{0, 0, 0}));
}

TEST(ParameterFunctions, PowerWithoutValueLeavesZeroAndCorruptMark)
{
    const auto p = Values({-8, 4, 0});
    auto r = Result(3);
    // The square root of -8 is not a number, so the output gets 0 and a mark although the input
    // point carries none. The root of 4 is an ordinary 2.
    F::Pow(*p, *r, 0.5);
    EXPECT_EQ(r->GetItem(0), 0.0f);
    EXPECT_TRUE(r->IsCorrupt(0));
    EXPECT_EQ(r->GetItem(1), 2.0f);
    EXPECT_FALSE(r->IsCorrupt(1));
    // 0 to a negative power is infinite: no value either.
    F::Pow(*p, *r, -1);
    EXPECT_EQ(r->GetItem(2), 0.0f);
    EXPECT_TRUE(r->IsCorrupt(2));
}

TEST(ParameterFunctions, TwoParameterArithmeticOverTheOverlapOfNonZeroRanges)
{
    // The marks sit at different points of the two inputs, both inside the overlap, so the result
    // must carry the marks of either one.
    const auto p = Values({0, 1, 2, 3, 4, 5, 0}, {3});
    const auto q = Values({0, 0, 10, 20, 30, 40, 50}, {4});
    auto sum = Result(7);
    F::CalcSum(*p, *q, *sum);
    // From max(1, 2) up to but not including min(5, 6).
    EXPECT_EQ(ValuesOf(*sum), (std::vector<float>{0, 0, 12, 23, 34, 0, 0}));
    EXPECT_TRUE(sum->IsCorrupt(3));
    EXPECT_TRUE(sum->IsCorrupt(4));
    EXPECT_FALSE(sum->IsCorrupt(2));
    auto diff = Result(7);
    F::CalcDiff(*p, *q, *diff);
    EXPECT_EQ(ValuesOf(*diff), (std::vector<float>{0, 0, -8, -17, -26, 0, 0}));
    auto mult = Result(7);
    F::CalcMult(*p, *q, *mult);
    EXPECT_EQ(ValuesOf(*mult), (std::vector<float>{0, 0, 20, 60, 120, 0, 0}));

    const auto a = Values({3, 0, -6}, {0});
    const auto b = Values({4, 0, 8});
    const auto c = Values({12, 0, 0}, {2});
    auto geo = Result(3);
    F::CalcGeoSum(*a, *b, *geo);
    // 3 and 4 give 5, -6 and 8 give 10. Unlike CalcSum, the geometric sum also fills the last
    // point.
    EXPECT_EQ(ValuesOf(*geo), (std::vector<float>{5, 0, 10}));
    EXPECT_TRUE(geo->IsCorrupt(0));
    auto geo3 = Result(3);
    F::CalcGeoSum3(*a, *b, *c, *geo3);
    // The root of 9 + 16 + 144 is 13. At point 2 the third input is 0, so 10 remains, but its mark
    // is still taken over.
    EXPECT_EQ(ValuesOf(*geo3), (std::vector<float>{13, 0, 10}));
    EXPECT_TRUE(geo3->IsCorrupt(0));
    EXPECT_TRUE(geo3->IsCorrupt(2));

    // An input that is not loaded: nothing, without an error. Counts that differ: the size error.
    VParameter absent;
    auto untouched = Result(3);
    EXPECT_NO_THROW(F::CalcSum(*a, absent, *untouched));
    EXPECT_NO_THROW(F::CalcGeoSum3(*a, *b, absent, *untouched));
    EXPECT_EQ(ValuesOf(*untouched), (std::vector<float>{0, 0, 0}));
    // Four points against three: here the inputs agree with each other and the output is the odd
    // one out.
    auto longer = Result(4);
    EXPECT_NE(ErrorOf([&] { F::CalcSum(*a, *b, *longer); }).find("Не совпадают размеры"), std::string::npos);
}

TEST(ParameterFunctions, CoalesceTakesTheWholeFirstLoadedParameterWithoutFlags)
{
    const auto p = Values({1, 0, 3}, {1});
    const auto q = Values({7, 8, 9});
    VParameter absent;
    auto r = Result(3);
    F::Coalesce(*p, *q, *r);
    // The choice is made once for the whole parameter: the zero at point 1 stays and is not filled
    // with the 8 of the second one.
    EXPECT_EQ(ValuesOf(*r), (std::vector<float>{1, 0, 3}));
    EXPECT_FALSE(r->IsCorrupt(1));
    F::Coalesce(absent, *q, *r);
    EXPECT_EQ(ValuesOf(*r), (std::vector<float>{7, 8, 9}));
    auto none = Result(3);
    F::Coalesce(absent, absent, *none);
    EXPECT_EQ(ValuesOf(*none), (std::vector<float>{0, 0, 0}));
}

TEST(ParameterFunctions, RichToRadiusAndCurvature)
{
    const auto p = Values({0.5f, 2000, -2000, -0.5f});
    auto radius = Result(4);
    auto curv = Result(4);
    F::RichToRadiusSdmi(*p, *radius);
    F::RichToCurvSdmi(*p, *curv);
    const double u = 2.0;
    // With u = 2 the terms are 4 + 319.57 + 1272.35, so the radius is about 19.97 and the
    // curvature about 0.05.
    const double expected = std::sqrt(u * u + 319.57 + 5089.4 / (u * u)) / 2;
    EXPECT_FLOAT_EQ(radius->GetItem(0), 50000);
    EXPECT_FLOAT_EQ(radius->GetItem(1), static_cast<float>(expected));
    EXPECT_FLOAT_EQ(radius->GetItem(2), static_cast<float>(-expected));
    // For small magnitudes the fixed 50000 is positive whatever the sign of the input, while
    // beyond them the radius follows the sign.
    EXPECT_FLOAT_EQ(radius->GetItem(3), 50000);
    EXPECT_FLOAT_EQ(curv->GetItem(0), 1.0f / 50000);
    EXPECT_FLOAT_EQ(curv->GetItem(1), static_cast<float>(1 / expected));
}

TEST(ParameterFunctions, DerivativeIsTheLeastSquaresSlopeOfTheWindow)
{
    // The fixed seed repeats the same uneven steps and noise on each run, so a failure can be
    // reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(0.1, 0.4);
    std::uniform_real_distribution<float> noise(-5, 5);
    const std::uint64_t n = 600;
    VAbsCoordData coords;
    coords.Create(n, 0, 0.0);
    auto p = Result(n);
    double x = 20000;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        coords.GetItem(i) = x;
        x += step(random);
        p->GetItem(i) = 0.3f * static_cast<float>(i) + noise(random) + 1;
    }
    p->SetCorrupt(300, true);
    p->ResetCaches();
    const double w = 6;
    auto r = Result(n);
    F::CalcDerivative(*p, w, *r, coords);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        double sc = 0, sv = 0, scc = 0, scv = 0, m = 0;
        bool corrupt = false;
        for (std::uint64_t j = 0; j < n; ++j)
        {
            const double d = coords.GetItem(j) - coords.GetItem(i);
            // The window is closed behind the point and open ahead of it. With w = 6 a point
            // exactly 3 m back counts, one exactly 3 m ahead does not.
            if (!(j == i || (d < 0 && -d <= w / 2) || (d > 0 && d < w / 2)))
                continue;
            // Centred coordinates: the same slope, computed without cancellation.
            sc += d;
            sv += p->GetItem(j);
            scc += d * d;
            scv += d * p->GetItem(j);
            m += 1;
            // One corrupt point anywhere in the window marks the slope, though its value still
            // enters the sums.
            corrupt = corrupt || p->IsCorrupt(j);
        }
        // The usual least-squares slope from the sums. Its denominator is positive as long as the
        // window holds two different coordinates.
        const double expected = (m * scv - sc * sv) / (m * scc - sc * sc);
        // The tolerance is absolute for slopes up to 1 and relative above that.
        ASSERT_NEAR(r->GetItem(i), expected, 1e-4 * std::max(1.0, std::fabs(expected))) << i;
        ASSERT_EQ(r->IsCorrupt(i), corrupt) << i;
    }
}

TEST(ParameterFunctions, SecondDerivativeOtvodAndIntegralOfKnownShapes)
{
    // p = (x - 1000)² / 2 + 1 on a 0.25 m step: the second difference over ±w is exactly 1.
    Series s(401, 0.25, [](double x) { return static_cast<float>((x - 1000) * (x - 1000) / 2 + 1); });
    auto d2 = Result(401);
    F::CalcSecondDerivative(s.p, 2, *d2, s.coords);
    // At x = 1050 the values at 1048, 1050 and 1052 are 1153, 1251 and 1353: (1153 - 2502 + 1353)
    // / 2² = 1.
    EXPECT_FLOAT_EQ(d2->GetItem(200), 1.0f);
    // The window ±2 m leaves the ride near the ends: 0 there; the point at last stays as created.
    EXPECT_EQ(d2->GetItem(3), 0.0f);
    EXPECT_EQ(d2->GetItem(400), 0.0f);

    Series line(401, 0.25, [](double x) { return static_cast<float>(3 * (x - 1000) + 2); });
    line.p.SetCorrupt(100, true);
    auto otvod = Result(401);
    F::CalcOtvod(line.p, 4, *otvod, line.coords);
    // A straight line of slope 3 must give 3 whatever its offset.
    EXPECT_NEAR(otvod->GetItem(200), 3.0, 1e-4);
    EXPECT_EQ(otvod->GetItem(2), 0.0f);
    // Point 96 is 1 m from the corrupt point and has it in its window; point 200 is 25 m away.
    EXPECT_TRUE(otvod->IsCorrupt(96));
    EXPECT_FALSE(otvod->IsCorrupt(200));

    Series constant(401, 0.25, [](double) { return 2.0f; });
    auto integral = Result(401);
    F::CalcIntegral(constant.p, 2, *integral, constant.coords);
    // The window means are 2 wherever the window lies inside the ride, 0 where it reaches past it.
    EXPECT_EQ(integral->GetItem(0), 0.0f);
    EXPECT_EQ(integral->GetItem(3), 0.0f);
    // Point 4, 1 m from the start, is the first whose window fits. It adds its mean times the
    // step: 2 · 0.25 = 0.5.
    EXPECT_NEAR(integral->GetItem(4), 0.5, 1e-6);
    // Points 4 to 200 are 197 terms of 0.5 each.
    EXPECT_NEAR(integral->GetItem(200), 0.5 * 197, 1e-4);
    EXPECT_EQ(integral->GetItem(400), 0.0f);
}

TEST(ParameterFunctions, CurvatureOfAnArcAndOfAStraight)
{
    const double radius = 50;
    // The lowest point of the circle lies at 1010 m, which is point 200. The added 100 keeps the
    // values away from zero and does not change the curvature.
    Series arc(401, 0.05, [radius](double x)
               { return static_cast<float>(100 + radius - std::sqrt(radius * radius - (x - 1010) * (x - 1010))); });
    auto r = Result(401);
    F::CalcCurvature(arc.p, 4, *r, arc.coords);
    EXPECT_NEAR(r->GetItem(200), 1 / radius, 2e-3);

    // Collinear points give zero curvature, never a value that is not a number.
    Series straight(401, 0.05, [](double x) { return static_cast<float>(5 + 0 * x); });
    auto s = Result(401);
    F::CalcCurvature(straight.p, 4, *s, straight.coords);
    for (std::uint64_t i = 0; i < 401; ++i)
    {
        ASSERT_EQ(s->GetItem(i), 0.0f) << i;
        ASSERT_FALSE(s->IsCorrupt(i)) << i;
    }
}

TEST(ParameterFunctions, DeflectionFromTheChord)
{
    // A roof: rising then falling; at the ridge the chord of ±2 m lies 2 below the point.
    Series roof(401, 0.25, [](double x) { return static_cast<float>(10 - std::fabs(x - 1050)); });
    auto r = Result(401);
    F::CalcDeflection(roof.p, 4, *r, roof.coords);
    // Only the size of the deflection is fixed here, not its sign.
    EXPECT_NEAR(std::fabs(r->GetItem(200)), 2.0, 1e-4);
    // Point 100 lies at 1025 m on the rising side, where the chord runs along the line itself.
    EXPECT_NEAR(r->GetItem(100), 0.0, 1e-4);
    // Point 1 is 0.25 m from the start, so its chord would begin before the ride and the result
    // stays 0.
    EXPECT_EQ(r->GetItem(1), 0.0f);
}

TEST(ParameterFunctions, WaveletThresholdKeepsOrClearsTheSignal)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-50, 50);
    Series s(2500, 0.25, [&](double) { return value(random); });
    auto kept = Result(2500);
    // At threshold 0 the transform and its inverse must give the signal back. 2500 points are not
    // a multiple of 1024, so the end of the ride is checked too.
    F::CalcDwtf(s.p, 0, *kept);
    auto cleared = Result(2500);
    F::CalcDwtf(s.p, 1e9, *cleared);
    for (std::uint64_t i = 0; i < 2500; ++i)
    {
        ASSERT_NEAR(kept->GetItem(i), s.p.GetItem(i), 1e-4) << i;
        ASSERT_EQ(cleared->GetItem(i), 0.0f) << i;
    }
    // A step of 1 inside a block: details of 0.5 survive a threshold of 0.4, the mean of 0.5 does too.
    Series step(1024, 0.25, [](double x) { return x < 1128 ? 0.0f : 1.0f; });
    auto filtered = Result(1024);
    // The step lies at 1128 m, point 512, the exact middle of the 1024 points. One detail of (0 -
    // 1) / 2 = -0.5 and the mean 0.5 are therefore the only coefficients that are not zero, and
    // together they rebuild 0 and 1.
    F::CalcDwtf(step.p, 0.4, *filtered);
    EXPECT_NEAR(filtered->GetItem(0), 0, 1e-6);
    EXPECT_NEAR(filtered->GetItem(1000), 1, 1e-6);
    // A threshold of 0.6 removes both coefficients. The output still holds the earlier result, so
    // the 0 at point 1000 must really be written.
    F::CalcDwtf(step.p, 0.6, *filtered);
    EXPECT_NEAR(filtered->GetItem(1000), 0, 1e-6);
}

TEST(ParameterFunctions, LowPassFilterKeepsAConstantFromHalfTheKernelOn)
{
    Series s(4000, 0.25, [](double) { return 7.0f; });
    s.p.SetCorrupt(3000, true);
    auto kernel = std::make_shared<const VLowPassSinc>(0.25 / 10);
    // Taken from the kernel itself, so the test follows if the kernel length changes.
    const std::uint64_t half = kernel->GetLength() / 2;
    auto r = Result(4000);
    F::ApplyFilter(s.p, s.coords, kernel, *r);
    for (std::uint64_t i = 0; i < half; ++i)
        ASSERT_EQ(r->GetItem(i), 0.0f) << i;
    EXPECT_NEAR(r->GetItem(half), 7.0, 1e-4);
    EXPECT_NEAR(r->GetItem(2000), 7.0, 1e-4);
    // The stage keeps its last block: the tail stays as created.
    EXPECT_EQ(r->GetItem(3999), 0.0f);
    // The mark stays at the index of the input point; it is not shifted by the delay of the
    // filter.
    EXPECT_TRUE(r->IsCorrupt(3000));
}

TEST(ParameterFunctions, PreconditionsRaiseTheirMessagesBeforeWriting)
{
    VParameter absent;
    VAbsCoordData coords;
    coords.Create(3, 0, 0.0);
    // Filled with 5 instead of 0, so that a write made before the check would be seen.
    auto r = Values({5, 5, 5});
    auto p = Values({1, 2, 3});
    auto shortP = Values({1, 2});
    // New functions with the same preconditions belong in this table; each entry is run with an
    // input that is not loaded and with one that is too short.
    const std::vector<std::function<void(VParameter&)>> calls{
        [&](VParameter& in) { F::CalcAbs(in, *r); },
        [&](VParameter& in) { F::Scale(in, *r, 2); },
        [&](VParameter& in) { F::Pow(in, *r, 2); },
        [&](VParameter& in) { F::Shift(in, *r, 2); },
        [&](VParameter& in) { F::RichToRadiusSdmi(in, *r); },
        [&](VParameter& in) { F::RichToCurvSdmi(in, *r); },
        [&](VParameter& in) { F::CalcDerivative(in, 1, *r, coords); },
        [&](VParameter& in) { F::CalcSecondDerivative(in, 1, *r, coords); },
        [&](VParameter& in) { F::CalcIntegral(in, 1, *r, coords); },
        [&](VParameter& in) { F::CalcOtvod(in, 1, *r, coords); },
        [&](VParameter& in) { F::CalcDeflection(in, 1, *r, coords); },
        [&](VParameter& in) { F::CalcCurvature(in, 1, *r, coords); },
        [&](VParameter& in) { F::CalcDwtf(in, 1, *r); },
    };
    for (std::size_t k = 0; k < calls.size(); ++k)
    {
        SCOPED_TRACE(k);
        // Finding the text at position 0 means that the message starts with it, so whatever
        // follows may vary. A call that does not throw gives an empty string and fails here.
        EXPECT_EQ(ErrorOf([&] { calls[k](absent); }).rfind(
                      "Не удалось выполнить расчет параметра. Исходные данные не загружены. ", 0),
                  0u);
        EXPECT_EQ(ErrorOf([&] { calls[k](*shortP); })
                      .rfind("Не удалось выполнить расчет параметра. Не совпадают размеры входного и выходного "
                             "массивов. ",
                             0),
                  0u);
        EXPECT_EQ(ValuesOf(*r), (std::vector<float>{5, 5, 5}));
    }
}
