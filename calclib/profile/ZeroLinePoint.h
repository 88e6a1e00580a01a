#pragma once

// The point of a zero line or of a measured series: x the absolute coordinate in metres, y the value in the
// unit of the parameter. Point lists are double-ended sequences ascending by x.

#include "baselib/geometry/PlaneGeometry.h"

#include <deque>

using point_t = VPlanePoint;
using VPointList = std::deque<point_t>;
