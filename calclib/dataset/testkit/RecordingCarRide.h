#pragma once

// The rides of the test kit that look like a recording car's: every channel the car writes, the kilometre posts,
// the times of the frames from the ride date on, and the two sample rides of a first run, which lie on the test
// passport (calclib/aprinfo/tests/data/passport.sql) the way a car that drove it would have recorded them.

#include <string>
#include <vector>

#include "calclib/dataset/testkit/VSyntheticRide.h"

namespace testkit
{

// The channels a recording car writes besides those of every kit ride: the front, back and PPR gauge, the face
// wear of the PPR, the accelerations and the times of the frame.
const std::vector<std::int32_t>& RecordingCarChannels();

// The kit's standard ride (its passport: curves of both sides, speed sections, a bridge, a station with a switch)
// with every channel of RecordingCarChannels().
VSyntheticRide RecordingCarRide();

struct VSampleRide
{
    std::string fileName;
    VSyntheticRide ride;
};

// The two sample rides of direction 12345 "Москва - Петушки", main way 1, over the whole way of the test passport
// (km 1 m 1 to km 12 m 500 with its long kilometre 5, its speeds, its station, bridges, switch, straight gauge
// norm and its right curve of R 500 on km 10): the first one of 14.05.2025 without defects, the second one of
// 02.06.2025 with a defect of each family: a widening, a pit, a rich, a level fault and an open gap.
std::vector<VSampleRide> SampleRides();

} // namespace testkit
