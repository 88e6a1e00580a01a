#pragma once

// What the steps of one write of a section into its ride file share (WriteRideFile.h): the section, the data set
// the file is made of, the frames the ride keeps and what the short key files lost; the order of the ride, and the
// small helpers of every step.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kesp/chain/VMemoryMappedContainer.h"
#include "kesp/chain/VRideDirectory.h"
#include "kesp/chain/VTempSection.h"
#include "kesp/chain/WriteRideFile.h"

class VDataSet;

namespace ride_file
{
// "wayPassed" has no parameter of its own in the ride file: the RFID tags are placed by it.
constexpr std::int32_t WAY_PASSED = -1;

// The parameter's name for the operator.
std::wstring ParameterName(std::int32_t code);
// The path as the log and the operator read it.
std::wstring PathText(const std::filesystem::path& path);
// A key file of 0 bytes: its stream failed before the first frame of the section.
bool IsEmptyFile(const std::filesystem::path& path);
// The debug line that a parameter is being written.
void LogParameterWrite(const std::wstring& key);

// What every step of one write shares.
struct VSectionWrite
{
    const VRideDirectory& directory;
    std::uint64_t index;
    VDataSet& dataSet;
    // The frames of the ride file: those of the coordinate, up to the last frame that every parameter without
    // corrupt marks holds.
    std::uint64_t n = 0;
    // The frames the coordinate holds.
    std::uint64_t frames = 0;
    // +1 recorded with rising coordinate, -1 with falling: element i of the ride is element n-1-i of the file.
    int d = 1;
    // Whether the ride file keeps the corrupt marks of the parameters of "corrupt" and of "corruptExt".
    bool mainMarks = false;
    bool extMarks = false;
    // One mask per gap key of GAP_MASK_BITS, bit i for element i of the ride.
    std::vector<std::vector<bool>> gapMasks = std::vector<std::vector<bool>>(GAP_MASK_BITS.size());

    // The keys whose files stopped before the last frame of the coordinate (their disk ran full), with the frames
    // they kept.
    std::vector<VShortParameter> shortened = {};
    // The codes of the short files with the frames they kept, for their corrupt marks.
    std::vector<std::pair<std::int32_t, std::uint64_t>> lost = {};
    // The most frames a key file of the section holds (RideEnd): more than n when the ride drops its last frames.
    std::uint64_t recorded = 0;
    // The coordinate of the last frame of the file that the ride keeps, m.
    double lastKept = 0;

    std::filesystem::path Path(const std::wstring& key) const { return directory.TempFilePath(index, key); }
    std::uint64_t From(std::uint64_t i) const { return d > 0 ? i : n - 1 - i; }

    // Whether the ride file can mark the frames of the parameter corrupt.
    bool Marks(std::int32_t code) const;

    // The frames of the file that the ride holds, the loss noted: a short file keeps its first frames and the
    // rest are marked corrupt. Nothing when the parameter is left out: its file is empty and the ride file has no
    // corrupt marks for it. Only a parameter with marks can be shorter than the ride (RideEnd).
    std::optional<std::uint64_t> Kept(const std::wstring& key, std::int32_t code, std::uint64_t count);
};

// The n elements of the ride into the array, in the order of the ride (reversed for a falling coordinate). The
// frames past the end of a short file keep the array's fill and are marked corrupt, as missing values are.
template <class T, class Array>
void FillArray(const VSectionWrite& w, const VMemoryMappedContainer<T>& file, Array& array, std::uint64_t kept)
{
    for (std::uint64_t i = 0; i < w.n; ++i)
    {
        const std::uint64_t from = w.From(i);
        if (from < kept)
            array.GetItem(i) = file[from];
        else
            array.SetCorrupt(i, true);
    }
}

// A key file and the parameter code it holds.
struct VKeyCode
{
    const wchar_t* key;
    std::int32_t code;
};
} // namespace ride_file
