#include "baselib/numeric/Optimization.h"
#include "baselib/numeric/VReferencePointFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{
// Spread wider than the shifts, so each reference point stays nearest to its own measured point; the
// values of y sum to 0, so a small rotation alone never improves a pure shift in x.
std::deque<VPlanePoint> Reference()
{
    return {{0, 0}, {20, 0}, {20, 10}, {0, -10}, {10, 0}};
}

std::deque<VPlanePoint> Shifted(const std::deque<VPlanePoint>& points, double dx, double dy)
{
    std::deque<VPlanePoint> shifted;
    for (const VPlanePoint& p : points)
        shifted.push_back({p.x + dx, p.y + dy});
    return shifted;
}

// Counts objective evaluations and exploration rounds of a fit.
class VCountingFit : public VReferencePointFit
{
public:
    using VReferencePointFit::VReferencePointFit;
    double Objective() const override
    {
        ++evaluations;
        return VReferencePointFit::Objective();
    }
    mutable int evaluations = 0;
};
} // namespace

TEST(Optimization, PointsOnTheirReferencesStayInPlace)
{
    const std::deque<VPlanePoint> measured = Reference();
    VCountingFit fit(Reference(), measured, 0, measured.size(), 1, 1000);
    EXPECT_EQ(fit.Objective(), 0);
    fit.evaluations = 0;
    Minimize3D(fit, 1, 0.1);
    EXPECT_EQ(fit.ShiftX(), 0);
    EXPECT_EQ(fit.ShiftY(), 0);
    EXPECT_EQ(fit.Rotation(), 0);
    // One evaluation at the base, then two cycles of three failed parameters (start, up, down each).
    EXPECT_EQ(fit.evaluations, 1 + 2 * (3 * 3 + 1));
}

TEST(Optimization, ShiftIsFoundWithinTheLastSteps)
{
    const std::deque<VPlanePoint> measured = Shifted(Reference(), 3, -2);
    VReferencePointFit fit(Reference(), measured, 0, measured.size(), 1, 1000);
    const double before = ReferencePointError(fit);
    Minimize3D(fit, 1, 0.1);
    EXPECT_NEAR(fit.ShiftX(), -3, 0.05);
    EXPECT_NEAR(fit.ShiftY(), 2, 0.05);
    EXPECT_NEAR(fit.Rotation(), 0, 0.0001);
    EXPECT_LT(ReferencePointError(fit), before / 10);
}

TEST(Optimization, StepsBelowTheirMinimumNeverShrink)
{
    const std::deque<VPlanePoint> measured = Shifted(Reference(), 0.5, 0);
    VReferencePointFit fit(Reference(), measured, 0, measured.size(), 1, 1000);
    std::deque<double> steps(3, 0.05);
    fit.Explore(steps, std::deque<double>(3, 0.1));
    EXPECT_EQ(steps, std::deque<double>(3, 0.05));
    EXPECT_NEAR(fit.ShiftX(), -0.05, 1e-12);
    // One cycle plus the pattern moves that improve: each doubles the displacement.
    Minimize3D(fit, 0.05, 0.1);
    EXPECT_LT(ReferencePointError(fit), 0.5 / std::sqrt(5.0));
}

TEST(Optimization, ExploreShrinksOnlyTheFailedSteps)
{
    const std::deque<VPlanePoint> measured = Shifted(Reference(), 2, 0);
    VReferencePointFit fit(Reference(), measured, 0, measured.size(), 1, 1000);
    std::deque<double> steps{1, 1, 1};
    fit.Explore(steps, std::deque<double>(3, 0.1));
    EXPECT_EQ(fit.ShiftX(), -1);
    EXPECT_EQ(steps, (std::deque<double>{1, 0.2, 0.2}));

    std::deque<double> two{1, 1};
    try
    {
        fit.Explore(two, std::deque<double>(2, 0.1));
        FAIL() << "two steps for three parameters";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Out of bounds Optimization.cpp:", 0), 0u) << error.what();
    }
}

TEST(Optimization, ScaledParameters)
{
    const std::deque<VPlanePoint> measured = Reference();
    VReferencePointFit fit(Reference(), measured, 0, measured.size(), 2, 1000);
    fit.SetScaledParameters({4, -6, 1});
    EXPECT_EQ(fit.ShiftX(), 2);
    EXPECT_EQ(fit.ShiftY(), -3);
    EXPECT_EQ(fit.Rotation(), 0.001);
    EXPECT_EQ(fit.GetScaledParameters(), (std::vector<double>{4, -6, 1}));
    EXPECT_THROW(fit.SetScaledParameters({1, 2}), std::out_of_range);
}

TEST(Optimization, ReferencePointErrorUsesTheNearestPointOfTheWindow)
{
    const std::deque<VPlanePoint> measured = {{100, 100}, {1, 0}, {0, 3}, {-100, 0}};
    // The window holds the two middle points.
    VReferencePointFit fit({{0, 0}, {0, 4}}, measured, 1, 2, 1, 1);
    // Nearest squared distances 1 and 1, over 2 reference points times 2 window points.
    EXPECT_DOUBLE_EQ(ReferencePointError(fit), std::sqrt(2.0 / 4.0));
    // A quarter turn moves (1, 0) to (0, -1) and (0, 3) to (3, 0).
    fit.SetScaledParameters({0, 0, std::acos(-1.0) / 2});
    // (0, 0) is nearest to (0, -1); (0, 4) is 5 from both moved points and takes the first.
    EXPECT_NEAR(ReferencePointError(fit), std::sqrt(26.0 / 4.0), 1e-12);
    VReferencePointFit none({}, measured, 0, 1, 1, 1);
    EXPECT_TRUE(std::isnan(ReferencePointError(none)));
}

TEST(Optimization, WindowOutsideTheMeasuredPointsIsRejected)
{
    const std::deque<VPlanePoint> measured = Reference();
    EXPECT_THROW(VReferencePointFit(Reference(), measured, 0, 0, 1, 1), std::runtime_error);
    EXPECT_THROW(VReferencePointFit(Reference(), measured, 3, 3, 1, 1), std::runtime_error);
    EXPECT_THROW(VReferencePointFit(Reference(), measured, 6, 1, 1, 1), std::runtime_error);
    EXPECT_NO_THROW(VReferencePointFit(Reference(), measured, 4, 1, 1, 1));
}

TEST(Optimization, PatternPointAndVectorLess)
{
    EXPECT_EQ(PatternPoint({1, 2, 3}, {2, 2, 2}), (std::vector<double>{3, 2, 1}));
    EXPECT_TRUE(VectorLess({0.04, 0.04, 0.04}, {0.1, 0.1, 0.1}));
    EXPECT_FALSE(VectorLess({0.04, 0.1, 0.04}, {0.1, 0.1, 0.1}));
    EXPECT_TRUE(VectorLess({}, {}));
    EXPECT_THROW(PatternPoint({1, 2}, {1, 2, 3}), std::runtime_error);
    EXPECT_THROW(VectorLess({1}, {1, 2}), std::runtime_error);
}
