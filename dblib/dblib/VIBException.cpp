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
// The error codes of a status vector: its isc_arg_gds entries up to its end or its first warning.
std::vector<ISC_STATUS> ErrorCodes(const ISC_STATUS* status)
{
    std::vector<ISC_STATUS> codes;
    if (!StatusFailed(status))
        return codes;
    for (size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end && status[i] != isc_arg_warning;)
    {
        const ISC_STATUS kind = status[i];
        if (kind == isc_arg_gds)
            codes.push_back(status[i + 1]);
        // A counted string takes a length and a pointer; every other argument one word.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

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
      codes(ErrorCodes(status)), sqlCode(StatusFailed(status) ? isc_sqlcode(status) : 0),
      refusingKey(RefusingKey(status))
{
}

bool VIBException::HasCode(ISC_STATUS code) const
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void ThrowStatusException(const std::wstring& message, const ISC_STATUS* status, const char* path, int line)
{
    ThrowIfDiskFull(message, status, path, line);
    ThrowIfRowConflict(message, status, path, line);
    throw VIBException(message, StringToWString(StatusVectorToText(status)), status, path, line);
}
