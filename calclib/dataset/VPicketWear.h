#pragma once

// Rail wear per a-priori picket of a ride, for the database upload and the HTML export: means and maxima of
// the combined, vertical, outer-face, working-face and total wear, of the PPR gauge, and the distribution of
// the vertical wear over the picket's length. All statistics are rounded to whole millimetres and stay 0 where
// their parameter could not be loaded.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"

class VDataSet;

// The parameter codes that were loaded and therefore computed for a record.
struct PicketStatSet
{
    std::set<std::int32_t> codes;
    bool Contains(std::int32_t code) const { return codes.contains(code); }
};

struct VPicketWear
{
    VPicket picket;
    bool has_curve = false;
    PicketStatSet codes;
    float wear_avg = 0, wear_max = 0;
    float wear_unload_avg = 0, wear_unload_max = 0;
    float wear_vert_avg_l = 0, wear_vert_max_l = 0;
    float wear_vert_avg_r = 0, wear_vert_max_r = 0;
    float wear_priv_pr_avg_l = 0, wear_priv_pr_max_l = 0;
    float wear_priv_pr_avg_r = 0, wear_priv_pr_max_r = 0;
    float wear_priv_curve_avg_l = 0, wear_priv_curve_max_l = 0;
    float wear_priv_curve_avg_r = 0, wear_priv_curve_max_r = 0;
    float wear_ext_avg_l = 0, wear_ext_max_l = 0;
    float wear_ext_avg_r = 0, wear_ext_max_r = 0;
    float wear_int_avg_l = 0, wear_int_max_l = 0;
    float wear_int_avg_r = 0, wear_int_max_r = 0;
    float wear_sum_avg_l = 0, wear_sum_max_l = 0;
    float wear_sum_avg_r = 0, wear_sum_max_r = 0;
    float ppr_width_avg = 0, ppr_width_max = 0;
    // Frames with a valid REDUCED_WEAR_LEFT on straights and on curves, the same for REDUCED_WEAR_RIGHT.
    std::uint64_t priv_pr_count_l = 0, priv_curve_count_l = 0;
    std::uint64_t priv_pr_count_r = 0, priv_curve_count_r = 0;
    // Vertical wear (whole mm) -> track length (m) that has it.
    std::map<std::int32_t, double> wear_vert_distribution_l;
    std::map<std::int32_t, double> wear_vert_distribution_r;
};

// One record per a-priori picket between the ride's first and last coordinate; empty on success, otherwise the
// error text. A wear parameter that does not load is logged and left out of the records' code sets.
std::wstring ComputePicketWear(VDataSet& dataSet, std::vector<VPicketWear>& out);
