#include "dblib/dblib/VIBException.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/DiskFullRefusal.h"
#include "dblib/dblib/RowConflictRefusal.h"
#include "dblib/dblib/StatusArguments.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBStatusText.h"

#include <algorithm>

namespace
{
// The key that the vector names as refusing a duplicate: a constraint, or a unique index of none.
std::wstring RefusingKey(const ISC_STATUS* status)
{
    if (!StatusFailed(status))
        return {};
    std::string name = TextOfError(status, isc_unique_key_violation, 1);
    if (name.empty())
        name = TextOfError(status, isc_no_dup, 1);
    return DecodeClientMessage(name);
}

std::string RuntimeText(const std::wstring& message, const std::wstring& details, const std::string& given)
{
    return given.empty() ? WStringToString(message + L" " + details) : given;
}
} // namespace

VIBException::VIBException(const std::wstring& message, const std::wstring& details, const ISC_STATUS* status,
                           const char* path, int line, const std::string& runtimeText)
    : VSimpleException(message, details, CharsToWString(path), line), std::runtime_error(
                                                                          RuntimeText(message, details, runtimeText)),
      codes(StatusErrorCodes(status)), sqlCode(StatusFailed(status) ? isc_sqlcode(status) : 0),
      refusingKey(RefusingKey(status)),
      concurrentTransaction(StatusFailed(status) ? NumberOfError(status, isc_concurrent_transaction) : std::nullopt)
{
}

bool VIBException::HasCode(ISC_STATUS code) const
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void ThrowStatusException(const std::wstring& message, const ISC_STATUS* status, const char* path, int line,
                          VStatusOf of)
{
    ThrowIfDiskFull(message, status, path, line);
    ThrowIfRowConflict(message, status, path, line);
    // The request that meets a lost connection first is told as the loss, as every request after it is.
    const bool lost = of == VStatusOf::Request && StatusTellsConnectionLost(status);
    throw VIBException(lost ? kConnectionLostMessage : message, StringToWString(StatusVectorToText(status)), status,
                       path, line);
}
