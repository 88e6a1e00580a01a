// Cost per element and stage of the data-flow framework: a chain of ten trivial stages.

#include "baselib/dataflow/VDataProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Numbers are pushed one at a time through ten linked processors that each add one and emit at
// once, so item i should come out as i + 10. The output is drained after every Put, which keeps
// results from piling up in the chain.
class VAddOne : public VQueuedDataProcessor<double, double>
{
public:
    void Put(const double& element) override { Emit(element + 1.0); }
};

void DataChainOfTenStages(benchmark::State& state)
{
    const auto items = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        VDataChain<double> chain;
        for (int i = 0; i < 10; ++i)
            chain.AddProcessor(std::make_shared<VAddOne>());
        double sum = 0;
        for (int i = 0; i < items; ++i)
        {
            chain.Put(i);
            while (chain.HasData())
            {
                sum += chain.Front();
                chain.Pop();
            }
        }
        chain.Flush();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * items);
    // An inverted rate is elapsed time divided by the count: 10,000,000 items through 10 stages
    // make 100,000,000 passes, so a 2 s run gives 20 ns.
    state.counters["ns_per_item_and_stage"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * items * 10, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

BENCHMARK(DataChainOfTenStages)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
