// The situation and profile members of the data set: loading, unloading, writing and copying the sideway list,
// the curve lists, the plan elements, the line marks, the profile marks and slopes, and computing the profile,
// the ideal profile and the profile irregularities.

#include <initializer_list>
#include <memory>

#include <boost/format.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VPlanOffset.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/profile/VIdealProfile.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/profile/VProfile.h"
#include "calclib/situation/VSituation.h"

namespace
{
// Serves the list, plan and profile members of a ride by parameter code. The getters map a code to
// its object in lists; LoadListRow and LoadProfileRow fetch the inputs through Load or LoadInputs,
// then read or compute the member and hand its message out as detail. A later stage asks for the
// earlier ones it needs, so one request can pull in a whole chain. Unloading, writing and copying
// return whether the code belongs to them, and the last two report the outcome in a separate flag.
// The coordinate absCoord and the a-priori data are shared by many of these steps.
const wchar_t* const MissingInputText = L"Необходимый параметр не загружен";
const wchar_t* const FileNotOpenText = L"Файл данных не загружен";

// Relies on the slope codes being one unbroken numeric range; a constant given a value between the
// two ends would count as a slope as well.
bool IsSlopeCode(std::int32_t code)
{
    return code >= PRM_PROFILE_SLOPE_ELEMENT && code <= PRM_PROFILE_SLOPE_FICTION;
}
} // namespace

VSidewayList& VDataSet::GetSidewayList()
{
    return lists->sideways;
}

// Always throws, which is why the curve, plan element and ideal plan getters can end with this
// call and no return statement. The code is shown in brackets, for example (17).
void ThrowBadListCode(std::int32_t code)
{
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(),
                           CharsToWString(__FILE__), __LINE__);
}

// Hands out a reference to the stored list, so loading and unloading change it in place. A code
// other than these two throws.
VCurveList& VDataSet::GetCurveList(std::int32_t code)
{
    if (code == PRM_CURVE_MARKS)
        return lists->curveMarks;
    if (code == PRM_MODEL_CURVES)
        return lists->modelCurves;
    ThrowBadListCode(code);
}

VPlanElemList& VDataSet::GetPlanElemList(std::int32_t code)
{
    if (code == PRM_PLAN_ELEM_LIST)
        return lists->planElems;
    if (code == PRM_MODEL_PLAN_ELEM_LIST)
        return lists->modelPlanElems;
    ThrowBadListCode(code);
}

VLineMarkList& VDataSet::GetLineMarkList()
{
    return lists->lineMarks;
}

VLineList& VDataSet::GetLineList()
{
    return lists->lines;
}

VProfileMarkList& VDataSet::GetProfileMarkList()
{
    return lists->profileMarks;
}

// Code 0 stands for the element slopes. The map is only searched, so a code without an entry
// throws instead of silently gaining an empty list.
VSlopeList& VDataSet::GetSlopeList(std::int32_t code)
{
    if (code == 0)
        code = PRM_PROFILE_SLOPE_ELEMENT;
    if (auto found = lists->slopes.find(code); found != lists->slopes.end())
        return found->second;
    throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не может быть возвращен как VSlopeList", L"");
}

VIdealPlan& VDataSet::GetIdealPlan(std::int32_t code)
{
    if (code == PRM_IDEAL_PLAN)
        return lists->idealPlan;
    if (code == PRM_MODEL_IDEAL_PLAN)
        return lists->modelIdealPlan;
    ThrowBadListCode(code);
}

// Unlike the getters above that show the bare number, a wrong code is reported here with the
// parameter's name.
VProfileOverstepList& VDataSet::GetProfileOverstepList(std::int32_t code)
{
    if (code == PRM_JAGGY_PROFILE_OVERSTEP)
        return lists->jaggyProfileOversteps;
    if (code == PRM_ACCELERATION_VERTICAL_OVERSTEP)
        return lists->accelerationVerticalOversteps;
    throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не является списком отступлений профиля",
                           L"");
}

