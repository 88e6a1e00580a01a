// The streaming rich calculator against a plain computation of the same rich over a test-kit ride, frame by
// frame: the plain one keeps a deque of frames, rebuilds the whole line with separate cos and sin calls and
// searches the chord ends anew for every point of every iteration.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/signal/VRichCalculator.h"

namespace
{
constexpr std::int32_t RAILS[2] = {PRM_RICH_LEFT, PRM_RICH_RIGHT};

// Angle is in radians, the plan point in metres and the three riches in millimetres. The measured
// rich is set once in Put, while Compute rebuilds angle and plan for each window.
struct VPlainRail
{
    // Once set it stays set, so a frame that lies too near the start of a later window keeps the
    // result of the earlier one.
    bool valid = false;
    double angle = 0;
    double measured = 0;
    double model = 0;
    double x = 0;
    double y = 0;
    double result = 0;
};

struct VPlainWork
{
    // Starts as the frame's own coordinate. Compute then puts the points after the front one on an
    // even grid, and chord arms are measured along that grid.
    double x = 0;
    VPlainRail rails[2];
    VKespParameterPtr frame;
};

// The reference computation. Put collects frames, computes a window when the buffer is long enough
// and releases its oldest frames; Flush has to follow the last Put, or the frames still buffered
// never reach out.
class VPlainRich
{
public:
    std::vector<VKespParameterPtr> out;
    std::uint64_t computations = 0;
    std::uint64_t minIterations = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t maxIterations = 0;

    void Put(const VKespParameterPtr& frame)
    {
        // The first frame's orientation settles which arm is in front for the whole ride. The swap
        // has to precede RichFromCurv below, which takes the arms in that order.
        if (!settled && frame->carOrientation < 0)
            std::swap(front, back);
        settled = true;
        VPlainWork work;
        work.x = frame->absCoord;
        work.frame = frame;
        for (std::size_t r = 0; r < 2; ++r)
        {
            const VConstValueChecker& rich = frame->Slot(RAILS[r]);
            // A corrupt rich is replaced by the one the curvature implies, so the line can be
            // integrated without gaps.
            work.rails[r].measured =
                !rich.corrupt ? rich.value : RichFromCurv(frame->Slot(PRM_CURV).value, front, back);
        }
        buffer.push_back(work);
        // With arms of 17.4 m and 4.1 m, W is 27.4 m, so a window is computed once it is longer
        // than 109.6 m plus the buffer setting.
        if (Span() > 4 * W() + RICH_CALC_BUFFER::Instance().GetValue())
        {
            Compute();
            // The 4·W + 8 m kept make windows overlap. The last one gave results up to 2·W + 1 m
            // before its end, and the next starts giving them about 2·W + 7 m before that same
            // point, so no frame between is missed.
            while (Span() > 4 * W() + 8.0)
                Release();
        }
    }

    void Flush()
    {
        // At 2·W or less no point has W on both sides, so nothing is computed and the frames leave
        // corrupt with value 0.
        if (!buffer.empty() && Span() > 2 * W())
            Compute();
        while (!buffer.empty())
            Release();
    }

private:
    std::deque<VPlainWork> buffer;
    double front = FRONT_ARM_REAL::Instance().GetValue();
    double back = BACK_ARM_REAL::Instance().GetValue();
    bool settled = false;

    double W() const { return std::max(front, back) + 10.0; }
    // Taken from the frames' own coordinates, not the even grid; the absolute value lets them fall
    // as well as rise.
    double Span() const { return std::fabs(buffer.back().frame->absCoord - buffer.front().frame->absCoord); }

    // First index at least ahead (m) after i, the last when none; last index at least behind (m) before i, 0 when none.
    std::size_t Ahead(std::size_t i, double ahead) const
    {
        std::size_t l = i;
        while (l + 1 < buffer.size() && buffer[l].x - buffer[i].x < ahead)
            ++l;
        return l;
    }
    std::size_t Behind(std::size_t i, double behind) const
    {
        std::size_t k = i;
        while (k > 0 && buffer[i].x - buffer[k].x < behind)
            --k;
        return k;
    }
    double Versine(std::size_t r, std::size_t i, std::size_t k, std::size_t l) const
    {
        const VPlainRail& a = buffer[k].rails[r];
        const VPlainRail& b = buffer[l].rails[r];
        const VPlainRail& p = buffer[i].rails[r];
        // The plan is in metres and riches are in millimetres, hence the factor 1000.
        return DistancePointToLine(VPlanePoint{p.x, p.y},
                                   LineByTwoPoints(VPlanePoint{a.x, a.y}, VPlanePoint{b.x, b.y})) *
               1000.0;
    }

