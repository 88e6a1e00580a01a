/*
 * Turns the text of a source option into a parameter code by comparing it with the known values.
 * The sided quantities share one table lookup, which gives 0 for an unknown value, while the gauge
 * falls back on the car orientation. FindAvailableWidthCode ignores the options and asks which
 * gauge the ride has a block for; LoadStatistics turns to it when the chosen gauge does not load.
 */
#include "calclib/dataset/VDataSetSources.h"

#include <array>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
bool SourceIs(const wchar_t* key, const wchar_t* value)
{
    return VDetectOptions::Instance().GetVar(key).ValueIs(value);
}

struct VSidedChoice
{
    const wchar_t* value;
    std::int32_t left;
    std::int32_t right;
};

std::int32_t SidedCode(const wchar_t* key, const std::array<VSidedChoice, 3>& choices, int side)
{
    // With the value ППР and side 1, the gap table yields PRM_PPR_ZAZOR_RIGHT from its second row.
    // Tables must fill all three rows: a missing one would leave a null value to compare with.
    for (const VSidedChoice& choice : choices)
        if (SourceIs(key, choice.value))
            return side == -1 ? choice.left : choice.right;
    return 0;
}
} // namespace

std::int32_t GetWidthSourceCode(const VDataSet& dataSet)
{
    if (SourceIs(L"WIDTH_SOURCE", L"ППР"))
        return PRM_PPR_WIDTH;
    if (SourceIs(L"WIDTH_SOURCE", L"спереди"))
        return PRM_WIDTH_FRONT;
    if (SourceIs(L"WIDTH_SOURCE", L"сзади"))
        return PRM_WIDTH_BACK;
    if (SourceIs(L"WIDTH_SOURCE", L"стандарт"))
        return PRM_WIDTH;
    // "авто": by the car orientation taken from the speed when the ride was opened.
    const std::int32_t orientation = dataSet.GetCarOrientation();
    // Any value not matched above ends here, not just "авто". Orientation 1 gives the back gauge,
    // -1 the front one and 0 the standard one.
    return orientation > 0 ? PRM_WIDTH_BACK : (orientation < 0 ? PRM_WIDTH_FRONT : PRM_WIDTH);
}

std::int32_t GetZazorSourceCode(int side)
{
    static constexpr std::array<VSidedChoice, 3> choices{{
        {L"стандарт", PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT},
        {L"ППР", PRM_PPR_ZAZOR_LEFT, PRM_PPR_ZAZOR_RIGHT},
        {L"Радиоавионика", PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT},
    }};
    return SidedCode(L"ZAZOR_SOURCE", choices, side);
}

std::int32_t GetTemperatureSourceCode(int side)
{
    static constexpr std::array<VSidedChoice, 3> choices{{
        {L"стандарт", PRM_TEMP_LEFT, PRM_TEMP_RIGHT},
        {L"ППР", PRM_PPR_TEMP_LEFT, PRM_PPR_TEMP_RIGHT},
        {L"Радиоавионика", PRM_RA_TEMP_LEFT, PRM_RA_TEMP_RIGHT},
    }};
    return SidedCode(L"TEMPERATURE_SOURCE", choices, side);
}

std::int32_t GetPictureSourceCode()
{
    if (SourceIs(L"PICTURE_SOURCE", L"стандарт"))
        return PRM_PICTURES;
    if (SourceIs(L"PICTURE_SOURCE", L"Радиоавионика"))
        return PRM_RA_PICTURES;
    return 0;
}

std::int32_t VDataSet::FindAvailableWidthCode() const
{
    // The order is the preference. A block being present does not mean that it loads, so the
    // caller still has to check Load.
    for (std::int32_t code : {PRM_PPR_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_WIDTH})
        if (HasBlock(code))
            return code;
    return 0;
}
