#pragma once

// The commands that describe a curve rather than move its marks: the status, the comment and the speeds of the
// active model curve, the speeds of the passport's order for one or every model curve, the radii of a curve's
// circular parts and the large-radius curve of two marks. Every constructor refuses a missing data set (the
// null-pointer error); an action whose callback is absent does nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/actions/VCurveActions.h"
#include "grlib/drawing/VAction.h"

class VAUIInputDialog;
class VAUIPropertyDialog;
class VAUISelectItemDialog;
class VCurveCommentList;

class VSetCurveStatusAction : public VAction
{
public:
    VSetCurveStatusAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUISelectItemDialog> select,
                          const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    std::shared_ptr<VAUISelectItemDialog> select;
};

// The comment is one of the fixed ones, one the user typed before, or a new text ("Другое"), which the user's
// comment list then keeps.
class VSetCurveCommentAction : public VAction
{
public:
    // The comment list of the user's config folder.
    VSetCurveCommentAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUISelectItemDialog> select,
                           std::shared_ptr<VAUIInputDialog> input, const std::wstring& name);
    // The comment list of another file.
    VSetCurveCommentAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUISelectItemDialog> select,
                           std::shared_ptr<VAUIInputDialog> input, std::unique_ptr<VCurveCommentList> comments,
                           const std::wstring& name);
    // Writes the comment list back.
    ~VSetCurveCommentAction() override;
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    std::shared_ptr<VAUISelectItemDialog> select;
    std::shared_ptr<VAUIInputDialog> input;
    std::unique_ptr<VCurveCommentList> comments;
};

// The permitted speeds of the active model curve by category; an empty, malformed or negative text unsets one.
class VSetCurveSpeedsAction : public VAction
{
public:
    VSetCurveSpeedsAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIPropertyDialog> properties,
                          const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    std::shared_ptr<VAUIPropertyDialog> properties;
};

// The active model curve takes the passport speeds over its range.
class VResetCurveSpeedsAction : public VAction
{
public:
    VResetCurveSpeedsAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};

class VResetAllCurvesSpeedsAction : public VAction
{
public:
    VResetAllCurvesSpeedsAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};

// The user types the radius of every circular part of the active curve and the marks are refitted to them; radii
// that give no consistent marks leave the curve as it was.
class VSetRadiusCurve : public VAction
{
public:
    VSetRadiusCurve(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIPropertyDialog> properties,
                    const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    std::shared_ptr<VAUIPropertyDialog> properties;
};

// A curve of two plan marks becomes a curve of one circular part 20 m inside them at the measured curvature.
class VMarkAsBRC : public VAction
{
public:
    VMarkAsBRC(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};
