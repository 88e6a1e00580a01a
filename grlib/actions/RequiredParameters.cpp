/*
 * Loads the codes one by one in the caller's order and ends at the first refusal, after naming
 * that parameter in the log.
 */
#include "grlib/actions/RequiredParameters.h"

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

bool LoadRequiredParameters(VDataSet& dataSet, std::initializer_list<std::int32_t> codes)
{
    for (std::int32_t code : codes)
        if (!dataSet.Load(code))
        {
            GetProgramLog().Write(VLogRecord(
                L"В файле отсутствует необходимый параметр: " + GetParameterDisplayName(code), LogLevelError));
            return false;
        }
    // An empty list also counts as success.
    return true;
}
