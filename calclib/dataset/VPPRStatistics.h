#pragma once

// Summaries of the rail-profile (PPR) measurements of a ride for the database upload and the HTML tables:
// per-picket statistics of the PPR wear, gauge, rail cant and head inclination, and, per equivalent-conicity
// overstep, the cant, gauge and GPS position there. Parameters that do not load only cost their fields.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VBasicOverstep.h"

class VDataSet;
class VSidewayList;

// Mean and maximum, rounded to whole units.
struct VPprMeanMax
{
    float mean = 0;
    float max = 0;
};

// Minimum, maximum, mean and standard deviation, not rounded.
struct VPprSpread
{
    float min = 0;
    float max = 0;
    float mean = 0;
    float sko = 0;
};

struct VPPRStatPk
{
    VPicket picket;
    bool included = true;
    VPprMeanMax wear_vert_l, wear_vert_r;
    VPprMeanMax wear_ext_l, wear_ext_r;
    VPprMeanMax wear_int_l, wear_int_r;
    VPprMeanMax wear_sum_l, wear_sum_r;
    VPprMeanMax width;
    VPprSpread pod_l, pod_r;
    VPprSpread nak_l, nak_r;
    // The parameter codes that were loaded and therefore computed.
    std::set<std::int32_t> codes;
};

// One record per a-priori picket of the ride of which less than half lies on sideway entries; empty on
// success, otherwise the error text. Frames on exits to side tracks and corrupt frames are left out of every
// statistic, frames at a-priori switches also out of the cant and inclination.
std::wstring GetPPRStatPickets(VDataSet& dataSet, const VSidewayList& sideways, std::vector<VPPRStatPk>& out);
// The same over the ride's own sideway entries (SIDEWAYS, loaded here; a ride without them has none).
std::wstring GetPPRStatPickets(VDataSet& dataSet, std::vector<VPPRStatPk>& out);

struct VEquivalentConicityItem
{
    std::uint64_t startIndex = 0;
    std::uint64_t endIndex = 0;
    std::uint64_t coordIndex = 0;
    double cantLeftMax = 0, cantLeftMean = 0;
    double cantRightMax = 0, cantRightMean = 0;
    double widthMax = 0, widthMean = 0;
    double altitude = 0;
    double latitude = 0;
    double longitude = 0;
    bool hasCantLeft = false, hasCantRight = false, hasWidth = false;
    bool hasAltitude = false, hasLatitude = false, hasLongitude = false;
};

class VEquivalentConicityData
{
public:
    // Keeps the data set and makes one item per overstep of the ride's equivalent-conicity oversteps, which the
    // caller has loaded and passes in list order; a second call replaces the items. A missing gauge, GPS or cant
    // parameter is logged and leaves its flags false.
    void Load(const std::shared_ptr<VDataSet>& dataSet, const std::vector<VBasicOverstepPtr>& oversteps);
    // The same over the ride's own equivalent-conicity oversteps (EQUIVALENT_CONICITY_OVERSTEP); false, with
    // nothing changed, when they cannot be loaded.
    bool Load(const std::shared_ptr<VDataSet>& dataSet);
    // The code is loaded and some frame first <= i < end has its corrupt bit clear.
    bool HasValid(std::int32_t code, std::uint64_t first, std::uint64_t end) const;

    const std::vector<VEquivalentConicityItem>& GetItems() const { return items; }

private:
    std::shared_ptr<VDataSet> dataSet;
    std::vector<VEquivalentConicityItem> items;
};
