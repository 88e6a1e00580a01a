#pragma once

// The ride over which the tests build the shipped report templates.

#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <filesystem>
#include <string>

// Writes the test kit's ride on the test passport's way from km 1 at the path, its curves marked, a narrowing of
// 1512 mm (degree 2) at 1500 m (km 1) and a widening of 1548 mm (degree 3) at 5500 m (km 5) in its overstep list, and
// enters its oversteps, kilometre scores and curves through the ride writer; the writer's errors, empty when it wrote
// all.
std::wstring EnterShippedTemplatesRide(const boost::shared_ptr<VIBDatabase>& database,
                                       const std::filesystem::path& path);
