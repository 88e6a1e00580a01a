/*
 * Carries out the commands on the curve marks of a ride, for the curve list that a parameter code
 * selects. Each command holds a VCurveMarking, which finds the list and its active curve afresh at
 * every call and passes changes on to what is built from the marks. Commands on one curve edit it,
 * reset its calculation, mark the parameter changed and then update the plan elements and models;
 * commands on the whole list hand the work to the data set. Several Execute methods dereference
 * the active curve untested, so IsEnabled must have answered true just before.
 */
#include "grlib/actions/VCurveActions.h"

#include <algorithm>
#include <optional>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/actions/VProgressAdapter.h"
#include "grlib/drawing/VDrawing.h"

namespace
{
std::shared_ptr<VDataSet> Required(std::shared_ptr<VDataSet> dataSet)
{
    if (!dataSet)
        NULL_POINTER_ERROR;
    return dataSet;
}

// An active curve whose marks are complete: plan and level valid, as many of each, levels within the limits.
bool HasConsistentActive(const VCurveMarking& marking)
{
    const VCurve* curve = marking.GetActive();
    return curve != nullptr && curve->CheckMarksConsistent(false);
}

// Goes by the plan marks alone, so normalising and optimising do not wait for the level marks that
// HasConsistentActive also asks for.
bool HasValidActivePlan(const VCurveMarking& marking)
{
    const VCurve* curve = marking.GetActive();
    return curve != nullptr && curve->CheckPlanMarks(false);
}

// The curve must have at least two plan marks; index 1 is the second, counted from 0.
std::uint64_t SecondPlanFrame(const VCurve& curve)
{
    return curve.GetPlanMarks().at(1).index;
}
} // namespace

VCurveMarking::VCurveMarking(std::shared_ptr<VDataSet> dataSet, std::int32_t code)
    : dataSet(Required(std::move(dataSet))), code(code)
{
}

VCurveList& VCurveMarking::GetList() const
{
    return dataSet->GetCurveList(code);
}

// An index at or past the count means that no curve is active: with 3 curves, index 2 gives the
// last one and index 3 gives null. The pointer leads into the list, which keeps the curve, so it
// must not be used after the curve is deleted.
VCurve* VCurveMarking::GetActive() const
{
    VCurveList& list = GetList();
    const std::uint64_t active = list.GetActiveIndex();
    return active < list.GetCount() ? &list.GetItem(active) : nullptr;
}

// The number by which the data set tells the two sets of derived data apart: 1 for the model
// curves, 0 for any other code.
int VCurveMarking::GetKind() const
{
    return code == PRM_MODEL_CURVES ? 1 : 0;
}

void VCurveMarking::UpdateAround(std::uint64_t frame) const
{
    dataSet->UpdatePlanElemList(frame, GetKind());
}

// Only the model curves have an effect on these models; for other codes the call does nothing, so
// commands can make it without a test.
void VCurveMarking::ResetModels() const
{
    if (code == PRM_MODEL_CURVES)
        dataSet->ResetAnpModels();
}

void VCurveMarking::RebuildDerived() const
{
    dataSet->UpdateDiffLevel(GetKind());
}

// Gathers the ride's lists that Normalize and Optimize work with. It is built anew for each edit.
VCurveRide VCurveMarking::GetRide() const
{
    return VCurveRide(*dataSet, GetList(), dataSet->GetSidewayList(), dataSet->GetLineMarkList());
}

// Runs an edit that may throw halfway through the marks. The copy is taken before the edit and put
// back on any exception, which then passes on to the caller, so the lines after this call run only
// when the edit succeeded.
void VCurveMarking::EditWithRollback(VCurve& curve, const std::function<void()>& edit)
{
    const VCurve saved(curve);
    try
    {
        edit();
    }
    catch (...)
    {
        curve = saved;
        // The reset follows the copying back, so that no result calculated from the abandoned
        // marks is used with the old ones.
        curve.GetCalc().Reset();
        throw;
    }
}

