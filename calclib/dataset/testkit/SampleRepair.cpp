/*
 * Prepares the two sides of a sample repair: update statements for the passport database, and a
 * ride file that is opened, given constant series and saved over itself. The coordinate is loaded
 * first because its count sizes the series, and the gradient is set before the profile is loaded
 * from it. A failing step returns the data set's error at once, and Save comes last.
 */
#include "calclib/dataset/testkit/SampleRepair.h"

#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace testkit
{
void SetSeries(VDataSet& ride, std::int32_t code, float value)
{
    VParameter& series = ride.GetParameter(code);
    // One value a frame: the count is the coordinate's, so the coordinate must be loaded by then.
    series.Create(ride.GetAbsCoord().GetCount(), 1, value);
    series.ResetCaches();
    series.loaded = true;
    ride.MarkChanged(code);
}

std::vector<std::string> SampleRepairStatements()
{
    return {
        "update repair_project set start_date = '2025-05-20', end_date = '2025-05-30', end_km = 10, end_m = 900, "
        "pms = 12 where id = 1",
        "update repair_speeds set end_km = 10, end_m = 900 where repair_project_id = 1",
        "update repair_norma_level set end_km = 10, end_m = 900 where repair_project_id = 1",
    };
}

bool MarkRideAfterRepair(const std::filesystem::path& ride, std::wstring& error)
{
    const std::wstring path = platform::ToWide(ride);
    VDataSet data;
    const auto failed = [&]
    {
        error = data.GetLastError();
        return false;
    };
    if (!data.Open(path, VFileOpenMode::ReadWrite) || !data.Load(PRM_ABS_COORD))
        return failed();
    // The profile is computed from the gradient.
    SetSeries(data, PRM_GRADIENT, 2.0f);
    if (!data.Load(PRM_PROFILE))
        return failed();
    SetSeries(data, PRM_JAGGY_PROFILE, 2.0f);
    SetSeries(data, PRM_JAGGY_PLAN, 3.0f);
    if (!data.AutomarkProfile(nullptr))
        return failed();
    data.MarkChanged(PRM_PROF_MARKS);
    if (!data.Save(path))
        return failed();
    return true;
}

} // namespace testkit
