/*
 * Traces both rails of a ride in space by adding up steps along the measured course and pitch,
 * then measures pits and plan irregularities on the traced lines against asymmetric chords.
 * CalcXyzFromTrolley runs the whole path: load the parameters, build the rails, optionally fit the
 * left one to surveyed points, store the four results, save the ride and write the table. Rails
 * and results hold one value per frame, so the frame index ties them to the coordinates.
 * ReadReferencePoints stands apart and supplies the points for the optional fit.
 */
#include "admin/commands/TrolleyXyz.h"

#include <cmath>
#include <limits>
#include <span>
#include <sstream>
#include <vector>

#include "admin/commands/CommandSupport.h"
#include "admin/commands/TextFields.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/Optimization.h"
#include "baselib/numeric/VReferencePointFit.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
// Only the first two fields are used; the count of six tells a point line from other lines.
constexpr std::size_t ReferenceFieldCount = 6;
constexpr const wchar_t* ReferenceError = L"Ошибка чтения файла эталонных точек";
// Where both rails start, m in every axis.
constexpr double Origin = 1000;
// The turn of the ride's course into the plane of the survey, rad.
constexpr double CourseOffset = 1.06;

struct VRailLine
{
    // Metres, one entry per frame, so the three vectors have equal length.
    std::vector<double> x, y, z;
};

struct VRailLines
{
    VRailLine left, right;
};

// Adds up the left rail frame by frame and sets the right rail off from it across the track, so
// the right one carries no running sum of its own. Frame 0 keeps Origin in both rails, and a ride
// of one frame skips the loop.
VRailLines DeadReckoning(VDataSet& ride)
{
    const VAbsCoordData& coords = ride.GetAbsCoord();
    const std::uint64_t n = coords.GetCount();
    VParameter& width = ride.GetParameter(PRM_WIDTH);
    VParameter& course = ride.GetParameter(PRM_KURS);
    VParameter& pitch = ride.GetParameter(PRM_TANGAGE);
    VParameter& roll = ride.GetParameter(PRM_KREN);
    VRailLines rails;
    for (VRailLine* rail : {&rails.left, &rails.right})
        rail->x = rail->y = rail->z = std::vector<double>(n, Origin);
    for (std::uint64_t i = 1; i < n; ++i)
    {
        // The step is the difference of coordinates, so uneven frame spacing is accounted for.
        const double ds = coords.GetItem(i) - coords.GetItem(i - 1);
        // The gauge is stored in mm and needed in m: 1520 becomes 1.52.
        const double w = width.GetMeanAround(i, 3, coords) / 1000;
        const double theta = course.GetMeanAround(i, 3, coords) - CourseOffset;
        const double tau = pitch.GetMeanAround(i, 3, coords), rho = roll.GetMeanAround(i, 3, coords);
        // The plan step has length ds whatever the pitch. With theta = 0 a step of 0.5 m leaves x
        // alone and lowers y by 0.5.
        rails.left.x[i] = rails.left.x[i - 1] + std::sin(theta) * ds;
        rails.left.y[i] = rails.left.y[i - 1] - std::cos(theta) * ds;
        rails.left.z[i] = rails.left.z[i - 1] + std::sin(tau) * ds;
        // (cos, sin) is perpendicular to the step direction (sin, -cos), so the offset runs square
        // to the track. With theta = 0 and w = 1.52 the right rail lies at x + 1.52 with the same
        // y.
        rails.right.x[i] = rails.left.x[i] + std::cos(theta) * w;
        rails.right.y[i] = rails.left.y[i] + std::sin(theta) * w;
        rails.right.z[i] = rails.left.z[i] + std::sin(rho) * w;
    }
    return rails;
}

