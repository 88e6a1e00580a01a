/*
 * Sets, shifts or aligns the level marks of curves held in a marked list. An Execute takes the
 * curve from its VCurveMarking, with the ride where the calculation needs it, changes the marks,
 * resets the curve's calc and ends in LevelChanged. The edits of one curve go through
 * EditWithRollback, except VChangeLevelAction, which relies on LowerLevel; the run over the whole
 * list keeps its own copies to restore.
 */
#include "grlib/actions/VLevelActions.h"

#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurveList.h"

namespace
{
void Apply(VLevelRule rule, VCurve& curve, VCurveRide& ride)
{
    switch (rule)
    {
    case VLevelRule::Fact:
        curve.SetFactLevel(ride);
        break;
    case VLevelRule::Optimal:
        curve.FindOptimalLevel(ride);
        break;
    case VLevelRule::Rational:
        curve.FindRationalLevel(ride);
        break;
    }
    // The calc is reset once the marks are new, so that values worked out from the old marks are
    // not used again.
    curve.GetCalc().Reset();
}

// The refresh after the level marks of the list changed.
void LevelChanged(const VCurveMarking& marking)
{
    // The code is the marking's own: PRM_MODEL_CURVES for the two create actions, the
    // constructor's code for the others. The rebuild comes last, when the list is marked and the
    // models are reset.
    marking.GetDataSet().MarkChanged(marking.GetCode());
    marking.ResetModels();
    marking.RebuildDerived();
}

bool HasValidActiveLevel(const VCurveMarking& marking)
{
    const VCurve* curve = marking.GetActive();
    return curve != nullptr && curve->CheckLevelMarks(false);
}
} // namespace

VCreateLevelAction::VCreateLevelAction(std::shared_ptr<VDataSet> dataSet, VLevelRule rule, const std::wstring& name)
    : marking(std::move(dataSet), PRM_MODEL_CURVES), rule(rule)
{
    SetName(name);
}

bool VCreateLevelAction::IsEnabled() const
{
    return marking.GetActive() != nullptr;
}

void VCreateLevelAction::Execute()
{
    // Needs an active curve, which IsEnabled has to confirm first.
    VCurve& curve = *marking.GetActive();
    VCurveRide ride = marking.GetRide();
    VCurveMarking::EditWithRollback(curve, [&] { Apply(rule, curve, ride); });
    LevelChanged(marking);
}

VCreateLevelAllCurvesAction::VCreateLevelAllCurvesAction(std::shared_ptr<VDataSet> dataSet, VLevelRule rule,
                                                         const std::wstring& name)
    : marking(std::move(dataSet), PRM_MODEL_CURVES), rule(rule)
{
    SetName(name);
}

bool VCreateLevelAllCurvesAction::IsEnabled() const
{
    // This and VCreateLevelAction are never enabled together on one list: an active curve selects
    // the single action, no active curve selects this one.
    return marking.GetList().GetCount() > 0 && marking.GetActive() == nullptr;
}

void VCreateLevelAllCurvesAction::Execute()
{
    VCurveList& list = marking.GetList();
    VCurveRide ride = marking.GetRide();
    std::vector<VCurve> saved;
    try
    {
        for (std::uint64_t i = 0; i < list.GetCount(); ++i)
        {
            // The copy is taken before the rule runs, so the failing curve is among the saved
            // ones. If the third of five fails, saved holds three and the last two were not
            // touched.
            saved.push_back(list.GetItem(i));
            Apply(rule, list.GetItem(i), ride);
        }
    }
    catch (...)
    {
        // All or nothing: the curves done before the failing one get their marks back.
        for (std::size_t i = 0; i < saved.size(); ++i)
        {
            list.GetItem(i) = saved[i];
            list.GetItem(i).GetCalc().Reset();
        }
        // Leaving here skips LevelChanged, so a failed run does not mark the list as changed.
        throw;
    }
    LevelChanged(marking);
}

VChangeLevelAction::VChangeLevelAction(std::shared_ptr<VDataSet> dataSet, double amount, const std::wstring& name,
                                       std::int32_t code)
    : marking(std::move(dataSet), code), amount(amount)
{
    SetName(name);
}

bool VChangeLevelAction::IsEnabled() const
{
    return HasValidActiveLevel(marking);
}

void VChangeLevelAction::Execute()
{
    // An amount of +5 is passed as LowerLevel(-5), which raises by 5 mm.
    VCurve& curve = *marking.GetActive();
    // Lowering by the negated amount restores both the marks and the undo snapshots when the result is invalid.
    curve.LowerLevel(-amount);
    curve.GetCalc().Reset();
    LevelChanged(marking);
}

VEqualizeLevel::VEqualizeLevel(std::shared_ptr<VDataSet> dataSet, const std::wstring& name, std::int32_t code)
    : marking(std::move(dataSet), code)
{
    SetName(name);
}

bool VEqualizeLevel::IsEnabled() const
{
    return HasValidActiveLevel(marking);
}

void VEqualizeLevel::Execute()
{
    VCurve* curve = marking.GetActive();
    if (curve == nullptr)
        return;
    VCurveRide ride = marking.GetRide();
    VCurveMarking::EditWithRollback(*curve,
                                    [&]
                                    {
                                        // The marks are remembered before the edit, so the
                                        // snapshot holds the ones being replaced.
                                        curve->RememberMarks();
                                        curve->EqualizeLevel(ride);
                                        curve->GetCalc().Reset();
                                    });
    LevelChanged(marking);
}

VFixLevelCoordinates::VFixLevelCoordinates(std::shared_ptr<VDataSet> dataSet, bool all, const std::wstring& name,
                                           std::int32_t code)
    : marking(std::move(dataSet), code), all(all)
{
    SetName(name);
}

bool VFixLevelCoordinates::IsEnabled() const
{
    return marking.GetActive() != nullptr;
}

void VFixLevelCoordinates::Execute()
{
    VCurve* curve = marking.GetActive();
    if (curve == nullptr)
        return;
    VCurveRide ride = marking.GetRide();
    VCurveMarking::EditWithRollback(*curve,
                                    [&]
                                    {
                                        curve->RememberMarks();
                                        // Alignment pairs level marks with plan marks, so
                                        // differing counts, such as 4 against 8, first have the
                                        // level marks rebuilt from the plan.
                                        if (curve->GetLevelMarks().size() != curve->GetPlanMarks().size())
                                            curve->LevelMarksFromPlan(ride);
                                        curve->AlignLevelMarks(ride, all);
                                        curve->GetCalc().Reset();
                                    });
    LevelChanged(marking);
}
