#include "dblib/dblib/VConnectionLoss.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/StatusArguments.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"

void VConnectionLoss::Note(const ISC_STATUS* status)
{
    if (lost || !StatusFailed(status) || !StatusTellsConnectionLost(status))
        return;
    const std::lock_guard<std::mutex> lock(guard);
    if (lost)
        return;
    codes = StatusErrorCodes(status);
    text = StringToWString(StatusVectorToText(status));
    lost = true;
}

void VConnectionLoss::RefuseWhenLost(const char* path, int line) const
{
    if (!lost)
        return;
    const std::lock_guard<std::mutex> lock(guard);
    // The kept codes in a vector of the client's layout, without the texts: enough for the codes and the SQL code
    // that the exception takes from it.
    std::vector<ISC_STATUS> status;
    for (const ISC_STATUS code : codes)
        if (status.size() + 3 < ISC_STATUS_LENGTH)
            status.insert(status.end(), {isc_arg_gds, code});
    status.push_back(isc_arg_end);
    status.resize(ISC_STATUS_LENGTH, isc_arg_end);
    throw VIBException(kConnectionLostMessage, text, status.data(), path, line);
}

void VConnectionLoss::Clear()
{
    const std::lock_guard<std::mutex> lock(guard);
    lost = false;
    codes.clear();
    text.clear();
}
