#include "c4flib/VMainFile.h"

#include "c4flib/LittleEndian.h"

bool VMainFile::IsValidFileType()
{
    // The header the file holds once an open save is committed: a save is refused before its commit, never
    // found out by the open that follows it.
    const std::uint8_t* ride = GetHeaderAfterSave();
    if (!ride)
        return false;
    using namespace VRideHeaderLayout;
    const bool hasDirection = le::U32(ride + DirectionCode) != 0 || ride[DirectionCodeText] != 0;
    const bool hasStation = le::U32(ride + StationCode) != 0 || ride[StationCodeText] != 0;
    return hasDirection != hasStation;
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
