// The main window's list of the ride files of a data folder of 10,000 small test-kit rides, read as the program
// reads it at its start: the first start, with no cache file, opens every ride (aim: under 10 s); a later start
// takes the cache file and opens none (aim: under 1 s). Both run behind the real progress window, so they need an X
// display (DISPLAY). The folder is written once, into the temporary folder, and removed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BenchToolkit.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VListTrails.h"

namespace fs = std::filesystem;

namespace
{
constexpr int RideCount = 10000;

// The data folder: one short ride written by the test kit, copied under 10,000 names.
class VRideFolder
{
public:
    VRideFolder() : path(TemporaryScratchPath("list-model-bench-"))
    {
        fs::create_directories(path);
        testkit::VSyntheticRide ride;
        ride.SetKilometres(1, {100});
        ride.SetStep(1);
        const fs::path first = path / "ride00000.c4f";
        ride.Write(first);
        for (int i = 1; i < RideCount; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "ride%05d.c4f", i);
            fs::copy_file(first, path / name);
        }
    }
    ~VRideFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }

    std::wstring Wide() const { return StringToWString(path.string()); }
    void RemoveCache() const { fs::remove(path / "_cache_magistrals.tmp"); }

private:
    fs::path path;
};

const VRideFolder& Folder()
{
    static const VRideFolder folder;
    return folder;
}

void ReadFolder(benchmark::State& state, bool fromCache)
{
    if (!StartToolkit("list_model_bench"))
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    const VRideFolder& folder = Folder();
    const VListTrails trails;
    if (fromCache)
        VListModel(folder.Wide()).ReadMainWayFiles(folder.Wide(), trails, false);
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!fromCache)
            folder.RemoveCache();
        VListModel model(folder.Wide());
        state.ResumeTiming();
        const bool read = model.ReadMainWayFiles(folder.Wide(), trails, false);
        if (!read || model.GetMainFiles().GetCount() != RideCount)
            state.SkipWithError("the folder was not listed whole");
    }
    state.counters["files"] = RideCount;
}

void BM_ListModel_FirstStart(benchmark::State& state)
{
    ReadFolder(state, false);
}

void BM_ListModel_LaterStart(benchmark::State& state)
{
    ReadFolder(state, true);
}
} // namespace

BENCHMARK(BM_ListModel_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListModel_LaterStart)->Unit(benchmark::kMillisecond)->Iterations(5);
