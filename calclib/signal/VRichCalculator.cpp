#include "calclib/signal/VRichCalculator.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/format.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{
constexpr std::int32_t RAIL_CODES[2] = {PRM_RICH_LEFT, PRM_RICH_RIGHT};

// The two rails of an element side by side, and a lane mask of the same width.
using VRailPair = double __attribute__((vector_size(16)));
using VRailMask = std::int64_t __attribute__((vector_size(16)));

VRailPair Pair(double value)
{
    return VRailPair{value, value};
}

VRailPair Sqrt(VRailPair value)
{
#if defined(__SSE2__)
    return _mm_sqrt_pd(value);
#else
    return VRailPair{std::sqrt(value[0]), std::sqrt(value[1])};
#endif
}

VRailPair Abs(VRailPair value)
{
    return reinterpret_cast<VRailPair>(reinterpret_cast<VRailMask>(value) & ~reinterpret_cast<VRailMask>(Pair(-0.0)));
}

// The larger of each lane; a NaN candidate leaves the running value.
VRailPair Larger(VRailPair running, VRailPair candidate)
{
    return running < candidate ? candidate : running;
}

// Signed distance (mm) of the point p from the chord through a and b, on both rails: the line through two points
// and the signed point-to-line distance of the plane geometry, spelled out lane by lane so that the arithmetic,
// and so every rounding, stays theirs.
VRailPair Versine(VRailPair ax, VRailPair ay, VRailPair bx, VRailPair by, VRailPair px, VRailPair py)
{
    const VRailPair rise = ay - by;
    const VRailMask flat = rise == Pair(0.0);
    const VRailPair a = flat ? Pair(0.0) : rise;
    const VRailPair b = flat ? Pair(-1.0) : bx - ax;
    const VRailPair c = flat ? ay : ax * by - ay * bx;
    return (a * px + b * py + c) / Sqrt(a * a + b * b) * 1000.0;
}

// The larger of the two rails.
double Largest(VRailPair value)
{
    return value[0] < value[1] ? value[1] : value[0];
}

// One correction's misses over the points [from, end): per point and rail the measured rich less the versine
// of the line on the measuring chord, in metres (the point's miss), and the largest of the misses' parts along
// the two axes (the result). Shift then moves the points along their normals by the misses times the step.
struct VMissPass
{
    VRailPair* lineX;
    VRailPair* lineY;
    const VRailPair* measured;
    const VRailPair* cosAngle;
    const VRailPair* sinAngle;
    const std::uint32_t* behind;
    const std::uint32_t* ahead;
    VRailPair* miss;
    double step;
    std::size_t from;
    std::size_t end;
};

double Misses(const VMissPass& p)
{
    VRailPair worst = Pair(0.0);
    for (std::size_t i = p.from; i < p.end; ++i)
    {
        const std::uint32_t a = p.behind[i];
        const std::uint32_t b = p.ahead[i];
        const VRailPair model = Versine(p.lineX[a], p.lineY[a], p.lineX[b], p.lineY[b], p.lineX[i], p.lineY[i]);
        const VRailPair m = (p.measured[i] - model) / 1000.0;
        p.miss[i] = m;
        worst = Larger(Larger(worst, Abs(p.cosAngle[i] * m)), Abs(p.sinAngle[i] * m));
    }
    return Largest(worst);
}

void Shift(const VMissPass& p)
{
    for (std::size_t i = p.from; i < p.end; ++i)
    {
        const VRailPair shift = p.miss[i] * p.step;
        p.lineX[i] += p.cosAngle[i] * shift;
        p.lineY[i] += p.sinAngle[i] * shift;
    }
}

// The chord ends of point i over the positions x[0..n): going back, the last index at least behind (m) away, 0
// when none; going forward, the first at least ahead (m) away, the last index when none. k and l only grow with
// i, so they are carried from one point to the next.
void ChordEnds(const double* x, std::size_t n, std::size_t i, double behind, double ahead, std::size_t& k,
               std::size_t& l)
{
    const std::size_t last = n - 1;
    while (k + 1 <= i && x[i] - x[k + 1] >= behind)
        ++k;
    l = std::max(l, i);
    while (l < last && x[l] - x[i] < ahead)
        ++l;
}

std::wstring TenDigits(double value)
{
    std::wostringstream out;
    out << std::setprecision(10) << value;
    return out.str();
}
} // namespace

double CurvFromRich(double rich, double frontArm, double backArm)
{
    return rich * 100.0 / (frontArm * backArm);
}

double RichFromCurv(double curv, double frontArm, double backArm)
{
    return curv * frontArm * backArm / 100.0;
}

