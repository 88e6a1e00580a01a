/*
 * Corrects the stored values of a ride's parameters or flags them as corrupt. The shift, reverse,
 * swap, corrupt and reload actions work on the data set directly, and their constructors refuse a
 * missing one; the VAlign actions accept missing parts and then stay disabled. Those work out one
 * offset, the wanted level less the present one, and pass it to ZeroCorrection with a text on its
 * origin. Selected stretches become frame numbers through SelectedFrames, which needs the ride's
 * coordinates. IsEnabled is to be asked before Execute.
 */
#include "grlib/actions/VParameterCorrectionActions.h"

#include <algorithm>
#include <boost/format.hpp>
#include <stdexcept>
#include <utility>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VWindowStatistics.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
std::shared_ptr<VDataSet> Required(std::shared_ptr<VDataSet> dataSet)
{
    if (!dataSet)
        NULL_POINTER_ERROR;
    return dataSet;
}

bool IsActiveGraph(const std::weak_ptr<VAxes>& axes)
{
    // The lock holds the axes alive between the test and the call; a graph already destroyed
    // counts as inactive.
    const auto target = axes.lock();
    return target && target->IsActive();
}

bool IsUsable(const std::shared_ptr<VSelectionInfo>& selection)
{
    return selection && selection->SpanAtLeastOne();
}

// The first and last selected frame.
std::pair<std::uint64_t, std::uint64_t> SelectedFrames(const VSelectionInfo& selection, VDataSet& dataSet)
{
    const VAbsCoordData& coordinates = dataSet.GetAbsCoord();
    const std::uint64_t a = coordinates.FindIndex(selection.GetStartX(), VClamp::On);
    const std::uint64_t b = coordinates.FindIndex(selection.GetEndX(), VClamp::On);
    // std::minmax returns references to a and b, and the declared return type copies the numbers
    // out before these locals end; with auto they would dangle. Frames 80 and 20 come back as 20
    // and 80, both belonging to the selection.
    return std::minmax(a, b);
}

bool IsGapCode(std::int32_t code)
{
    switch (code)
    {
    case PRM_ZAZOR_LEFT:
    case PRM_ZAZOR_RIGHT:
    case PRM_MAG_ZAZOR_LEFT:
    case PRM_MAG_ZAZOR_RIGHT:
    case PRM_PPR_ZAZOR_LEFT:
    case PRM_PPR_ZAZOR_RIGHT:
    case PRM_RA_ZAZOR_LEFT:
    case PRM_RA_ZAZOR_RIGHT:
        return true;
    default:
        return false;
    }
}

bool IsRailLengthCode(std::int32_t code)
{
    return code == PRM_RAIL_LEN_LEFT || code == PRM_RAIL_LEN_RIGHT;
}

bool IsBeaconCode(std::int32_t code)
{
    return code == PRM_BEACONS_LEFT || code == PRM_BEACONS_RIGHT;
}

// Both ends count as inside. The std::cmp functions compare by value whatever the signedness, so a
// negative index falls below the range instead of wrapping to a huge number.
template <typename List> bool InRange(const List& item, std::pair<std::uint64_t, std::uint64_t> frames)
{
    return std::cmp_greater_equal(item.index, frames.first) && std::cmp_less_equal(item.index, frames.second);
}

// A parameter without a mask gives 0, which leaves the loops over its frames nothing to visit.
std::uint64_t MaskSize(const VParameter& parameter)
{
    return parameter.GetMask() ? parameter.GetMask()->size() : 0;
}

// Loads every code; whether all of them are there.
bool LoadAll(VDataSet& dataSet, std::initializer_list<std::int32_t> codes)
{
    bool all = true;
    // Load stands before the && so that one failure does not stop the later codes from being
    // loaded.
    for (std::int32_t code : codes)
        all = dataSet.Load(code) && all;
    return all;
}

// The format must use %1% and no further argument, since boost::format throws when the values fed
// to it do not match.
std::wstring Quoted(const std::wstring& format, const std::wstring& value)
{
    return (boost::wformat(format) % value).str();
}
} // namespace

