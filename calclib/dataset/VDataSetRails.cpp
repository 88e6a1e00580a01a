// The rails of the two rail threads (RAILS_LEFT, RAILS_RIGHT) from the rail lengths and the gaps of each thread.

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/joints/VRails.h"

VRailList& VDataSet::GetRailList(std::int32_t code)
{
    if (code == PRM_RAILS_LEFT)
        return lists->railsLeft;
    if (code == PRM_RAILS_RIGHT)
        return lists->railsRight;
    throw VSimpleException(L"Некорректный код параметра", GetParameterDisplayName(code));
}

bool VDataSet::CalcRails(std::int32_t code)
{
    const bool left = code == PRM_RAILS_LEFT;
    VRailList& list = GetRailList(code);
    const std::int32_t gapCode = GetZazorSourceCode(left ? -1 : 1);
    const std::int32_t lengthCode = left ? PRM_RAIL_LEN_LEFT : PRM_RAIL_LEN_RIGHT;
    const std::int32_t temperatureCode = left ? PRM_TEMP_LEFT : PRM_TEMP_RIGHT;
    // Every input but the coordinates is optional: what does not load leaves its part of the records empty.
    const std::int32_t inputCodes[] = {PRM_DPP, gapCode, lengthCode, temperatureCode, PRM_APRINFO, PRM_UNI_WEAR};
    for (std::int32_t input : inputCodes)
        Load(input);

    VRailInputs inputs;
    inputs.railLengths = &GetZazorList(lengthCode);
    inputs.gaps = &GetZazorList(gapCode);
    inputs.coords = &absCoord;
    inputs.dppCounts = &GetUlongParameter(PRM_DPP);
    inputs.aprinfo = &aprinfo;
    inputs.temperatures = &GetParameter(temperatureCode);
    inputs.wear = IsLoaded(PRM_UNI_WEAR) ? &GetParameter(PRM_UNI_WEAR) : nullptr;
    inputs.direction = static_cast<std::int8_t>(GetMoveDirection()) < 0 ? -1 : 1;
    inputs.scaleLengths = IsRailLengthScaleOn();
    BuildRails(list, inputs);
    return true;
}

const std::wstring& VDataSet::SetRailsError()
{
    lists->railsLeft.message = L"Ошибка при загрузке длин рельсов";
    return lists->railsLeft.message;
}