// Loads or builds one situation or plan member and returns whether it is there. On failure detail
// carries the member's own reason; where a required input is the cause, keepText is raised instead
// and detail is left alone, so that the input's text can stand.
bool VDataSet::LoadListRow(std::int32_t code, std::wstring& detail, bool& keepText)
{
    const auto type = static_cast<std::int32_t>(GetBlockType(code));
    // Prefers the a-priori data of the ride over the copy from the file. The choice is made on
    // entry, so a load further down does not switch it. Only the plan elements use it.
    const VAprinfo& passport = aprinfo.isLoaded ? aprinfo : fileAprinfo;
    switch (code)
    {
    case PRM_SITUATION:
        // The process-wide situation of the ride, from the a-priori data loaded already; it is built anew on
        // every load.
        DependOnAprinfo(aprinfo);
        // The a-priori data is checked but not loaded here, so it has to be loaded before the
        // situation is asked for.
        if (!aprinfo.isLoaded)
        {
            detail = L"Не загружена априорная информация";
            return false;
        }
        // The situation reads the processing options: without them it cannot be built.
        if (!VDetectOptions::IsInitialized())
        {
            detail = L"Не загружены настройки обработки";
            return false;
        }
        VSituation::Install(aprinfo);
        return true;
    case PRM_LINE_MARKS:
    {
        VLineMarkList& marks = lists->lineMarks;
        // The marks are placed by the file copy of the a-priori data.
        if (HasBlock(code))
            DependOnAprinfo(fileAprinfo);
        const bool ok = marks.Load(*this, type, absCoord, fileAprinfo);
        // The message is passed on after a success as well as after a failure.
        detail = marks.message;
        return ok;
    }
    case PRM_SIDEWAYS:
    {
        VSidewayList& sideways = lists->sideways;
        if (!sideways.Load(*this, type, absCoord.GetCount()))
        {
            detail = sideways.message;
            return false;
        }
        // Leaves the list ordered by start for the plan elements and lines built from it; a failed
        // read has returned before this point.
        sideways.SortByStart();
        return true;
    }
    case PRM_CURVE_MARKS:
    case PRM_MODEL_CURVES:
    {
        // Curves already loaded are kept. Otherwise the conditions are tested in order:
        // coordinate, open file, block, marks. The first three set the message here, while a
        // failure of LoadFromMarks reaches the common exit with the message the list itself holds.
        VCurveList& curves = GetCurveList(code);
        if (curves.loaded)
            return true;
        if (!absCoord.loaded)
            curves.message = MissingInputText;
        else if (!IsOpen())
            curves.message = FileNotOpenText;
        else
        {
            VDataBlock block;
            if (!block.LoadByType(*this, type, VPayloadUse::Copy))
                curves.message = block.GetStatusText();
            else if (curves.LoadFromMarks(block, absCoord))
                return true;
        }
        detail = curves.message;
        return false;
    }
    case PRM_PROF_MARKS:
    {
        VProfileMarkList& marks = lists->profileMarks;
        // The marks are placed by the file copy of the a-priori data.
        if (HasBlock(code))
            DependOnAprinfo(fileAprinfo);
        const bool ok = marks.Load(*this, type, absCoord, fileAprinfo);
        detail = marks.message;
        return ok;
    }
    case PRM_PLAN_ELEM_LIST:
    case PRM_MODEL_PLAN_ELEM_LIST:
    {
        // Keeps the two variants apart: the plain elements come from the curve marks, the model
        // elements from the model curves.
        const std::int32_t curveCode = code == PRM_PLAN_ELEM_LIST ? PRM_CURVE_MARKS : PRM_MODEL_CURVES;
        // The results of these three loads are not checked. Build gets the lists as they stand and
        // its result alone decides the outcome.
        Load(PRM_SIDEWAYS);
        Load(curveCode);
        Load(PRM_LINE_MARKS);
        VPlanElemList& elements = GetPlanElemList(code);
        DependOnAprinfo(passport);
        const bool ok =
            elements.Build(GetCurveList(curveCode), lists->lineMarks, lists->sideways, passport, absCoord, false, true);
        detail = elements.message;
        return ok;
    }
    case PRM_LEVEL_ZLINE:
    {
        // The a-priori data is required, so its failure ends the case and keeps the text of that
        // load.
        if (!Load(PRM_APRINFO))
        {
            keepText = true;
            return false;
        }
        // Missing curve marks are no reason to stop: a warning is logged and the zero line is
        // computed with the list as it stands.
        if (!Load(PRM_CURVE_MARKS))
            VProgramLog::Instance().Write(VLogRecord(L"В файле отсутствует разметка кривых", LogLevelWarn));
        VParameter& zeroLine = GetParameter(code);
        // A zero line that is already loaded is kept, since the short circuit skips the
        // computation.
        const bool ok = zeroLine.loaded || ComputeLevelZeroLine(zeroLine, lists->curveMarks, absCoord, &aprinfo);
        detail = zeroLine.message;
        return ok;
    }
    case PRM_LINES:
    {
        VLineList& lines = lists->lines;
        if (lines.loaded)
            return true;
        // Every input is optional here; a failed load is passed over and Build works from what is
        // there.
        for (std::int32_t input : {PRM_MODEL_CURVES, PRM_LINE_MARKS, PRM_SIDEWAYS, PRM_PLAN})
            Load(input);
        // Starts from a fresh list so that remains of an earlier failed build do not mix with the
        // new lines or their message.
        lines = VLineList();
        DependOnAprinfo(fileAprinfo);
        const bool ok = lines.Build(lists->modelCurves, lists->lineMarks, lists->sideways, fileAprinfo, absCoord);
        detail = lines.message;
        return ok;
    }
    case PRM_DIFF_LEVEL:
    case PRM_DIFF_LEVEL_MODEL:
    {
        const std::int32_t curveCode = code == PRM_DIFF_LEVEL ? PRM_CURVE_MARKS : PRM_MODEL_CURVES;
        // Both inputs are required, and the curves are not even tried when the level fails.
        if (!Load(PRM_LEVEL) || !Load(curveCode))
        {
            keepText = true;
            return false;
        }
        VParameter& difference = GetParameter(code);
        const bool ok = difference.loaded ||
                        ComputeDiffLevel(difference, GetCurveList(curveCode), GetParameter(PRM_LEVEL), absCoord);
        detail = difference.message;
        return ok;
    }
    case PRM_IDEAL_PLAN:
    case PRM_MODEL_IDEAL_PLAN:
    {
        // The lists are named because a braced list cannot be an operand of the conditional
        // operator. Their arrays live until the end of this case, so passing either one on is
        // valid.
        const std::initializer_list<std::int32_t> real{PRM_COURSE, PRM_PLAN_ELEM_LIST, PRM_PLAN};
        const std::initializer_list<std::int32_t> model{PRM_COURSE, PRM_MODEL_PLAN_ELEM_LIST, PRM_MODEL_CURVES,
                                                        PRM_PLAN};
        if (!LoadInputs(code == PRM_MODEL_IDEAL_PLAN ? model : real, keepText))
            return false;
        VIdealPlan& ideal = GetIdealPlan(code);
        const bool ok = ideal.Load(*this);
        detail = ideal.message;
        return ok;
    }
    case PRM_PLAN_OFFSET:
    case PRM_MODEL_PLAN_OFFSET:
    {
        // The offset is taken against the ideal plan of its own variant; asking for that plan
        // brings in the plan's inputs too.
        if (!LoadInputs({PRM_PLAN, code == PRM_MODEL_PLAN_OFFSET ? PRM_MODEL_IDEAL_PLAN : PRM_IDEAL_PLAN}, keepText))
            return false;
        // The cast holds only as long as the data set keeps a VPlanOffset object under both of
        // these codes.
        auto& offset = static_cast<VPlanOffset&>(GetParameter(code));
        const bool ok = offset.Load(*this);
        detail = offset.message;
        return ok;
    }
    case PRM_ZEROLINE_PLAN:
    case PRM_ZEROLINE_LEVEL:
    case PRM_ZEROLINE_RICH_LEFT:
    case PRM_ZEROLINE_RICH_RIGHT:
        return LoadZeroLineMember(code, detail);
    default:
        break;
    }
    detail = L"Неизвестный параметр";
    return false;
}

