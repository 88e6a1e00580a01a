// Writing a buffer into a new BLOB and reading a BLOB by its id.

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBBlobData.h"

#include <boost/format.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// The largest piece handed to one isc_put_segment call, whose length parameter is an unsigned
// short, so it may not exceed 65535. A value of 10000 bytes goes out as 4096, 4096 and 1808.
constexpr size_t kSegment = 4096;

// Closes the BLOB with a status vector of its own; a failure is not reported, and on a connection known lost the
// BLOB is given up with it.
void CloseQuietly(VIBDatabase& database, isc_blob_handle& blob)
{
    // ReadBlob raises its error from the connection's status after this close, so the close must
    // not write there and replace the failure about to be reported.
    VIBStatusVector status{};
    database.Release(status, [&] { return isc_close_blob(status, &blob); });
}
} // namespace

ISC_STATUS ReadBlobSegments(const VBlobSegmentReader& reader, size_t segmentSize, std::uint64_t limit,
                            const VBlobBytesSink& sink)
{
    // A size of 0 would leave the reader no room and the loop no progress; 65535 is the most that
    // its unsigned short size can carry.
    std::vector<char> scratch(std::clamp<size_t>(segmentSize, 1, 65535));
    for (std::uint64_t taken = 0; taken < limit;)
    {
        unsigned short read = 0;
        const ISC_STATUS result = reader(read, static_cast<unsigned short>(scratch.size()), scratch.data());
        if (result == isc_segstr_eof)
            return 0;
        // isc_segment is no failure: the segment is longer than the buffer, and the next call goes
        // on with its rest.
        if (result != 0 && result != isc_segment)
            return result;
        // Cut to the buffer and to what the limit still allows: with a limit of 10 and segments of
        // 4 bytes the sink gets 4, 4 and 2. An empty segment passes on 0 bytes and the loop
        // continues.
        const auto count =
            static_cast<size_t>(std::min<std::uint64_t>(std::min<size_t>(read, scratch.size()), limit - taken));
        sink(scratch.data(), count);
        taken += count;
    }
    // Reaching the limit gives 0 just as the BLOB's end does, so a caller that needs the full
    // length must count the bytes, as ReadAnnouncedBlob does.
    return 0;
}

ISC_STATUS ReadAnnouncedBlob(const VBlobSegmentReader& reader, size_t segmentSize, std::uint64_t announced,
                             VIBBlobData& data)
{
    auto bytes = std::make_shared<unsigned char[]>(announced);
    // The reading stops at the announced length: a BLOB that delivers more never writes past the buffer.
    std::uint64_t filled = 0;
    const ISC_STATUS result = ReadBlobSegments(reader, segmentSize, announced,
                                               [&bytes, &filled](const char* piece, size_t count)
                                               {
                                                   std::copy_n(piece, count, bytes.get() + filled);
                                                   filled += count;
                                               });
    if (result != 0)
        return result;
    // Fewer bytes than announced are as wrong as a failed read: the tail would read as zeros.
    if (filled != announced)
        throw VSIMPLE_EXCEPTION(L"BLOB прочитан не полностью.",
                                boost::str(boost::wformat(L"Получено байт: %1% из %2%.") % filled % announced));
    data.length = announced;
    data.data = std::move(bytes);
    return 0;
}

ISC_QUAD VIBDatabase::WriteBlob(ISC_QUAD& id, VIBTransaction& transaction, const VIBBlobData& data)
{
    AwaitWriterOf(transaction);
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(L"Нет активной транзакции.", L"");
    isc_blob_handle blob = 0;
    // The client writes the new BLOB's id into the caller's variable here, so it has changed even
    // when a later segment fails.
    Send(status, [&] { return isc_create_blob2(status, &dbHandle, &transaction.handle, &blob, &id, 0, nullptr); });
    if (StatusFailed(status))
        STATUS_ERROR(status);
    const char* bytes = reinterpret_cast<const char*>(data.data.get());
    // Null data or a length of 0 sends no segment, and the result is an empty BLOB with an id of
    // its own.
    for (std::uint64_t done = 0; bytes != nullptr && done < data.length;)
    {
        const auto piece = static_cast<unsigned short>(std::min<std::uint64_t>(kSegment, data.length - done));
        Send(status, [&] { return isc_put_segment(status, &blob, piece, bytes + done); });
        if (StatusFailed(status))
        {
            // The cancel reports into a vector of its own: the error raised is the one of the failed write.
            VIBStatusVector cancel{};
            Release(cancel, [&] { return isc_cancel_blob(cancel, &blob); });
            STATUS_ERROR(status);
        }
        done += piece;
    }
    // Unlike the closes after reading, this one is checked: the BLOB is complete only once it is
    // closed, so its id is not returned after a failure.
    Send(status, [&] { return isc_close_blob(status, &blob); });
    if (StatusFailed(status))
        STATUS_ERROR(status);
    return id;
}

