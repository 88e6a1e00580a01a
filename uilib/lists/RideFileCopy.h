#pragma once

// Copying a ride file between folders so that a failed copy never costs a file: the bytes go into a hidden
// temporary file beside the destination, which replaces the destination only once it is whole.

#include <cstdint>
#include <string>

struct FileTimes;
class VFileName;
class VProgressInterface;

// The bytes of one read and one write.
inline constexpr std::int64_t RideCopyChunk = 65536;

// Copies in chunks, bar 0 showing the percentage, and stops when the user cancels. False on cancel, on a source
// that cannot be read or a destination that cannot be written; the destination is then as it was, and the reason is in
// refusal when given.
bool CopyRideFile(const VFileName& source, const VFileName& destination, VProgressInterface* progress,
                  std::wstring* refusal = nullptr);

// The two files of a replace question: the last-write time, the size in megabytes and which one is newer.
std::wstring ReplaceComparisonText(const FileTimes& source, const FileTimes& destination);

// Whether the two names lead to the same folder (or the same file), links and spelling aside.
bool IsSameLocation(const std::wstring& first, const std::wstring& second);
