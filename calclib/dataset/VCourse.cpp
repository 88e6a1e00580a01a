// The corrected course and the courses from the rich.

#include "calclib/dataset/VCourse.h"

#include <cmath>
#include <numbers>

#include "baselib/geometry/Geodesy.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/DataSetNumerics.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"

namespace
{
// Course increment per metre of a curvature sum: curvature is 50000 / R, the course in radians.
constexpr double COURSE_DIVISOR = 100000.0;

// A position series may be shorter than the course, so the index is checked before each read.
bool HasFrame(const VTemplateParameter<double>& values, std::uint64_t frame)
{
    return frame < values.GetCount();
}
} // namespace

// A start longitude of exactly 0 counts as not set. Otherwise the zone is counted from Greenwich:
// 37 degrees gives floor(37 / 6) + 1 = 7, and 7 * 6 - 3 = 39 degrees.
double GetCentralMeridian(VDataSet& dataSet, double longitude)
{
    const double start = dataSet.GetStartLongitude();
    if (start != 0)
        return start;
    const double zone = DegMinSecToRadians(6, 0, 0);
    return zone * (std::floor(longitude / zone) + 1) - DegMinSecToRadians(3, 0, 0);
}

// Reads only positions that are already loaded and loads none itself, so VCourse::Load has to
// bring them in first. A frame past the end of the chosen pair gives 0, without trying the other
// pair.
double GetMeridianConvergence(VDataSet& dataSet, std::uint64_t frame)
{
    if (!VCalcOptions::Instance().GetVar(L"USE_CONVERGENCE").ValueIs(L"Да"))
        return 0;
    double latitude = 0;
    double longitude = 0;
    if (dataSet.IsLoaded(PRM_GPS_LATITUDE) && dataSet.IsLoaded(PRM_GPS_LONGITUDE))
    {
        const VDoubleParameter& lat = dataSet.GetDoubleParameter(PRM_GPS_LATITUDE);
        const VDoubleParameter& lon = dataSet.GetDoubleParameter(PRM_GPS_LONGITUDE);
        if (!HasFrame(lat, frame) || !HasFrame(lon, frame))
            return 0;
        latitude = lat.GetItem(frame);
        longitude = lon.GetItem(frame);
    }
    else if (dataSet.IsLoaded(PRM_LATITUDE) && dataSet.IsLoaded(PRM_LONGITUDE))
    {
        const VParameter& lat = dataSet.GetParameter(PRM_LATITUDE);
        const VParameter& lon = dataSet.GetParameter(PRM_LONGITUDE);
        if (frame >= lat.GetCount() || frame >= lon.GetCount())
            return 0;
        latitude = lat.GetItem(frame);
        longitude = lon.GetItem(frame);
    }
    else
        return 0;
    return std::sin(latitude) * (longitude - GetCentralMeridian(dataSet, longitude));
}

bool VCourse::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    // The series is created before KURS is known to load, so a failure has to take the loaded flag
    // back; otherwise the zeros would pass for a course.
    Create(dataSet.GetFrameCount(), 0, 0.0f);
    if (!dataSet.Load(PRM_KURS))
    {
        loaded = false;
        return false;
    }
    // A position counts only as a pair, and the second pair is tried only when the GPS one is
    // incomplete. Having neither is no failure: the convergence is then 0 and the course is KURS
    // alone.
    const bool gps = dataSet.LoadOrDoWithout(PRM_GPS_LATITUDE) && dataSet.LoadOrDoWithout(PRM_GPS_LONGITUDE);
    if (!gps && !(dataSet.LoadOrDoWithout(PRM_LATITUDE) && dataSet.LoadOrDoWithout(PRM_LONGITUDE)))
        VProgramLog::Instance().Write(VLogRecord(L"Курс рассчитан без учета схождения меридианов.", LogLevelWarn));

    VParameter& kurs = dataSet.GetParameter(PRM_KURS);
    const std::uint64_t first = kurs.GetFirstNonZeroIndex();
    const std::uint64_t last = kurs.GetLastNonZeroIndex();
    const std::uint64_t n = GetCount();
    // Frames before the first and after the last non-zero KURS keep the 0 from Create. Zeros
    // between them are taken as measured.
    if (first < n && last < n && last < kurs.GetCount())
    {
        for (std::uint64_t j = first; j <= last; ++j)
            values[j] = static_cast<float>(kurs.GetItem(j) + GetMeridianConvergence(dataSet, j) *
                                                                 std::numbers::pi / 180.0);
        // A single frame that jumps by more than a right angle against both neighbours is a measuring fault.
        constexpr double RIGHT_ANGLE = std::numbers::pi / 2;
        // Courses 0.1, 2.0, 0.2 differ by 1.9 and 1.8, both above 1.57, so the middle one becomes
        // 0.15. In 0.1, 2.0, 2.1 the step lasts and is kept. The pass works in place, so the left
        // neighbour may already be a smoothed value.
        for (std::uint64_t j = std::max<std::uint64_t>(first, 1); j <= last && j + 1 < n; ++j)
            if (std::abs(values[j - 1] - values[j]) > RIGHT_ANGLE && std::abs(values[j + 1] - values[j]) > RIGHT_ANGLE)
                values[j] = (values[j + 1] + values[j - 1]) / 2;
    }
    ResetCaches();
    return true;
}

bool VCourseRich::Load(VDataSet& dataSet, int side)
{
    if (loaded)
        return true;
    const std::int32_t richCode = side == -1 ? PRM_RICH_LEFT : PRM_RICH_RIGHT;
    Create(dataSet.GetFrameCount(), 0, 0.0f);
    if (!dataSet.Load(richCode) || !dataSet.Load(PRM_ABS_COORD))
    {
        loaded = false;
        return false;
    }
    const VParameter& rich = dataSet.GetParameter(richCode);
    const VAbsCoordData& x = dataSet.GetAbsCoord();
    // A rich channel of another length than the coordinate (a damaged file) gives a course only where both exist.
    const std::uint64_t n = std::min({GetCount(), rich.GetCount(), x.GetCount()});
    if (n > 0)
    {
        // KURS gives only the starting angle, so its failure does not fail the load; the course is
        // then relative to 0.
        const bool hasKurs = dataSet.Load(PRM_KURS) && dataSet.GetParameter(PRM_KURS).GetCount() > 0;
        values[0] = hasKurs ? dataSet.GetParameter(PRM_KURS).GetItem(0) : 0.0f;
        // The sum is carried on outside the float series, so rounding a stored value does not feed
        // into the next frames.
        CompensatedSum course{values[0], 0};
        for (std::uint64_t i = 1; i < n; ++i)
        {
            // Trapezoid rule: the sum of two neighbouring curvatures over 100000 is their mean
            // over 50000, that is 1 / R. With R = 1000 m both scaled curvatures are 50, and one
            // metre adds 100 / 100000 = 0.001 rad.
            const double g = (ApplyScale14017(rich.GetItem(i)) + ApplyScale14017(rich.GetItem(i - 1))) *
                             (x.GetItem(i) - x.GetItem(i - 1)) / COURSE_DIVISOR;
            values[i] = static_cast<float>(course.Add(g));
        }
    }
    ResetCaches();
    return true;
}
