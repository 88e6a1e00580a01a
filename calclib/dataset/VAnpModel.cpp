/*
 * Gathers the accelerations at the marks of all model curves into one list and finds its extremes.
 * Load fills the list once and then returns early until Clear resets the flag, so changed curves
 * need Clear first. The extremes are searched anew on every call.
 */
#include "calclib/dataset/VAnpModel.h"

#include <algorithm>
#include <stdexcept>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurveList.h"

bool VAnpModel::Load(VDataSet& dataSet, VSpeedCategory category)
{
    if (loaded)
        return true;
    const VCurveList& curves = dataSet.GetCurveList(PRM_MODEL_CURVES);
    if (!dataSet.GetAbsCoord().loaded || !curves.loaded)
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    // Removes what an earlier Load may have left if an exception stopped it halfway.
    records.clear();
    for (const VCurve& curve : curves.GetRecords())
    {
        std::vector<VAnp> points = curve.GetModelAnpAtMarks(dataSet, category);
        // Stable, so points on the same frame keep the order in which the curve gave them.
        std::stable_sort(points.begin(), points.end(), [](const VAnp& a, const VAnp& b) { return a.index < b.index; });
        records.insert(records.end(), points.begin(), points.end());
    }
    loaded = true;
    message.clear();
    return true;
}

void VAnpModel::Clear()
{
    records.clear();
    loaded = false;
    message = GetBlockStatusText(VBlockStatus::NotLoaded);
}

const VAnp& VAnpModel::GetMaxPoint() const
{
    if (records.empty())
        throw std::out_of_range("VAnpModel::GetMaxPoint: no records");
    // max_element keeps the first of equal values.
    return *std::max_element(records.begin(), records.end(),
                             [](const VAnp& a, const VAnp& b) { return a.value < b.value; });
}

const VAnp& VAnpModel::GetMinPoint() const
{
    if (records.empty())
        throw std::out_of_range("VAnpModel::GetMinPoint: no records");
    // min_element also keeps the first of equal values.
    return *std::min_element(records.begin(), records.end(),
                             [](const VAnp& a, const VAnp& b) { return a.value < b.value; });
}
