/*
 * Answers each question of the kilometre header from the referenced situation at the moment of the
 * call; nothing is cached, so the situation must outlive this object. The way name and the repair
 * project's type and date are read from GetAprinfo, the rest from the situation's getters of the
 * same names.
 */
#include "grlib/sheets/VSituationKmHeader.h"

#include "calclib/situation/VSituation.h"

bool VSituationKmHeader::IsKmOnlyMode() const
{
    return situation.IsKmOnlyMode();
}

std::wstring VSituationKmHeader::GetDirectionName() const
{
    return situation.GetDirectionName();
}

std::wstring VSituationKmHeader::GetDirectionCode() const
{
    return situation.GetDirectionCode();
}

std::wstring VSituationKmHeader::GetWayName() const
{
    return situation.GetAprinfo().wayName;
}

std::int32_t VSituationKmHeader::GetWayClass(double coord) const
{
    return situation.GetWayClass(coord);
}

std::wstring VSituationKmHeader::GetAdminSectionString(double coord) const
{
    return situation.GetAdminSectionString(coord);
}

std::wstring VSituationKmHeader::GetRepairProjectName() const
{
    return situation.GetAprinfo().repairProject.repairTypeName;
}

VDateTime VSituationKmHeader::GetRepairProjectDate() const
{
    return situation.GetAprinfo().repairProject.startDate;
}
