#pragma once

// The course of a ride and the courses integrated from the rich of each side, in radians, one value per frame.
// They are computed on demand by the data set's Load and never stored in the ride file.

#include <cstdint>

#include "calclib/params/VParameter.h"

class VDataSet;

// COURSE: the measured course angle KURS with the meridian convergence added where the calculation options ask
// for it, and single-frame jumps of more than a right angle against both neighbours smoothed out.
class VCourse : public VParameter
{
public:
    // True at once when loaded; false, not loaded, when KURS does not load.
    bool Load(VDataSet& dataSet);
};

// COURSE_LEFT, COURSE_RIGHT: the course integrated along the coordinate from the curvature of one rich channel,
// starting from KURS at the first frame (0 without KURS).
class VCourseRich : public VParameter
{
public:
    // side -1 the left rich, any other the right one. False, not loaded, when the rich or ABS_COORD does not load.
    bool Load(VDataSet& dataSet, int side);
};

// The convergence of the meridians at the frame, from the GPS position or else the gyro position of the frame;
// 0 unless the calculation option USE_CONVERGENCE is "Да" or when neither position is loaded.
double GetMeridianConvergence(VDataSet& dataSet, std::uint64_t frame);
// The start longitude of the ride header when it is not 0, else the middle meridian of the 6-degree zone of the
// longitude (radians).
double GetCentralMeridian(VDataSet& dataSet, double longitude);
