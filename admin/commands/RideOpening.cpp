#include "admin/commands/RideOpening.h"

#include <exception>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"

bool OpenRideFile(VDataSet& ride, const std::wstring& path, VFileOpenMode mode)
{
    try
    {
        return ride.Open(path, mode);
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.what();
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError).WriteString(error.what());
    }
    return false;
}