// Handles the chain from the profile through slopes, ideal profile and irregularities to the
// vertical accelerations and oversteps. The use of detail and keepText is the same as in
// LoadListRow.
bool VDataSet::LoadProfileRow(std::int32_t code, std::wstring& detail, bool& keepText)
{
    // Two reversals cancel out: direction -1 with orientation 1 gives -1, direction -1 with
    // orientation -1 gives 1. The profile and its irregularities both take this factor, so their
    // signs agree.
    const double directionFactor =
        static_cast<double>(static_cast<std::int8_t>(GetMoveDirection())) * static_cast<double>(orientation);
    // Bound before anything is loaded; being a reference, it shows the series as filled by the
    // loads in the cases below.
    VParameter& profile = GetParameter(PRM_PROFILE);
    switch (code)
    {
    case PRM_PROFILE:
    {
        // A failed input does not stop the build: Build receives the series as they are and
        // reports through its result.
        for (std::int32_t input : {PRM_APRINFO, PRM_GPS_ALTITUDE, PRM_GRADIENT, PRM_TANGAGE, PRM_LEVEL, PRM_SPEED})
            Load(input);
        const bool ok = static_cast<VProfile&>(profile).Build(
            GetParameter(PRM_GRADIENT), absCoord, aprinfo, GetDoubleParameter(PRM_GPS_ALTITUDE),
            GetParameter(PRM_TANGAGE), GetParameter(PRM_LEVEL), directionFactor);
        detail = profile.message;
        return ok;
    }
    case PRM_PROFILE_SLOPE_ELEMENT:
    case PRM_PROFILE_SLOPE_KM:
    case PRM_PROFILE_SLOPE_PK:
    case PRM_PROFILE_SLOPE_HPK:
    case PRM_PROFILE_SLOPE_FICTION:
    {
        if (!LoadInputs({PRM_PROFILE, PRM_APRINFO}, keepText))
            return false;
        // Only the element slopes insist on the profile marks. The other kinds are built even when
        // the marks failed to load, though the mark list is passed to them too.
        if (code == PRM_PROFILE_SLOPE_ELEMENT && !LoadInputs({PRM_PROF_MARKS}, keepText))
            return false;
        VSlopeList& slopes = GetSlopeList(code);
        const bool ok = slopes.Build(profile, lists->profileMarks, absCoord, aprinfo, code);
        detail = slopes.message;
        return ok;
    }
    case PRM_APROX_PROFILE:
    {
        // The ideal profile is computed from the element slopes, so they are required along with
        // the profile and its marks.
        if (!LoadInputs({PRM_PROFILE, PRM_PROF_MARKS, PRM_PROFILE_SLOPE_ELEMENT}, keepText))
            return false;
        VParameter& ideal = GetParameter(code);
        const bool ok = ComputeIdealProfile(ideal, profile, absCoord, GetSlopeList(PRM_PROFILE_SLOPE_ELEMENT));
        detail = ideal.message;
        return ok;
    }
    case PRM_DIFF_PROFILE:
    {
        // Only the ideal profile is requested, because loading it already demands the profile it
        // is compared with.
        if (!LoadInputs({PRM_APROX_PROFILE}, keepText))
            return false;
        VParameter& deviation = GetParameter(code);
        const bool ok = ComputeProfileDeviation(deviation, profile, GetParameter(PRM_APROX_PROFILE));
        detail = deviation.message;
        return ok;
    }
    case PRM_JAGGY_PROFILE:
    {
        // These loads are attempts only, so the computation may get slopes or model plan elements
        // that were never filled.
        for (std::int32_t input :
             {PRM_APRINFO, PRM_MODEL_PLAN_ELEM_LIST, PRM_PROFILE_SLOPE_ELEMENT, PRM_GRADIENT, PRM_TANGAGE, PRM_SPEED})
            Load(input);
        VParameter& jaggy = GetParameter(code);
        const bool ok =
            ComputeJaggyProfile(jaggy, GetParameter(PRM_GRADIENT), GetParameter(PRM_TANGAGE), absCoord, directionFactor,
                                aprinfo, GetSlopeList(PRM_PROFILE_SLOPE_ELEMENT), lists->modelPlanElems);
        detail = jaggy.message;
        return ok;
    }
    case PRM_JAGGY_ACCELERATION_VERTICAL:
    {
        if (!LoadInputs({PRM_JAGGY_PROFILE}, keepText))
            return false;
        // Unlike the irregularities, the a-priori data is not required: its failure is passed over
        // and the computation still runs.
        Load(PRM_APRINFO);
        VParameter& acceleration = GetParameter(code);
        const bool ok =
            ComputeJaggyAccelerationVertical(acceleration, GetParameter(PRM_JAGGY_PROFILE), absCoord, aprinfo);
        detail = acceleration.message;
        return ok;
    }
    case PRM_JAGGY_PROFILE_OVERSTEP:
    {
        if (!LoadInputs({PRM_JAGGY_PROFILE}, keepText))
            return false;
        Load(PRM_APRINFO);
        VProfileOverstepList& list = lists->jaggyProfileOversteps;
        // Detection runs once; later requests return the stored list. Unloading replaces the list,
        // so the next request detects anew.
        if (!list.computed)
            DetectJaggyProfileOversteps(list, GetParameter(PRM_JAGGY_PROFILE), absCoord, aprinfo);
        // Clears any older text, since this list has no message of its own passed on here.
        detail.clear();
        return list.computed;
    }
    case PRM_ACCELERATION_VERTICAL_OVERSTEP:
    {
        if (!LoadInputs({PRM_JAGGY_ACCELERATION_VERTICAL}, keepText))
            return false;
        Load(PRM_APRINFO);
        // The model elements come first, and the plain ones are tried only when those fail. If the
        // model fails and the plain list loads, the result is false and the plain list is used; if
        // both fail, it is true and the model list is used as it stands.
        const bool model = Load(PRM_MODEL_PLAN_ELEM_LIST) || !Load(PRM_PLAN_ELEM_LIST);
        VProfileOverstepList& list = lists->accelerationVerticalOversteps;
        if (!list.computed)
        {
            const VPlanElemList& elements = model ? lists->modelPlanElems : lists->planElems;
            DetectAccelerationVerticalOversteps(list, GetParameter(PRM_JAGGY_ACCELERATION_VERTICAL), absCoord, elements,
                                                aprinfo);
        }
        detail.clear();
        return list.computed;
    }
    default:
        break;
    }
    detail = L"Неизвестный параметр";
    return false;
}

