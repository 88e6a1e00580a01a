#include "calclib/aprinfo/VAprinfoPredicates.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{

const std::wstring WRONG_CHECK_SECTION_TYPE = L"неверный тип контрольной секции";

} // namespace

std::int32_t GetCheckSectionKind(std::int32_t parameterCode)
{
    switch (parameterCode)
    {
    case PRM_LEVEL:
        return 0;
    case PRM_WIDTH:
    case PRM_WIDTH_FRONT:
    case PRM_WIDTH_BACK:
    case PRM_PPR_WIDTH:
    case PRM_ACTIVE_WIDTH:
        return 1;
    case PRM_PPR_POD_LEFT:
        return 2;
    case PRM_PPR_POD_RIGHT:
        return 3;
    case PRM_WEAR_LEFT:
    case PRM_PPR_IZN_LEFT:
        return 4;
    case PRM_WEAR_RIGHT:
    case PRM_PPR_IZN_RIGHT:
        return 5;
    case PRM_PPR_IZN_EXT_LEFT:
        return 6;
    case PRM_PPR_IZN_EXT_RIGHT:
        return 7;
    case PRM_BALLAST_ARM_LEFT:
        return 8;
    case PRM_BALLAST_ARM_RIGHT:
        return 9;
    case PRM_BALLAST_DEPTH_PERCENT:
        return 10;
    default:
        throw VSimpleException(WRONG_CHECK_SECTION_TYPE, L"имя типа контрольной секции");
    }
}
