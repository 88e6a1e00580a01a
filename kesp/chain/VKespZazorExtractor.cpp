/*
 * Each Put turns one record into at most two gap values, joining its reading and odometer count
 * with the track situation as it stands at that moment. The values queue up across records until
 * TakeValues empties the queue.
 */
#include "kesp/chain/VKespZazorExtractor.h"

#include <utility>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VSituation.h"
#include "kesp/chain/ChainOptions.h"

void VKespZazorExtractor::Put(const VKespParameterPtr& record)
{
    for (const auto& [side, code] : {std::pair{-1, PRM_ZAZOR_LEFT}, std::pair{1, PRM_ZAZOR_RIGHT}})
    {
        const float value = record->Slot(code).value;
        // Written so that NaN makes no value.
        if (!(value >= 0))
            continue;
        const VSituation& situation = VSituation::CheckedInstance();
        const bool pprDpp = CalcOptions().GetVar(L"USE_DPP_PPR").IsYes();
        VKespZazorValue gap;
        gap.side = side;
        gap.value = value;
        gap.coord = record->correctedCoord;
        gap.dpp = pprDpp ? record->PprCodeSlot(PRM_PPR_DPP).value : static_cast<std::int32_t>(record->dpp);
        // Looked up from the same corrected coordinate that goes into coord, so both fields name
        // one place.
        gap.wayCoord = situation.GetWayCoord(record->correctedCoord);
        gap.moveDirection = situation.GetCoordDirection();
        gap.carOrientation = situation.GetCarOrientation();
        values.push_back(gap);
    }
}

std::deque<VKespZazorValue> VKespZazorExtractor::TakeValues()
{
    // The exchange leaves an empty deque behind, so no value is handed out twice.
    return std::exchange(values, {});
}
