// The n-parameter pattern search and its probe and step rounds on small objectives.

#include "baselib/numeric/Optimization.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

namespace
{
// An objective given as a function of the parameter vector; counts its evaluations.
class VFunctionObjective : public VPatternSearchProblem
{
public:
    VFunctionObjective(std::vector<double> start, std::function<double(const std::vector<double>&)> cost)
        : parameters(std::move(start)), cost(std::move(cost))
    {
    }
    std::size_t ParameterCount() const override { return parameters.size(); }
    std::vector<double> GetScaledParameters() const override { return parameters; }
    void SetScaledParameters(const std::vector<double>& scaled) override { parameters = scaled; }
    double Objective() const override
    {
        ++evaluations;
        return cost(parameters);
    }

    std::vector<double> parameters;
    std::function<double(const std::vector<double>&)> cost;
    mutable int evaluations = 0;
};

double Flat(const std::vector<double>&)
{
    return 1.0;
}
} // namespace

TEST(PatternSearch, NoParametersStopAfterOneRound)
{
    VFunctionObjective objective({}, Flat);
    VPatternSearch(objective).Run(10, 1);
    EXPECT_EQ(objective.evaluations, 2);
}

TEST(PatternSearch, FlatObjectiveNeverMovesAndStopsAfterTwoRounds)
{
    // Steps 10 -> 2 -> 0.4: two rounds of three evaluations a parameter, after the one at the start.
    VFunctionObjective objective({3, -4}, Flat);
    VPatternSearch(objective).Run(10, 1);
    EXPECT_EQ(objective.parameters, (std::vector<double>{3, -4}));
    EXPECT_EQ(objective.evaluations, 1 + 2 * (2 * 3 + 1));
}

TEST(PatternSearch, WorsePatternMoveIsUndoneAndTheMinimumFound)
{
    // From 0 with step 10 the first move reaches 10; the pattern move to 20 is worse and is undone, and the
    // smaller steps find 12 exactly.
    VFunctionObjective objective({0}, [](const std::vector<double>& p) { return (p[0] - 12) * (p[0] - 12); });
    VPatternSearch(objective).Run(10, 1);
    EXPECT_DOUBLE_EQ(objective.parameters[0], 12);
}

TEST(PatternSearch, TwoParametersReachTheirMinimum)
{
    VFunctionObjective objective({0, 0}, [](const std::vector<double>& p)
                                 { return (p[0] - 30) * (p[0] - 30) + 2 * (p[1] + 8) * (p[1] + 8); });
    VPatternSearch(objective).Run(10, 1);
    EXPECT_NEAR(objective.parameters[0], 30, 0.4);
    EXPECT_NEAR(objective.parameters[1], -8, 0.4);
}

TEST(PatternSearch, ProbeCountsAnEqualCostAsNoImprovement)
{
    // Up gives the same cost, down a lower one: the probe goes on to the negative trial and keeps it.
    VFunctionObjective objective({0}, [](const std::vector<double>& p) { return p[0] < 0 ? 0.0 : 1.0; });
    EXPECT_TRUE(PatternSearchProbe(objective, {1}, 0));
    EXPECT_EQ(objective.parameters[0], -1);
    VFunctionObjective flat({5}, Flat);
    EXPECT_FALSE(PatternSearchProbe(flat, {1}, 0));
    EXPECT_EQ(flat.parameters[0], 5);
}

TEST(PatternSearch, RoundWithoutImprovementShrinksOnlyStepsAtOrAboveTheirMinimum)
{
    VFunctionObjective objective({1, 2, 3}, Flat);
    std::deque<double> steps{10, 1, 0.5};
    PatternSearchReduceSteps(objective, steps, {1, 1, 1});
    EXPECT_EQ(steps, (std::deque<double>{2, 0.2, 0.5}));
    EXPECT_EQ(objective.parameters, (std::vector<double>{1, 2, 3}));
}

TEST(PatternSearch, StepVectorOfAnotherSizeIsAnError)
{
    VFunctionObjective objective({1, 2}, Flat);
    std::deque<double> steps{1};
    EXPECT_ANY_THROW(PatternSearchReduceSteps(objective, steps, {1}));
    EXPECT_THROW(PatternSearchProbe(objective, steps, 1), std::out_of_range);
}