// The signed distance (times k) of each point from the chord from the point back metres before it to the point
// front metres after it; 0 where either lies outside the ride.
std::vector<double> Chords(const VAbsCoordData& coords, std::span<const double> u, std::span<const double> v,
                           double back, double front, double k)
{
    const std::uint64_t n = coords.GetCount();
    std::vector<double> result(n, 0.0);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const std::uint64_t l = coords.FindIndex(coords.GetItem(i) - back, VClamp::Off);
        const std::uint64_t m = coords.FindIndex(coords.GetItem(i) + front, VClamp::Off);
        // The index tests must come first, since u and v are read at l and m. Coinciding ends
        // define no line, so such a point keeps 0 too.
        if (l >= n || m >= n || (u[l] == u[m] && v[l] == v[m]))
            continue;
        result[i] = k * DistancePointToLine({u[i], v[i]}, LineByTwoPoints({u[l], v[l]}, {u[m], v[m]}));
    }
    return result;
}

// Overwrites the parameter with one float per frame. It is created anew when the ride does not
// hold it or holds another number of values, which keeps the writes below in range.
void Store(VDataSet& ride, std::int32_t code, const std::vector<double>& values)
{
    VParameter& parameter = ride.GetParameter(code);
    if (!ride.Load(code) || parameter.GetCount() != values.size())
        parameter.Create(values.size(), 0, 0.0f);
    for (std::size_t i = 0; i < values.size(); ++i)
        parameter.GetItem(i) = static_cast<float>(values[i]);
    ride.MarkChanged(code);
}

std::wstring Sibling(const std::wstring& ridePath, const std::wstring& name)
{
    VFileName file(ridePath);
    file.SetName(name);
    return file.GetFullName();
}

// The left rail's plan line fitted onto the reference points, in the two diagnostic files beside the ride.
void FitToReferences(const std::wstring& ridePath, const VRailLine& left, const std::deque<VPlanePoint>& references)
{
    std::deque<VPlanePoint> plan;
    for (std::size_t i = 0; i < left.x.size(); ++i)
        plan.push_back({left.x[i], left.y[i]});
    VReferencePointFit fit(references, plan, 0, plan.size(), 1, 1000);
    VLogStream(LogLevelError) << ReferencePointError(fit);
    // Minimize3D changes the fit in place, so the rotation and shifts may be read only after it.
    Minimize3D(fit, 1, 0.1);
    VLogStream(LogLevelError) << ReferencePointError(fit);

    const double c = std::cos(fit.Rotation()), s = std::sin(fit.Rotation());
    std::deque<VPlanePoint> moved;
    std::ostringstream xy;
    for (const VPlanePoint& p : plan)
    {
        // The turn is about the zero of the axes, not about the first frame, and the shift is
        // added after it. A rotation of pi/2 takes (1000, 1000) to (1000, -1000) before the shift.
        moved.push_back({p.x * c + p.y * s + fit.ShiftX(), -p.x * s + p.y * c + fit.ShiftY()});
        xy << moved.back().x << ',' << moved.back().y << '\n';
    }
    std::ostringstream diff;
    for (const VPlanePoint& r : references)
    {
        // The distance is taken to the nearest frame point, not to the segment between two of
        // them.
        double nearest = std::numeric_limits<double>::infinity();
        for (const VPlanePoint& p : moved)
            nearest = std::min(nearest, std::hypot(p.x - r.x, p.y - r.y));
        diff << nearest << '\n';
    }
    WriteWholeFile(Sibling(ridePath, L"xy_left.csv"), xy.str());
    WriteWholeFile(Sibling(ridePath, L"diff_left.csv"), diff.str());
}

void WriteTable(const std::wstring& ridePath, VDataSet& ride, const VRailLines& rails,
                const std::vector<double>& richLeft, const std::vector<double>& richRight)
{
    const VAbsCoordData& coords = ride.GetAbsCoord();
    const VParameter& curvature = ride.GetParameter(PRM_CURV_FROM_KURS);
    std::vector<bool> marked(coords.GetCount(), false);
    const VOpMarkList& marks = ride.GetOpMarkList();
    // Marks beyond the last frame are passed over, and several marks on one frame still give a
    // single 1.
    for (std::uint64_t k = 0; k < marks.GetCount(); ++k)
        if (marks.GetItem(k).index < marked.size())
            marked[marks.GetItem(k).index] = true;
    std::ostringstream table;
    table << "abscoord (m), marks, x_left (m), y_left (m), z_left (m), x_right (m), y_right (m), z_right (m), "
             "crv (mm), r_left (mm), r_right (mm)\n";
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        table << coords.GetItem(i) << ", " << (marked[i] ? 1 : 0) << ", " << rails.left.x[i] << ", " << rails.left.y[i]
              << ", " << rails.left.z[i] << ", " << rails.right.x[i] << ", " << rails.right.y[i] << ", "
              << rails.right.z[i] << ", " << curvature.GetItem(i) << ", " << richLeft[i] << ", " << richRight[i]
              << '\n';
    VFileName tablePath(ridePath);
    tablePath.SetExtension(L".csv");
    WriteWholeFile(tablePath.GetFullName(), table.str());
}
} // namespace

