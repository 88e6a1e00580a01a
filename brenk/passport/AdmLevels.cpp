/*
 * Holds the fixed tables of the administrative levels and unit kinds and converts between the two
 * numberings. There are five kinds but four levels, because both kinds of distances share level 0;
 * the distance name number keeps them apart on the way back.
 */
#include "brenk/passport/AdmLevels.h"

namespace
{
// enu_dist_name_id of the two kinds of distances.
constexpr std::int32_t IchName = 2;
constexpr std::int32_t PchName = 1;
} // namespace

const std::array<VAdmLevel, AdmLevelCount>& AdmLevels()
{
    static const std::array<VAdmLevel, AdmLevelCount> levels{
        VAdmLevel{"ADM_DISTANTION", "adm_road_id", "TPL_DIST_SECTION", "adm_distantion_id", L"Дистанция", L"дистанции",
                  L"этой дистанции", L"dist"},
        VAdmLevel{"ADM_PCHU", "adm_distantion_id", "TPL_PCHU_SECTION", "adm_pchu_id", L"ПЧУ", L"ПЧУ", L"этого ПЧУ",
                  L"PChU"},
        VAdmLevel{"ADM_PD", "adm_pchu_id", "TPL_PD_SECTION", "adm_pd_id", L"ПД", L"ПД", L"этого ПД", L"PD"},
        VAdmLevel{"ADM_PDB", "adm_pd_id", "TPL_PDB_SECTION", "adm_pdb_id", L"ПДБ", L"ПДБ", L"этого ПДБ", L"PDB"}};
    return levels;
}

std::wstring AdmUnitMissingText(const VAdmLevel& level, long long unitId)
{
    return level.subject + L" отсутствует в базе (id = " + std::to_wstring(unitId) + L"). Границы " + level.tail +
           L" не загружены.";
}

const std::array<std::wstring, AdmKindCount>& AdmKindNames()
{
    static const std::array<std::wstring, AdmKindCount> names{L"ИЧ", L"ПЧ", L"ПЧУ", L"ПД", L"ПДБ"};
    return names;
}

std::optional<VAdmKind> AdmKindOf(const std::wstring& type)
{
    // The position found is cast straight to the kind, so the names must stay in the order of the
    // enumeration.
    for (int kind = 0; kind < AdmKindCount; ++kind)
        if (AdmKindNames()[kind] == type)
            return static_cast<VAdmKind>(kind);
    return std::nullopt;
}

int AdmLevelOf(VAdmKind kind)
{
    // ИЧ needs its own case, as 0 - 1 would give -1; the others shift by one, so ПЧ (1) gives 0
    // and ПДБ (4) gives 3.
    return kind == AdmIch ? 0 : kind - 1;
}

std::int32_t AdmDistanceName(VAdmKind kind)
{
    return kind == AdmIch ? IchName : PchName;
}

VAdmKind AdmUnitKind(int level, std::int32_t distanceName)
{
    if (level == 0)
        return distanceName == IchName ? AdmIch : AdmPch;
    // Reverses the shift of AdmLevelOf: level 3 gives 4, ПДБ. The level must not exceed 3, since
    // nothing checks it here.
    return static_cast<VAdmKind>(level + 1);
}