VShiftParameterAction::VShiftParameterAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                                             std::int32_t code, double step, const std::wstring& name)
    : axes(axes), dataSet(Required(std::move(dataSet))), code(code), step(step)
{
    SetName(name);
}

bool VShiftParameterAction::IsEnabled() const
{
    return IsActiveGraph(axes) && dataSet->IsLoaded(code);
}

void VShiftParameterAction::Execute()
{
    dataSet->GetParameter(code).AddToValues(static_cast<float>(step));
    dataSet->MarkChanged(code);
}

VReverseParameterAction::VReverseParameterAction(std::shared_ptr<VDataSet> dataSet, std::int32_t code,
                                                 const std::wstring& name)
    : dataSet(Required(std::move(dataSet))), code(code)
{
    SetName(name);
}

bool VReverseParameterAction::IsEnabled() const
{
    return dataSet->IsLoaded(code);
}

void VReverseParameterAction::Execute()
{
    dataSet->GetParameter(code).ReverseValues();
    dataSet->MarkChanged(code);
}

VSwapParametersAction::VSwapParametersAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                                             std::int32_t first, std::int32_t second, const std::wstring& name)
    : axes(axes), dataSet(Required(std::move(dataSet))), first(first), second(second),
      confirmation((boost::wformat(L"Переставить местами параметры %1% и %2%?") % GetParameterDisplayName(first) %
                    GetParameterDisplayName(second))
                       .str())
{
    SetName(name);
}

bool VSwapParametersAction::IsEnabled() const
{
    return IsActiveGraph(axes) && dataSet->IsLoaded(first) && dataSet->IsLoaded(second);
}

void VSwapParametersAction::Execute()
{
    dataSet->SwapParameters(first, second);
}