VActivateNextCurve::VActivateNextCurve(std::shared_ptr<VDataSet> dataSet, VDrawing* drawing, const std::wstring& name,
                                       std::int32_t code)
    : marking(std::move(dataSet), code), drawing(drawing)
{
    if (drawing == nullptr)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VActivateNextCurve::IsEnabled() const
{
    return HasConsistentActive(marking);
}

void VActivateNextCurve::Execute()
{
    VCurveList& list = marking.GetList();
    // Read before the release, as the list has no active curve to ask about after it.
    const std::uint64_t active = list.GetActiveIndex();
    list.ReleaseActiveCurve();
    // Goes round at the end: with 3 curves, 0 leads to 1 and 2 leads back to 0. A single curve is
    // followed by itself.
    const std::uint64_t next = active + 1 < list.GetCount() ? active + 1 : 0;
    list.SetActiveCurve(next);
    const VCurve& curve = list.GetItem(next);
    const VAbsCoordData& coordinates = marking.GetDataSet().GetAbsCoord();
    const double centre = (coordinates.GetItem(curve.GetPlanMarks().at(0).index) +
                           coordinates.GetItem(curve.GetPlanMarks().back().index)) *
                          0.5;
    // Puts the middle of the curve in the middle of the page, but not left of the drawing's start.
    // For a centre at 1000 and a page of 400 the left edge is 800; if the drawing starts at 900,
    // it is 900.
    drawing->ScrollTo(std::max(drawing->GetMinX(), centre - 0.5 * drawing->GetPageLength()));
}

VApplyActiveCurve::VApplyActiveCurve(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VApplyActiveCurve::IsEnabled() const
{
    return HasConsistentActive(marking);
}

void VApplyActiveCurve::Execute()
{
    // The marks are already in the list while they are edited, so applying them is only letting go
    // of the active curve.
    marking.GetList().ReleaseActiveCurve();
}

VDeleteActiveCurveAction::VDeleteActiveCurveAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name,
                                                   std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VDeleteActiveCurveAction::IsEnabled() const
{
    return marking.GetActive() != nullptr;
}

void VDeleteActiveCurveAction::Execute()
{
    const VCurve& curve = *marking.GetActive();
    // The frame is taken before the deletion, because the reference to the curve is dead after it.
    // A curve without plan marks is placed by its first level mark, so it must have at least one
    // mark of either sort.
    const std::uint64_t frame =
        curve.GetPlanMarks().empty() ? curve.GetLevelMarks().at(0).index : curve.GetPlanMarks().front().index;
    marking.GetList().DeleteActive();
    marking.GetDataSet().MarkChanged(marking.GetCode());
    // The curve has to be out of the list by now, so that the elements around its old place are
    // built without it.
    marking.UpdateAround(frame);
    marking.ResetModels();
    marking.RebuildDerived();
}

VDeleteAllCurvesAction::VDeleteAllCurvesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name,
                                               std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VDeleteAllCurvesAction::IsEnabled() const
{
    return marking.GetList().GetCount() > 0;
}

void VDeleteAllCurvesAction::Execute()
{
    VDataSet& dataSet = marking.GetDataSet();
    // No curve may stay active while the list is emptied.
    marking.GetList().ReleaseActiveCurve();
    // The incomplete curves go with the curves; the sideways are then saved with the ride.
    if (dataSet.GetSidewayList().RemoveKind(SIDEWAY_CURVE_HALF) > 0)
        dataSet.MarkChanged(PRM_SIDEWAYS);
    dataSet.DeleteAllCurves(marking.GetCode());
}

VNormalizeCurve::VNormalizeCurve(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VNormalizeCurve::IsEnabled() const
{
    return HasValidActivePlan(marking);
}

void VNormalizeCurve::Execute()
{
    VDataSet& dataSet = marking.GetDataSet();
    VCurve& curve = *marking.GetActive();
    VCurveMarking::EditWithRollback(curve,
                                    [&]
                                    {
                                        // Saved before the marks move, as these are what
                                        // VRestoreMarks brings back.
                                        curve.RememberMarks();
                                        VCurveRide ride = marking.GetRide();
                                        curve.Normalize(ride);
                                        // The earlier calculation belongs to the old marks.
                                        curve.GetCalc().Reset();
                                        dataSet.MarkChanged(marking.GetCode());
                                        // Normalising can move the whole plan, so the elements are
                                        // updated around every plan mark at its new frame.
                                        for (const VCurveMark& mark : curve.GetPlanMarks())
                                            marking.UpdateAround(mark.index);
                                    });
    // Reached only after a successful edit; an exception has left the method by now.
    marking.ResetModels();
    marking.RebuildDerived();
}

VOptimizeCurve::VOptimizeCurve(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VOptimizeCurve::IsEnabled() const
{
    return HasValidActivePlan(marking);
}

void VOptimizeCurve::Execute()
{
    VDataSet& dataSet = marking.GetDataSet();
    VCurve& curve = *marking.GetActive();
    VCurveMarking::EditWithRollback(curve,
                                    [&]
                                    {
                                        curve.RememberMarks();
                                        VCurveRide ride = marking.GetRide();
                                        curve.Optimize(ride);
                                        curve.GetCalc().Reset();
                                        // Uses the frame of the second plan mark as it stands
                                        // after the optimisation, inside the edit, so that a
                                        // failure here also puts the old marks back.
                                        marking.UpdateAround(SecondPlanFrame(curve));
                                    });
    // Stands after the edit, so an optimisation that threw does not mark the curves as changed.
    dataSet.MarkChanged(marking.GetCode());
    marking.ResetModels();
}

VRestoreMarks::VRestoreMarks(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VRestoreMarks::IsEnabled() const
{
    const VCurve* curve = marking.GetActive();
    // Offers the command only when an earlier normalising or optimising has left marks to return
    // to.
    return curve != nullptr && !curve->HasNoSavedMarks();
}

void VRestoreMarks::Execute()
{
    VCurve& curve = *marking.GetActive();
    curve.RestoreMarks();
    curve.GetCalc().Reset();
    // The frame is read after the restoring, so the update is made where the mark is now.
    marking.UpdateAround(SecondPlanFrame(curve));
    marking.GetDataSet().MarkChanged(marking.GetCode());
    marking.ResetModels();
}

VOptimizeCurvesAction::VOptimizeCurvesAction(std::shared_ptr<VDataSet> dataSet,
                                             std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name,
                                             std::int32_t code)
    : marking(std::move(dataSet), code), progress(std::move(progress))
{
    SetName(name);
}

bool VOptimizeCurvesAction::IsEnabled() const
{
    return marking.GetList().GetCount() > 0;
}

void VOptimizeCurvesAction::Execute()
{
    // The display exists only when there is a dialog; without one the data set gets a null pointer
    // and the work runs without showing progress. Being declared out here, it outlives the call
    // that uses it.
    std::optional<VProgressAdapter> display;
    if (progress)
        display.emplace(*progress, GetName());
    marking.GetDataSet().OptimizeCurves(display ? &*display : nullptr, marking.GetCode());
    marking.GetDataSet().MarkChanged(marking.GetCode());
}

VRemarkCurvesAction::VRemarkCurvesAction(std::shared_ptr<VDataSet> dataSet,
                                         std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name,
                                         std::int32_t code)
    : marking(std::move(dataSet), code), progress(std::move(progress))
{
    // Unlike the optimising of all curves, marking anew cannot do without the dialog, as Execute
    // dereferences it.
    if (!this->progress)
        NULL_POINTER_ERROR;
    SetName(name);
}

// The frame shared by the commands that mark all curves anew: the active curve is released first,
// then the derived class's Remark chooses the source of the marks. The display lives on this
// stack, so Remark must not keep it.
void VRemarkCurvesAction::Execute()
{
    marking.GetList().ReleaseActiveCurve();
    VProgressAdapter display(*progress, GetName());
    Remark(marking, display);
}

// Takes the marks from the data set's automatic marking.
void VAutomarkCurvesAction::Remark(const VCurveMarking& marking, VProgressInterface& display)
{
    marking.GetDataSet().AutomarkCurves(&display, marking.GetCode());
}

// Takes the marks from the passport instead of from the automatic marking.
void VTransferAprinfoCurvesAction::Remark(const VCurveMarking& marking, VProgressInterface& display)
{
    marking.GetDataSet().MarkCurvesByPassport(&display, marking.GetCode());
}

VTransferZerolinesCurvesAction::VTransferZerolinesCurvesAction(std::shared_ptr<VDataSet> dataSet,
                                                               boost::shared_ptr<VIBDatabase> database,
                                                               std::shared_ptr<VAUIProgressDialog> progress,
                                                               const std::wstring& name, std::int32_t code)
    : VRemarkCurvesAction(std::move(dataSet), std::move(progress), name, code)
{
    if (!database)
        NULL_POINTER_ERROR;
}

void VTransferZerolinesCurvesAction::Remark(const VCurveMarking& marking, VProgressInterface& display)
{
    marking.GetDataSet().MarkCurvesByZeroLines(&display, marking.GetCode());
}

VCopyCurvesAction::VCopyCurvesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

void VCopyCurvesAction::Execute()
{
    // The code is passed on as it is; the data set decides from it what is copied where.
    marking.GetDataSet().CopyCurves(marking.GetCode());
}
