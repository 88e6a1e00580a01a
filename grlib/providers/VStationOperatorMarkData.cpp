#include "grlib/providers/VStationOperatorMarkData.h"

#include <limits>

#include "baselib/strlib/Strings.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "grlib/providers/NamedQueries.h"

namespace
{
const wchar_t* const Marks =
    L"select m.id, t.number, abscoord as X, 0 as Y, (select small from enu_opmark_type where "
    L"id=m.ENU_OPMARK_TYPE_ID) from STW_OPMARK m inner join enu_opmark_type t on t.ID=m.ENU_OPMARK_TYPE_ID where "
    L"STW_TRAIL_ID=%TRAIL_ID% and t.ID not in(14,15) order by abscoord";
}

VStationOperatorMarkData::VStationOperatorMarkData(boost::shared_ptr<VIBDatabase> database,
                                                   std::shared_ptr<VIBTransaction> transaction,
                                                   std::shared_ptr<VDataSet> dataSet, std::wstring trail)
    : VRideRowsData(std::move(database), std::move(transaction), std::move(dataSet), true), trail(std::move(trail))
{
    Load();
}

void VStationOperatorMarkData::Load()
{
    Query(ReplacePlaceholder(Marks, L"TRAIL_ID", trail));
}

double VStationOperatorMarkData::GetMinY() const
{
    return std::numeric_limits<double>::max();
}

double VStationOperatorMarkData::GetMaxY() const
{
    return std::numeric_limits<double>::lowest();
}

// The coordinate and the mark id travel as bound values, the coordinate with all its digits.
void VStationOperatorMarkData::InsertPoint(std::uint64_t, double x, double, double, double, const std::wstring&,
                                           std::uint64_t)
{
    VDbRowWriter values;
    values.AddDouble("abscoord", x, 6);
    Change("insert into STW_OPMARK (ENU_OPMARK_TYPE_ID, STW_TRAIL_ID, ABSCOORD, HEIGHT) values ((select id from "
           "enu_opmark_type where number=100), " +
               WStringToString(trail) + ", ?, 0)",
           values.GetValues());
    Load();
}

void VStationOperatorMarkData::MovePoint(std::uint64_t index, double x, double)
{
    if (!IsEditable(index))
        return;
    VDbRowWriter values;
    values.AddDouble("abscoord", x, 6);
    values.AddInt("id", Int(index, 0));
    Change("update STW_OPMARK set ABSCOORD=? where id=?", values.GetValues());
    Load();
    RunChangeAction();
}

void VStationOperatorMarkData::DeletePoint(std::uint64_t index)
{
    if (!IsEditable(index))
        return;
    VDbRowWriter values;
    values.AddInt("id", Int(index, 0));
    Change("delete from STW_OPMARK where id=?", values.GetValues());
    Load();
    RunChangeAction();
}
