/*
 * Turns menu commands into calls on the ride's data set: each Execute works out one number, index
 * range or flag and leaves the change of the coordinate or course angle to the data set. The shift
 * and stretch commands have a fixed form and a form by the view, told apart by byView, and the
 * shift can also ask the user. IsEnabled checks that the parameters a command needs are loaded;
 * Execute does not repeat that check, so it is to be asked first.
 */
#include "grlib/actions/VCoordinateActions.h"

#include <algorithm>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
// Runs inside the initializer lists, so a missing data set is refused before the member is set and
// the methods can use it without a test.
std::shared_ptr<VDataSet> Required(std::shared_ptr<VDataSet> dataSet)
{
    if (!dataSet)
        NULL_POINTER_ERROR;
    return dataSet;
}

// The axes of a view action while they are there; a fixed action needs none.
bool ViewAvailable(bool byView, const std::weak_ptr<VAxes>& axes)
{
    return !byView || !axes.expired();
}
} // namespace

// The sign is kept in amount, which is then a direction and not metres; Execute multiplies it by
// the scale of the axes.
VShiftCoordinatesAction::VShiftCoordinatesAction(std::shared_ptr<VDataSet> dataSet, int sign,
                                                 const std::shared_ptr<VAxes>& axes, const std::wstring& name)
    : dataSet(Required(std::move(dataSet))), amount(sign), axes(axes), byView(true)
{
    if (!axes)
        NULL_POINTER_ERROR;
    SetName(name);
}

VShiftCoordinatesAction::VShiftCoordinatesAction(std::shared_ptr<VDataSet> dataSet, double amount,
                                                 const std::wstring& name)
    : dataSet(Required(std::move(dataSet))), amount(amount)
{
    SetName(name);
}

VShiftCoordinatesAction::VShiftCoordinatesAction(std::shared_ptr<VDataSet> dataSet,
                                                 std::shared_ptr<VAUIInputDialog> input, const std::wstring& name)
    : dataSet(Required(std::move(dataSet))), input(std::move(input))
{
    if (!this->input)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VShiftCoordinatesAction::IsEnabled() const
{
    return dataSet->IsLoaded(PRM_ABS_COORD) && ViewAvailable(byView, axes);
}

void VShiftCoordinatesAction::Execute()
{
    double shift = amount;
    // The dialog is asked for first, as that form leaves amount at 0 and byView false.
    if (input)
    {
        // A cancel is no shift at all: the coordinates are not even marked changed.
        if (!input->Show(GetName(), L"0"))
            return;
        shift = StringToDouble(input->GetValue());
    }
    else if (byView)
    {
        // The axes may go between IsEnabled and this call; the lock keeps them alive while the
        // scale is read, and without them nothing is shifted.
        const auto target = axes.lock();
        if (!target)
            return;
        // With an x scale of 500 and a sign of -1 the shift is 500 * -1 / 50 = -10 m.
        shift = target->GetScaleX() * amount / 50.0;
    }
    dataSet->ShiftCoordinates(shift);
}

VScaleCoordinatesAction::VScaleCoordinatesAction(std::shared_ptr<VDataSet> dataSet, int sign,
                                                 const std::shared_ptr<VAxes>& axes, const std::wstring& name)
    : dataSet(Required(std::move(dataSet))), factor(sign), axes(axes), byView(true)
{
    if (!axes)
        NULL_POINTER_ERROR;
    SetName(name);
}

VScaleCoordinatesAction::VScaleCoordinatesAction(std::shared_ptr<VDataSet> dataSet, double factor,
                                                 const std::wstring& name)
    : dataSet(Required(std::move(dataSet))), factor(factor)
{
    SetName(name);
}

bool VScaleCoordinatesAction::IsEnabled() const
{
    return dataSet->IsLoaded(PRM_ABS_COORD) && ViewAvailable(byView, axes);
}

void VScaleCoordinatesAction::Execute()
{
    if (!byView)
    {
        // A fixed factor is already in metres per 1000 frames and needs no view.
        dataSet->ScaleCoordinates(factor);
        return;
    }
    const auto target = axes.lock();
    if (!target)
        return;
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    const std::uint64_t middle = coordinates.FindIndex((target->GetMinX() + target->GetMaxX()) * 0.5, VClamp::On);
    // Frame 0 never moves, so a view centred on it gives no stretch to apply.
    if (middle >= coordinates.GetCount() || middle == 0)
        return;
    // Frame n moves by factor * n / 1000, so dividing by the middle frame makes the movement there
    // independent of its number. With a scale of 500, sign 1 and middle frame 20000 the factor is
    // 500 * 100 / 20000 = 2.5, which moves that frame by 2.5 * 20 = 50 m, a tenth of the scale.
    dataSet->ScaleCoordinates(target->GetScaleX() * factor * 100.0 / static_cast<double>(middle));
}

VAlignCoordinatesAction::VAlignCoordinatesAction(std::shared_ptr<VDataSet> dataSet, const std::wstring& name)
    : dataSet(Required(std::move(dataSet)))
{
    SetName(name);
}

bool VAlignCoordinatesAction::IsEnabled() const
{
    return dataSet->IsLoaded(PRM_ABS_COORD);
}

void VAlignCoordinatesAction::Execute()
{
    dataSet->AlignCoordinates();
}

VAutocorrectionAction::VAutocorrectionAction(std::shared_ptr<VDataSet> dataSet)
    : VAutocorrectionAction(std::move(dataSet), true)
{
}

// The derived nonlinear command comes in here with linear false; the public constructor passes
// true. Name, enabling and execution are shared.
VAutocorrectionAction::VAutocorrectionAction(std::shared_ptr<VDataSet> dataSet, bool linear)
    : dataSet(Required(std::move(dataSet))), linear(linear)
{
    SetName(L"Автоматическая коррекция координаты по маркерам");
}

bool VAutocorrectionAction::IsEnabled() const
{
    return dataSet->HasWayMarkerCorrection();
}

void VAutocorrectionAction::Execute()
{
    dataSet->CorrectCoordByMarkers(linear);
}

VFixCourseDeviation::VFixCourseDeviation(std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VDataSet> dataSet,
                                         const std::wstring& name)
{
    SetName(name);
    // Both members stay null together here, which IsEnabled tests before it uses either.
    if (!selection || !dataSet)
        return;
    this->selection = std::move(selection);
    this->dataSet = std::move(dataSet);
    // The results of the two loads are not kept; IsEnabled asks the data set whether both
    // parameters are there.
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(PRM_KURS);
}

bool VFixCourseDeviation::IsEnabled() const
{
    return selection && dataSet && selection->SpanAtLeastOne() && dataSet->IsLoaded(PRM_KURS) &&
           dataSet->IsLoaded(PRM_ABS_COORD);
}

void VFixCourseDeviation::Execute()
{
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    std::uint64_t first = coordinates.FindIndex(selection->GetStartX(), VClamp::On);
    std::uint64_t last = coordinates.FindIndex(selection->GetEndX(), VClamp::On);
    // The start of the selection can fall on the later frame: 900 and 400 become 400 and 900, so
    // the line is fitted over a range in rising order.
    if (first > last)
        std::swap(first, last);
    dataSet->FixCourseDeviation(dataSet->GetParameter(PRM_KURS).GetLineEquation(first, last, coordinates));
}