    void Compute()
    {
        const std::size_t n = buffer.size();
        // The mean step. Both callers ask for a positive span first, so there are at least two
        // frames here.
        const double h = Span() / static_cast<double>(n - 1);
        // The front point is not reset: it keeps the angle, plan point and grid coordinate of the
        // previous window, and the line is rebuilt from there.
        for (std::size_t i = 0; i + 1 < n; ++i)
        {
            buffer[i + 1].x = buffer[i].x + h;
            for (std::size_t r = 0; r < 2; ++r)
            {
                const VPlainRail& p = buffer[i].rails[r];
                VPlainRail& q = buffer[i + 1].rails[r];
                // Trapezoid rule with curvature as 50000 / R: at R = 1000 m both ends are 50, and
                // a 0.25 m step turns (50 + 50) · 0.25 / 100000 = 0.00025 rad, which is 0.25 /
                // 1000.
                q.angle = p.angle + (CurvFromRich(p.measured, front, back) + CurvFromRich(q.measured, front, back)) *
                                        h / 100000.0;
                q.x = p.x + std::cos(p.angle) * h;
                q.y = p.y - std::sin(p.angle) * h;
            }
        }
        // Points from i0 to d have at least W on either side, 10 m more than the longer arm, so
        // their chords never run into the ends of the buffer. Points outside stay where the
        // integration put them.
        std::size_t i0 = 0;
        while (i0 < n && buffer[i0].x - buffer[0].x < W())
            ++i0;
        std::size_t d = n - 1;
        while (d > 0 && buffer[n - 1].x - buffer[d].x < W())
            --d;
        double previous = std::numeric_limits<double>::max();
        std::uint64_t iterations = 0;
        // The precision is in millimetres and the error in metres. Starting from the largest
        // double guarantees a first pass whenever the iteration limit is above zero.
        while (previous > RICH_CALC_PRECISION::Instance().GetValue() / 1000.0 &&
               iterations < RICH_CALC_MAX_ITERATIONS::Instance().GetValue())
        {
            ++iterations;
            double e = 0;
            // The models of all points are taken before any point moves, so each pass works from
            // one state of the line. Merging this loop with the next would change the results.
            for (std::size_t i = i0; i <= d && i < n; ++i)
            {
                const std::size_t k = Behind(i, front);
                const std::size_t l = Ahead(i, back);
                for (VPlainRail& p : buffer[i].rails)
                {
                    p.model = Versine(static_cast<std::size_t>(&p - buffer[i].rails), i, k, l);
                    const double miss = (p.measured - p.model) / 1000.0;
                    e = std::max({e, std::fabs(std::cos(p.angle) * miss), std::fabs(std::sin(p.angle) * miss)});
                }
            }
            for (std::size_t j = i0; j <= d && j < n; ++j)
            {
                for (VPlainRail& p : buffer[j].rails)
                {
                    const double shift = (p.measured - p.model) / 1000.0 * RICH_CALC_STEP::Instance().GetValue();
                    p.x += std::cos(p.angle) * shift;
                    p.y += std::sin(p.angle) * shift;
                }
            }
            // The test follows the shift, so the pass that stopped improving has still moved the
            // points and is counted.
            if (e >= previous)
                break;
            previous = e;
        }
        ++computations;
        minIterations = std::min(minIterations, iterations);
        maxIterations = std::max(maxIterations, iterations);

        // Results need 2·W + 1 m to both ends, 55.8 m for W = 27.4 m. Their 10 m half-chords then
        // end 45.8 m or more from the ends, among points that took part in the iterations.
        const double edge = 2 * W() + 1;
        for (std::size_t i = 0; i < n; ++i)
        {
            if (buffer[i].x - buffer[0].x < edge || buffer[n - 1].x - buffer[i].x < edge)
                continue;
            const std::size_t k = Behind(i, 10.0);
            const std::size_t l = Ahead(i, 10.0);
            for (std::size_t r = 0; r < 2; ++r)
            {
                // The result is read on a 10 m + 10 m chord, although the line was fitted on the
                // car's unequal arms. An overlapping window overwrites an earlier result.
                buffer[i].rails[r].result = Versine(r, i, k, l);
                buffer[i].rails[r].valid = true;
            }
        }
    }

