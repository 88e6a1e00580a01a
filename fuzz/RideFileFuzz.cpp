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
#include <system_error>
#include <vector>

#include <unistd.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VDataSetBlocks.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VRideInfoFields.h"

namespace
{
std::filesystem::path InputPath()
{
    return std::filesystem::temp_directory_path() / ("ride-fuzz-" + std::to_string(getpid()) + ".c4f");
}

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

// The fuzzer's timers interrupt system calls: a copy cut short by a signal is made again.
void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    do
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    while (error == std::errc::interrupted);
    if (error)
        throw std::filesystem::filesystem_error("copy_file", from, to, error);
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
    const std::filesystem::path path = InputPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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
    const std::filesystem::path copy = path.string() + ".copy";
    CopyFile(path, copy);
    try
    {
        WriteEveryBlockBack(copy);
    }
    catch (...)
    {
        RethrowUnlessError();
    }
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    // Reading never changes a file.
    std::ifstream back(path, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(back), {}};
    if (after.size() != size || (size > 0 && std::memcmp(after.data(), data, size) != 0))
        std::abort();
    std::filesystem::remove(path, ignored);
    return 0;
}
