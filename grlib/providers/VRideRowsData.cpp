/*
 * Runs statements for one ride in the caller's transaction and holds the rows of the last
 * successful query, which subclasses read by row and column. The data set adds what the rows lack:
 * the profile at a coordinate, the ends of the ride and its name. Changing rows in the database
 * leaves the held rows as they were, so a subclass has to query again to show the change.
 */
#include "grlib/providers/VRideRowsData.h"

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "dblib/dblib/VIBDatabase.h"

VRideRowsData::VRideRowsData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                             std::shared_ptr<VDataSet> dataSet, bool profile)
    : dataSet(std::move(dataSet)), database(std::move(database)), transaction(std::move(transaction))
{
    // The parameters of the same names were moved from above, so the test has to name the members
    // through this.
    if (!this->dataSet || !this->database || !this->transaction)
        NULL_POINTER_ERROR;
    if (profile)
        this->dataSet->Load(PRM_PROFILE);
}

void VRideRowsData::Query(const std::wstring& statement)
{
    // The result is collected apart and moved in last, so an exception from the database leaves
    // before the held rows are touched.
    VIBDataHandlerParameter fresh;
    database->ExecuteQueryW(*transaction, statement, fresh);
    rows = std::move(fresh);
}

void VRideRowsData::Query(const std::string& statement, const std::vector<VIBField>& values)
{
    VIBDataHandlerParameter fresh;
    database->QueryWithParams(*transaction, statement.c_str(), values, fresh);
    rows = std::move(fresh);
}

void VRideRowsData::Change(const std::string& statement, const std::vector<VIBField>& values)
{
    database->ExecuteSqlWithParams(*transaction, statement.c_str(), values);
}

std::uint64_t VRideRowsData::PackedFlags(std::uint64_t row, std::size_t low, std::size_t high) const
{
    // Each column passes through an unsigned 32-bit type, since sign extension of a negative low
    // value would fill the high half: low -1 and high 1 give 0x1FFFFFFFF.
    return static_cast<std::uint32_t>(Int(row, low)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Int(row, high))) << 32);
}

std::optional<double> VRideRowsData::ProfileAt(double x) const
{
    const std::uint64_t point = dataSet->GetAbsCoord().FindIndex(x, VClamp::On);
    const VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
    // The profile can have fewer points than the ride has coordinates, so the point found is
    // checked against both.
    if (point >= dataSet->GetAbsCoord().GetCount() || point >= profile.GetCount())
        return std::nullopt;
    return profile.GetItem(point);
}

double VRideRowsData::ProfileMin() const
{
    VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
    return profile.GetCount() == 0 ? 0 : profile.GetMinOfNonZeroRange();
}

double VRideRowsData::ProfileMax() const
{
    VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
    return profile.GetCount() == 0 ? 0 : profile.GetMaxOfNonZeroRange();
}

double VRideRowsData::RideStart() const
{
    const VAbsCoordData& coord = dataSet->GetAbsCoord();
    return coord.GetCount() == 0 ? 0 : coord.GetItem(0);
}

double VRideRowsData::RideEnd() const
{
    const VAbsCoordData& coord = dataSet->GetAbsCoord();
    return coord.GetCount() == 0 ? 0 : coord.GetItem(coord.GetCount() - 1);
}

std::wstring VRideRowsData::RideName() const
{
    return VFileName(dataSet->GetFileName()).GetName();
}
