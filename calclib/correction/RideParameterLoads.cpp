/*
 * Loads ride channels from a data set in three layers. The required pair comes first, then the
 * evaluation channels picked from one table, then the extras of a re-decoding, which builds on the
 * evaluation load. Each function reports failure by its return value and writes the reason to the
 * log, so a caller only has to stop on false. The loaded channels stay in the data set that is
 * passed in; nothing is kept here between calls.
 */
#include "calclib/correction/RideParameterLoads.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
// One row of the load table: a parameter code and whether it belongs to the optional group.
struct VLoad
{
    std::int32_t code;
    bool gapOrTime; // loaded only with the gap and time channels
};

// Rows are chosen by their flag, not by their position, so the order here only sets the order in
// which codes are requested. With the flag argument false, PRM_SPEED is requested and
// PRM_RIDE_TIME is not.
constexpr VLoad LOADS[] = {
    {PRM_SPEED, false},          {PRM_DPP, false},           {PRM_OP_MARKS, false},
    {PRM_RFID, false},           {PRM_SIDEWAYS, false},      {PRM_KURS, false},
    {PRM_GRADIENT, false},       {PRM_LEVEL, false},         {PRM_CURV, false},
    {PRM_WIDTH, false},          {PRM_WIDTH_FRONT, false},   {PRM_WIDTH_BACK, false},
    {PRM_PIT_LEFT, false},       {PRM_PIT_RIGHT, false},     {PRM_RICH_LEFT, false},
    {PRM_RICH_RIGHT, false},     {PRM_TEMP_LEFT, false},     {PRM_TEMP_RIGHT, false},
    {PRM_ZAZOR_LEFT, false},     {PRM_ZAZOR_RIGHT, false},   {PRM_MAG_ZAZOR_LEFT, false},
    {PRM_MAG_ZAZOR_RIGHT, false}, {PRM_WEAR_LEFT, false},    {PRM_WEAR_RIGHT, false},
    {PRM_USK_VERT, false},       {PRM_USK_HOR, false},       {PRM_USK_LINEAR, false},
    {PRM_LATITUDE, false},       {PRM_LONGITUDE, false},     {PRM_GPS_TIME, false},
    {PRM_GPS_LATITUDE, false},   {PRM_GPS_LONGITUDE, false}, {PRM_GPS_ALTITUDE, false},
    {PRM_PPR_WIDTH, false},      {PRM_PPR_NAK_LEFT, false},  {PRM_PPR_NAK_RIGHT, false},
    {PRM_PPR_POD_LEFT, false},   {PRM_PPR_POD_RIGHT, false}, {PRM_PPR_IZN_LEFT, false},
    {PRM_PPR_IZN_RIGHT, false},  {PRM_PPR_IZN_EXT_LEFT, false}, {PRM_PPR_IZN_EXT_RIGHT, false},
    {PRM_PPR_IZN_INT_LEFT, false}, {PRM_PPR_IZN_INT_RIGHT, false}, {PRM_PPR_FILE_CODE, false},
    {PRM_PPR_KADR_CODE, false},  {PRM_PPR_DPP, false},       {PRM_PPR_ZAZOR_LEFT, true},
    {PRM_PPR_ZAZOR_RIGHT, true}, {PRM_LOCAL_TIME, true},     {PRM_RIDE_TIME, true},
    {PRM_PPR_TEMP_LEFT, true},   {PRM_PPR_TEMP_RIGHT, true}, {PRM_RA_ZAZOR_LEFT, true},
    {PRM_RA_ZAZOR_RIGHT, true},  {PRM_RA_TEMP_LEFT, true},   {PRM_RA_TEMP_RIGHT, true},
};
} // namespace

bool LoadRequiredParameters(VDataSet& dataSet)
{
    // The first failure ends the loop: when ABS_COORD does not load, CORRUPT is not tried and only
    // one error is logged.
    for (auto [code, text] : {std::pair{PRM_ABS_COORD, L"Не удалось загрузить абсолютную координату из файла "},
                              std::pair{PRM_CORRUPT, L"Не удалось загрузить отбраковку параметров из файла "}})
        if (!dataSet.Load(code))
        {
            VLogStream(1) << text << dataSet.GetFileName();
            return false;
        }
    return true;
}

bool LoadEvaluationParameters(VDataSet& dataSet, bool gapAndTimeChannels)
{
    // In one call, so that the channels' blocks are unpacked at once.
    std::vector<std::int32_t> codes;
    for (const VLoad& load : LOADS)
        if (gapAndTimeChannels || !load.gapOrTime)
            codes.push_back(load.code);
    if (dataSet.LoadAll(codes))
        return true;
    // A false from LoadAll does not yet mean a damaged file, so each code is looked at again. A
    // loaded channel is passed over, one without a block in the file counts as absent, and only a
    // block that is there and refuses to load fails the evaluation. If no code meets all three
    // conditions, the result is still true.
    for (std::int32_t code : codes)
        // A failed load leaves the lost block's text as the last error; a second one fails the same way.
        if (!dataSet.IsLoaded(code) && dataSet.HasBlock(code) && !dataSet.Load(code))
        {
            VLogStream(1) << dataSet.GetLastError();
            return false;
        }
    return true;
}

bool LoadRedecodeParameters(VDataSet& dataSet, const VAprinfo& aprinfo, bool reverse)
{
    if (!LoadEvaluationParameters(dataSet, true))
        return false;
    // The sign can only be turned once the values are in memory, hence after the evaluation load.
    // A file without the channel is left alone. A gradient of 5 becomes -5 in the data set itself,
    // so all later readers see the turned value.
    if (reverse && dataSet.IsLoaded(PRM_GRADIENT))
        dataSet.GetParameter(PRM_GRADIENT).MultiplyValues(-1);
    const VDetectOptions& options = VDetectOptions::Instance();
    // All three conditions must hold. The results of these loads are not looked at, so a ride
    // without jaggy channels still returns true.
    if (options.IsInstruction436() && options.GetVar(L"APPLY_PLAN_PROFILE_OVERSTEPS").IsYes() &&
        aprinfo.HasSpecialSpeeds())
        for (std::int32_t code :
             {PRM_JAGGY_PLAN, PRM_JAGGY_ACCELERATION_HORIZONTAL, PRM_JAGGY_PROFILE, PRM_JAGGY_ACCELERATION_VERTICAL})
            dataSet.Load(code);
    return true;
}
