/*
 * Builds the fixed-size binary requests for the picture servers and reads their replies. Integers
 * travel lowest byte first in both directions. A reply is taken in two reads, the length and then
 * the bytes, and the caller's buffer changes only once both have succeeded.
 */
#include "calclib/joints/VImageSource.h"

#include <algorithm>
#include <cstring>

#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "calclib/joints/PackedDateTime.h"

namespace
{
// Writes no terminator and no padding, so the request must be zero-filled beforehand; a 25-byte
// text in a 20-byte field loses its last 5 bytes.
void PutText(VImageRequest& request, std::size_t offset, std::size_t width, const std::wstring& text)
{
    const std::string bytes = WStringToCp1251(text);
    std::memcpy(request.data() + offset, bytes.data(), std::min(width, bytes.size()));
}
} // namespace

VImageRequest MakeImageRequest(const std::wstring& textA, const std::wstring& textB, std::int32_t position)
{
    VImageRequest request{};
    PutText(request, 0, 20, textA);
    PutText(request, 20, 16, textB);
    // Shifted as unsigned, a negative position goes out in two's complement: -2 becomes FE FF FF
    // FF.
    const auto bits = static_cast<std::uint32_t>(position);
    for (std::size_t i = 0; i < 4; ++i)
        request[36 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return request;
}

VFrameCodeRequest MakeFrameCodeRequest(std::uint32_t fileCode, std::uint32_t frame, std::uint16_t kind)
{
    VFrameCodeRequest request{};
    le::Store(request.data(), fileCode);
    le::Store(request.data() + 4, static_cast<std::uint16_t>(frame));
    le::Store(request.data() + 6, kind);
    return request;
}

VFrameCodeRequest MakeJointStepRequest(std::uint32_t fileCode, std::uint32_t frame)
{
    VFrameCodeRequest request{};
    le::Store(request.data(), fileCode);
    le::Store(request.data() + 4, frame);
    return request;
}

std::wstring FrameFileText(std::uint32_t fileCode, std::uint32_t frame)
{
    return PackedDateTimeText(fileCode) + L".lsf[" + std::to_wstring(frame) + L"]";
}

VReplyRead ReadLengthPrefixed(VTimedTcpClient& client, std::vector<std::uint8_t>& data)
{
    std::array<std::uint8_t, 4> prefix{};
    if (!client.Read(prefix.data(), prefix.size()))
        return VReplyRead::Failed;
    const std::uint32_t length = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | std::uint32_t(prefix[3]) << 24;
    if (length == 0)
        return VReplyRead::Empty;
    if (length > MAX_REPLY_BYTES)
    {
        // The announced bytes are still unread in the stream, where the next read would take them
        // for a length, so the connection can't be reused.
        client.Close();
        return VReplyRead::Failed;
    }
    std::vector<std::uint8_t> bytes(length);
    if (!client.Read(bytes.data(), bytes.size()))
        return VReplyRead::Failed;
    data = std::move(bytes);
    return VReplyRead::Done;
}

std::size_t VImageSource::ReadImage(void* buffer, std::size_t count) const
{
    const std::size_t copied = std::min(count, image.size());
    std::memcpy(buffer, image.data(), copied);
    return copied;
}
