// The SDMI curvature of each rail, plain and filtered, and the picture lists stored with a ride: their loading,
// and the picture members themselves; the joints of the outside joint-inspection system.

#include <memory>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/ParameterStore.h"
#include "calclib/signal/VFIRFilter.h"
#include "calclib/signal/VParameterFunctions.h"

namespace
{
// A ride's frames lie at least about half a millimetre apart on average: a longer kernel is a damaged coordinate.
constexpr std::size_t MaxSdmiFilterOrder = 1 << 16;
} // namespace

VPictureList& VDataSet::GetPictureList(std::int32_t code)
{
    if (code != PRM_TRACKMEASURE)
        if (auto found = pictureLists.find(code); found != pictureLists.end())
            return found->second;
    throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не может быть возвращен как VPictureList",
                           L"");
}

VPictureList& VDataSet::GetTrackMeasureList()
{
    return pictureLists.at(PRM_TRACKMEASURE);
}

bool VDataSet::LoadDerivedRow(std::int32_t code, std::wstring& detail, bool& keepText)
{
    switch (code)
    {
    case PRM_KRIV_L_SDMI:
    case PRM_KRIV_R_SDMI:
    case PRM_KRIV_L_F_SDMI:
    case PRM_KRIV_R_F_SDMI:
    {
        VParameter& result = GetParameter(code);
        if (result.loaded)
            return true;
        const bool left = code == PRM_KRIV_L_SDMI || code == PRM_KRIV_L_F_SDMI;
        const bool filtered = code == PRM_KRIV_L_F_SDMI || code == PRM_KRIV_R_F_SDMI;
        const std::int32_t source =
            filtered ? (left ? PRM_KRIV_L_SDMI : PRM_KRIV_R_SDMI) : (left ? PRM_RICH_LEFT : PRM_RICH_RIGHT);
        // A failed input has written its own text.
        if (!Load(source))
        {
            keepText = true;
            return false;
        }
        VParameter& input = GetParameter(source);
        // A ride of one frame has no step.
        const double step = absCoord.GetCount() > 1 ? absCoord.GetMeanStep() : 0;
        if (filtered && input.GetCount() != absCoord.GetCount())
        {
            detail = PARAMETER_SIZE_MISMATCH_TEXT;
            return false;
        }
        // The kernel's length follows from the ride's mean step: a step of 0 or not a number gives none, a step
        // of some metres one too short to filter, and frames a fraction of a millimetre apart one longer than any
        // ride needs.
        if (filtered && !HasFirOrder(step / 9, MaxSdmiFilterOrder))
        {
            detail = L"Шаг координаты " + std::to_wstring(step) + L" м не позволяет построить фильтр";
            return false;
        }
        result.Create(input.GetCount(), 0, 0.0f);
        if (!filtered)
            VParameterFunctions::RichToCurvSdmi(input, result);
        else
        {
            VParameterFunctions::ApplyFilter(input, absCoord, std::make_shared<VBandPassSinc>(step / 9, step / 6),
                                             result);
        }
        result.message.clear();
        return true;
    }
    case PRM_PICTURES:
    case PRM_PPR_GRAPH:
    case PRM_TRACKMEASURE:
    case PRM_RA_PICTURES:
    {
        VPictureList& list = pictureLists.at(code);
        const bool ok = list.Load(*this, static_cast<std::int32_t>(GetBlockType(code)));
        detail = list.message;
        return ok;
    }
    case PRM_JOINT_DEFECTS:
        if (jointDefects.Load(*this))
            return true;
        detail = L"Некорректная запись в файле";
        return false;
    case PRM_CONTROL_AREA:
    {
        const bool ok = controlAreas.Load(*this, static_cast<std::int32_t>(GetBlockType(code)), absCoord.GetCount());
        detail = controlAreas.message;
        return ok;
    }
    case PRM_RA_RAILGAP:
        if (IsLoaded(code) || raRailgap.Load(*this))
            return true;
        detail = raRailgap.message;
        return false;
    default:
        break;
    }
    detail = L"Неизвестный параметр";
    return false;
}
