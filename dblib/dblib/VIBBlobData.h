#pragma once

// A BLOB value in memory: a byte buffer whose copies share the same bytes.

#include <ibase.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct VIBBlobData
{
    VIBBlobData() = default;
    // A copy of the bytes.
    VIBBlobData(const void* bytes, std::uint64_t length);

    // Base64 with "=" padding and no line breaks.
    std::string ToBase64() const;
    // The file holds exactly the bytes afterwards.
    void SaveToFile(const std::wstring& fileName) const;

    std::uint64_t length = 0;
    std::shared_ptr<unsigned char[]> data;
};

// One isc_get_segment call on an open BLOB: fills at most size bytes of the buffer, sets read, and returns the
// client's code (0, isc_segment for part of a segment, isc_segstr_eof at the end, anything else a failure).
using VBlobSegmentReader = std::function<ISC_STATUS(unsigned short& read, unsigned short size, char* buffer)>;
// Receives the bytes read, in order.
using VBlobBytesSink = std::function<void(const char* bytes, size_t count)>;

// Reads segment after segment into the sink until the BLOB ends or limit bytes are taken; never hands on more
// than limit bytes. Returns 0, or the code of the segment that could not be read: the caller reports it.
ISC_STATUS ReadBlobSegments(const VBlobSegmentReader& reader, size_t segmentSize, std::uint64_t limit,
                            const VBlobBytesSink& sink);

// Reads a BLOB that announced its total length: on success data holds exactly that many bytes. Returns 0, or the
// code of the segment that could not be read; a BLOB that ends before the announced length raises
// VSimpleException "BLOB прочитан не полностью.". On any failure data is left as it was.
ISC_STATUS ReadAnnouncedBlob(const VBlobSegmentReader& reader, size_t segmentSize, std::uint64_t announced,
                             VIBBlobData& data);
