/*
 * Checks the inputs of parameter calculations and stores their results, turning values that cannot
 * be kept into corrupt points.
 */
#include "calclib/signal/ParameterStore.h"

#include <cmath>

#include "baselib/strlib/VException.h"
#include "calclib/params/VParameter.h"

const std::wstring PARAMETER_NOT_LOADED_TEXT =
    L"Не удалось выполнить расчет параметра. Исходные данные не загружены.";
const std::wstring PARAMETER_SIZE_MISMATCH_TEXT =
    L"Не удалось выполнить расчет параметра. Не совпадают размеры входного и выходного массивов.";

void RequireParameterInput(const VParameter& p, const VParameter& result)
{
    if (!p.loaded)
        LOCATION_ERROR(PARAMETER_NOT_LOADED_TEXT);
    if (p.GetCount() != result.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
}

void StoreParameterValue(VParameter& result, std::uint64_t i, double value)
{
    // Narrowing comes before the test, so 1e39, finite as a double, is still caught as infinite.
    const auto stored = static_cast<float>(value);
    if (std::isfinite(stored))
    {
        // A finite value leaves the corrupt flag as it was.
        result.GetItem(i) = stored;
        return;
    }
    result.GetItem(i) = 0;
    result.SetCorrupt(i, true);
}