void VMedianEstimator::Add(double value)
{
    if (count < 5)
    {
        heights[count++] = value;
        if (count == 5)
            std::sort(heights.begin(), heights.end());
        return;
    }
    ++count;
    std::size_t cell = 0;
    if (value < heights[0])
    {
        heights[0] = value;
        cell = 0;
    }
    else if (value >= heights[4])
    {
        heights[4] = value;
        cell = 3;
    }
    else
    {
        while (cell < 3 && value >= heights[cell + 1])
            ++cell;
    }
    for (std::size_t i = cell + 1; i < 5; ++i)
        positions[i] += 1;
    constexpr std::array<double, 5> increments{0, 0.25, 0.5, 0.75, 1};
    for (std::size_t i = 0; i < 5; ++i)
        desired[i] += increments[i];
    for (std::size_t i = 1; i < 4; ++i)
    {
        const double d = desired[i] - positions[i];
        if ((d >= 1 && positions[i + 1] - positions[i] > 1) || (d <= -1 && positions[i - 1] - positions[i] < -1))
        {
            const double s = d > 0 ? 1.0 : -1.0;
            const double parabolic =
                heights[i] + s / (positions[i + 1] - positions[i - 1]) *
                                 ((positions[i] - positions[i - 1] + s) * (heights[i + 1] - heights[i]) /
                                      (positions[i + 1] - positions[i]) +
                                  (positions[i + 1] - positions[i] - s) * (heights[i] - heights[i - 1]) /
                                      (positions[i] - positions[i - 1]));
            if (heights[i - 1] < parabolic && parabolic < heights[i + 1])
                heights[i] = parabolic;
            else
            {
                const std::size_t j = s > 0 ? i + 1 : i - 1;
                heights[i] += s * (heights[j] - heights[i]) / (positions[j] - positions[i]);
            }
            positions[i] += s;
        }
    }
}

VRichCalculator::VRichCalculator()
    : frontArm(FRONT_ARM_REAL::Instance().GetValue()), backArm(BACK_ARM_REAL::Instance().GetValue()),
      threshold(RICH_CALC_PRECISION::Instance().GetValue() / 1000.0), reserve(RICH_CALC_BUFFER::Instance().GetValue()),
      margin(std::max(frontArm, backArm) + std::max(backHalfChord, frontHalfChord)),
      iterationLimit(RICH_CALC_MAX_ITERATIONS::Instance().GetValue()), step(RICH_CALC_STEP::Instance().GetValue())
{
}

VRichCalculator::~VRichCalculator()
{
    VProgramLog& log = VProgramLog::Instance();
    if (Size() != 0)
        log.Write(VLogRecord(L"VRichCalculator: Необработанные данные на входе...", LogLevelError));
    if (!IsEmpty())
        log.Write(VLogRecord(L"VRichCalculator: Необработанные данные на выходе...", LogLevelError));
    log.Write(VLogRecord(
        boost::str(boost::wformat(L"Статистика числа итераций при пересчете рихтовок: макс. %1%,  мин. %2%, мед. %3%") %
                   maxIterations % minIterations % median.GetEstimate()),
        LogLevelDebug));
}

double VRichCalculator::BufferSpan() const
{
    if (Size() == 0)
        return 0;
    return std::fabs(coord.back() - coord[first]);
}

void VRichCalculator::Put(const VKespParameterPtr& frame)
{
    if (!directionSettled)
    {
        if (frame->carOrientation < 0)
            std::swap(frontArm, backArm);
        directionSettled = true;
    }
    VRailPair rich;
    for (std::size_t rail = 0; rail < 2; ++rail)
    {
        const VConstValueChecker& slot = frame->Slot(RAIL_CODES[rail]);
        rich[rail] = !slot.corrupt ? slot.value : RichFromCurv(frame->Slot(PRM_CURV).value, frontArm, backArm);
    }
    frames.push_back(frame);
    coord.push_back(frame->absCoord);
    x.push_back(frame->absCoord);
    measured.push_back(rich);
    curvature.push_back(VRailPair{CurvFromRich(rich[0], frontArm, backArm), CurvFromRich(rich[1], frontArm, backArm)});
    angle.push_back(Pair(0.0));
    cosAngle.push_back(Pair(1.0));
    sinAngle.push_back(Pair(0.0));
    lineX.push_back(Pair(0.0));
    lineY.push_back(Pair(0.0));
    miss.push_back(Pair(0.0));
    result.push_back(Pair(0.0));
    valid.push_back(0);

    if (BufferSpan() > 4 * margin + reserve)
    {
        Compute();
        while (BufferSpan() > 4 * margin + 8.0)
            Release();
    }
}

void VRichCalculator::Flush()
{
    if (Size() != 0 && BufferSpan() > 2 * margin)
        Compute();
    while (Size() != 0)
        Release();
}

