// Fuzz target: the a-priori data block of a ride file from outside, in any of its three forms. The first
// byte chooses the block header: bit 0 clear gives a plain block whose payload is the rest (the binary
// forms, version 1 and version 2, with every record reader); bit 0 set gives a tag-tree block whose entry
// count is the next four bytes (little-endian) and whose payload is what follows. Reading must take any
// bytes without a crash, an exception or a read past the data; the lookups that compute from the numbers
// read must stay defined at the ends and in the middle of the range; what was read must go through the tag
// form and back.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "baselib/tagtree/VTagTree.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/VDataBlock.h"
#include "calclib/aprinfo/VAprinfo.h"

namespace
{
constexpr std::int32_t APRINFO_DATA_TYPE = 10;

bool MakeBlock(VDataBlock& block, const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return false;
    const bool tagTree = (data[0] & 1) != 0;
    std::uint64_t entries = 1;
    std::size_t skip = 1;
    if (tagTree)
    {
        if (size < 5)
            return false;
        std::uint32_t count = 0;
        std::memcpy(&count, data + 1, sizeof(count));
        entries = count;
        skip = 5;
    }
    const std::uint64_t length = size - skip;
    if (length == 0 ||
        !block.Create(APRINFO_DATA_TYPE, 10, length, entries, tagTree ? 0 : length, 0,
                      tagTree ? VBlockLayout::MultiRecord : VBlockLayout::Records, VBlockCompression::Plain))
        return false;
    std::uint64_t position = 0;
    return block.WriteBytes(data + skip, length, position);
}
// The lookups whose results are computed from the numbers of the block: way coordinates and kilometres,
// pickets, speeds with their ramps, the side of a curve and the station texts.
void LookUp(const VAprinfo& aprinfo)
{
    const double base = aprinfo.absCoordBase;
    const double end = aprinfo.absCoordEnd;
    for (const double x : {base, base / 2 + end / 2, end})
    {
        const VWayCoord coord = aprinfo.GetWayCoord(x);
        aprinfo.GetAbsCoord(coord);
        aprinfo.GetKmSection(coord.km);
        aprinfo.GetPicket(x);
        aprinfo.GetSpeedWithRamps(PassengerCategory, x);
        aprinfo.GetPassportCurveSign(x);
        aprinfo.GetStationText(x, 1, VDistanceText::Show);
    }
    aprinfo.GetPickets(base, end, VSelectClip::Clip);
    aprinfo.GetStationRangeText(base, end);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VDataBlock block;
    if (!MakeBlock(block, data, size))
        return 0;
    VAprinfo aprinfo;
    if (!aprinfo.ReadBlock(block, VDateTime(2024, 1, 1)))
        return 0;
    LookUp(aprinfo);
    VTagTree tree;
    aprinfo.WriteTags(tree);
    VAprinfo again;
    again.ReadTags(tree);
    return 0;
}