// One action serves both directions: corrupt is the state it sets, true to flag what is selected
// and false to clear it. Where the flags live depends on the code: in the items of a gap or beacon
// list, or in the parameter's mask.
VCorruptParameterAction::VCorruptParameterAction(std::shared_ptr<VSelectionInfo> selection,
                                                 std::shared_ptr<VDataSet> dataSet, bool corrupt, std::int32_t code,
                                                 const std::wstring& name)
    : selection(std::move(selection)), dataSet(Required(std::move(dataSet))), corrupt(corrupt), code(code)
{
    if (!this->selection)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VCorruptParameterAction::IsEnabled() const
{
    if (!IsUsable(selection) || !dataSet->IsLoaded(code))
        return false;
    // For these codes the items are not looked at, so the action is offered even when the
    // selection holds none or they already have the wanted state.
    if (IsRailLengthCode(code) || IsBeaconCode(code))
        return true;
    const auto frames = SelectedFrames(*selection, *dataSet);
    if (IsGapCode(code))
    {
        // A single gap in range with the other state is enough. The number in corrupt is turned
        // into a bool first, so that a nonzero value other than 1 also counts as flagged.
        const VZazorList& gaps = dataSet->GetZazorList(code);
        for (std::uint64_t i = 0; i < gaps.GetCount(); ++i)
            if (InRange(gaps.GetItem(i), frames) && (gaps.GetItem(i).corrupt != 0) != corrupt)
                return true;
        return false;
    }
    const VParameter& parameter = dataSet->GetParameter(code);
    // The end is exclusive and kept within the mask: frames 10 to 20 with a mask of 15 visit 10 to
    // 14. Without a mask nothing differs and the action stays disabled.
    const std::uint64_t last = std::min(frames.second + 1, MaskSize(parameter));
    for (std::uint64_t i = frames.first; i < last; ++i)
        if (parameter.IsCorrupt(i) != corrupt)
            return true;
    return false;
}

void VCorruptParameterAction::Execute()
{
    const auto frames = SelectedFrames(*selection, *dataSet);
    // Rail lengths are kept in the same kind of list as gaps, so one loop serves both.
    if (IsGapCode(code) || IsRailLengthCode(code))
    {
        VZazorList& gaps = dataSet->GetZazorList(code);
        for (std::uint64_t i = 0; i < gaps.GetCount(); ++i)
            if (InRange(gaps.GetItem(i), frames))
                gaps.GetItem(i).corrupt = corrupt ? 1 : 0;
        // The change is noted under the list's own code, unlike the mask branch at the end, which
        // notes PRM_CORRUPT.
        dataSet->MarkChanged(code);
        return;
    }
    if (IsBeaconCode(code))
    {
        VUgonList& beacons = dataSet->GetUgonList(code);
        for (std::uint64_t i = 0; i < beacons.GetCount(); ++i)
            if (InRange(beacons.GetItem(i), frames))
                beacons.GetItem(i).corrupt = corrupt;
        dataSet->MarkChanged(code);
        return;
    }
    if (!dataSet->IsLoaded(code))
        return;
    VParameter& parameter = dataSet->GetParameter(code);
    const std::uint64_t last = std::min(frames.second + 1, MaskSize(parameter));
    for (std::uint64_t i = frames.first; i < last; ++i)
        parameter.SetCorrupt(i, corrupt);
    // The masks are stored with the corrupt data of the ride.
    dataSet->MarkChanged(PRM_CORRUPT);
}

VReloadParameterAction::VReloadParameterAction(std::shared_ptr<VDataSet> dataSet, std::int32_t code, bool confirm,
                                               const std::wstring& confirmation, const std::wstring& name)
    : dataSet(Required(std::move(dataSet))), code(code), confirm(confirm), confirmation(confirmation)
{
    SetName(name);
}

bool VReloadParameterAction::IsEnabled() const
{
    return dataSet->IsChanged(code);
}

void VReloadParameterAction::Execute()
{
    // Unloading first drops the edited values, so Load has to fetch the parameter again; the
    // changed mark is cleared last, when the edits are gone.
    dataSet->UnloadParameter(code);
    dataSet->Load(code);
    dataSet->ClearChanged(code);
}

VAlignParameter::VAlignParameter(std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VDataSet> dataSet,
                                 std::int32_t code, double constant, const std::wstring& name)
    : code(code), constant(constant)
{
    if (!selection || !dataSet)
        return;
    this->selection = std::move(selection);
    this->dataSet = std::move(dataSet);
    SetName(name);
    // Loading happens here because IsEnabled only asks whether the code is loaded, so a failed
    // load of it shows as a disabled action. The coordinates are needed to turn the selection into
    // frames.
    LoadAll(*this->dataSet, {PRM_ABS_COORD, code});
}

bool VAlignParameter::IsEnabled() const
{
    return dataSet && IsUsable(selection) && dataSet->IsLoaded(code);
}

void VAlignParameter::Execute()
{
    const auto frames = SelectedFrames(*selection, *dataSet);
    const double mean = dataSet->GetParameter(code).GetMean(frames.first, frames.second);
    // With a constant of 1520 and a mean of 1523 the offset is -3. ZeroCorrection gets no frame
    // range: the selection only determines the size of the offset.
    dataSet->ZeroCorrection(code, constant - mean,
                            (boost::wformat(L"(по константе %1% на выделенном участке)") % constant).str());
}

VAlignParameterMean::VAlignParameterMean(std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VDataSet> dataSet,
                                         std::int32_t reference, std::int32_t corrected, const std::wstring& name)
    : reference(reference), corrected(corrected)
{
    if (!selection || !dataSet)
        return;
    this->selection = std::move(selection);
    this->dataSet = std::move(dataSet);
    SetName(name);
    LoadAll(*this->dataSet, {PRM_ABS_COORD, reference, corrected});
}

bool VAlignParameterMean::IsEnabled() const
{
    return dataSet && IsUsable(selection) && dataSet->IsLoaded(reference) && dataSet->IsLoaded(corrected);
}

void VAlignParameterMean::Execute()
{
    const auto frames = SelectedFrames(*selection, *dataSet);
    const double target = dataSet->GetParameter(reference).GetMean(frames.first, frames.second);
    const double mean = dataSet->GetParameter(corrected).GetMean(frames.first, frames.second);
    // The reference is only read. With a reference mean of 4 and a corrected mean of 2.5 the
    // offset is +1.5.
    dataSet->ZeroCorrection(
        corrected, target - mean,
        Quoted(L"(по параметру \"%1%\" на выделенном участке)", GetParameterDisplayName(reference)));
}

VAlignParameterMeanOnLines::VAlignParameterMeanOnLines(std::shared_ptr<VDataSet> dataSet, std::int32_t reference,
                                                       std::int32_t corrected, const std::wstring& name)
    : reference(reference), corrected(corrected)
{
    if (!dataSet)
        return;
    this->dataSet = std::move(dataSet);
    SetName(name);
    LoadAll(*this->dataSet, {PRM_ABS_COORD, PRM_CURVE_MARKS, reference, corrected});
}

bool VAlignParameterMeanOnLines::IsEnabled() const
{
    return dataSet && dataSet->IsLoaded(PRM_CURVE_MARKS) && dataSet->IsLoaded(reference) &&
           dataSet->IsLoaded(corrected);
}

void VAlignParameterMeanOnLines::Execute()
{
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    const VCurveList& curves = dataSet->GetCurveList(PRM_CURVE_MARKS);
    // Both means use this one lookup, so the same rule decides what is straight for each. It
    // refers to the curves and coordinates above and must not outlive this call.
    const VRadiusAtIndex radiusAt = [&](std::uint64_t i) { return curves.GetRadiusAt(i, coordinates); };
    const double target = MeanOnStraights(dataSet->GetParameter(reference), coordinates, radiusAt);
    const double mean = MeanOnStraights(dataSet->GetParameter(corrected), coordinates, radiusAt);
    dataSet->ZeroCorrection(corrected, target - mean,
                            Quoted(L"(по параметру \"%1%\" на прямых участках)", GetParameterDisplayName(reference)));
}

VAlignParameterMeanOnCheckSections::VAlignParameterMeanOnCheckSections(std::shared_ptr<VDataSet> dataSet,
                                                                       std::int32_t code, const std::wstring& name)
    : code(code)
{
    if (!dataSet)
        return;
    this->dataSet = std::move(dataSet);
    SetName(name);
    LoadAll(*this->dataSet, {PRM_ABS_COORD, code});
}

bool VAlignParameterMeanOnCheckSections::IsEnabled() const
{
    return dataSet && dataSet->IsLoaded(code);
}

void VAlignParameterMeanOnCheckSections::Execute()
{
    // Repeats the loaded test of IsEnabled, so a direct call ends in a message instead of reading
    // a parameter that is not there.
    if (!dataSet->IsLoaded(code))
        throw std::runtime_error("Не загружен параметр.");
    const std::int32_t kind = GetCheckSectionKind(code);
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    VParameter& parameter = dataSet->GetParameter(code);
    // Values and coordinates may differ in number; 1000 values with 990 coordinates use the first
    // 990 frames.
    const std::uint64_t n = std::min(parameter.GetCount(), coordinates.GetCount());
    double sum = 0;
    std::uint64_t counted = 0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double x = coordinates.GetItem(i);
        if (!aprinfo.IsInCheckSection(kind, x))
            continue;
        // Wanted minus measured, so the average is the amount to add: a total of 300 over 200
        // frames gives +1.5.
        sum += aprinfo.GetCheckSectionValue(kind, x) - parameter.GetItem(i);
        ++counted;
    }
    // A count equal to MIN_FRAMES is still too few. A ride with no check section has a count of 0
    // and stops here, before the division.
    if (counted <= MIN_FRAMES)
        throw std::runtime_error("Недостаточно данных для расчета. На участке проезда нет контрольных участков.");
    dataSet->ZeroCorrection(code, sum / static_cast<double>(counted), L"(по контрольным участкам)");
}
