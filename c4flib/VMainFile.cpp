#include "c4flib/VMainFile.h"

#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"

bool VMainFile::IsValidFileType()
{
    const auto hasBlock = [this](std::int32_t code)
    { return FindBlock(static_cast<std::uint32_t>(GetParameterDataType(code)), 0) >= 0; };
    const std::uint8_t* ride = GetUserHeader();
    if (!ride || !hasBlock(PRM_ABS_COORD))
        return false;
    using namespace VRideHeaderLayout;
    const bool hasDirection = le::U32(ride + DirectionCode) != 0 || ride[DirectionCodeText] != 0;
    const bool hasStation = le::U32(ride + StationCode) != 0 || ride[StationCodeText] != 0;
    if (hasDirection && !hasStation)
        return hasBlock(PRM_APRINFO);
    return hasStation && !hasDirection;
}

bool VMainFile::AppendBlock(const VBlockHeader& header, const std::uint8_t* payload)
{
    return InsertBlock(header, payload, GetBlockCount());
}

bool VMainFile::InsertBlock(const VBlockHeader& header, const std::uint8_t* payload, std::size_t index)
{
    // A ride holds one block per data type: a second one is not written, and the caller is told so.
    if (FindBlock(header.GetDataType(), 0) >= 0)
        return false;
    return VBaseDataFile::InsertBlock(header, payload, index);
}