void VIBDatabase::ReadBlob(VIBTransaction& transaction, const ISC_QUAD& id, VIBBlobData& data)
{
    AwaitWriterOf(transaction);
    isc_blob_handle blob = 0;
    ISC_QUAD blobId = id;
    Send(status, [&] { return isc_open_blob2(status, &dbHandle, &transaction.handle, &blob, &blobId, 0, nullptr); });
    if (StatusFailed(status))
        STATUS_ERROR(status);
    const char items[] = {isc_info_blob_max_segment, isc_info_blob_num_segments, isc_info_blob_total_length,
                          isc_info_blob_type};
    // With values of four bytes the four items take 4 * (1 + 2 + 4) = 28 bytes and the end mark
    // one more, which fits in 40.
    std::array<char, 40> reply{};
    Send(status,
         [&] {
             return isc_blob_info(status, &blob, sizeof(items), items, static_cast<short>(reply.size()), reply.data());
         });
    if (StatusFailed(status))
    {
        CloseQuietly(*this, blob);
        STATUS_ERROR(status);
    }
    ISC_LONG maxSegment = 0;
    ISC_LONG total = 0;
    // Each item is a code byte, a two-byte little-endian length and the value. A maximum segment
    // of 4096 reads as code, 4, 0, 0, 16, 0, 0, and pos moves on by 7. Items not used below are
    // stepped over by their length.
    for (size_t pos = 0; pos < reply.size() && reply[pos] != isc_info_end;)
    {
        const char code = reply[pos];
        if (code == isc_info_truncated)
        {
            CloseQuietly(*this, blob);
            throw VSIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB целиком.", L"");
        }
        if (code == isc_info_error || pos + 3 > reply.size())
        {
            CloseQuietly(*this, blob);
            throw VSIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB.", L"");
        }
        const short length = static_cast<short>(isc_vax_integer(reply.data() + pos + 1, 2));
        // Checked before the value is read, so that a length pointing past the reply is refused;
        // the bytes FF FF give -1.
        if (length < 0 || pos + 3 + static_cast<size_t>(length) > reply.size())
        {
            CloseQuietly(*this, blob);
            throw VSIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB.", L"");
        }
        const ISC_LONG value = isc_vax_integer(reply.data() + pos + 3, length);
        if (code == isc_info_blob_max_segment)
            maxSegment = value;
        else if (code == isc_info_blob_total_length)
            total = value;
        pos += 3 + static_cast<size_t>(length);
    }
    const std::uint64_t size = total > 0 ? static_cast<std::uint64_t>(total) : 0;
    ISC_STATUS result = 0;
    try
    {
        result = ReadAnnouncedBlob(
            [this, &blob](unsigned short& read, unsigned short size, char* buffer)
            { return Send(status, [&] { return isc_get_segment(status, &blob, &read, size, buffer); }); },
            static_cast<size_t>(std::clamp<ISC_LONG>(maxSegment, 1, 65535)), size, data);
    }
    catch (...)
    {
        // A BLOB shorter than announced, or a buffer that cannot be allocated, arrives here as an
        // exception, and the handle must still be closed.
        CloseQuietly(*this, blob);
        throw;
    }
    CloseQuietly(*this, blob);
    // A half-read value must not pass for the stored one.
    if (result != 0)
        STATUS_ERROR(status);
}
