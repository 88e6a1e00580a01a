#include "calclib/signal/VRichCalculator.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include <boost/format.hpp>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{
constexpr std::int32_t RAIL_CODES[2] = {PRM_RICH_LEFT, PRM_RICH_RIGHT};

// Signed distance (mm) of point i from the chord through points k and l of one rail.
template <class Buffer>
double Versine(const Buffer& buffer, std::size_t rail, std::size_t i, std::size_t k, std::size_t l)
{
    const auto& a = buffer[k].rails[rail];
    const auto& b = buffer[l].rails[rail];
    const auto& p = buffer[i].rails[rail];
    const VLineEquation chord = LineByTwoPoints(VPlanePoint{a.x, a.y}, VPlanePoint{b.x, b.y});
    return DistancePointToLine(VPlanePoint{p.x, p.y}, chord) * 1000.0;
}

// The chord ends of point i: going back, the last index at least behind (m) away, 0 when none; going forward,
// the first at least ahead (m) away, the last index when none. k and l only grow with i, so they are carried
// from one point to the next.
template <class Buffer>
void ChordEnds(const Buffer& buffer, std::size_t i, double behind, double ahead, std::size_t& k, std::size_t& l)
{
    const std::size_t last = buffer.size() - 1;
    while (k + 1 <= i && buffer[i].x - buffer[k + 1].x >= behind)
        ++k;
    l = std::max(l, i);
    while (l < last && buffer[l].x - buffer[i].x < ahead)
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
    if (!buffer.empty())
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
    if (buffer.empty())
        return 0;
    return std::fabs(buffer.back().frame->absCoord - buffer.front().frame->absCoord);
}

void VRichCalculator::Put(const VKespParameterPtr& frame)
{
    if (!directionSettled)
    {
        if (frame->carOrientation < 0)
            std::swap(frontArm, backArm);
        directionSettled = true;
    }
    VWork work;
    work.x = frame->absCoord;
    work.frame = frame;
    for (std::size_t rail = 0; rail < 2; ++rail)
    {
        const VConstValueChecker& rich = frame->Slot(RAIL_CODES[rail]);
        work.rails[rail].measured =
            !rich.corrupt ? rich.value : RichFromCurv(frame->Slot(PRM_CURV).value, frontArm, backArm);
    }
    buffer.push_back(std::move(work));

    if (BufferSpan() > 4 * margin + reserve)
    {
        Compute();
        while (BufferSpan() > 4 * margin + 8.0)
            Release();
    }
}

void VRichCalculator::Flush()
{
    if (!buffer.empty() && BufferSpan() > 2 * margin)
        Compute();
    while (!buffer.empty())
        Release();
}

void VRichCalculator::Compute()
{
    Integrate();
    Correct();
    Measure();
}

void VRichCalculator::Integrate()
{
    const std::size_t n = buffer.size();
    const double h = BufferSpan() / static_cast<double>(n - 1);
    for (VRail& p : buffer[0].rails)
    {
        p.cosAngle = std::cos(p.angle);
        p.sinAngle = std::sin(p.angle);
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        VWork& a = buffer[i];
        VWork& b = buffer[i + 1];
        b.x = a.x + h;
        for (std::size_t rail = 0; rail < 2; ++rail)
        {
            const VRail& p = a.rails[rail];
            VRail& q = b.rails[rail];
            const double ka = CurvFromRich(p.measured, frontArm, backArm);
            const double kb = CurvFromRich(q.measured, frontArm, backArm);
            q.angle = p.angle + (ka + kb) * h / 100000.0;
            q.cosAngle = std::cos(q.angle);
            q.sinAngle = std::sin(q.angle);
            q.x = p.x + p.cosAngle * h;
            q.y = p.y - p.sinAngle * h;
        }
    }
}

void VRichCalculator::Correct()
{
    const std::size_t n = buffer.size();
    std::size_t i0 = 0;
    while (i0 < n && buffer[i0].x - buffer[0].x < margin)
        ++i0;
    std::size_t d = n - 1;
    while (d > 0 && buffer[n - 1].x - buffer[d].x < margin)
        --d;

    double previous = std::numeric_limits<double>::max();
    std::uint64_t iterations = 0;
    while (previous > threshold)
    {
        if (iterations >= iterationLimit)
            break;
        ++iterations;
        double e = 0;
        std::size_t k = 0;
        std::size_t l = 0;
        for (std::size_t i = i0; i <= d && i < n; ++i)
        {
            ChordEnds(buffer, i, frontArm, backArm, k, l);
            for (std::size_t rail = 0; rail < 2; ++rail)
            {
                VRail& p = buffer[i].rails[rail];
                p.model = Versine(buffer, rail, i, k, l);
                const double miss = (p.measured - p.model) / 1000.0;
                e = std::max({e, std::fabs(p.cosAngle * miss), std::fabs(p.sinAngle * miss)});
            }
        }
        for (std::size_t j = i0; j <= d && j < n; ++j)
        {
            for (VRail& p : buffer[j].rails)
            {
                const double shift = (p.measured - p.model) / 1000.0 * step;
                p.x += p.cosAngle * shift;
                p.y += p.sinAngle * shift;
            }
        }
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
    const std::size_t n = buffer.size();
    const double edge = 2 * margin + 1;
    std::size_t s = 0;
    while (s < n && buffer[s].x - buffer[0].x < edge)
        ++s;
    // The last index at least edge before the end; none when even the first is nearer.
    std::size_t t = n;
    for (std::size_t i = n; i-- > 0;)
    {
        if (buffer[n - 1].x - buffer[i].x >= edge)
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
        ChordEnds(buffer, i, backHalfChord, frontHalfChord, k, l);
        for (std::size_t rail = 0; rail < 2; ++rail)
        {
            VRail& p = buffer[i].rails[rail];
            p.result = Versine(buffer, rail, i, k, l);
            p.valid = true;
        }
    }
}

void VRichCalculator::Release()
{
    VWork& work = buffer.front();
    for (std::size_t rail = 0; rail < 2; ++rail)
    {
        VConstValueChecker& slot = work.frame->Slot(RAIL_CODES[rail]);
        slot.value = static_cast<float>(work.rails[rail].result);
        slot.corrupt = !work.rails[rail].valid;
    }
    Emit(work.frame);
    buffer.pop_front();
}
