// The log manager on a log folder of 10 million records: seconds to load it, seconds per search for a plain
// word and for a regular expression. The folder is written once per run, in the program log's own line
// format (WriteLogLine), with multi-line messages among the records.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "ostif/VLogData.h"

namespace
{
constexpr int FileCount = 10;
constexpr int RecordsPerFile = 1000000;
constexpr std::int64_t RecordCount = std::int64_t{FileCount} * RecordsPerFile;

// Each text takes exactly one int, the record number. The order matters: index 2 gets the SQL
// level, and index 4 spans three lines.
const wchar_t* const Texts[] = {
    L"Обработка километра %d, отступлений: 4",
    L"Открыт файл поездки D:\\Rides\\%d.c4f",
    L"select ID, START_KM from APR_SPEED where ADM_WAY_ID = %d",
    L"Connection to server lost, retry %d",
    L"Не найден участок пути %d км 512 м\nпродолжение сообщения\nещё одна строка",
};

class BenchFolder
{
public:
    BenchFolder()
    {
        path = TemporaryScratchPath("tg-bench-ostif-", RandomScratchRest());
        std::filesystem::create_directories(path);
        // The fixed seed gives the same sequence of texts in each run; one generator serves all
        // files, so it carries on from file to file.
        std::mt19937 generator(7);
        for (int file = 0; file < FileCount; ++file)
        {
            const std::string program = file % 2 == 0 ? "admin" : "brenk";
            // The number 10 + file keeps the names apart: file 0 is admin[20240101.000010.1].log,
            // file 2 admin[20240101.000012.1].log.
            std::ofstream out(path / (program + "[20240101.0000" + std::to_string(10 + file) + ".1].log"),
                              std::ios::binary);
            // The UTF-8 byte order mark, written once ahead of the first record.
            out << "\xEF\xBB\xBF";
            VDateTime time(2024, 1, 1, 0, 0, 0, 0);
            for (int i = 0; i < RecordsPerFile; ++i)
            {
                // Record 61,234 gets second 1 and millisecond 234; the minute stays 0, so the
                // times start again every 60,000 records.
                time.millisecond = static_cast<std::uint16_t>(i % 1000);
                time.second = static_cast<std::uint16_t>(i / 1000 % 60);
                // The divisor must equal the number of entries in Texts, since the result indexes
                // it.
                const int kind = static_cast<int>(generator() % 5);
                wchar_t text[160];
                std::swprintf(text, 160, Texts[kind], i);
                std::wstring message(text);
                // One record in a hundred thousand holds the word the plain search looks for.
                if (i % 100000 == 0)
                    message += L" ИСКОМОЕ";
                // Kinds 0, 1, 3 and 4 get levels 1, 2, 4 and 1.
                const int level = kind == 2 ? LogLevelSql : 1 + kind % 4;
                bool first = true;
                // Writes one log line per line of the message. Stepping past the line break, or
                // past the end, stops the loop once the last line is out.
                for (std::size_t start = 0; start <= message.size();)
                {
                    std::size_t end = message.find(L'\n', start);
                    if (end == std::wstring::npos)
                        end = message.size();
                    // The last argument is false for the first line and true for those after it;
                    // CountRecords() must still find a three-line message as one record.
                    WriteLogLine(out, VLogRecord(message.substr(start, end - start), level, time, !first));
                    first = false;
                    start = end + 1;
                }
            }
        }
    }
    ~BenchFolder()
    {
        // The error code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the folder a second time, possibly while the other object still needs
    // it.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::wstring Wide() const { return platform::ToWide(path); }

private:
    std::filesystem::path path;
};

const BenchFolder& Folder()
{
    // Written on the first call and removed at program exit; callers ask for it before their timed
    // loop.
    static const BenchFolder folder;
    return folder;
}

std::int64_t CountRecords(const VLogData& data)
{
    std::int64_t records = 0;
    for (const auto& log : data.GetAllLogs())
        records += static_cast<std::int64_t>(log->records.size());
    return records;
}

// The time covers loading and filtering. Checking the count and freeing the records happen with
// the clock paused.
void OstifLoad(benchmark::State& state)
{
    const std::wstring folder = Folder().Wide();
    for (auto _ : state)
    {
        auto data = std::make_unique<VLogData>();
        data->LoadFolder(folder, nullptr);
        data->Filter(true, true, true, true, true);
        state.PauseTiming();
        if (CountRecords(*data) != RecordCount)
            state.SkipWithError("wrong record count");
        data.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

// Loaded once for all searches, outside the timing.
VLogData& Loaded()
{
    static VLogData* const data = []
    {
        auto* loaded = new VLogData();
        loaded->LoadFolder(Folder().Wide(), nullptr);
        return loaded;
    }();
    return *data;
}

// Zero for expectedHits turns the check off. Otherwise each iteration must find exactly that many,
// so results must not add up from one search to the next.
void Search(benchmark::State& state, const std::wstring& request, std::size_t expectedHits)
{
    VLogData& data = Loaded();
    for (auto _ : state)
    {
        data.Search(request, nullptr);
        if (expectedHits != 0 && data.GetSearchResults().size() != expectedHits)
            state.SkipWithError("wrong hit count");
    }
    state.counters["hits"] = static_cast<double>(data.GetSearchResults().size());
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

void OstifSearchPlainWord(benchmark::State& state)
{
    // 10 files with 1,000,000 / 100,000 = 10 marked records each give 100 hits. The request is in
    // lower case and the marker in capitals, so the count also depends on the search ignoring
    // case.
    Search(state, L"искомое", FileCount * (RecordsPerFile / 100000));
}

void OstifSearchExpression(benchmark::State& state)
{
    // Matches the three-line text for record numbers 900,000 to 999,999, about a fifth of 100,000
    // in each file. The exact number depends on the generator, so none is checked.
    Search(state, L"участок пути 9\\d{5} км", 0);
}
} // namespace

BENCHMARK(OstifLoad)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(OstifSearchPlainWord)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(OstifSearchExpression)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
