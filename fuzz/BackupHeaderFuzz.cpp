// Fuzz target: the header of a backup file from outside described as text. A header that does not read is a
// VException; any other exception, a crash or a read past the bytes is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VBackupFileHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try
    {
        DescribeBackupHeader(std::string(reinterpret_cast<const char*>(data), size));
    }
    catch (const VException&)
    {
    }
    return 0;
}