void VRichCalculator::Compact()
{
    if (first == 0)
        return;
    const auto drop = [this](auto& values) { values.erase(values.begin(), values.begin() + first); };
    drop(frames);
    drop(coord);
    drop(x);
    drop(measured);
    drop(curvature);
    drop(angle);
    drop(cosAngle);
    drop(sinAngle);
    drop(lineX);
    drop(lineY);
    drop(miss);
    drop(result);
    drop(valid);
    first = 0;
}

void VRichCalculator::Compute()
{
    Compact();
    Integrate();
    Correct();
    Measure();
}

void VRichCalculator::Integrate()
{
    const std::size_t n = Size();
    const double h = BufferSpan() / static_cast<double>(n - 1);
    // Element 0 keeps its angle, and every element keeps cos and sin of its angle: they are taken again only
    // for an angle that changes, which on evenly spaced frames is only that of the frames new to the buffer.
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        x[i + 1] = x[i] + h;
        const VRailPair next = angle[i] + (curvature[i] + curvature[i + 1]) * h / 100000.0;
        const VRailMask changed = reinterpret_cast<VRailMask>(next) != reinterpret_cast<VRailMask>(angle[i + 1]);
        for (std::size_t rail = 0; rail < 2; ++rail)
        {
            if (changed[rail])
            {
                cosAngle[i + 1][rail] = std::cos(next[rail]);
                sinAngle[i + 1][rail] = std::sin(next[rail]);
            }
        }
        angle[i + 1] = next;
        lineX[i + 1] = lineX[i] + cosAngle[i] * h;
        lineY[i + 1] = lineY[i] - sinAngle[i] * h;
    }
}

void VRichCalculator::Correct()
{
    const std::size_t n = Size();
    std::size_t i0 = 0;
    while (i0 < n && x[i0] - x[0] < margin)
        ++i0;
    std::size_t d = n - 1;
    while (d > 0 && x[n - 1] - x[d] < margin)
        --d;
    const std::size_t end = std::min(d + 1, n);

    // The positions stay as the integration left them, so the chord ends hold for every iteration.
    behindEnds.resize(n);
    aheadEnds.resize(n);
    std::size_t k = 0;
    std::size_t l = 0;
    for (std::size_t i = i0; i < end; ++i)
    {
        ChordEnds(x.data(), n, i, frontArm, backArm, k, l);
        behindEnds[i] = static_cast<std::uint32_t>(k);
        aheadEnds[i] = static_cast<std::uint32_t>(l);
    }

    const VMissPass pass{lineX.data(),
                         lineY.data(),
                         measured.data(),
                         cosAngle.data(),
                         sinAngle.data(),
                         behindEnds.data(),
                         aheadEnds.data(),
                         miss.data(),
                         step,
                         i0,
                         end};
    double previous = std::numeric_limits<double>::max();
    std::uint64_t iterations = 0;
    while (previous > threshold)
    {
        if (iterations >= iterationLimit)
            break;
        ++iterations;
        const double e = Misses(pass);
        Shift(pass);
        if (e >= previous)
        {
            VProgramLog::Instance().Write(VLogRecord(TenDigits(e) + L" / " + TenDigits(previous), LogLevelError));
            break;
        }
        previous = e;
    }

    ++computations;
    median.Add(static_cast<double>(iterations));
    minIterations = std::min(minIterations, iterations);
    maxIterations = std::max(maxIterations, iterations);
}

void VRichCalculator::Measure()
{
    const std::size_t n = Size();
    const double edge = 2 * margin + 1;
    std::size_t s = 0;
    while (s < n && x[s] - x[0] < edge)
        ++s;
    // The last index at least edge before the end; none when even the first is nearer.
    std::size_t t = n;
    for (std::size_t i = n; i-- > 0;)
    {
        if (x[n - 1] - x[i] >= edge)
        {
            t = i;
            break;
        }
    }
    if (s >= n || t == n || s > t)
        return;
    std::size_t k = 0;
    std::size_t l = 0;
    for (std::size_t i = s; i <= t; ++i)
    {
        ChordEnds(x.data(), n, i, backHalfChord, frontHalfChord, k, l);
        result[i] = Versine(lineX[k], lineY[k], lineX[l], lineY[l], lineX[i], lineY[i]);
        valid[i] = 1;
    }
}

void VRichCalculator::Release()
{
    const std::size_t i = first++;
    for (std::size_t rail = 0; rail < 2; ++rail)
    {
        VConstValueChecker& slot = frames[i]->Slot(RAIL_CODES[rail]);
        slot.value = static_cast<float>(result[i][rail]);
        slot.corrupt = valid[i] == 0;
    }
    Emit(std::move(frames[i]));
}
