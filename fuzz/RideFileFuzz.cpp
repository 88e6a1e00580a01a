// Fuzz target: a ride data file from outside. The block scan, block mapping and reading (zstd, CRC),
// the corrupt-point masks and the ride information must take any bytes without a crash, and reading
// must leave the file as it was. A reader's refusal (the suite's VException or a standard exception) is an
// answer, not a finding.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VDataSetBlocks.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VRideInfoFields.h"
#include "fuzz/VFuzzTempFile.h"

namespace
{
void ReadEveryBlock(VBaseDataFile& file)
{
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
    {
        try
        {
            VDataBlock block;
            block.Read(file.GetBlock(i), VPayloadUse::Copy);
        }
        catch (...)
        {
            RethrowUnlessError();
        }
    }
}

// Every block that reads in place is written back over itself in a copy of the input: the buffer points
// into the very view that the write moves.
void WriteEveryBlockBack(const std::filesystem::path& copy)
{
    VBaseDataFile file;
    file.Open(platform::ToWide(copy), VFileOpenMode::ReadWrite);
    std::vector<std::uint32_t> types;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
        types.push_back(file.GetEntry(i)->copy.GetDataType());
    for (std::uint32_t type : types)
    {
        try
        {
            VDataBlock block;
            if (block.LoadByType(file, static_cast<std::int32_t>(type), VPayloadUse::InPlace))
                block.Write(file);
        }
        catch (...)
        {
            RethrowUnlessError();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("ride.c4f", data, size);
    const std::filesystem::path& path = input.Path();
    try
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
        ReadEveryBlock(file);
    }
    catch (...)
    {
        RethrowUnlessError();
    }
    try
    {
        VMainFile ride;
        ride.Open(platform::ToWide(path), VFileOpenMode::Read);
        VDataSetBlocks masks;
        masks.Load(ride);
        VRideInfoFields info;
        info.Load(ride, 239);
    }
    catch (...)
    {
        RethrowUnlessError();
    }
    {
        // The copy is written from the input's bytes, as the file holds them.
        const VFuzzTempFile copy("ride-copy.c4f", data, size);
        try
        {
            WriteEveryBlockBack(copy.Path());
        }
        catch (...)
        {
            RethrowUnlessError();
        }
    }
    // Reading never changes a file.
    std::ifstream back(path, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(back), {}};
    if (after.size() != size || (size > 0 && std::memcmp(after.data(), data, size) != 0))
        std::abort();
    return 0;
}
