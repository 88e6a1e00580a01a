#pragma once

// Fixtures of the gauge and level detector tests: the fixed situation that also answers the gauge lookups, and
// channels built point by point where a test needs exact shapes.

#include <functional>
#include <string>
#include <vector>

#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/detectors/tests/DetectorTestSupport.h"

struct VFixedGaugeSituation : VFixedDetectorSituation, VGaugeSituation
{
    double passportGauge = 0;
    // Switch zones by coordinate; empty: none.
    zel::interval<double> gaugeSwitchZone{1, 0};
    int planElementKind = 0;

    VFixedGaugeSituation() { speeds = VSpeeds(VSpeed(120), VSpeed(90)); }

    double GetWidthNormRounded(double) const override { return passportGauge; }
    bool IsOffSwitchZone(double x) const override { return !gaugeSwitchZone.contains(x); }
    bool IsRangeOffSwitchZone(const zel::interval<double>& range) const override
    {
        return !Meets(gaugeSwitchZone, range, 0);
    }
    int GetPlanElementKindA(double) const override { return planElementKind; }
    int planKind = 1;
    double zeroLineA = 0;
    zel::interval<double> uncorrectedSwitch{1, 0};
    int GetPlanElementKind(double) const override { return planKind; }
    double GetZeroLineA(double) const override { return zeroLineA; }
    bool IsOnUncorrectedSwitch(double x) const override { return uncorrectedSwitch.contains(x); }
    zel::interval<double> anySwitch{1, 0};
    int planSide = 0;
    bool IsOnSwitch(double x) const override { return anySwitch.contains(x); }
    int GetPlanSide(double) const override { return planSide; }
    std::int32_t wearClass = 0;
    std::int32_t GetAprinfoWearClass(double) const override { return wearClass; }
    std::int32_t zeroLineAKind = 0;
    std::int32_t zeroLineBKind = 0;
    std::int32_t GetZeroLineAKind(double) const override { return zeroLineAKind; }
    std::int32_t GetZeroLineBKind(double) const override { return zeroLineBKind; }
};

// A developer setting set for the test's scope and given its default again after it.
template <class Setting> struct VSettingGuard
{
    VSettingGuard(const char* value, const char* restore) : restore(restore)
    {
        const_cast<Setting&>(Setting::Instance()).ParseValue(value);
    }
    ~VSettingGuard() { const_cast<Setting&>(Setting::Instance()).ParseValue(restore); }
    VSettingGuard(const VSettingGuard&) = delete;
    VSettingGuard& operator=(const VSettingGuard&) = delete;
    const char* restore;
};

// Points every 0.25 m over [from, to] with the values of the shape.
inline std::vector<VPoint> ShapedChannel(double from, double to, const std::function<double(double)>& shape)
{
    std::vector<VPoint> points;
    for (double x = from; x <= to + 1e-9; x += 0.25)
    {
        VPoint point;
        point.Init(x, shape(x));
        points.push_back(point);
    }
    return points;
}

// One line per overstep: "degree:length@coord=value".
inline std::vector<std::string> Describe(const std::vector<VBasicOverstepPtr>& oversteps)
{
    std::vector<std::string> lines;
    for (const VBasicOverstepPtr& o : oversteps)
        lines.push_back(std::to_string(o->GetDegree()) + ":" + std::to_string(static_cast<int>(o->GetLength())) + "@" +
                        std::to_string(static_cast<int>(std::floor(o->GetCoord() + 0.5))) + "=" +
                        std::to_string(static_cast<int>(o->GetValue())));
    return lines;
}
