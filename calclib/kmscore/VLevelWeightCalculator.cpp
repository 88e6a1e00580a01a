/*
 * Gives records weights for curve sides -1 and +1 from the curve signs of the records around them.
 * Records queue in pending, and the oldest is weighted once the newest lies more than half a
 * window from it, so output lags input but keeps its order. The weights are written into the
 * shared record itself, not into a copy. Flush must end the data, as it weights the records that
 * never got a full stretch ahead.
 */
#include "calclib/kmscore/VLevelWeightCalculator.h"

#include <algorithm>
#include <cmath>

#include "baselib/settings/DeveloperSettings.h"

namespace
{
// Absolute, so the windows work for rides with rising and with falling coordinates.
double Distance(const VKespParameterPtr& a, const VKespParameterPtr& b)
{
    return std::fabs(a->absCoord - b->absCoord);
}

double Indicator(const VKespParameter& record, std::int32_t side)
{
    return record.curveSign == side ? 1.0 : 0.0;
}

double LevelWeightScale()
{
    const double scale = LEVEL_WEIGHT_SCALE::Instance().GetValue();
    // The finite check comes first because clamp would let a NaN through. An infinite setting
    // therefore gives 1, not 100, while 250 gives 100.
    return std::clamp(std::isfinite(scale) ? scale : 1.0, 1.0, 100.0);
}
} // namespace

// The two sides have separate fields, so calculators of both sides can work on one record without
// overwriting each other.
float& LevelWeight(VKespParameter& record, std::int32_t side)
{
    if (side == -1)
        return record.levelWeightLeft;
    if (side == 1)
        return record.levelWeightRight;
    return record.levelWeight;
}

// The full width, both directions together: a base of 50 gives 100, and users compare distances
// with half of it.
double LevelWeightWindow()
{
    const double base = LEVEL_WEIGHT_BASE::Instance().GetValue();
    return 2 * std::clamp(std::isfinite(base) ? base : 50.0, 1.0, 1000.0);
}

VLevelWeightCalculator::VLevelWeightCalculator(std::int32_t side) : side(side), window(LevelWeightWindow()) {}

void VLevelWeightCalculator::Put(const VKespParameterPtr& record)
{
    if (!record)
        NULL_POINTER_ERROR;
    pending.push_back(record);
    pendingInCurve += record->curveSign == side ? 1 : 0;
    // A provisional value that stands until WeightNext writes the computed one.
    LevelWeight(*record, side) = 1.0f;
    // At most one record is weighted for each record that comes.
    const double centre = pending.front()->absCoord;
    if (Distance(pending.back(), pending.front()) > window / 2)
        WeightNext();
    // The centre was read before WeightNext removed the front, so marks are measured from the
    // record just weighted, if there was one.
    ForgetBehind(centre);
}

void VLevelWeightCalculator::Flush()
{
    // At the end of data the marks behind go one for each record weighted, the oldest first.
    while (!pending.empty() || !behind.empty())
    {
        if (!pending.empty())
            WeightNext();
        // There is a mark to pop in each pass: WeightNext has just added one, or the loop
        // condition found one. Both queues and both counts end at zero, ready for new data.
        PopBehind();
    }
}

void VLevelWeightCalculator::ForgetBehind(double centre)
{
    while (!behind.empty() && std::fabs(behind.front().coord - centre) > window / 2)
        PopBehind();
}

// Needs a non-empty queue. The count goes down with the mark, or the shares in WeightNext would
// drift.
void VLevelWeightCalculator::PopBehind()
{
    behindInCurve -= behind.front().inCurve ? 1 : 0;
    behind.pop_front();
}

void VLevelWeightCalculator::WeightNext()
{
    // A copy of the pointer, because pop_front below destroys the queue's element before Emit
    // needs it.
    const VKespParameterPtr d = pending.front();
    double w = 1;
    if (d->curveSign != side)
    {
        // Counted before and after it, the record itself on both sides.
        const auto sameBefore = static_cast<double>(behindInCurve);
        // The added 1 is the record itself, which is not in behind yet; pending still contains it.
        // Both "other" counts are thus at least 1 and no division below is by zero.
        const auto otherBefore = static_cast<double>(1 + behind.size() - behindInCurve);
        const auto sameAfter = static_cast<double>(pendingInCurve);
        const auto otherAfter = static_cast<double>(pending.size() - pendingInCurve);
        const double before = sameBefore + otherBefore;
        const double after = sameAfter + otherAfter;
        // Between two curves the weight grows with the imbalance: 2 other records before and 8
        // after give 6 / 10 = 0.6, and 5 and 5 give 0. With a curve on one side only it is that
        // side's share, so 3 of 10 ahead give 0.3; with none it is 0.
        if (sameBefore > 0 && sameAfter > 0)
            w = std::fabs(otherBefore - otherAfter) / (otherBefore + otherAfter);
        else
            w = std::max(sameAfter / after, sameBefore / before);
    }
    LevelWeight(*d, side) = static_cast<float>(w);
    behind.push_back({d->absCoord, d->curveSign == side});
    behindInCurve += behind.back().inCurve ? 1 : 0;
    pendingInCurve -= d->curveSign == side ? 1 : 0;
    pending.pop_front();
    Emit(d);
}

