/*
 * Lists the distinct PPR file codes of a ride as text, one line for each, after opening the ride
 * for reading and loading that single parameter.
 */
#include "admin/commands/LsfFileNames.h"

#include <cstdint>
#include <set>

#include "admin/commands/CommandSupport.h"
#include "baselib/folders/VFileName.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/PackedDateTime.h"

std::string MakeLsfFileNames(const VFileName& ride)
{
    VDataSet data;
    if (!data.OpenWithLosses(ride.GetFullName(), VFileOpenMode::Read))
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл " + ride.GetFullName(), data.GetLastError());
    LoadRideParameters(data, {PRM_PPR_FILE_CODE});
    const VUlongParameter& codes = data.GetUlongParameter(PRM_PPR_FILE_CODE);
    // The set both drops repeats and sorts by number: codes 7, 3, 7 give a line for 3 and then one
    // for 7. No frames give an empty text.
    std::set<std::uint32_t> distinct;
    for (std::uint64_t i = 0; i < codes.GetCount(); ++i)
        distinct.insert(codes.GetItem(i));
    std::string text;
    for (const std::uint32_t code : distinct)
        text += std::to_string(code) + ", " + WStringToString(PackedDateTimeText(code)) + ".lsf\n";
    return text;
}
