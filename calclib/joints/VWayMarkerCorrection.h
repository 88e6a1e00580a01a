#pragma once

// The correction of a ride's absolute coordinate by way markers. Each measured marker is bound to its reference
// (a passport marker or one stored by a reference ride); the deviation of the ride's coordinate there goes into a
// window, and lines fitted to the window give the correction as a function of the coordinate. A new line joins the
// one before it without a jump: the difference fades out over about a kilometre.

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/RunningStatistics.h"
#include "baselib/numeric/VPiecewise.h"
#include "baselib/types/VRange.h"
#include "calclib/aprinfo/VWayMarker.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <utility>

class VAprinfo;

class VWayMarkerCorrection
{
public:
    static constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

    // The process-wide correction; its users hold Mutex() around their use.
    static VWayMarkerCorrection& Instance();
    static std::recursive_mutex& Mutex();

    VWayMarkerCorrection() = default;

    // Starts a binding run: the limits are taken, everything collected is emptied (not the filtered correction)
    // and the passport markers, then the database markers of the a-priori data become the reference lists. The
    // a-priori data must outlive the run.
    void Reset(const VAprinfo& aprinfo, std::uint64_t minPoints, std::uint64_t maxPoints);
    // The same emptying, without touching the limits or attaching lists.
    void Clear();
    // Binds one measured marker to its reference; a marker without one, or whose reference is already used,
    // changes nothing but the debug log.
    void BindMarker(const VWayMarker& marker);
    // Fits a last line to the window when it holds more than 8 points.
    void Finish();

    // The deviation of the ride's coordinate at x: 0 without lines.
    double GetCorrection(double x) const;
    // The corrected coordinate of x: x minus the deviation there; x itself without lines.
    double Correct(double x) const { return x - GetCorrection(x); }
    bool HasDeviations() const { return !lines.empty(); }
    // The last line; callers test HasDeviations first.
    const VLineEquation& GetLastDeviation() const { return lines.back(); }
    // The mean slope of the lines times 1000: the odometer's scale error in per mille; 0 without lines.
    double GetMeanDeviation() const;
    // From the least to the greatest deviation of the bindings; (0, 0) without bindings.
    zel::interval<double> GetDeviationRange() const;

    // Read access; an index at or beyond the count throws std::out_of_range.
    std::size_t GetBindingCount() const { return bindings.size(); }
    const VPlanePoint& GetBinding(std::size_t i) const { return bindings.at(i); }
    const std::wstring& GetBindingCode(std::size_t i) const { return bindingCodes.at(i); }
    const std::wstring& GetBindingSource(std::size_t i) const { return bindingSources.at(i); }
    std::size_t GetLabelCount() const { return labels.size(); }
    const std::pair<double, std::wstring>& GetLabel(std::size_t i) const { return labels.at(i); }
    const VPiecewise& GetFilteredCorrection() const { return filtered; }

private:
    struct ByCoordinate
    {
        bool operator()(const VWayMarker& a, const VWayMarker& b) const { return a.abscoord < b.abscoord; }
    };

    const VWayMarker* FindReference(const VWayMarker& corrected) const;
    void AddLine(const VWayMarker& marker, double deviation);

    std::uint64_t minPoints = 18;
    std::uint64_t maxPoints = Unlimited;
    std::deque<const VWayMarkerList*> references;
    std::set<VWayMarker, ByCoordinate> used;
    VRegressionWindow window;
    std::deque<VPlanePoint> bindings;
    std::deque<std::wstring> bindingCodes;
    std::deque<std::wstring> bindingSources;
    std::deque<VLineEquation> lines;
    VPiecewise filtered;
    std::deque<std::pair<double, std::wstring>> labels;
    double jump = 0;
    double jumpPosition = 0;
};
