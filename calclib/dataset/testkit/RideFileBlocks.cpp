#include "calclib/dataset/testkit/RideFileBlocks.h"

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"

namespace testkit
{
std::map<std::uint32_t, std::vector<std::uint8_t>> ReadBlockPayloads(const std::filesystem::path& path)
{
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks;
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    std::vector<std::uint32_t> types;
    for (std::size_t i = 0; i < file.GetBlockCount(); ++i)
        types.push_back(file.GetEntry(i)->copy.GetDataType());
    for (std::uint32_t type : types)
    {
        VDataBlock block;
        EXPECT_TRUE(block.LoadByType(file, static_cast<std::int32_t>(type), VPayloadUse::Copy)) << type;
        blocks[type].assign(block.GetData(), block.GetData() + block.GetDataLength());
    }
    return blocks;
}
} // namespace testkit
