/*
 * Puts a stored ride file through the whole-ride evaluation and sorts the outcome into evaluated,
 * cancelled or failed, with a log line for each. A file that cannot be opened returns early with
 * its own error line, while an exception is logged and then still passes through the final
 * sorting.
 */
#include "kesp/chain/EvaluateRecoveredRide.h"

#include <cstdint>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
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
            VLogStream(LogLevelError) << L"Расчёт восстановленной поездки " << rideFile << L" невозможен: "
                                      << ride.GetLastError();
            return results;
        }
        // The a-priori data the section was recorded with, which the ride file holds.
        std::vector<VPicture> images;
        // The range from 0 to UINT64_MAX leaves no part of the ride out. The images and their
        // folder name are dropped on return; the other outputs go straight into the results.
        results.evaluated =
            RedecodeRide(true, false, false, ride, ride.GetFileAprinfo(), progress, 0, UINT64_MAX, results.oversteps,
                         results.kilometres, images, results.outputFolder, imageFolder, sheets);
    }
    catch (...)
    {
        // Oversteps or kilometres gathered before the exception may still be in the results, so
        // evaluated tells whether they are complete.
        results.evaluated = false;
        VLogStream(LogLevelError) << L"Расчёт восстановленной поездки " << rideFile << L": "
                                  << CurrentErrorText(VErrorText::FullText);
    }
    // A cancel that comes after a successful evaluation does not count, and an exception during a
    // cancelled run is reported as cancelled, not only as an error.
    results.cancelled = !results.evaluated && progress != nullptr && progress->IsCancelled();
    if (results.cancelled)
        VLogStream(LogLevelWarn) << L"Расчёт восстановленной поездки " << rideFile
                                 << L" прерван: файл поездки сохранён без результатов расчёта, их даст перешифровка";
    else if (results.evaluated)
        VLogStream(LogLevelInfo) << L"Рассчитана восстановленная поездка " << rideFile << L": отступлений "
                                 << results.oversteps.size() << L", результаты в папке " << results.outputFolder;
    else
        VLogStream(LogLevelError) << L"Расчёт восстановленной поездки " << rideFile << L" завершён с ошибкой";
    return results;
}