    void Release()
    {
        VPlainWork& work = buffer.front();
        for (std::size_t r = 0; r < 2; ++r)
        {
            // The result replaces the measured rich in the frame itself. Later windows are not
            // affected, since they use the copy made in Put.
            work.frame->Slot(RAILS[r]).value = static_cast<float>(work.rails[r].result);
            work.frame->Slot(RAILS[r]).corrupt = !work.rails[r].valid;
        }
        out.push_back(work.frame);
        buffer.pop_front();
    }
};

struct VRideCase
{
    const char* name;
    double step;
    // Coordinates move by up to this share of the step either way.
    double jitter;
    float orientation;
};

// The frames of a test-kit ride with its defects, rich noise of the car and now and then a corrupt rich.
std::vector<VKespParameterPtr> RideFrames(const VRideCase& c)
{
    testkit::VSyntheticRide ride;
    ride.SetStep(c.step);
    ride.AddDefect({PRM_RICH_LEFT, 1200, 20, 25});
    ride.AddDefect({PRM_RICH_RIGHT, 4100, 8, -12});
    ride.AddDefect({PRM_CURV, 5000, 30, 40});
    std::mt19937 random(11);
    // The fixed seed and the order of the draws make each call with the same case return equal
    // frames.
    std::normal_distribution<double> noise(0, 0.6);
    std::uniform_real_distribution<double> shift(-c.jitter, c.jitter);
    std::vector<VKespParameterPtr> frames;
    const std::uint64_t count =
        std::min<std::uint64_t>(ride.GetFrameCount(), static_cast<std::uint64_t>(7000 / c.step));
    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto frame = std::make_shared<VKespParameter>();
        // At a jitter of 0.1 two neighbours close in by at most 0.2 of a step, so the frames stay
        // in order.
        frame->absCoord = ride.Value(PRM_ABS_COORD, i) + shift(random) * c.step;
        frame->carOrientation = c.orientation;
        frame->Slot(PRM_CURV).value = static_cast<float>(ride.Value(PRM_CURV, i));
        for (std::int32_t code : RAILS)
        {
            frame->Slot(code).value = static_cast<float>(ride.Value(code, i) + noise(random));
            // Six frames in a row out of each 997, on both rails, send the calculators to the
            // curvature.
            frame->Slot(code).corrupt = i % 997 < 6;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

TEST(RichCalculatorStream, GivesThePlainComputationFrameByFrame)
{
    for (const VRideCase& c : {VRideCase{"binary step", 0.25, 0, 1}, VRideCase{"uneven step", 0.23, 0.1, 1},
                               VRideCase{"reverse orientation", 0.25, 0, -1}})
    {
        SCOPED_TRACE(c.name);
        VPlainRich plain;
        for (const auto& frame : RideFrames(c))
            plain.Put(frame);
        plain.Flush();

        // A second, equal set of frames is needed because both calculators write their results
        // into the frames they are given.
        const std::vector<VKespParameterPtr> frames = RideFrames(c);
        std::vector<VKespParameterPtr> out;
        VRichCalculator calculator;
        for (const auto& frame : frames)
        {
            calculator.Put(frame);
            for (; calculator.HasData(); calculator.Pop())
                out.push_back(calculator.Front());
        }
        // Clear must not drop the frames still held: the size check below fails unless they all
        // come out after Flush.
        calculator.Clear();
        calculator.Flush();
        for (; !calculator.IsEmpty(); calculator.Pop())
            out.push_back(calculator.Front());

        ASSERT_EQ(out.size(), frames.size());
        ASSERT_EQ(plain.out.size(), frames.size());
        std::size_t measured = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            // Compares pointers: the very same frames must leave, in the order they came.
            ASSERT_EQ(out[i], frames[i]);
            for (std::int32_t code : RAILS)
            {
                const VConstValueChecker& got = out[i]->Slot(code);
                const VConstValueChecker& want = plain.out[i]->Slot(code);
                ASSERT_EQ(got.corrupt, want.corrupt) << i;
                // Bit for bit: the sign of a zero counts too.
                ASSERT_EQ(std::signbit(got.value), std::signbit(want.value)) << i;
                ASSERT_EQ(got.value, want.value) << i << " at " << frames[i]->absCoord;
            }
            measured += out[i]->Slot(PRM_RICH_LEFT).corrupt ? 0 : 1;
        }
        // Keeps the comparison from passing on frames that are nearly all corrupt.
        EXPECT_GT(measured, frames.size() * 9 / 10);
        // Equal counts show that the windows were cut alike and the iterations stopped at the same
        // pass, which equal values alone would not prove.
        EXPECT_EQ(calculator.GetComputationCount(), plain.computations);
        EXPECT_EQ(calculator.GetMinIterations(), plain.minIterations);
        EXPECT_EQ(calculator.GetMaxIterations(), plain.maxIterations);
    }
}
} // namespace
