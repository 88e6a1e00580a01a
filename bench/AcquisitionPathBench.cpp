// The whole acquisition path of the on-board program on one core, in frames per second (items_per_second): each
// frame of a 25 km ride decoded, cleaned by the measurement collector, released in its batches and bound to the
// track coordinate by the coordinate binder, then taken by the ride control. The car sends a frame every 0.25 m,
// about 333 frames a second at 300 km/h; the aim is at least 100 times that, 33 300 frames a second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VCoordBinder.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VMeasureCollector.h"
#include "kesp/acquisition/tests/VTestFrames.h"

namespace
{

constexpr std::uint64_t RIDE_FRAMES = 100000;

void BM_DecodeCollectBind(benchmark::State& state)
{
    testkit::VSyntheticRide ride;
    ride.SetKilometres(100, std::vector<double>(26, 1000.0));
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, RIDE_FRAMES, 9);
    VAprinfo aprinfo;
    aprinfo.MakeDefaultRange(0, 30000, 100);
    const VKespConfig settings;
    VStartPointConfirmation confirmation;
    const threads::flag stop;
    std::uint64_t bound = 0;
    for (auto _ : state)
    {
        VMeasureCollector collector(false);
        VCoordBinder binder(settings, confirmation, stop);
        binder.StartSection(aprinfo, 0, 0, 30000, 1, false, false);
        const auto take = [&] {
            for (; collector.HasData(); collector.Pop())
                binder.Put(collector.Front());
            while (binder.GetReadyCount() > 0)
            {
                VKespParameter record = binder.TakeRecord();
                benchmark::DoNotOptimize(record);
                ++bound;
            }
        };
        for (const VFrameBytes& bytes : stream)
        {
            collector.Put(DecodeMeasurementFrame(VMeasurementFrame(bytes)));
            while (collector.Release(false))
                take();
        }
        while (collector.Release(true))
            take();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(bound));
}
BENCHMARK(BM_DecodeCollectBind)->Unit(benchmark::kMillisecond);

} // namespace
