// The plan irregularities of a ride, the horizontal accelerations they cause and the overstep lists of both:
// their inputs loaded in order and their members computed once.

#include <exception>
#include <initializer_list>

#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VJaggyPlan.h"
#include "calclib/situation/VPlanElemList.h"

bool VDataSet::LoadJaggyPlanRow(std::int32_t code, std::wstring& detail, bool& keepText)
{
    detail.clear();
    switch (code)
    {
    case PRM_JAGGY_PLAN:
    {
        if (!LoadInputs({PRM_PLAN_OFFSET, PRM_ABS_COORD}, keepText))
            return false;
        // The windows and norms follow the passport speeds.
        Load(PRM_APRINFO);
        auto& jaggy = static_cast<VJaggyPlan&>(GetParameter(code));
        // The detection options that were never filled fail the load with their error, as other option
        // readers of the loading table do; the series stays unloaded.
        try
        {
            const bool ok = jaggy.Load(*this);
            detail = jaggy.message;
            return ok;
        }
        catch (const std::exception& error)
        {
            detail = CharsToWString(error.what());
            return false;
        }
    }
    case PRM_JAGGY_ACCELERATION_HORIZONTAL:
    {
        if (!LoadInputs({PRM_ABS_COORD, PRM_PLAN_OFFSET, PRM_JAGGY_PLAN}, keepText))
            return false;
        Load(PRM_APRINFO);
        auto& acceleration = static_cast<VAccelerationHorizontal&>(GetParameter(code));
        const bool ok = acceleration.Load(*this);
        detail = acceleration.message;
        return ok;
    }
    case PRM_JAGGY_PLAN_OVERSTEP:
    case PRM_ACCELERATION_HORIZONTAL_OVERSTEP:
        keepText = true;
        return code == PRM_JAGGY_PLAN_OVERSTEP ? LoadJaggyPlanOversteps() : LoadAccelerationHorizontalOversteps();
    default:
        break;
    }
    detail = L"Неизвестный параметр";
    return false;
}

bool VDataSet::LoadJaggyPlanOversteps()
{
    VOverstepList& list = oversteps->jaggyPlan;
    if (list.loaded)
        return true;
    if (!Load(PRM_JAGGY_PLAN))
        return false;
    // The course tells curves from irregularities; it is there whenever the irregularities were computed.
    Load(PRM_COURSE);
    Load(PRM_APRINFO);
    FindJaggyPlanOversteps(list, *this);
    list.loaded = true;
    return true;
}

bool VDataSet::LoadAccelerationHorizontalOversteps()
{
    VOverstepList& list = oversteps->accelerationHorizontal;
    if (list.loaded)
        return true;
    if (!Load(PRM_JAGGY_ACCELERATION_HORIZONTAL))
        return false;
    Load(PRM_APRINFO);
    const bool model = Load(PRM_MODEL_PLAN_ELEM_LIST) || !Load(PRM_PLAN_ELEM_LIST);
    FindAccelerationHorizontalOversteps(list, *this,
                                        GetPlanElemList(model ? PRM_MODEL_PLAN_ELEM_LIST : PRM_PLAN_ELEM_LIST));
    list.loaded = true;
    return true;
}
