#pragma once

// The speeds that the track geometry allows per km: a km whose main (ГРК) geometry is rated excellent keeps its
// set speeds as the permitted maximum; the last such km of a number wins.

#include <cstdint>
#include <map>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/kmscore/VKESPKmProcessor.h"

class VKmMaxSpeedCalculator : public VDataIn<VKESPKmDataPtr>
{
public:
    void Put(const VKESPKmDataPtr& km) override;
    std::map<std::int32_t, VSpeeds> GetMaxSpeeds() const { return speeds; }

private:
    std::map<std::int32_t, VSpeeds> speeds;
};
