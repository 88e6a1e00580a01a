/*
 * Edits the rail gaps held in a shared data set on behalf of a graph that the actions refer to
 * only weakly. One action derives the outside system's gaps, temperatures and pictures from the
 * standard ones, one shifts a list by typed metres, and one shifts it by a phase the data set
 * finds. The edits stay in memory: a changed code is marked in the data set, and the two shifts
 * also add a history line. Parameters are expected to be loaded before they are shifted, which
 * IsEnabled tests for both shift actions.
 */
#include "grlib/actions/VRailGapActions.h"

#include <boost/format.hpp>
#include <cmath>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/drawing/VAxes.h"

namespace
{
// Runs inside the constructors' initializer lists, so a missing data set stops the construction
// and the methods can use dataSet without testing it.
std::shared_ptr<VDataSet> Required(std::shared_ptr<VDataSet> dataSet)
{
    if (!dataSet)
        NULL_POINTER_ERROR;
    return dataSet;
}

// The actions do not keep the graph alive. Once it is destroyed the lock yields nothing and the
// action is merely disabled.
bool IsActiveGraph(const std::weak_ptr<VAxes>& axes)
{
    const auto target = axes.lock();
    return target && target->IsActive();
}

// The mean distance of neighbouring coordinates; 0 for a ride of fewer than two points.
double MeanStep(const VAbsCoordData& coordinates)
{
    // Only the two end points count, divided by the number of intervals and not of points: 0, 0.2,
    // 0.4 and 0.6 give 0.6 / 3 = 0.2.
    const std::uint64_t n = coordinates.GetCount();
    return n < 2 ? 0.0 : (coordinates.GetItem(n - 1) - coordinates.GetItem(0)) / static_cast<double>(n - 1);
}

bool IsShiftableCode(std::int32_t code)
{
    // The first test is a range over the numeric values of the codes, so it also accepts a code
    // lying between the two named ends. Renumbering the parameters would change what can be
    // shifted.
    return (code >= PRM_ZAZOR_LEFT && code <= PRM_MAG_ZAZOR_RIGHT) || code == PRM_RAIL_LEN_LEFT ||
           code == PRM_RAIL_LEN_RIGHT;
}

// The gaps of the list, each a millimetre narrower; a value below the lowest valid one throws.
VZazorList GapsLessAMillimetre(const VZazorList& source, const VAbsCoordData& coordinates)
{
    VZazorList copied;
    copied.CopyFrom(source, coordinates, coordinates);
    VZazorList result;
    // The frame index and the corrupt mark are carried over unchanged; only the value drops, for
    // example from 12.0 to 11.0.
    for (const VZazor& gap : copied.GetRecords())
        result.Add(VZazor(gap.index, gap.GetValue() - 1.0f, gap.corrupt));
    // The list is filled by Add and not by a load of the data set, so its loaded mark is set by
    // hand.
    result.loaded = true;
    return result;
}

// Every point of the outside system's temperature becomes the standard one of that point less a degree; a ride
// without one (or with another point count) gets it with the point count and record version of the standard one.
// The copy is marked changed. Without a standard temperature nothing changes (an empty array cannot be saved).
void CopyTemperatureLessADegree(VDataSet& dataSet, std::int32_t standardCode, std::int32_t outsideCode)
{
    const VParameter& standard = dataSet.GetParameter(standardCode);
    if (standard.GetCount() == 0)
        return;
    VParameter& outside = dataSet.GetParameter(outsideCode);
    // An outside array that is loaded and has the right count is reused, since the loop overwrites
    // its values anyway. The counts must agree before the loop, because one index serves both
    // arrays.
    if (!dataSet.IsLoaded(outsideCode) || outside.GetCount() != standard.GetCount())
        outside.Create(standard.GetCount(), standard.recordVersion, 0.0f);
    for (std::uint64_t i = 0; i < standard.GetCount(); ++i)
        outside.GetItem(i) = standard.GetItem(i) - 1.0f;
    // The values were written directly through GetItem, so the caches are reset once the last one
    // is in place.
    outside.ResetCaches();
    dataSet.MarkChanged(outsideCode);
}
} // namespace

VCopyZazorAction::VCopyZazorAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                                   const std::wstring& name)
    : axes(axes), dataSet(Required(std::move(dataSet)))
{
    SetName(name);
}

bool VCopyZazorAction::IsEnabled() const
{
    return IsActiveGraph(axes);
}

