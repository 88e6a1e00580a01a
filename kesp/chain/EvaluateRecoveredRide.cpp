#include "kesp/chain/EvaluateRecoveredRide.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VPicture.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"

VRecoveredRideResults EvaluateRecoveredRide(const std::wstring& rideFile, const VSheetStageFactory& sheets,
                                            VProgressInterface* progress)
{
    VRecoveredRideResults results;
    std::wstring imageFolder;
    try
    {
        VDataSet ride;
        if (!ride.Open(rideFile, VFileOpenMode::Read))
        {
            VLogStream(LogLevelError) << L"Расчёт восстановленной поездки " << rideFile
                                      << L" невозможен: " << ride.GetLastError();
            return results;
        }
        // The a-priori data the section was recorded with, which the ride file holds.
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kilometres;
        std::vector<VPicture> images;
        results.evaluated = RedecodeRide(true, false, false, ride, ride.GetFileAprinfo(), progress, 0, UINT64_MAX, oversteps,
                                         kilometres, images, results.outputFolder, imageFolder, sheets);
        results.oversteps = oversteps.size();
        results.kilometres = kilometres.size();
    }
    catch (...)
    {
        results.evaluated = false;
        VLogStream(LogLevelError) << L"Расчёт восстановленной поездки " << rideFile << L": "
                                  << CurrentErrorText(VErrorText::FullText);
    }
    results.cancelled = !results.evaluated && progress != nullptr && progress->IsCancelled();
    if (results.cancelled)
        VLogStream(LogLevelWarn) << L"Расчёт восстановленной поездки " << rideFile
                                 << L" прерван: файл поездки сохранён без результатов расчёта, их даст перешифровка";
    else if (results.evaluated)
        VLogStream(LogLevelInfo) << L"Рассчитана восстановленная поездка " << rideFile << L": отступлений "
                                 << results.oversteps << L", результаты в папке " << results.outputFolder;
    else
        VLogStream(LogLevelError) << L"Расчёт восстановленной поездки " << rideFile << L" завершён с ошибкой";
    return results;
}

namespace
{
namespace fs = std::filesystem;

fs::path MarkFolder(const fs::path& root)
{
    return root / "unevaluated";
}

// The marks and the ride file each names; a mark that cannot be read names none.
std::vector<std::pair<fs::path, std::wstring>> ReadMarks(const fs::path& root)
{
    std::vector<std::pair<fs::path, std::wstring>> marks;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(MarkFolder(root), error))
    {
        if (entry.path().extension() != ".ride" || !entry.is_regular_file(error))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string path((std::istreambuf_iterator<char>(in)), {});
        if (in.bad() || path.empty())
            continue;
        marks.emplace_back(entry.path(), Utf8ToWString(path));
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}
} // namespace

void MarkUnevaluatedRide(const fs::path& root, const std::wstring& rideFile)
{
    for (const auto& [mark, ride] : ReadMarks(root))
        if (ride == rideFile)
            return;
    std::error_code error;
    fs::create_directories(MarkFolder(root), error);
    // Named by the time of the mark, so that the rides are taken up in the order they were recovered.
    const std::string name = std::to_string(VDateTime::Now().ToTimeT()) + "-" +
                             std::to_string(std::hash<std::wstring>{}(rideFile)) + ".ride";
    const std::string text = WStringToUtf8(rideFile);
    const bool written = ReplaceFile(MarkFolder(root) / name,
                                     [&](const fs::path& temporary)
                                     {
                                         std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                                         out << text;
                                         out.close();
                                         return !out.fail();
                                     });
    if (!written)
        VLogStream(LogLevelError) << L"Не удалось отметить восстановленную поездку " << rideFile
                                  << L": прерванный расчёт не будет продолжен при следующем запуске";
}

void UnmarkUnevaluatedRide(const fs::path& root, const std::wstring& rideFile)
{
    for (const auto& [mark, ride] : ReadMarks(root))
        if (ride == rideFile)
        {
            std::error_code error;
            fs::remove(mark, error);
        }
}

std::vector<std::wstring> UnevaluatedRides(const fs::path& root)
{
    std::vector<std::wstring> rides;
    for (const auto& [mark, ride] : ReadMarks(root))
        rides.push_back(ride);
    return rides;
}
