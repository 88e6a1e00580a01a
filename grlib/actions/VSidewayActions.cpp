/*
 * Moves a stretch of the ride between the selection and the sideway provider, in either direction.
 * Both objects are shared with the rest of the drawing, and a section is described by its start
 * and length while a selection has two ends. In both directions the source is removed only after
 * its coordinates have been read.
 */
#include "grlib/actions/VSidewayActions.h"

#include <cmath>

#include "baselib/strlib/VException.h"
#include "grlib/providers/VSelectionInfo.h"
#include "grlib/providers/VSidewayData.h"

VSelectionToSideway::VSelectionToSideway(std::shared_ptr<VSidewayData> sideways,
                                         std::shared_ptr<VSelectionInfo> selection, std::int32_t kind,
                                         const std::wstring& name)
    : sideways(std::move(sideways)), selection(std::move(selection)), kind(kind)
{
    // The parameters of the same names have been moved from and are empty by now, so the test has
    // to go through the members.
    if (!this->sideways || !this->selection)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VSelectionToSideway::IsEnabled() const
{
    return selection->SpanAtLeastOne();
}

void VSelectionToSideway::Execute()
{
    // The selection may run either way: from 120 to 100 it gives a start of 100 and a length of
    // 20.
    const double start = std::min(selection->GetStartX(), selection->GetEndX());
    const double length = std::fabs(selection->GetEndX() - selection->GetStartX());
    sideways->InsertPoint(0, start, 0, length, 0, L"", static_cast<std::uint64_t>(kind));
    selection->Clear();
}

VSidewayToSelection::VSidewayToSelection(std::shared_ptr<VSidewayData> sideways,
                                         std::shared_ptr<VSelectionInfo> selection, const std::wstring& name)
{
    // Both members stay null if either argument is missing, so IsEnabled needs to test only the
    // provider.
    if (!sideways || !selection)
        return;
    this->sideways = std::move(sideways);
    this->selection = std::move(selection);
    SetName(name);
}

bool VSidewayToSelection::IsEnabled() const
{
    return sideways && sideways->IsActive() && sideways->GetCurrent() < sideways->GetCount();
}

bool VSidewayToSelection::ProcessEvent(VEvent& event)
{
    if (!IsEnabled() || event.GetKind() != EVENT_MOUSE_LEFT_DOWN)
        return false;
    Execute();
    return true;
}

void VSidewayToSelection::Execute()
{
    const std::uint64_t current = sideways->GetCurrent();
    const double x = sideways->GetX(current);
    const double length = sideways->GetSizeX(current);
    selection->Clear();
    selection->SetStart(x, 0);
    selection->SetEnd(x + length, 0);
    sideways->DeletePoint(current);
    // The old index must not stay current after the deletion, or the action could go on to act on
    // a different section.
    sideways->SetCurrent(PROVIDER_NO_INDEX);
}
