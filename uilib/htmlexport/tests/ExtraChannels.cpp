/*
 * Overwrites chosen channels of a written ride file with values computed from each frame's
 * absolute coordinate, and builds the functions that compute them. The builders return closures
 * holding copies of their arguments, so a shape may outlive the call that made it.
 * WriteExtraChannels runs each shape over the frames and saves once, after the last channel.
 */
#include "uilib/htmlexport/tests/ExtraChannels.h"

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

void WriteExtraChannels(const std::filesystem::path& ride, const std::map<std::int32_t, VChannelShape>& channels)
{
    VDataSet data;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(data.Open(platform::ToWide(ride), VFileOpenMode::Read)) << WStringToUtf8(data.GetLastError());
    const std::uint64_t n = data.GetFrameCount();
    const VAbsCoordData& coords = data.GetAbsCoord();
    for (const auto& [code, shape] : channels)
    {
        VParameter& series = data.GetParameter(code);
        series.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
            series.GetItem(i) = shape(coords.GetItem(i));
        series.ResetCaches();
        data.MarkChanged(code);
    }
    ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
}

VChannelShape Step(float normal, float value, double from, double to)
{
    // Both ends are inclusive, and equal normal and value give a constant whatever the range.
    return [=](double x) { return x >= from && x <= to ? value : normal; };
}

VChannelShape Spikes(std::map<double, double> spikes)
{
    return [spikes](double x)
    {
        // The match is exact: a key equal to no frame's coordinate adds no spike.
        const auto found = spikes.find(x);
        return found == spikes.end() ? 0.0f : static_cast<float>(found->second);
    };
}

std::map<std::int32_t, VChannelShape> AxleBoxChannels(const VChannelShape& leftG, const VChannelShape& rightG)
{
    // From g to m/s²: 2 g becomes 19.62.
    const auto scaled = [](VChannelShape g) { return [g](double x) { return static_cast<float>(g(x) * 9.81); }; };
    const VChannelShape zero = Step(0, 0, 0, 0);
    return {{PRM_USK_BUKS_X_LEFT, scaled(leftG)},   {PRM_USK_BUKS_Y_LEFT, zero},  {PRM_USK_BUKS_Z_LEFT, zero},
            {PRM_USK_BUKS_X_RIGHT, scaled(rightG)}, {PRM_USK_BUKS_Y_RIGHT, zero}, {PRM_USK_BUKS_Z_RIGHT, zero}};
}
