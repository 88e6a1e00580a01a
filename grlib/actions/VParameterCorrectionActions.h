#pragma once

// The commands that correct the measured parameters of a ride from its graph: shift, reverse, swap, mark a selected
// stretch corrupt or valid, throw away the unsaved changes of a code, and bring a parameter's zero to a constant or
// to another parameter. The corrections stay in memory until the ride is saved. Actions aimed at one graph hold its
// axes weakly and are offered only while that graph is the active one.
//
// The selected frames are the frames nearest the selection's two ends (clamped to the ride), the smaller first; a
// selection is usable when its ends lie at least 1 m apart.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/drawing/VAction.h"

class VAxes;
class VDataSet;
class VSelectionInfo;

// Adds the step to every value of the parameter. The data set is required (the null-pointer error).
class VShiftParameterAction : public VAction
{
public:
    VShiftParameterAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet, std::int32_t code,
                          double step, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::weak_ptr<VAxes> axes;
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
    double step;
};

// Reverses the order of the parameter's values.
class VReverseParameterAction : public VAction
{
public:
    VReverseParameterAction(std::shared_ptr<VDataSet> dataSet, std::int32_t code, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};

// Exchanges two parameters, after the user's confirmation.
class VSwapParametersAction : public VAction
{
public:
    VSwapParametersAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet, std::int32_t first,
                          std::int32_t second, const std::wstring& name);
    bool IsEnabled() const override;
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return confirmation; }
    void Execute() override;

private:
    std::weak_ptr<VAxes> axes;
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t first;
    std::int32_t second;
    std::wstring confirmation;
};

// Marks the selected stretch of a parameter corrupt (or valid again): the flags of the gaps, rail lengths or
// beacon shifts measured there, or the frames' bits in the parameter's corrupt-point mask.
class VCorruptParameterAction : public VAction
{
public:
    // The selection and the data set are required.
    VCorruptParameterAction(std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VDataSet> dataSet, bool corrupt,
                            std::int32_t code, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VDataSet> dataSet;
    bool corrupt;
    std::int32_t code;
};

// Throws away the unsaved changes of one code: the code and what was computed from it are read again.
class VReloadParameterAction : public VAction
{
public:
    VReloadParameterAction(std::shared_ptr<VDataSet> dataSet, std::int32_t code, bool confirm,
                           const std::wstring& confirmation, const std::wstring& name);
    bool IsEnabled() const override;
    bool NeedsConfirmation() const override { return confirm; }
    std::wstring GetConfirmationText() const override { return confirmation; }
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
    bool confirm;
    std::wstring confirmation;
};

// The zero corrections: each adds one amount to every value of the corrected parameter and records it in the
// history. Their constructors load what they use; built without a data set (or a selection where one is used) an
// action stays disabled.

// The mean over the selected stretch becomes the constant.
class VAlignParameter : public VAction
{
public:
    VAlignParameter(std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VDataSet> dataSet, std::int32_t code,
                    double constant, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
    double constant;
};

// The mean over the selected stretch becomes that of the reference parameter.
class VAlignParameterMean : public VAction
{
public:
    VAlignParameterMean(std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VDataSet> dataSet,
                        std::int32_t reference, std::int32_t corrected, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VSelectionInfo> selection;
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t reference;
    std::int32_t corrected;
};

// The mean over the straights of the curve marking becomes that of the reference parameter.
class VAlignParameterMeanOnLines : public VAction
{
public:
    VAlignParameterMeanOnLines(std::shared_ptr<VDataSet> dataSet, std::int32_t reference, std::int32_t corrected,
                               const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t reference;
    std::int32_t corrected;
};

// The parameter is brought to the passport values of the check sections of its kind that the ride passes.
class VAlignParameterMeanOnCheckSections : public VAction
{
public:
    // More frames than this must lie in check sections.
    static constexpr std::uint64_t MIN_FRAMES = 100;

    VAlignParameterMeanOnCheckSections(std::shared_ptr<VDataSet> dataSet, std::int32_t code, const std::wstring& name);
    bool IsEnabled() const override;
    void Execute() override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};
