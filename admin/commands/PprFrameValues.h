#pragma once

// Values of the PPR machine server for a range of ride frames: one request per PPR file met in the range (the file
// code, the frame code of the range's first frame of that file and the request code, 8 bytes little-endian), one
// length-prefixed answer of 32-bit little-endian values indexed by frame code. Every frame of the range gets its
// value, or 0 with the missing flag when its frame code lies beyond its file's answer.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

class VPprDataClient;
class VProgressInterface;

// The smallest request code the server serves; lower codes are the machine's own.
inline constexpr std::uint16_t PPR_FIRST_VALUE_REQUEST = 1023;
// A frame code has 16 bits, so an answer holds at most 65536 values (and 1 to 3 bytes beyond the last are read and
// ignored); a longer announced length is refused before anything is allocated or read.
inline constexpr std::uint32_t PPR_MAX_ANSWER_LENGTH = 65536u * 4u + 3u;

// The value and whether it is missing.
template <class T> using VPprFrameValues = std::deque<std::pair<T, bool>>;

// For int and float. A request code below PPR_FIRST_VALUE_REQUEST raises a runtime error before any traffic. A range
// end beyond the ride is logged ("Выход за пределы проезда"); a failed exchange, an answer longer than
// PPR_MAX_ANSWER_LENGTH or a frame beyond the ride's codes is logged as an error and ends the range there (the
// values so far are returned; after a failed or refused exchange the connection is closed). Each exchange step is
// bounded by the client's time limit. Once stop (may be null) holds, the range ends before its next exchange, with
// the values so far.
template <class T>
VPprFrameValues<T> GetFrameValues(VPprDataClient& source, std::uint16_t requestCode, std::uint64_t from,
                                  std::uint64_t to, const std::atomic<bool>* stop = nullptr);

// The same off the calling (GUI) thread: the request runs on a thread of its own, which shares the client, while the
// progress is updated (the window repaints and takes input) until it ends. What the request raised is raised here.
// The progress cancelled (the program asked to end) stops the request before its next exchange, with the values so
// far, so that the wait lasts one exchange at most.
template <class T>
VPprFrameValues<T> FetchFrameValues(std::shared_ptr<VPprDataClient> source, std::uint16_t requestCode,
                                    std::uint64_t from, std::uint64_t to, VProgressInterface& progress);