std::deque<VPlanePoint> ReadReferencePoints(const std::wstring& path)
{
    VFileLines in{platform::ToPath(path)};
    if (!in.IsOpen())
        throw VSIMPLE_EXCEPTION(ReferenceError, path);
    std::deque<VPlanePoint> points;
    std::string line;
    // The counter advances for skipped lines too, so the number in the error message is the line's
    // place in the file.
    for (std::size_t lineNumber = 1; in.Next(line); ++lineNumber)
    {
        const std::vector<std::string> fields = SplitFields(line, ";");
        if (fields.size() != ReferenceFieldCount)
            continue;
        const std::optional<double> x = ParseNumber<double>(fields[0]), y = ParseNumber<double>(fields[1]);
        if (!x || !y)
            throw VSIMPLE_EXCEPTION(ReferenceError, path + L", строка " + std::to_wstring(lineNumber));
        points.push_back({*x, *y});
    }
    // The loop also stops when reading fails; this check keeps a partial list from passing as the
    // whole one.
    if (!in.ReadToEnd())
        throw VSIMPLE_EXCEPTION(ReferenceError, path);
    return points;
}

void CalcXyzFromTrolley(const std::wstring& ridePath, const std::deque<VPlanePoint>& references)
{
    VDataSet ride;
    if (!ride.OpenWithLosses(ridePath, VFileOpenMode::ReadWrite))
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл", ridePath + L": " + ride.GetLastError());
    // DeadReckoning and WriteTable read these without checks of their own, so loading comes first.
    LoadRideParameters(ride,
                       {PRM_ABS_COORD, PRM_OP_MARKS, PRM_KURS, PRM_WIDTH, PRM_CURV_FROM_KURS, PRM_KREN, PRM_TANGAGE});
    const VRailLines rails = DeadReckoning(ride);
    if (!references.empty())
        FitToReferences(ridePath, rails.left, references);

    const VAbsCoordData& coords = ride.GetAbsCoord();
    const std::span<const double> abs = coords.GetValues();
    // The pit chord spans 17 m, 2.7 behind and 14.3 ahead. The factor turns metres into mm and
    // halves them: a signed distance of 0.004 m is stored as 2 on the left, and as -2 on the
    // right, where the sign is reversed.
    Store(ride, PRM_PIT_LEFT, Chords(coords, abs, rails.left.z, 2.7, 17 - 2.7, 1000 * 0.5));
    Store(ride, PRM_PIT_RIGHT, Chords(coords, abs, rails.right.z, 2.7, 17 - 2.7, -1000 * 0.5));
    // This chord spans 21.5 m, 4.1 behind and 17.4 ahead, without halving: 0.004 m gives 4 mm. The
    // vectors are kept because the table takes them too, in double precision.
    const std::vector<double> richLeft = Chords(coords, rails.left.x, rails.left.y, 4.1, 17.4, 1000);
    const std::vector<double> richRight = Chords(coords, rails.right.x, rails.right.y, 4.1, 17.4, 1000);
    Store(ride, PRM_RICH_LEFT, richLeft);
    Store(ride, PRM_RICH_RIGHT, richRight);
    if (!ride.Save(ridePath))
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", ridePath + L": " + ride.GetLastError());
    // Written last, so a failure here leaves the ride already saved with its new parameters.
    WriteTable(ridePath, ride, rails, richLeft, richRight);
}
