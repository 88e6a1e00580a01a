#pragma once

// The commands that create, walk through, edit and discard the curve marking of a ride: either the measured
// marking (CURVE_MARKS) or the model curves (MODEL_CURVES), chosen by the code given at construction. The
// actions decide and order; the marks and the marking algorithms belong to the curve list and the data set.
// Every constructor refuses a missing data set (the null-pointer error).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "calclib/situation/VCurveRide.h"
#include "grlib/drawing/VAction.h"

class VAUIProgressDialog;
class VCurve;
class VCurveList;
class VDataSet;
class VDrawing;
class VIBDatabase;
class VProgressInterface;

// The curve list of one code of a ride, with the steps that bring what is derived from the marks up to date.
class VCurveMarking
{
public:
    VCurveMarking(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

    VDataSet& GetDataSet() const { return *dataSet; }
    std::int32_t GetCode() const { return code; }
    // Any code but CURVE_MARKS and MODEL_CURVES throws "Некорректный код параметра".
    VCurveList& GetList() const;
    // Null when no curve is active.
    VCurve* GetActive() const;
    // 1 for the model curves, 0 for the measured marking.
    int GetKind() const;
    // The plan elements around the frame; the model Anp follows the model curves.
    void UpdateAround(std::uint64_t frame) const;
    void ResetModels() const;
    // The level difference of the marking over the whole ride.
    void RebuildDerived() const;
    // What the fitting of the list's curves reads of the ride.
    VCurveRide GetRide() const;
    // Runs an edit of the curve; when it throws, the curve gets its marks back and what was computed from them is
    // dropped, so that a failed edit leaves the marking as it was. An undo snapshot the edit took stays: undoing it
    // gives the same marks.
    static void EditWithRollback(VCurve& curve, const std::function<void()>& edit);

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};

// Accepts the active curve and shows the next one in the middle of the page (after the last the first).
class VActivateNextCurve : public VAction
{
public:
    // A missing drawing is refused too; the drawing owns the action and is not owned by it.
    VActivateNextCurve(std::shared_ptr<VDataSet> dataSet, VDrawing* drawing, const std::wstring& name,
                       std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    VDrawing* drawing;
};

// Accepts the marking of the active curve: no curve is active afterwards unless its marks are broken.
class VApplyActiveCurve : public VAction
{
public:
    VApplyActiveCurve(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};

class VDeleteActiveCurveAction : public VAction
{
public:
    VDeleteActiveCurveAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Разметка кривой будет удалена. Продолжить?"; }
    void Execute() override;

private:
    VCurveMarking marking;
};

// Deletes every curve of the list and the sections declared incomplete curves; exits to side tracks stay.
class VDeleteAllCurvesAction : public VAction
{
public:
    VDeleteAllCurvesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Разметка всех кривых будет удалена. Продолжить?"; }
    void Execute() override;

private:
    VCurveMarking marking;
};

// Normalises the active curve (ends 0, each circular part its mean value, fitted to the course). A failure
// midway gives the curve back its marks.
class VNormalizeCurve : public VAction
{
public:
    VNormalizeCurve(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};

// Moves the plan marks of the active curve to the least plan offset. A failure midway gives the curve back its
// marks.
class VOptimizeCurve : public VAction
{
public:
    VOptimizeCurve(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};

// Undoes one step of the edits of the active curve.
class VRestoreMarks : public VAction
{
public:
    VRestoreMarks(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
};

// Optimises every curve of the list.
class VOptimizeCurvesAction : public VAction
{
public:
    // The progress callback may be absent: the optimisation then runs without a display.
    VOptimizeCurvesAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIProgressDialog> progress,
                          const std::wstring& name, std::int32_t code);
    bool IsEnabled() const override;
    void Execute() override;

private:
    VCurveMarking marking;
    std::shared_ptr<VAUIProgressDialog> progress;
};

// The base of the actions that replace the whole marking by a new one, after the user's confirmation; the
// data set puts the curves back as they were when the marking fails or is cancelled.
class VRemarkCurvesAction : public VAction
{
public:
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Существующая разметка будет удалена. Продолжить?"; }
    void Execute() override;

protected:
    // A missing progress callback is refused.
    VRemarkCurvesAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIProgressDialog> progress,
                        const std::wstring& name, std::int32_t code);
    virtual void Remark(const VCurveMarking& marking, VProgressInterface& display) = 0;

private:
    VCurveMarking marking;
    std::shared_ptr<VAUIProgressDialog> progress;
};

// Searches the ride for curves and optimises each.
class VAutomarkCurvesAction : public VRemarkCurvesAction
{
public:
    VAutomarkCurvesAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIProgressDialog> progress,
                          const std::wstring& name, std::int32_t code)
        : VRemarkCurvesAction(std::move(dataSet), std::move(progress), name, code)
    {
    }

protected:
    void Remark(const VCurveMarking& marking, VProgressInterface& display) override;
};

// A curve for every passport curve of the ride.
class VTransferAprinfoCurvesAction : public VRemarkCurvesAction
{
public:
    VTransferAprinfoCurvesAction(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VAUIProgressDialog> progress,
                                 const std::wstring& name, std::int32_t code)
        : VRemarkCurvesAction(std::move(dataSet), std::move(progress), name, code)
    {
    }

protected:
    void Remark(const VCurveMarking& marking, VProgressInterface& display) override;
};

// A curve for every curve of the plan and level zero lines, optimised.
class VTransferZerolinesCurvesAction : public VRemarkCurvesAction
{
public:
    // The database is the drawing's; the zero lines are read from the ride, so it is only required, not kept.
    VTransferZerolinesCurvesAction(std::shared_ptr<VDataSet> dataSet, boost::shared_ptr<VIBDatabase> database,
                                   std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name,
                                   std::int32_t code);

protected:
    void Remark(const VCurveMarking& marking, VProgressInterface& display) override;
};

// Replaces the list by copies of the curves of the other list (the model curves for the measured marking and
// the other way round).
class VCopyCurvesAction : public VAction
{
public:
    VCopyCurvesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code);
    bool NeedsConfirmation() const override { return true; }
    std::wstring GetConfirmationText() const override { return L"Существующая разметка будет удалена. Продолжить?"; }
    void Execute() override;

private:
    VCurveMarking marking;
};