void VLevelWeightCalculatorPair::Put(const VKespParameterPtr& record)
{
    if (!record)
        NULL_POINTER_ERROR;
    // Queued before the calculators see it, so that Release finds a record here for each one they
    // report.
    pending.push_back(record);
    minus.Put(record);
    plus.Put(record);
    Release();
}

void VLevelWeightCalculatorPair::Flush()
{
    minus.Flush();
    plus.Flush();
    Release();
}

// The calculators' outputs are only counted, since they hold the same records in the same order as
// pending. With 3 weighted by one and 2 by the other, two records go on and a count of 1 remains.
void VLevelWeightCalculatorPair::Release()
{
    for (; !minus.IsEmpty(); minus.Pop())
        ++minusWeighted;
    for (; !plus.IsEmpty(); plus.Pop())
        ++plusWeighted;
    for (; minusWeighted > 0 && plusWeighted > 0; --minusWeighted, --plusWeighted)
    {
        Emit(pending.front());
        pending.pop_front();
    }
}

// Compensated summation: the part lost in rounding sum + v is collected apart. Adding 1 to 1e16
// leaves sum unchanged and puts 1 into compensation. The larger operand must be the one t is
// subtracted from, and the terms must not be reordered, or the lost part is not recovered.
void VLevelWeightCalculatorExperiment::VRunningSum::Add(double v)
{
    const double t = sum + v;
    if (std::fabs(sum) >= std::fabs(v))
        compensation += (sum - t) + v;
    else
        compensation += (v - t) + sum;
    sum = t;
}

VLevelWeightCalculatorExperiment::VLevelWeightCalculatorExperiment(std::int32_t side)
    : side(side), window(LevelWeightWindow()), scale(LevelWeightScale())
{
}

VKespParameterPtr& VLevelWeightCalculatorExperiment::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VLevelWeightCalculatorExperiment::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}

// The flag queues and their sums change together; the queues cover the stretch behind, the centre
// and the stretch ahead.
void VLevelWeightCalculatorExperiment::AddFlags(const VKespParameter& record, bool atFront)
{
    const double minus = Indicator(record, -1);
    const double plus = Indicator(record, 1);
    if (atFront)
    {
        minusFlags.push_front(minus);
        plusFlags.push_front(plus);
    }
    else
    {
        minusFlags.push_back(minus);
        plusFlags.push_back(plus);
    }
    minusSum.Add(minus);
    plusSum.Add(plus);
}

void VLevelWeightCalculatorExperiment::Take(VKespParameterPtr&& record)
{
    if (!record)
        NULL_POINTER_ERROR;
    pending.push_back(std::move(record));
    AddFlags(*pending.back(), false);
    if (Distance(pending.front(), pending.back()) > window / 2)
    {
        // Empty only before the first weighting, as AdvanceCentre keeps at least one coordinate.
        // The mirror is therefore built once.
        if (behindCoords.empty())
        {
            // The stretch behind the first record mirrors the stretch ahead of it.
            const double c = pending.front()->absCoord;
            // Starts at 1 so the centre is not counted twice. With the centre at 100, a record at
            // 103 is mirrored to 97; pushing to the front leaves the farthest first, as the
            // trimming expects.
            for (std::size_t i = 1; i < pending.size(); ++i)
            {
                behindCoords.push_front(2 * c - pending[i]->absCoord);
                AddFlags(*pending[i], true);
            }
        }
        AdvanceCentre();
    }
}

