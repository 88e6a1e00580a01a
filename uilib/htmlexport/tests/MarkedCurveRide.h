#pragma once

// The ride file of a curve statement test: a test-kit ride whose curve marking and model curves follow its
// passport curves in the order along the way, saved by the data set's own writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

// edit may change the lists (or anything else it marks as changed) before the data set saves them.
inline void WriteMarkedCurveRide(const std::filesystem::path& path, const testkit::VSyntheticRide& ride,
                                 const std::function<void(VDataSet&)>& edit = {})
{
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    std::vector<testkit::VSyntheticCurve> curves = ride.GetCurves();
    std::sort(curves.begin(), curves.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    testkit::MarkPassportCurves(data, ride, curves);
    if (edit)
        edit(data);
    data.MarkChanged(PRM_CURVE_MARKS);
    data.MarkChanged(PRM_MODEL_CURVES);
    ASSERT_TRUE(data.Save(std::wstring())) << WStringToUtf8(data.GetLastError());
}
