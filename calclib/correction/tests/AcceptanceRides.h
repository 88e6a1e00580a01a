#pragma once

// The rides of the acceptance tests that other evaluations of the same frames are compared with.

#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

namespace rideacceptance
{
// Widening (type 1) and narrowing (type 2) bumps over 40 m on straight track at 120/80 km/h (100/70 from 5000 m),
// a gap at a joint, both correct curves (R 800 m right with 90 mm, R 600 m left with 120 mm) without any defect.
// Widening bands at 120 km/h: degree 1 (9;16], 2 (16;18], 3 (18;22], 4 above 22; at 100 km/h degree 4 is above
// 24, at 60 km/h above 26. Narrowing bands up to 140 km/h: degree 1 [4;6], 2 (6;7], 3 (7;8], 4 above 8, and a
// narrowing enters only beyond 4 mm.
inline const std::vector<testkit::VSyntheticDefect> MainRideDefects = {
    // At the very start of the ride.
    {PRM_WIDTH, 20, 40, 14},
    // 14 mm: degree 1 wherever the rounded widening is 10 mm or more.
    {PRM_WIDTH, 1500, 40, 14},
    // Across the boundary of km 102 and 103 at 3000 m: the boundary ends the stretch.
    {PRM_WIDTH, 3000, 40, 14},
    // 26 mm: degree 4 over the middle, degree 3 and 1 pieces on both sides (the degree-2 and the outer degree-3
    // runs are shorter than 2 m); the degree 4 holds at 100/80 km/h but not at 60/60.
    {PRM_WIDTH, 3500, 40, 26},
    {PRM_WIDTH, 4500, 40, -5},
    // 10 mm narrowing at 100/70 km/h: degree 4 down to a standstill, degree-1 pieces on both sides.
    {PRM_WIDTH, 5600, 40, -10},
    // 33 mm at the left joint of 1010 m: above 30 mm the greatest speed may stay 40 km/h (order 1291/р).
    {PRM_ZAZOR_LEFT, 1012, 1, 33},
    // 36 mm at the right joint of 1515 m: above 35 mm no speed is allowed, the restriction falls by 5 km/h to 0.
    {PRM_ZAZOR_RIGHT, 1515, 1, 36},
    // 25 mm at the left joint of 2010 m: above 24 mm at more than 100 km/h, but no restricting band.
    {PRM_ZAZOR_LEFT, 2010, 1, 25},
    // Three closed left joints 25 m apart, then an open one: a run of closed joints, its value their number.
    {PRM_ZAZOR_LEFT, 3010, 1, 0},
    {PRM_ZAZOR_LEFT, 3035, 1, 0},
    {PRM_ZAZOR_LEFT, 3060, 1, 0},
    // At the very end: the stretch is still open when the data ends.
    {PRM_WIDTH, 10100, 40, 14},
};
} // namespace rideacceptance
