/*
 * Returns the result of the data set's open, with anything it throws turned into a logged false.
 */
#include "admin/commands/RideOpening.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "calclib/dataset/VDataSet.h"

bool OpenRideFile(VDataSet& ride, const std::wstring& path, VFileOpenMode mode)
{
    try
    {
        return ride.Open(path, mode);
    }
    catch (...)
    {
        // CurrentErrorText is given no exception and reads the one being handled, so it has to be
        // called inside the catch.
        WriteLog(LogLevelError, CurrentErrorText(VErrorText::Message));
    }
    return false;
}
