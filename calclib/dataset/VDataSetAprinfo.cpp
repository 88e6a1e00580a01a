// The working a-priori data of a ride from the database, and the fall-back to the copy the ride file keeps.

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "dblib/dblib/VIBDatabase.h"

bool VDataSet::LoadAprinfoFromDB(VIBDatabase& database, const VDateTime& date)
{
    const VDateTime rideDate = date.IsNull() ? GetRideDate() : date;
    const VWaySection bounds = GetRideBounds();
    return aprinfo.LoadDirectionWay(database, GetDirectionCodeText(), GetWayName(), bounds, rideDate);
}

bool VDataSet::LoadStationAprinfoFromDB(VIBDatabase& database, const std::wstring& fileName)
{
    return aprinfo.LoadStationWay(database, GetDirectionName(), GetStationCodeText(), GetStretchName(), GetWayName(),
                                  fileName);
}

VAprinfo& VDataSet::TakeAprinfoOrFileCopy(bool loaded)
{
    if (!loaded)
    {
        VProgramLog& log = VProgramLog::Instance();
        log.Write(VLogRecord(aprinfo.message, LogLevelError));
        log.Write(VLogRecord(L"Будет использована априорная информация, сохраненная в файле", LogLevelWarn));
        // Opened with the kilometres only: the file copy is read whole before it stands in.
        if (fileAprinfoPart != VAprinfoPart::Whole)
            Open(VBaseDataFile::GetFileName(), static_cast<VFileOpenMode>(openMode));
        aprinfo.Assign(fileAprinfo);
    }
    // A working copy that holds data is what APRINFO loads from now on; an empty file copy leaves it unloaded.
    if (aprinfo.isLoaded)
        RecordLoaded(PRM_APRINFO);
    else
        loadedCodes.erase(PRM_APRINFO);
    return aprinfo;
}

VAprinfo& VDataSet::LoadAprinfoOrUseFile(VIBDatabase& database, const VDateTime& date)
{
    return TakeAprinfoOrFileCopy(LoadAprinfoFromDB(database, date));
}

VAprinfo& VDataSet::LoadAprinfoForExport(VIBDatabase& database, const std::wstring& fileName)
{
    return TakeAprinfoOrFileCopy(LoadStationAprinfoFromDB(database, fileName));
}
