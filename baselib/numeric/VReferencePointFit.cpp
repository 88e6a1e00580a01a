/*
 * Measures how well a window of measured points, turned and shifted as a rigid body, covers a set
 * of reference points. The search sets the motion through scaled parameters, and the objective
 * then recomputes the error from the current shift and rotation, with nothing cached between
 * evaluations.
 */
#include "baselib/numeric/VReferencePointFit.h"

#include "baselib/strlib/VException.h"

#include <cmath>
#include <limits>
#include <vector>

VReferencePointFit::VReferencePointFit(std::deque<VPlanePoint> referencePoints,
                                       const std::deque<VPlanePoint>& measuredPoints, std::size_t windowStart,
                                       std::size_t windowCount, double translationScale, double angleScale)
    : referencePoints(std::move(referencePoints)), measuredPoints(measuredPoints), windowStart(windowStart),
      windowCount(windowCount), translationScale(translationScale), angleScale(angleScale)
{
    // The start is tested first so that the unsigned subtraction cannot wrap. With 5 points, start
    // 3 and count 3, the test 3 > 2 rejects the window.
    if (windowCount == 0 || windowStart > measuredPoints.size() || windowCount > measuredPoints.size() - windowStart)
        OUT_OF_BOUNDS_ERROR;
}

std::vector<double> VReferencePointFit::GetScaledParameters() const
{
    return {dx * translationScale, dy * translationScale, theta * angleScale};
}

void VReferencePointFit::SetScaledParameters(const std::vector<double>& scaled)
{
    // Undoes the scaling of GetScaledParameters, so both scales must be nonzero: a scaled angle of
    // 1 at scale 1000 is 0.001 rad.
    dx = scaled.at(0) / translationScale;
    dy = scaled.at(1) / translationScale;
    theta = scaled.at(2) / angleScale;
}

double VReferencePointFit::Objective() const
{
    return ReferencePointError(*this);
}

double ReferencePointError(const VReferencePointFit& fit)
{
    const double cosine = std::cos(fit.Rotation());
    const double sine = std::sin(fit.Rotation());
    std::vector<VPlanePoint> moved;
    moved.reserve(fit.WindowCount());
    for (std::size_t i = fit.WindowStart(); i < fit.WindowStart() + fit.WindowCount(); ++i)
    {
        const VPlanePoint& p = fit.MeasuredPoints()[i];
        // Turns about the origin first and shifts afterwards. A positive angle turns clockwise: a
        // quarter turn takes (1, 0) to (0, -1).
        moved.push_back({cosine * p.x + sine * p.y + fit.ShiftX(), -sine * p.x + cosine * p.y + fit.ShiftY()});
    }
    double sum = 0.0;
    for (const VPlanePoint& reference : fit.ReferencePoints())
    {
        double nearest = std::numeric_limits<double>::infinity();
        for (const VPlanePoint& p : moved)
        {
            const double squared =
                (p.x - reference.x) * (p.x - reference.x) + (p.y - reference.y) * (p.y - reference.y);
            if (squared < nearest)
                nearest = squared;
        }
        // Points are not paired off: one measured point may be the nearest of several references.
        sum += nearest;
    }
    const double pairs = static_cast<double>(fit.ReferencePoints().size()) * static_cast<double>(fit.WindowCount());
    return std::sqrt(sum / pairs);
}
