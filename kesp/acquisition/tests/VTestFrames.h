#pragma once

// Measurement frames for the tests: raw frames written field by field, the encoder that is the inverse of the
// decoder, the frames of a test-kit ride and .inm files made of them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "c4flib/LittleEndian.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VKespImportedParameter.h"

namespace testkit
{
class VSyntheticRide;
}

using VFrameBytes = std::array<std::uint8_t, MeasurementFrameSize>;

// A zero frame of a format version; fields are written at their byte offsets.
class VTestFrame
{
public:
    explicit VTestFrame(std::uint16_t version, bool originalStream = true);

    template <class T> VTestFrame& Set(std::size_t offset, T value)
    {
        le::Store(bytes.data() + offset, value);
        return *this;
    }
    // The corrupt mask split into its two halves.
    VTestFrame& Corrupt(std::uint32_t mask);
    VTestFrame& Buttons(std::uint16_t buttons);
    VTestFrame& RideTime(std::uint32_t seconds);

    VMeasurementFrame View() const { return VMeasurementFrame(bytes); }

    VFrameBytes bytes{};
};

// The record's values written where the decoder reads them, in the format of the record's version: tilts and
// inclinations divided by 100, the BK values with their sign inverted, the system coordinate as it is.
VFrameBytes EncodeMeasurementFrame(const VKespImportedParameter& record, float wayStep, std::uint16_t corrPpr = 0);

// Frame i of a test-kit ride as the measuring computer would send it: its coordinate, path from the first frame,
// odometer, speed and measured channels, in the format of the version, from the original stream.
VKespImportedParameter RideFrameRecord(const testkit::VSyntheticRide& ride, std::uint64_t frame, int version);
std::vector<VFrameBytes> RideFrames(const testkit::VSyntheticRide& ride, std::uint64_t first, std::uint64_t count,
                                    int version);

// The test kit's passport with its track objects (the kilometre posts and curve ends among its way markers, its
// bridges, station and switch, its gauge control section) and the defects of its second sample ride, with a pit in
// the kilometres before.
testkit::VSyntheticRide PassportRide();
// Its frames up to 200 m into kilometre 5: four kilometres.
std::uint64_t PassportRideFrames(const testkit::VSyntheticRide& ride);
// The first frames of a test-kit ride as a car at 300 km/h sends them.
std::vector<VFrameBytes> RideFramesAt300(const testkit::VSyntheticRide& ride, std::uint64_t count, int version);
// The frames from the frame first on of a test-kit ride as the measuring computer of a car at 300 km/h sends them
// over rails of the length (m): the optical gaps of both rails only on the frames of their joints, one at every
// multiple of the rail length of the coordinate (the right rail's a frame later), no magnetic gap, the path from the
// first frame. One frame of them, made alone, for a stream too long to hold.
VFrameBytes RailJointFrameAt300(const testkit::VSyntheticRide& ride, std::uint64_t first, std::uint64_t frame,
                                int version, double railLength);
std::vector<VFrameBytes> RailJointFramesAt300(const testkit::VSyntheticRide& ride, std::uint64_t first,
                                              std::uint64_t count, int version, double railLength);

void WriteInmFile(const std::filesystem::path& path, const std::vector<VFrameBytes>& frames);
