#pragma once

// Turns the optical rail-gap readings of every record into gap records for the gap list of the user interface; the
// chain moves them out after every frame.

#include <cstdint>
#include <deque>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/params/VKespParameter.h"

// One rail-gap value; ride control copies it whole into its message for the user interface.
struct VKespZazorValue
{
    // -1 left, 1 right.
    std::int32_t side = 0;
    // The record's ZAZOR_LEFT or ZAZOR_RIGHT, mm.
    float value = -1;
    // The record's corrected coordinate, m, and its way coordinate in the track situation.
    double coord = 0;
    // The record's odometer count, or its PPR odometer count when USE_DPP_PPR is "Да".
    std::int32_t dpp = 0;
    VWayCoord wayCoord;
    // Of the track situation: the direction of movement and the car orientation (+1 or -1).
    std::int32_t moveDirection = 0;
    std::int32_t carOrientation = 0;
};

class VKespZazorExtractor : public VDataIn<VKespParameterPtr>
{
public:
    // A value for each side whose reading is 0 or more (a negative or NaN reading is no gap), left first.
    void Put(const VKespParameterPtr& record) override;
    // Every value made so far, oldest first; none are left. (Take, as every input's, hands a record in.)
    std::deque<VKespZazorValue> TakeValues();

private:
    std::deque<VKespZazorValue> values;
};
