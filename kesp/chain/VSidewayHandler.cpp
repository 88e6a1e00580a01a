/*
 * Words the two messages of the side-way handler, on entering and on leaving, each with the way
 * coordinate that the track situation gives for the record's absCoord.
 */
#include "kesp/chain/VSidewayHandler.h"

#include "baselib/strlib/VException.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/situation/VSituation.h"

namespace
{
std::wstring WayText(const VKespParameter& record)
{
    return KmPosText(VSituation::CheckedInstance().GetWayCoord(record.absCoord));
}
} // namespace

VDefaultSidewayHandler::VDefaultSidewayHandler(VShowMessage show) : show(std::move(show))
{
    // The parameter of the same name has been moved from by now, so the test must read the member.
    if (!this->show)
        NULL_POINTER_ERROR;
}

void VDefaultSidewayHandler::OnEnter(const VKespParameter& record) const
{
    show(L"Съезд", L"Съезд с пути на переводную кривую " + WayText(record));
}

void VDefaultSidewayHandler::OnLeave(const VKespParameter& record) const
{
    show(L"Съезд", L"Съезд с переводной кривой на путь " + WayText(record));
}
