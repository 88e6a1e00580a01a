/*
 * Minimises an objective by trying moves of single parameters and leaping onward in a direction
 * that paid off. The functions communicate through the problem's current parameters: they write a
 * trial point, then read the objective back. Explore shrinks the steps in place, and the driver
 * loop tests them with VectorLess to decide when to stop.
 */
#include "baselib/numeric/Optimization.h"

#include "baselib/strlib/VException.h"

bool VPatternSearchProblem::ExploreParameter(const std::deque<double>& steps, std::size_t index)
{
    const double start = Objective();
    const std::vector<double> base = GetScaledParameters();
    for (const double direction : {1.0, -1.0})
    {
        // Both directions start from base; going on from the failed upward move would only lead
        // back to the starting point.
        std::vector<double> moved = base;
        moved.at(index) += direction * steps.at(index);
        SetScaledParameters(moved);
        // An equal objective is no improvement.
        if (start > Objective())
            return true;
    }
    SetScaledParameters(base);
    return false;
}

void VPatternSearchProblem::Explore(std::deque<double>& steps, const std::deque<double>& minimumSteps)
{
    if (steps.size() != ParameterCount() || minimumSteps.size() != ParameterCount())
        OUT_OF_BOUNDS_ERROR;
    // With a minimum of 0.1 a failing step goes 1, 0.2, 0.04 and then stays. Minimum steps must be
    // positive, because no step shrinks to less than 0.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (!ExploreParameter(steps, i) && !(steps[i] < minimumSteps[i]))
            steps[i] /= 5.0;
}

void MinimizeByPatternSearch(VPatternSearchProblem& problem, std::deque<double> steps,
                             const std::deque<double>& minimumSteps)
{
    std::vector<double> base = problem.GetScaledParameters();
    double baseValue = problem.Objective();
    do
    {
        problem.Explore(steps, minimumSteps);
        // Jumps to the loop condition, so a round without gain still checks whether the steps are
        // used up.
        if (!(baseValue > problem.Objective()))
            continue;
        std::vector<double> previous = base;
        base = problem.GetScaledParameters();
        baseValue = problem.Objective();
        for (;;)
        {
            // From 1 to 3 the leap lands on 5. That point may itself be worse; only the result of
            // exploring around it is compared with the best value.
            problem.SetScaledParameters(PatternPoint(previous, base));
            problem.Explore(steps, minimumSteps);
            if (!(baseValue > problem.Objective()))
            {
                // Undoes the leap so that the next round explores around the best point.
                problem.SetScaledParameters(base);
                break;
            }
            previous = base;
            base = problem.GetScaledParameters();
            baseValue = problem.Objective();
            if (VectorLess(steps, minimumSteps))
                return;
        }
    } while (!VectorLess(steps, minimumSteps));
}

void Minimize3D(VPatternSearchProblem& problem, double initialStep, double minimumStep)
{
    MinimizeByPatternSearch(problem, std::deque<double>(3, initialStep), std::deque<double>(3, minimumStep));
}

void VPatternSearch::Run(double initialStep, double minimumStep)
{
    const std::size_t n = objective.ParameterCount();
    MinimizeByPatternSearch(objective, std::deque<double>(n, initialStep), std::deque<double>(n, minimumStep));
}

std::vector<double> PatternPoint(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        OUT_OF_BOUNDS_ERROR;
    std::vector<double> result(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        result[i] = a[i] + 2.0 * (b[i] - a[i]);
    return result;
}

bool VectorLess(const std::deque<double>& a, const std::deque<double>& b)
{
    if (a.size() != b.size())
        OUT_OF_BOUNDS_ERROR;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] < b[i]))
            return false;
    return true;
}
