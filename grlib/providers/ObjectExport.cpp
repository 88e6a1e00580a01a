/*
 * Writes the object points of a provider that lie in an x interval as comma-separated UTF-8 rows,
 * adding the passport's kilometre and metre for each. The whole text grows in memory and goes to
 * disk in one call after the loop, so an exception while reading a point happens before the file
 * is touched.
 */
#include "grlib/providers/ObjectExport.h"

#include <cstdint>
#include <string>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/providers/ProviderTexts.h"
#include "grlib/providers/VDataProvider.h"

void SaveObjectsAsCsv(const VDataProvider& objects, const VAprinfo& aprinfo, const std::wstring& file,
                      const zel::interval<double>& range)
{
    // Read once before the loop, so the rows of one file share the same number of profile
    // decimals.
    const bool wholeCentimetres =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"EXPORT_PROFILE_PRECISION_CM").ValueIs(L"Да");
    std::string text = WStringToUtf8(L"Координата, Км, М, Длина, Профиль, Тип, Сторона, Название") + "\r\n";
    for (std::uint64_t i = 0; i < objects.GetCount(); ++i)
    {
        const double x = objects.GetX(i);
        if (!range.contains(x))
            continue;
        const VWayCoord way = aprinfo.GetWayCoord(x);
        // Two signed 32-bit numbers packed in one value: 0x0000000200000005 gives type 5 and side
        // 2, and a half of 0xffffffff is written as -1.
        const std::uint64_t flags = objects.GetFlags(i);
        text += FixedText(x, 2) + ", " + FixedText(way.km, 0) + ", " + FixedText(way.m, 2) + ", " +
                FixedText(objects.GetSizeX(i), 0) + ", " + FixedText(objects.GetY(i), wholeCentimetres ? 0 : 2) + ", " +
                std::to_string(static_cast<std::int32_t>(flags & 0xffffffffu)) + ", " +
                std::to_string(static_cast<std::int32_t>(flags >> 32)) + ", " + WStringToUtf8(objects.GetLabel(i)) +
                "\r\n";
    }
    std::wstring reason;
    if (!ReplaceFileContents(platform::ToPath(file), text, &reason))
        throw VSIMPLE_EXCEPTION(L"Не удалось записать файл", reason);
}
