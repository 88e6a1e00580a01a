#pragma once

// The three-dimensional line of each rail of a measured ride by dead reckoning from its course, gyro angles and
// gauge; the vertical (pits) and horizontal (rich) irregularities of both rails measured on it by chords and written
// back into the ride; the line as a CSV table beside the ride file; and, given surveyed reference points, the fit of
// the left rail's plan line onto them by a shift and a rotation, shown in two diagnostic files.

#include <deque>
#include <string>

#include "baselib/geometry/PlaneGeometry.h"

// The reference points (x; y, m) of the lines of exactly six fields, each ";" ending a field so that an empty
// field keeps its place; other lines are skipped. A file that cannot be read, or an x or y of a used line that is
// not wholly a number, is the VSimpleException "Ошибка чтения файла эталонных точек".
std::deque<VPlanePoint> ReadReferencePoints(const std::wstring& path);

// For one ride file: loads the course, gyro, gauge, marks and curvature from course, computes both rails (frame 0 at
// x = y = z = 1000 m), stores PIT_LEFT, PIT_RIGHT, RICH_LEFT and RICH_RIGHT (mm; 0 where a chord end lies outside
// the ride), saves the ride, and replaces the table "<ride>.csv". With reference points the fit's error before and
// after is logged and "xy_left.csv" (the fitted left rail) and "diff_left.csv" (each reference point's distance to
// it) are replaced in the ride's folder; the table keeps the unfitted line. VSimpleException when the ride cannot be
// opened, lacks a parameter, or a file cannot be saved.
void CalcXyzFromTrolley(const std::wstring& ridePath, const std::deque<VPlanePoint>& references);
