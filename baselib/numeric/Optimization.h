#pragma once

// Minimisation without derivatives by pattern search: exploratory moves along each parameter with a
// step of its own, then pattern moves that repeat a successful displacement; a step shrinks by 5 when
// its own move fails, until every step is below its minimum.

#include <cstddef>
#include <deque>
#include <vector>

// A problem for the search. Parameters travel in scaled units (each multiplied by its scale) so that
// one step size suits all of them.
class VPatternSearchProblem
{
public:
    virtual ~VPatternSearchProblem() = default;

    virtual std::size_t ParameterCount() const = 0;
    virtual std::vector<double> GetScaledParameters() const = 0;
    virtual void SetScaledParameters(const std::vector<double>& scaled) = 0;
    virtual double Objective() const = 0;

    // One move along parameter index, up and then down by its step; true when the objective fell
    // (the improved parameters are kept), false with the parameters back where they were.
    bool ExploreParameter(const std::deque<double>& steps, std::size_t index);
    // Moves along every parameter in order; the step of each parameter whose move failed shrinks by 5
    // while it is not below its minimum. Throws "Out of bounds" when the step list does not fit.
    void Explore(std::deque<double>& steps, const std::deque<double>& minimumSteps);
};

// Minimises in place from the problem's current parameters, with one step and one minimum step per
// parameter; on return the problem holds the best parameters found.
void MinimizeByPatternSearch(VPatternSearchProblem& problem, std::deque<double> steps,
                             const std::deque<double>& minimumSteps);
// The three-parameter search with equal initial steps and equal minimum steps.
void Minimize3D(VPatternSearchProblem& problem, double initialStep, double minimumStep);

// The search of the data set's optimisations over any number of parameters: every parameter starts with the
// initial step, and the search ends once every step is below the minimum step.
class VPatternSearch
{
public:
    explicit VPatternSearch(VPatternSearchProblem& objective) : objective(objective) {}
    // On return the objective holds the best parameters found.
    void Run(double initialStep, double minimumStep);

private:
    VPatternSearchProblem& objective;
};

// The two inner steps under the names the profile-mark optimisation uses: the probe of one coordinate
// (ExploreParameter) and the round over all coordinates that shrinks the steps that found nothing (Explore).
inline bool PatternSearchProbe(VPatternSearchProblem& state, const std::deque<double>& steps, std::size_t i)
{
    return state.ExploreParameter(steps, i);
}
inline void PatternSearchReduceSteps(VPatternSearchProblem& state, std::deque<double>& steps,
                                     const std::deque<double>& minimumSteps)
{
    state.Explore(steps, minimumSteps);
}

// 2·b − a element by element: the point one displacement beyond b. Throws "Out of bounds" for vectors
// of different lengths.
std::vector<double> PatternPoint(const std::vector<double>& a, const std::vector<double>& b);
// Every element of a is smaller than the one of b (true for two empty lists). Throws "Out of bounds"
// for lists of different lengths.
bool VectorLess(const std::deque<double>& a, const std::deque<double>& b);