// Puts a fresh object in place of the member, or clears it, so the loaded state and the message go
// together with the data. Returns false for a code that is not kept here.
bool VDataSet::UnloadListMember(std::int32_t code)
{
    switch (code)
    {
    case PRM_LINE_MARKS:
        lists->lineMarks = VLineMarkList();
        return true;
    case PRM_SIDEWAYS:
        lists->sideways = VSidewayList();
        return true;
    case PRM_CURVE_MARKS:
    case PRM_MODEL_CURVES:
        GetCurveList(code) = VCurveList();
        return true;
    case PRM_PROF_MARKS:
        lists->profileMarks = VProfileMarkList();
        return true;
    case PRM_ZEROLINE_PLAN:
    case PRM_ZEROLINE_LEVEL:
    case PRM_ZEROLINE_RICH_LEFT:
    case PRM_ZEROLINE_RICH_RIGHT:
        GetZeroLine(code) = VZeroLine();
        return true;
    case PRM_PLAN_ELEM_LIST:
    case PRM_MODEL_PLAN_ELEM_LIST:
        GetPlanElemList(code) = VPlanElemList();
        return true;
    case PRM_JAGGY_PROFILE_OVERSTEP:
    case PRM_ACCELERATION_VERTICAL_OVERSTEP:
        GetProfileOverstepList(code) = VProfileOverstepList();
        return true;
    case PRM_IDEAL_PLAN:
    case PRM_MODEL_IDEAL_PLAN:
        GetIdealPlan(code).Clear();
        return true;
    case PRM_LINES:
        lists->lines = VLineList();
        return true;
    case PRM_SLEEPER_LIST:
        lists->sleepers = VSleeperList();
        return true;
    case PRM_RAIL_MOVEMENT:
        lists->railMovement = VRailMovementList();
        return true;
    case PRM_RAILS_LEFT:
    case PRM_RAILS_RIGHT:
        GetRailList(code) = VRailList();
        return true;
    default:
        break;
    }
    // Slopes are recognised by range instead of by case labels, so this test has to follow the
    // switch and precede the final refusal.
    if (IsSlopeCode(code))
    {
        GetSlopeList(code) = VSlopeList();
        return true;
    }
    return false;
}

