// The GORS package reader on a generated package of 100,000 rows in ten files (a kilometre table with a comment and
// a missing attribute now and then): rows per second through VBpdPackageReader, every field of every row asked for
// as an importer asks for it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "brenk/testkit/PassportTestData.h"

namespace
{
const VPassportTable& Table()
{
    static const VPassportTable table = []
    {
        VPassportTable kilometres{"kmtrans", {"up_nom", "put_nom", "km", "m", "dlina", "date_begin", "date_end"},
                                  100000, {}};
        kilometres.defects.commentEvery = 50;
        kilometres.defects.missingAttributeEvery = 30;
        kilometres.defects.quotedCyrillicCodes = true;
        return kilometres;
    }();
    return table;
}

class BenchPackage
{
public:
    BenchPackage()
    {
        path = TemporaryScratchPath("tg-bench-пакет-", RandomScratchRest());
        std::filesystem::create_directories(path);
        WriteGorsPackage(path, Table(), {10000});
    }
    ~BenchPackage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchPackage(const BenchPackage&) = delete;
    BenchPackage& operator=(const BenchPackage&) = delete;

    std::filesystem::path path;
};

void PackageRead(benchmark::State& state)
{
    const BenchPackage package;
    const std::wstring folder = platform::ToWide(package.path);
    const std::wstring names[] = {L"UP_NOM", L"PUT_NOM", L"KM", L"M", L"DLINA", L"DATE_BEGIN", L"DATE_END"};
    std::size_t rows = 0;
    for (auto _ : state)
    {
        VBpdPackageReader reader(folder, L"kmtrans");
        rows = reader.IsValid() ? 1 : 0;
        do
            for (const std::wstring& name : names)
                benchmark::DoNotOptimize(reader.GetAttribute(name));
        while (reader.Next() && ++rows);
    }
    if (rows != Table().rows)
        state.SkipWithError("the package did not read whole");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Table().rows));
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(PackageRead)->Unit(benchmark::kMillisecond);
} // namespace
