/*
 * Claims a free name by giving ClaimFreeName a callback that rebuilds the run's name for each
 * second tried; it captures by reference, so it is valid only during the call.
 */
#include "calclib/correction/BaseNameClaim.h"

#include "calclib/dataset/VDataSetExport.h"
#include "calclib/options/VDetectOptions.h"

VBaseNameClaim ClaimFreeBaseName(const VAprinfo& aprinfo, const std::wstring& folder, std::int64_t startTime,
                                 const std::wstring& suffix, bool held, bool forWriter)
{
    const VDetectOptions& options = VDetectOptions::Instance();
    return ClaimFreeName(
        folder, startTime, [&](std::int64_t second) { return MakeRedecodeFileName(aprinfo, second, options); }, suffix,
        held, forWriter);
}