void VLevelWeightCalculatorExperiment::AdvanceCentre()
{
    VKespParameter& c = *pending.front();
    const double entries = static_cast<double>(minusFlags.size());
    // The share of curve flags times scale, capped at 1: 30 of 120 entries with scale 2 give 0.5.
    // The centre's own flag is among the entries, so there is at least one.
    c.levelWeightLeft = static_cast<float>(std::min(1.0, std::fabs(minusSum.Total() / entries) * scale));
    c.levelWeightRight = static_cast<float>(std::min(1.0, std::fabs(plusSum.Total() / entries) * scale));
    // Only the coordinate is added: the flag has been queued since the record came, and now counts
    // as behind.
    behindCoords.push_back(c.absCoord);
    output.push_back(std::move(pending.front()));
    pending.pop_front();
    while (behindCoords.size() > 1 && std::fabs(behindCoords.front() - behindCoords.back()) > window / 2)
    {
        // The front coordinate and the front flags belong to the same entry, so they leave
        // together.
        behindCoords.pop_front();
        minusSum.Add(-minusFlags.front());
        plusSum.Add(-plusFlags.front());
        minusFlags.pop_front();
        plusFlags.pop_front();
    }
}

void VLevelWeightCalculatorExperiment::Flush()
{
    std::deque<std::pair<double, double>> pairs;
    // Copied first because the loop below empties pending. The last record is left out, and i + 1
    // avoids an underflow when nothing is pending.
    for (std::size_t i = 0; i + 1 < pending.size(); ++i)
        pairs.emplace_back(Indicator(*pending[i], -1), Indicator(*pending[i], 1));
    while (!pending.empty())
    {
        AdvanceCentre();
        // One copied flag replaces the record that moved behind, so the stretch ahead does not
        // shrink. With 3 pending, flags are added after the first and second advance.
        if (!pairs.empty())
        {
            minusFlags.push_back(pairs.front().first);
            plusFlags.push_back(pairs.front().second);
            minusSum.Add(pairs.front().first);
            plusSum.Add(pairs.front().second);
            pairs.pop_front();
        }
    }
}

VLevelWeightCalculatorExperiment2::VLevelWeightCalculatorExperiment2() : window(LevelWeightWindow()) {}

VKespParameterPtr& VLevelWeightCalculatorExperiment2::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VLevelWeightCalculatorExperiment2::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}

void VLevelWeightCalculatorExperiment2::Put(const VKespParameterPtr& record)
{
    if (!record)
        NULL_POINTER_ERROR;
    pending.push_back(record);
    // One record can release several after a leap in coordinate. The loop stops at the latest when
    // the new record is alone, at distance 0 from itself.
    while (Distance(pending.front(), pending.back()) > window / 2)
        StepCentre();
}

void VLevelWeightCalculatorExperiment2::Flush()
{
    while (!pending.empty())
        StepCentre();
}

// Reads the centre from the front of pending, so it must run before StepCentre moves the record.
float VLevelWeightCalculatorExperiment2::Weight(std::int32_t s) const
{
    const VKespParameter& c = *pending.front();
    if (c.curveSign == s)
        return 1.0f;
    const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(behind.size());
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(pending.size());
    std::ptrdiff_t e = -1;
    for (std::ptrdiff_t i = m - 1; i >= 0; --i)
        if (behind[static_cast<std::size_t>(i)]->curveSign == s)
        {
            // Counts the records between, so the direct neighbour behind gives 0, while a below is
            // an offset and gives 1 for the next record.
            e = m - 1 - i;
            break;
        }
    std::ptrdiff_t a = -1;
    for (std::ptrdiff_t i = 1; i < n; ++i)
        if (pending[static_cast<std::size_t>(i)]->curveSign == s)
        {
            a = i;
            break;
        }
    double w = 0;
    // A curve on one side only gives full weight when near and less when far: n = 50 and a = 40
    // give 2 * 10 / 50 = 0.4. Between two curves e = 4 and a = 6 give 2 * 2 / 10 = 0.4, but a mean
    // level of 15 or more in size gives 1. That mean must already be in the record.
    if (e < 0 && a < 0)
        w = 0;
    else if (e < 0)
        w = std::min(1.0, 2.0 * static_cast<double>(n - a) / static_cast<double>(n));
    else if (a < 0)
        w = std::min(1.0, 2.0 * static_cast<double>(m - e) / static_cast<double>(m));
    else if (std::fabs(c.means[0].level.value) < 15)
        w = std::min(1.0, 2.0 * std::fabs(static_cast<double>(e - a)) / static_cast<double>(e + a));
    else
        w = 1;
    return static_cast<float>(w);
}

void VLevelWeightCalculatorExperiment2::StepCentre()
{
    VKespParameterPtr c = pending.front();
    c->levelWeightLeft = Weight(-1);
    c->levelWeightRight = Weight(1);
    behind.push_back(c);
    output.push_back(c);
    pending.pop_front();
    // Measured from the record just weighted, which itself stays. Records here remain referenced
    // even after Pop has removed them from output.
    while (behind.size() > 1 && Distance(behind.front(), behind.back()) > window / 2)
        behind.pop_front();
}