void VCopyZazorAction::Execute()
{
    // The target slots are loaded along with the sources: CopyTemperatureLessADegree asks whether
    // the outside temperature is loaded to decide if its array can be kept.
    for (std::int32_t code : {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT, PRM_TEMP_LEFT,
                              PRM_TEMP_RIGHT, PRM_RA_TEMP_LEFT, PRM_RA_TEMP_RIGHT, PRM_PICTURES, PRM_RA_PICTURES})
        dataSet->Load(code);
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    // Both copies are made before either slot changes: a gap value the copy cannot hold leaves both as they were.
    const VZazorList left = GapsLessAMillimetre(dataSet->GetZazorList(PRM_ZAZOR_LEFT), coordinates);
    const VZazorList right = GapsLessAMillimetre(dataSet->GetZazorList(PRM_ZAZOR_RIGHT), coordinates);
    dataSet->GetZazorList(PRM_RA_ZAZOR_LEFT) = left;
    dataSet->GetZazorList(PRM_RA_ZAZOR_RIGHT) = right;
    CopyTemperatureLessADegree(*dataSet, PRM_TEMP_LEFT, PRM_RA_TEMP_LEFT);
    CopyTemperatureLessADegree(*dataSet, PRM_TEMP_RIGHT, PRM_RA_TEMP_RIGHT);
    const VPictureList& pictures = dataSet->GetPictureList(PRM_PICTURES);
    // The last argument is the index of the last frame. With no coordinates the count less one
    // would not be an index, hence the second test.
    if (pictures.GetCount() > 0 && coordinates.GetCount() > 0)
        dataSet->GetPictureList(PRM_RA_PICTURES).CopyRange(pictures, 0, coordinates.GetCount() - 1);
    for (std::int32_t code : {PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT, PRM_RA_PICTURES})
        dataSet->MarkChanged(code);
}

VShiftZazorAction::VShiftZazorAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                                     std::int32_t code, std::shared_ptr<VAUIInputDialog> input,
                                     const std::wstring& name)
    : axes(axes), dataSet(Required(std::move(dataSet))), code(code), input(std::move(input))
{
    SetName(name);
}

bool VShiftZazorAction::IsEnabled() const
{
    return IsActiveGraph(axes) && dataSet->IsLoaded(code);
}

void VShiftZazorAction::Execute()
{
    // A missing dialog or a cancelled one ends the action before anything is changed; lastShift
    // then keeps its earlier value.
    if (!input || !input->Show(GetName(), L"0"))
        return;
    const double metres = StringToDouble(input->GetValue());
    if (!IsShiftableCode(code))
        LOCATION_ERROR(L"Операция сдвига не поддерживается для такого типа данных.");
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    const double step = MeanStep(coordinates);
    // Metres become frames by the mean step, rounded to the nearest whole one. A ride of 1001
    // points from 0 to 250 m has a step of 0.25 m, so 10 m gives 40 frames and -1.1 m gives -4. A
    // step that is not positive gives 0, which also avoids the division by zero for a ride of
    // fewer than two points.
    lastShift = step > 0 ? static_cast<std::int32_t>(std::lround(metres / step)) : 0;
    dataSet->GetZazorList(code).Shift(lastShift, static_cast<std::int64_t>(coordinates.GetCount()));
    dataSet->MarkChanged(code);
    // The history records the metres as typed, not the distance that the rounded frames amount to.
    dataSet->AddHistory(
        (boost::wformat(L"Сдвиг параметра \"%s\" на %.2f м") % GetParameterDisplayName(code) % metres).str());
}

VSyncZazorPPRAction::VSyncZazorPPRAction(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                                         std::int32_t code, const std::wstring& name)
    : axes(axes), dataSet(Required(std::move(dataSet))), code(code)
{
    SetName(name);
}

bool VSyncZazorPPRAction::IsEnabled() const
{
    // The operator marks are needed as well as the gaps, because the phase is sought between the
    // two. The code is tested here and not again in Execute.
    return IsActiveGraph(axes) && dataSet->IsLoaded(PRM_OP_MARKS) && dataSet->IsLoaded(code) &&
           (code == PRM_PPR_ZAZOR_LEFT || code == PRM_PPR_ZAZOR_RIGHT);
}

void VSyncZazorPPRAction::Execute()
{
    const std::int64_t shift = dataSet->FindPprGapPhase(code, SEARCH_FRAMES);
    const std::wstring text = (boost::wformat(L"Фазировка зазоров ППР и накладок (%1%). Сдвиг на %2% кадров.") %
                               GetParameterDisplayName(code) % shift)
                                  .str();
    GetProgramLog().Write(VLogRecord(text, LogLevelDebug));
    // The result is logged even when it is 0, but a list already in phase is left unmarked and
    // adds nothing to the history.
    if (shift == 0)
        return;
    dataSet->GetZazorList(code).Shift(shift, static_cast<std::int64_t>(dataSet->GetAbsCoord().GetCount()));
    dataSet->MarkChanged(code);
    dataSet->AddHistory(text);
}
