/*
 * Moves a ride text between a block of the data file and a wide string, decoding on Load and
 * encoding on Save; a failure leaves its status in message.
 */
#include "calclib/params/VTextParameter.h"

#include <algorithm>

#include "baselib/strlib/Strings.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/params/RideText.h"

std::wstring VTextParameter::NotLoadedText()
{
    return GetBlockStatusText(VBlockStatus::NotLoaded);
}

bool VTextParameter::Load(VBaseDataFile& file, std::int32_t dataType)
{
    // A block that decodes to an empty text succeeds but leaves nothing to find here, so the next
    // call reads it again.
    if (!text.empty())
        return true;
    VDataBlock block;
    if (!block.LoadByType(file, dataType, VPayloadUse::Copy))
    {
        message = block.GetStatusText();
        return false;
    }
    const auto* begin = reinterpret_cast<const char*>(block.GetData());
    // Without data the range runs from null to null and gives an empty text.
    const char* end = begin == nullptr ? begin : begin + block.GetDataLength();
    text = DecodeRideText(std::string(begin, std::find(begin, end, '\0')));
    file.UnmapBlockByType(static_cast<std::uint32_t>(dataType));
    message.clear();
    return true;
}

bool VTextParameter::Save(VBaseDataFile& file, std::int32_t dataType)
{
    const std::string bytes = WStringToUtf8(text);
    // The extra byte is the terminator that c_str supplies: "ab" is stored as three one-byte
    // records, an empty text as one.
    const std::uint64_t size = bytes.size() + 1;
    VDataBlock block;
    std::uint64_t position = 0;
    const bool written =
        block.Create(dataType, VElementType::Char, size, size, 1, 1, VBlockLayout::Records, VBlockCompression::Plain) &&
        block.WriteBytes(bytes.c_str(), size, position) && block.Write(file);
    if (!written)
    {
        message = GetBlockStatusText(VBlockStatus::WriteFailed);
        return false;
    }
    message.clear();
    return true;
}

void VTextParameter::Unload()
{
    text.clear();
    message = NotLoadedText();
}
