#pragma once

// Blocks the test kit does not write, stored into a test ride file through the data set's own save: a series of
// the value at each coordinate, and the marking of the passport curves.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VAbsCoordData.h"

inline void StoreSeries(const std::filesystem::path& path, std::int32_t code,
                        const std::function<float(double)>& value)
{
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << WStringToUtf8(data.GetLastError());
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    const VAbsCoordData& coords = data.GetAbsCoord();
    VParameter& series = data.GetParameter(code);
    series.Create(coords.GetCount(), 1, 0.0f);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        series.GetItem(i) = value(coords.GetItem(i));
    series.loaded = true;
    data.MarkChanged(code);
    ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
}

// The curves of the ride marked where its passport has them, as the operator's marking stores them.
inline void MarkCurves(const std::filesystem::path& path, const testkit::VSyntheticRide& ride)
{
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << WStringToUtf8(data.GetLastError());
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    testkit::MarkPassportCurves(data, ride, ride.GetCurves());
    data.MarkChanged(PRM_CURVE_MARKS);
    data.MarkChanged(PRM_MODEL_CURVES);
    ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
}