// The return value says whether the code is handled here, and written whether the saving
// succeeded. For a foreign code written is not touched, so it means something only after true.
bool VDataSet::WriteListMember(std::int32_t code, bool& written)
{
    const auto type = static_cast<std::int32_t>(GetBlockType(code));
    switch (code)
    {
    case PRM_CURVE_MARKS:
    case PRM_MODEL_CURVES:
        written = GetCurveList(code).Save(*this, type);
        return true;
    case PRM_PROF_MARKS:
        // The profile marks are the one member here that needs the coordinate handed over for
        // saving.
        written = lists->profileMarks.Save(*this, type, absCoord);
        return true;
    case PRM_SIDEWAYS:
        written = lists->sideways.Save(*this, type);
        return true;
    case PRM_LINE_MARKS:
        written = lists->lineMarks.Save(*this, type);
        return true;
    case PRM_ZEROLINE_PLAN:
    case PRM_ZEROLINE_LEVEL:
    case PRM_ZEROLINE_RICH_LEFT:
    case PRM_ZEROLINE_RICH_RIGHT:
        // Takes the parameter code itself, where the other members take the block type found
        // above.
        written = GetZeroLine(code).Save(*this, code);
        return true;
    default:
        break;
    }
    return false;
}

// Copies one member from another ride into this one, with return value and flag split as in
// WriteListMember. The coordinates of both rides go along with the marks, sideways and curves,
// because the frames of the two rides need not match.
bool VDataSet::CopyListMember(const VDataSet& source, std::int32_t code, bool& copied)
{
    VDataSetLists& to = *lists;
    const VDataSetLists& from = *source.lists;
    switch (code)
    {
    case PRM_LINE_MARKS:
        copied = to.lineMarks.CopyFrom(from.lineMarks, source.absCoord, absCoord);
        // A failed copy leaves no half-copied marks behind: the list reads afresh on the next load.
        if (!copied)
            to.lineMarks = VLineMarkList();
        return true;
    case PRM_SIDEWAYS:
        copied = to.sideways.CopyFrom(from.sideways, source.absCoord, absCoord);
        return true;
    case PRM_CURVE_MARKS:
    case PRM_MODEL_CURVES:
        GetCurveList(code).CopyFrom(code == PRM_CURVE_MARKS ? from.curveMarks : from.modelCurves, source.absCoord,
                                    absCoord);
        // The curve copy counts as done once the call returns; no result of it is looked at.
        copied = true;
        return true;
    case PRM_PROF_MARKS:
        copied = to.profileMarks.CopyFrom(from.profileMarks, source.absCoord, absCoord);
        return true;
    case PRM_ZEROLINE_PLAN:
    case PRM_ZEROLINE_LEVEL:
    case PRM_ZEROLINE_RICH_LEFT:
    case PRM_ZEROLINE_RICH_RIGHT:
        // Zero lines are copied whole, without the coordinates. Access through at adds no entry: a
        // code missing on either side throws.
        to.zeroLines.at(code) = from.zeroLines.at(code);
        copied = true;
        return true;
    default:
        break;
    }
    return false;
}

// An empty optional means the code has no status here, which differs from a list whose message is
// merely empty.
std::optional<std::wstring> VDataSet::GetListStatus(std::int32_t code) const
{
    switch (code)
    {
    case PRM_LINE_MARKS:
        return lists->lineMarks.message;
    case PRM_SIDEWAYS:
        return lists->sideways.message;
    case PRM_CURVE_MARKS:
        return lists->curveMarks.message;
    case PRM_MODEL_CURVES:
        return lists->modelCurves.message;
    case PRM_PROF_MARKS:
        return lists->profileMarks.message;
    default:
        break;
    }
    return std::nullopt;
}
