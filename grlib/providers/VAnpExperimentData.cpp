/*
 * Computes a value for each frame of a ride from the passport speed, the measured curvature and
 * the level, and serves it smoothed. Compute fills the series for the current speed category, on
 * construction and again at every SetSpeed. The series keeps the raw values; the averaging happens
 * when a point is read.
 */
#include "grlib/providers/VAnpExperimentData.h"

#include <algorithm>
#include <stdexcept>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
// The window of the smoothing, m.
constexpr double MeanWindow = 10;
} // namespace

VAnpExperimentData::VAnpExperimentData(std::shared_ptr<VDataSet> dataSet, std::int32_t category)
    : VAnpRideData(std::move(dataSet), category)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // The parameters must be loaded before SetSpeed below, because it runs Compute at once.
    for (std::int32_t code : std::initializer_list<std::int32_t>{PRM_ABS_COORD, PRM_CURV, PRM_LEVEL})
        this->dataSet->Load(code);
    SetSpeed(category);
}

void VAnpExperimentData::Compute()
{
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const VParameter& curvature = dataSet->GetParameter(PRM_CURV);
    const VParameter& level = dataSet->GetParameter(PRM_LEVEL);
    const VAprinfo& passport = dataSet->GetAprinfo();
    const std::uint64_t frames = coords.GetCount();
    // Sized by the coordinates, not by the shorter measurements, so each frame has a point.
    series.Create(frames, 0, 0.0f);
    // Frames past a curvature or level that did not load keep 0.
    const std::uint64_t measured = std::min({frames, curvature.GetCount(), level.GetCount()});
    const auto speedCategory = static_cast<VSpeedCategory>(category);
    for (std::uint64_t i = 0; i < measured; ++i)
    {
        const double x = coords.GetItem(i);
        // The speed is looked up at every frame, as it can change along the way.
        const double v = passport.GetSpeed(speedCategory, x).GetValue();
        series.GetItem(i) = static_cast<float>(AnpByCurvature(v, curvature.GetItem(i), level.GetItem(i)));
    }
    // The values were written in place through references, so caches are reset after the last
    // write.
    series.ResetCaches();
}

std::uint64_t VAnpExperimentData::GetCount() const
{
    return series.GetCount();
}

double VAnpExperimentData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(index);
}

double VAnpExperimentData::GetY(std::uint64_t index) const
{
    if (index >= series.GetCount())
        throw std::out_of_range("VAnpExperimentData::GetY");
    // The coordinates are passed along because the window is in metres, not in frames.
    return series.GetMeanAround(index, MeanWindow, dataSet->GetAbsCoord());
}

void VAnpExperimentData::SetSpeed(std::int32_t value)
{
    // Compute reads the category member, not this argument, so the new value must be taken over
    // first.
    TakeSpeed(value);
    Compute();
}
