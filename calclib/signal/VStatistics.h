#pragma once

// Deviation statistics of a ride (STATISTICS): per picket and per km, the window means and RMS deviations
// of the geometry channels, the PPR cant and head tilt, the geometry score and its speed, the zero-line
// spread, the ballast shoulder and the cant classes.
//
// Windows are 100 m long with centres every 20 m from 10 m into the picket; a window is full when it reaches
// more than 49 m to both sides of its centre. Lengths are metres, speeds km/h, cant values radians × 100.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/types/VWayCoord.h"
#include "calclib/params/VParameter.h"

class VAbsCoordData;
class VAprinfo;

// One record of the statistics, for a picket or for a km. The field order is the one the statistics tables
// and the export read.
struct VStatData
{
    double start_abs = 0;
    double end_abs = 0;
    std::int32_t window_step = 20;
    VWayCoord start_way;
    VWayCoord end_way;
    std::int16_t km = 0;
    std::int16_t picket = 0; // 0 in km records
    std::uint64_t all_points = 0;
    std::uint64_t calc_points = 0;
    std::uint64_t exclude_points = 0;
    float mo_width = 0, sko_width = 0;
    float mo_lvl = 0, sko_lvl = 0;
    float mo_lvl_diff = 0, sko_lvl_diff = 0;
    float mo_pit_l = 0, sko_pit_l = 0;
    float mo_pit_r = 0, sko_pit_r = 0;
    float mo_rich_l = 0, sko_rich_l = 0;
    float mo_rich_r = 0, sko_rich_r = 0;
    bool has_ppr = false;
    float mo_pr_l = 0, sko_pr_l = 0;
    float mo_pr_r = 0, sko_pr_r = 0;
    float mo_ngr_l = 0, sko_ngr_l = 0;
    float mo_ngr_r = 0, sko_ngr_r = 0;
    float sigma = 0;
    float sssp = 0;
    float sigma_hs = 0;
    float sssp_hs = 0;
    float zl_dev_max = 0;
    float zl_dev_min = 0;
    float zl_len_over_4 = 0;
    float zl_len_over_6 = 0;
    float plecho_val_min_l = 0;
    float plecho_len_less400_l = 0;
    float plecho_val_min_r = 0;
    float plecho_len_less400_r = 0;
    float podukl_len_less_1_60_l = 0;
    float podukl_len_from_1_60_to_1_30_l = 0;
    float podukl_len_from_1_30_to_1_15_l = 0;
    float podukl_len_from_1_15_to_1_12_l = 0;
    float podukl_len_more_1_12_l = 0;
    float podukl_len_less_1_60_r = 0;
    float podukl_len_from_1_60_to_1_30_r = 0;
    float podukl_len_from_1_30_to_1_15_r = 0;
    float podukl_len_from_1_15_to_1_12_r = 0;
    float podukl_len_more_1_12_r = 0;

    // 2 when points were excluded, 1 when there are no measurements (none computed, or not all), else 0.
    int GetStatus() const
    {
        if (exclude_points != 0)
            return 2;
        return calc_points == 0 || calc_points != all_points ? 1 : 0;
    }
};

// The records of one kind (pickets or kms) with their loaded flag.
struct VStatList
{
    bool loaded = false;
    std::vector<VStatData> records;

    std::uint64_t GetCount() const { return records.size(); }
    const VStatData& GetItem(std::uint64_t i) const { return records.at(i); }
    // A copy of the first record of the km and picket; a default record when there is none.
    VStatData FindPicket(std::int32_t kmNumber, std::int32_t picketNumber) const
    {
        for (const VStatData& record : records)
        {
            if (record.km == kmNumber && record.picket == picketNumber)
                return record;
        }
        return VStatData{};
    }
    void Unload()
    {
        loaded = false;
        records.clear();
    }
};

// A plan element as the statistics see it: its kind and its absolute start and end.
struct VStatPlanElement
{
    std::int32_t kind = 0;
    double start = 0;
    double end = 0;
};

// Plan element kinds whose windows are counted as excluded.
inline constexpr std::int32_t PLAN_ELEM_INCOMPLETE_CURVE = 4;
inline constexpr std::int32_t PLAN_ELEM_SIDEWAY = 5;

// The inputs of a load. Each parameter counts as given when its loaded flag is set; planElements is null
// while the plan element list is not loaded, and onSideway (a point index on an exit-to-side-track sideway
// entry) is empty without a sideway list.
struct VStatisticsInput
{
    const VAprinfo* aprinfo = nullptr;
    const VAbsCoordData* absCoord = nullptr;
    VParameter* level = nullptr;
    const VParameter* levelZline = nullptr;
    const VParameter* pitLeft = nullptr;
    const VParameter* pitRight = nullptr;
    const VParameter* width = nullptr;
    const VParameter* richLeft = nullptr;
    const VParameter* richRight = nullptr;
    const VParameter* pprPodLeft = nullptr;
    const VParameter* pprPodRight = nullptr;
    const VParameter* pprNakLeft = nullptr;
    const VParameter* pprNakRight = nullptr;
    const VParameter* ballastLeft = nullptr;
    const VParameter* ballastRight = nullptr;
    const std::vector<VStatPlanElement>* planElements = nullptr;
    VIndexPredicate onSideway;
};

// The five cant classes of a value (radians × 100): < 100/61, [100/61, 100/31), [100/31, 100/15],
// (100/15, 100/11], > 100/11.
inline constexpr int CANT_CLASS_COUNT = 5;
zel::interval<double> CantClassInterval(int index);

class VStatistics
{
public:
    VStatList pickets;
    VStatList kms;
    // Empty after a successful load.
    std::wstring message;

    // Fills both lists; true at once when both already hold records. False with "Необходимый параметр не
    // загружен" when a required input is missing, the lists left as they were.
    bool Load(const VStatisticsInput& input);
    void Unload();
};
