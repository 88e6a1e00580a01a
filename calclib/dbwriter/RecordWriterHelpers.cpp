/*
 * Gives the table writers their common small steps: filtering by side track, warning about default
 * speeds, showing progress and resolving the side ids. VSideIds queries both ids in its
 * constructor and keeps them, so Add needs no database access afterwards. A failed query becomes a
 * VTableWriterFailure, while a missing side is a normal result.
 */
#include "calclib/dbwriter/RecordWriterHelpers.h"

#include "baselib/log/WriteLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VSidewayList.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

bool IsOnSideTrackExit(VDataSet& ride, double coord)
{
    if (!ride.IsLoaded(PRM_ABS_COORD) || !ride.IsLoaded(PRM_SIDEWAYS))
        return false;
    const VAbsCoordData& coords = ride.GetAbsCoord();
    // Tested before FindIndex, since clamping to the ends needs at least one point.
    if (coords.GetCount() == 0)
        return false;
    return ride.GetSidewayList().IsOnSideway(coords.FindIndex(coord, VClamp::On));
}

void WarnOfDefaultSpeeds(VDataSet& ride, const wchar_t* what)
{
    if (ride.GetAprinfo().speedList.IsDefault())
        WriteLog(LogLevelWarn, std::wstring(L"Скорость по приказу отсутствует; расчет ") + what +
                                   L" будет произведен под скорость по умолчанию");
}

bool ShowRecordAndCheckCancel(VTableWriterFrame& frame, const wchar_t* text, std::uint64_t i, std::uint64_t shown,
                              std::uint64_t count)
{
    // The display changes at i = 0, 100, 200 and so on, but the cancel test below runs on each
    // call.
    if (frame.GetProgress() != nullptr && i % 100 == 0)
    {
        frame.SetMessage(text + std::to_wstring(shown) + L" из " + std::to_wstring(count));
        frame.SetPosition(shown);
    }
    return frame.IsCancelled();
}

std::vector<VBasicOverstepPtr> OverstepVector(const VOverstepList& list)
{
    return {list.oversteps.begin(), list.oversteps.end()};
}

namespace
{
std::optional<std::int64_t> SideId(VTableWriterFrame& frame, const wchar_t* name)
{
    const char* query = "select id from enu_side where s_name=?";
    VIBDataHandlerParameter rows;
    try
    {
        frame.GetDatabase().QueryWithParams(frame.GetTransaction(), query, {MakeTextParam(name)}, rows);
    }
    catch (...)
    {
        // Whatever was thrown is replaced by a failure carrying the statement and the database's
        // error text.
        throw VTableWriterFailure{MakeStatementErrorText(frame.GetDatabase(), query)};
    }
    if (rows.GetRowCount() == 0)
        return std::nullopt;
    return rows.GetField(0, 0).GetInt();
}
} // namespace

VSideIds::VSideIds(VTableWriterFrame& frame) : left(SideId(frame, L"Л")), right(SideId(frame, L"П")) {}

void VSideIds::Add(VDbRowWriter& row, bool isLeft) const
{
    // An empty optional makes the column an explicit NULL, so the row keeps the same columns
    // either way.
    const std::optional<std::int64_t>& id = isLeft ? left : right;
    if (id)
        row.AddInt("enu_side_id", *id);
    else
        row.AddExpression("enu_side_id", "NULL");
}
