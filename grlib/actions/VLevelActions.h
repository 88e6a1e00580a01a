#pragma once

// The commands that set the elevation (mm) of curves: computed for a model curve (close to the measurement,
// optimal, rational) for the active model curve or for every model curve, and the hand edits of the level marks of
// the active curve of a list (raise, lower, one constant value, onto the frames of the plan marks). The elevation
// rules belong to the curve model. Every constructor refuses a missing data set (the null-pointer error).

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/actions/VCurveActions.h"
#include "grlib/drawing/VAction.h"

// The rule by which an elevation is computed for a model curve.
enum class VLevelRule
{
    Fact,
    Optimal,
    Rational,
};

// The rule applied to the active model curve. A curve the rule cannot serve keeps its marks.
class VCreateLevelAction : public VAction
{
public:
    VCreateLevelAction(std::shared_ptr<VDataSet> dataSet, VLevelRule rule, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    VLevelRule rule;
};

// The rule applied to every model curve while none is active. A curve the rule cannot serve stops the run and
// every curve keeps the marks it had before.
class VCreateLevelAllCurvesAction : public VAction
{
public:
    VCreateLevelAllCurvesAction(std::shared_ptr<VDataSet> dataSet, VLevelRule rule, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    VLevelRule rule;
};

// Adds the amount (mm, +5 to raise, -5 to lower) to every inner level mark; a change that would leave the marks
// invalid is taken back.
class VChangeLevelAction : public VAction
{
public:
    VChangeLevelAction(std::shared_ptr<VDataSet> dataSet, double amount, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    double amount;
};

// Every inner level mark takes the elevation nearest the curve's mean measured elevation.
class VEqualizeLevel : public VAction
{
public:
    VEqualizeLevel(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};

// The level marks move onto the frames of the plan marks: all of them, or the inner ones (2 to count - 3). Marks
// that would not be consistent afterwards stay where they were.
class VFixLevelCoordinates : public VAction
{
public:
    VFixLevelCoordinates(std::shared_ptr<VDataSet> dataSet, bool all, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    bool all;
};
