#include "c4flib/VMainFile.h"

#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"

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
    if (hasDirection != hasStation)
        return true;
    // A header that names no place is what former releases of the on-board program wrote for a way that their
    // passport database did not know. Such a ride is opened, as a main-track ride of no named way, when it holds
    // its frames, so that its way can be named and saved; nothing is created or saved that names no place.
    return !hasDirection && !IsOpen() &&
           FindBlock(static_cast<std::uint32_t>(GetParameterDataType(PRM_ABS_COORD)), 0) >= 0;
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
