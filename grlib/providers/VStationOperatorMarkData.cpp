/*
 * Reads the operator marks of one ride and writes the user's edits back to the database. Load
 * fills the rows that the getters and IsEditable address by index, ordered by abscoord. Each edit
 * changes the database and then loads again, so a row index holds only until the next edit.
 */
#include "grlib/providers/VStationOperatorMarkData.h"

#include <limits>

#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBField.h"

VStationOperatorMarkData::VStationOperatorMarkData(boost::shared_ptr<VIBDatabase> database,
                                                   std::shared_ptr<VIBTransaction> transaction,
                                                   std::shared_ptr<VDataSet> dataSet, VRideIdentity ride)
    : VRideRowsData(std::move(database), std::move(transaction), std::move(dataSet), true), ride(std::move(ride))
{
    Load();
}

std::string VStationOperatorMarkData::TrailSelect() const
{
    return ride.mainWay ? "(select id from MSR_TRAIL where FILENAME=?)" : "(select id from STW_TRAIL where FILENAME=?)";
}

void VStationOperatorMarkData::Load()
{
    // The getters read these columns by position: 0 mark id, 1 type number, 2 coordinate, 3 a
    // constant 0, 4 small. The type filter compares the type's ID, whereas IsEditable compares its
    // number.
    Query("select m.id, t.number, abscoord as X, 0 as Y, (select small from enu_opmark_type where "
          "id=m.ENU_OPMARK_TYPE_ID) from STW_OPMARK m inner join enu_opmark_type t on t.ID=m.ENU_OPMARK_TYPE_ID where "
          "STW_TRAIL_ID=" +
              TrailSelect() + " and t.ID not in(14,15) order by abscoord",
          {MakeTextParam(ride.fileName)});
}

double VStationOperatorMarkData::GetMinY() const
{
    // With GetMaxY at the lowest double, this leaves other ranges unchanged when merged: the
    // minimum of 5 and this value stays 5.
    return std::numeric_limits<double>::max();
}

double VStationOperatorMarkData::GetMaxY() const
{
    return std::numeric_limits<double>::lowest();
}

// The file name, the coordinate and the mark id travel as bound values, the coordinate with all its digits.
void VStationOperatorMarkData::InsertPoint(std::uint64_t, double x, double, double, double, const std::wstring&,
                                           std::uint64_t)
{
    VDbRowWriter values;
    // The values follow the order of the question marks: the one inside TrailSelect stands before
    // the one for the coordinate.
    values.AddWideString("filename", ride.fileName);
    values.AddDouble("abscoord", x, 6);
    Change("insert into STW_OPMARK (ENU_OPMARK_TYPE_ID, STW_TRAIL_ID, ABSCOORD, HEIGHT) values ((select id from "
           "enu_opmark_type where number=100), " +
               TrailSelect() + ", ?, 0)",
           values.GetValues());
    Load();
}

void VStationOperatorMarkData::MovePoint(std::uint64_t index, double x, double)
{
    if (!IsEditable(index))
        return;
    VDbRowWriter values;
    values.AddDouble("abscoord", x, 6);
    // The id has to be read before Load: a mark moved from 10 to 50, past one at 30, gets another
    // row index.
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
