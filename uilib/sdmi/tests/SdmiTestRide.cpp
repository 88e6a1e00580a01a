/*
 * Prepares a ride file on disk that the tests can open like a recorded one. The constructor makes
 * the output and staging folders; writing saves the synthetic ride, reopens it for changes, puts
 * in its track distances and saves it again.
 */
#include "uilib/sdmi/tests/SdmiTestRide.h"

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

SdmiTestRide::SdmiTestRide()
{
    std::filesystem::create_directories(folder.Path() / "out");
    std::filesystem::create_directories(folder.Path() / "staging");
}

void SetDistances(VDataSet& data, const std::vector<SdmiDistance>& distances)
{
    VAprinfo& aprinfo = data.GetAprinfo();
    // The given distances replace the earlier ones instead of adding to them.
    aprinfo.pchList.Clear();
    for (const SdmiDistance& d : distances)
    {
        VAprinfoDistRecord record;
        record.base = d.from;
        record.end = d.to;
        record.pchCode = d.code;
        record.pchName = L"Дистанция " + d.code;
        aprinfo.pchList.Add(record);
    }
    data.MarkChanged(PRM_APRINFO);
}

void SdmiTestRide::Write(const std::function<void(VDataSet&)>& change)
{
    ride.Write(platform::ToPath(Path()));
    VDataSet data;
    ASSERT_TRUE(data.Open(Path(), VFileOpenMode::ReadWrite));
    ASSERT_TRUE(data.Load(PRM_ABS_COORD));
    ASSERT_TRUE(data.Load(PRM_APRINFO));
    SetDistances(data, {{L"12", 0, ride.GetLength()}});
    // Runs after the default distance is set, so a test can replace it.
    if (change)
        change(data);
    ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
}
