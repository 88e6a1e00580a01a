#pragma once

// The 500 km synthetic ride of the whole-ride benchmarks: a frame every 0.25 m (2 million frames), a curve every
// 5 km and a defect every 250 m.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "kesp/acquisition/VKespConfig.h"

namespace longride
{
// The options of a live chain over the ride: the defaults, the gauge from the standard channel, which is the one the
// synthetic ride records, and the on-board configuration of a fresh start.
inline void SetChainOptions()
{
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
    VCalcOptions::Instance().SetDefaults();
    VCalcOptions::SetInitialized();
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    VKespConfig::Instance() = VKespConfig();
    VKespConfig::SetInitialized();
}

constexpr double KILOMETRES = 500;
constexpr double CURVE_SPACING = 5000;   // m
constexpr double DEFECT_SPACING = 250;   // m
constexpr double REAL_TIME_FRAMES = 333; // a second at 300 km/h

inline const testkit::VSyntheticRide& Ride()
{
    static const testkit::VSyntheticRide ride = []
    {
        testkit::VSyntheticRide r;
        r.ClearPassport();
        r.SetKilometres(1, std::vector<double>(static_cast<std::size_t>(KILOMETRES), 1000));
        r.AddSpeed({0, KILOMETRES * 1000, 120, 80});
        for (double start = 1000; start + 500 < KILOMETRES * 1000; start += CURVE_SPACING)
        {
            testkit::VSyntheticCurve curve;
            curve.start = start;
            curve.orientation = static_cast<std::int64_t>(start / CURVE_SPACING) % 2 ? -1 : 1;
            r.AddCurve(curve);
        }
        const std::int32_t codes[] = {PRM_WIDTH, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_LEVEL};
        std::size_t n = 0;
        for (double x = 130; x < KILOMETRES * 1000; x += DEFECT_SPACING, ++n)
            r.AddDefect({codes[n % 5], x, 8, static_cast<float>(8 + 6 * (n / 5 % 4))});
        return r;
    }();
    return ride;
}

// The folder of the benchmark, removed when the program ends: the ride file, and a "files" folder for what the
// benchmark writes.
class VBenchFolder
{
public:
    VBenchFolder() : path(TemporaryScratchPath("tg-longride-bench."))
    {
        std::filesystem::create_directories(path / "files");
    }
    ~VBenchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    VBenchFolder(const VBenchFolder&) = delete;
    VBenchFolder& operator=(const VBenchFolder&) = delete;

    std::filesystem::path path;
};

inline const std::filesystem::path& Folder()
{
    static const VBenchFolder folder;
    return folder.path;
}

// The long ride written once into the benchmark's folder.
inline const std::filesystem::path& RideFile()
{
    static const std::filesystem::path path = []
    {
        const std::filesystem::path file = Folder() / "ride.c4f";
        Ride().Write(file);
        return file;
    }();
    return path;
}

inline double ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}
} // namespace longride
