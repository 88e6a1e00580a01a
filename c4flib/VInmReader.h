#pragma once

// The reader of measurement files (.inm): their file facts, the first and last frame with a valid
// coordinate, the frame version and ride time, and statistics of a few channels. Frames are read one per
// seek; no exception leaves the reader.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"

// One end of the valid part of a measurement file.
struct VInmFrameBounds
{
    std::int64_t index = -1; // -1: no such frame
    double absCoord = 0;
    std::uint32_t dpp = 0;
    std::uint32_t sysCoord = 0;
    std::uint32_t veltaTime = 0;
    double gpsLatitude = 0;  // rad
    double gpsLongitude = 0; // rad
    double gpsAltitude = 0;
    std::int32_t gpsTime = 0; // whole seconds
    std::uint16_t gpsStatus = 0;

    // Latitude, longitude and GPS time non-zero (NaN counts as non-zero).
    bool HasGps() const;
    // "lat / long / alt / time", the angles in degrees.
    std::wstring FormatGps() const;
};

struct VInmStatistic
{
    double mean = 0;
    double deviation = 0; // population form
    double median = 0;    // element n / 2 of the sorted samples
    std::vector<double> samples;

    // Reorders the samples partly.
    void Compute();
};

enum class VInmStatisticForm
{
    Mean = 0,
    MeanMedian = 1,
    MeanDeviation = 2,
    MeanMedianDeviation = 3,
};

// Fixed notation, six decimals, parts joined by " / ".
std::wstring FormatInmStatistic(const VInmStatistic& statistic, VInmStatisticForm form);

// Whole frames read from a measurement file's stream.
class VInmFrameBlock
{
public:
    // Frames [first, first + count); false when the stream is no longer good or the frames cannot all be read.
    bool Read(std::istream& stream, std::uint64_t first, std::uint64_t count);
    std::uint64_t GetFrameCount() const { return frameCount; }
    const std::uint8_t* GetFrame(std::uint64_t i) const { return bytes.data() + i * 512; }

private:
    std::vector<std::uint8_t> bytes;
    std::uint64_t frameCount = 0;
};

enum class VInmStatus : int
{
    Ok = 0,
    NoFileFacts = 1, // the file does not exist
    CannotOpen = 2,
    ReadFailed = 3,
};

class VInmReader
{
public:
    // The seven statistics, in this order.
    enum Statistic
    {
        WidthStandard,
        WidthFront,
        WidthBack,
        PprWidth,
        DppToVerticalWear,
        DppToPpr,
        Speed,
        StatisticCount
    };

    VInmReader() = default;
    VInmReader(const VInmReader&) = delete;
    VInmReader& operator=(const VInmReader&) = delete;

    bool Open(const VFileName& name);
    bool ReadBounds();
    bool GatherStatistics();
    void Close();
    // Open, ReadBounds, GatherStatistics and Close, up to the first that fails.
    bool Load(const std::wstring& path);

    const VFileName& GetFileName() const { return fileName; }
    std::int64_t GetCreationTime() const { return creationTime; }
    std::int64_t GetLastWriteTime() const { return lastWriteTime; }
    std::uint64_t GetFileSize() const { return fileSize; }
    std::uint64_t GetFrameCount() const { return frameCount; }
    VInmStatus GetStatus() const { return status; }
    std::uint32_t GetVersion() const { return version; }
    std::int64_t GetRideTime() const { return rideTime; }
    bool HasStatistics() const { return statisticsGathered; }
    const VInmFrameBounds& GetFirst() const { return first; }
    const VInmFrameBounds& GetLast() const { return last; }
    const VInmStatistic& GetStatistic(Statistic which) const { return statistics[which]; }
    std::ifstream& GetStream() { return stream; }

private:
    // Frame i into frame; false, with the stream closed and status 3, when it cannot be read.
    bool ReadFrame(std::uint64_t i, std::uint8_t* frame);
    void TakeBounds(VInmFrameBounds& bounds, std::uint64_t i, const std::uint8_t* frame) const;
    void TakeGps(VInmFrameBounds& bounds, const std::uint8_t* frame) const;

    VFileName fileName;
    std::int64_t creationTime = 0;
    std::int64_t lastWriteTime = 0;
    std::uint64_t fileSize = 0;
    std::uint64_t frameCount = 0;
    std::ifstream stream;
    std::int64_t rideTime = 0;
    std::uint32_t version = 0;
    bool statisticsGathered = false;
    VInmStatus status = VInmStatus::Ok;
    VInmFrameBounds first;
    VInmFrameBounds last;
    VInmStatistic statistics[StatisticCount];
};
