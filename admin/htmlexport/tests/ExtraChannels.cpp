#include "admin/htmlexport/tests/ExtraChannels.h"

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"
#include "calclib/dataset/VDataSet.h"

void WriteExtraChannels(const std::filesystem::path& ride, const std::map<std::int32_t, VChannelShape>& channels)
{
    VDataSet data;
    ASSERT_TRUE(data.Open(ride.wstring(), VFileOpenMode::Read)) << WStringToUtf8(data.GetLastError());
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
    return [=](double x) { return x >= from && x <= to ? value : normal; };
}
