#include "calclib/kmscore/VMeanCalculator.h"

#include <algorithm>
#include <cmath>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VSituation.h"

namespace
{
// The 17 written means in their order: mid, passenger ANP and greatest-speed ANP sets of curvature, level and
// rich left and right; the profile; the four gauges.
constexpr std::size_t MEAN_COUNT = VMeanCalculatorBase::MEAN_COUNT;
constexpr std::int32_t PROFILE_SOURCE = -1;
constexpr std::int32_t SOURCES[MEAN_COUNT] = {
    PRM_CURV,       PRM_LEVEL,      PRM_RICH_LEFT,   PRM_RICH_RIGHT, PRM_CURV,      PRM_LEVEL,
    PRM_RICH_LEFT,  PRM_RICH_RIGHT, PRM_CURV,        PRM_LEVEL,      PRM_RICH_LEFT, PRM_RICH_RIGHT,
    PROFILE_SOURCE, PRM_WIDTH,      PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH};

const VConstValueChecker& Source(const VKespParameter& record, std::size_t mean)
{
    return SOURCES[mean] == PROFILE_SOURCE ? record.profile : record.Slot(SOURCES[mean]);
}

VConstValueChecker& Target(VKespParameter& record, std::size_t mean)
{
    if (mean < 12)
    {
        VKespMeanSet& set = record.means[mean / 4];
        VConstValueChecker* members[] = {&set.curv, &set.level, &set.richLeft, &set.richRight};
        return *members[mean % 4];
    }
    VConstValueChecker* others[] = {&record.meanProfile, &record.meanWidth, &record.meanWidthFront,
                                    &record.meanWidthBack, &record.meanWidthPpr};
    return *others[mean - 12];
}

double Clamped(double base)
{
    return std::clamp(std::isfinite(base) ? base : 0.0, 0.0, VMeanCalculatorBase::WINDOW);
}

bool PassportHasSpecialCategory()
{
    for (const VAprinfoSpeedRecord& record : VSituation::Instance().GetSpeedTable().GetRecords())
        if (record.spd.HasSpecialCategory())
            return true;
    return false;
}

struct VMeanResult
{
    float value = 0;
    bool corrupt = false;
};

VMeanResult MeanOver(const VMeanCalculatorBase::VHeldSources* sources, std::pair<std::size_t, std::size_t> run,
                     std::size_t mean)
{
    double sum = 0;
    bool corrupt = false;
    for (std::size_t i = run.first; i < run.second; ++i)
    {
        sum += sources[i].values[mean];
        corrupt = corrupt || ((sources[i].corrupt >> mean) & 1u) != 0;
    }
    return {static_cast<float>(sum / static_cast<double>(run.second - run.first)), corrupt};
}

// Asks the processor to fetch the lines of the record that its computation writes: a record waits here until the
// ride is past its widest window, long enough for it to leave the caches.
void PrefetchTargets(const VKespParameter& record)
{
    constexpr std::size_t LINE = 64;
    const char* const from = reinterpret_cast<const char*>(&record.means);
    const char* const to = reinterpret_cast<const char*>(&record.meanProfile + 1);
    for (const char* line = from; line < to; line += LINE)
        __builtin_prefetch(line, 1);
    __builtin_prefetch(&record.absCoord);
}

std::uint32_t CorruptBits(const VKespParameter& record)
{
    std::uint32_t bits = 0;
    for (std::size_t mean = 0; mean < MEAN_COUNT; ++mean)
        bits |= Source(record, mean).corrupt ? 1u << mean : 0u;
    return bits;
}
} // namespace

void SeedHolder(VConstValueChecker& holder, const VConstValueChecker& source)
{
    holder.value = source.value;
    holder.prevValue = source.prevValue;
    holder.repeatCount = source.repeatCount;
    holder.inCorrupt = source.inCorrupt;
    holder.corrupt = source.corrupt;
}

VMeanBases VMeanBases::Read()
{
    return {Clamped(DEFAULT_MEAN_BASE::Instance().GetValue()), Clamped(CORRUPT_EXPAND::Instance().GetValue()),
            Clamped(MEAN_PROFILE_BASE::Instance().GetValue())};
}

VMeanCalculatorBase::VMeanCalculatorBase()
    : bases(VMeanBases::Read()), modeC(PassportHasSpecialCategory()), situation(VSituation::Instance())
{
}

void VMeanCalculatorBase::Take(VKespParameterPtr&& element)
{
    if (!element)
        NULL_POINTER_ERROR;
    pending.push_back(std::move(element));
    // Read up to the walk below, which may hand the record on.
    const VKespParameterPtr& record = pending.back();
    VHeldSources& sources = held.emplace_back();
    sources.coord = record->absCoord;
    if (HeldCount() > 1)
        CountPair(Held()[HeldCount() - 2], sources, 1);
    // The seeded means are not sources, so the corrupt bits read in the same pass are those after it.
    std::uint32_t corrupt = 0;
    for (std::size_t mean = 0; mean < MEAN_COUNT; ++mean)
    {
        const VConstValueChecker& source = Source(*record, mean);
        SeedHolder(Target(*record, mean), source);
        sources.values[mean] = source.value;
        corrupt |= source.corrupt ? 1u << mean : 0u;
    }
    sources.corrupt = corrupt;
    sources.reach = Reach(record->absCoord);
    sources.richInvalid = static_cast<std::uint8_t>((record->Slot(PRM_RICH_LEFT).inCorrupt ? 1u : 0u) |
                                                    (record->Slot(PRM_RICH_RIGHT).inCorrupt ? 2u : 0u));
    SeedHolder(record->evalWearLeft, record->Slot(PRM_WEAR_LEFT));
    SeedHolder(record->evalWearRight, record->Slot(PRM_WEAR_RIGHT));
    SeedHolder(record->evalPprIznLeft, record->Slot(PRM_PPR_IZN_LEFT));
    SeedHolder(record->evalPprIznRight, record->Slot(PRM_PPR_IZN_RIGHT));
    const double newest = record->absCoord;
    bool computed = false;
    while (computedCount < HeldCount())
    {
        const VHeldSources& next = Held()[computedCount];
        const double centre = next.coord;
        if (std::fabs(newest - centre) <= next.reach)
            break;
        ComputeFront();
        DropBehind(centre);
        computed = true;
    }
    if (!computed && computedCount < HeldCount())
        DropBehind(Held()[computedCount].coord);
}

double VMeanCalculatorBase::Reach(double x) const
{
    double reach = std::max({bases.mean, bases.corruptExpand, bases.profile}) / 2;
    reach = std::max({reach, 5.0, situation.GetPassengerSpeedAnpHalf(x)});
    if (modeC)
        reach = std::max(reach, situation.GetMaxSpeedAnpHalf(x));
    return std::min(reach, WINDOW / 2);
}

void VMeanCalculatorBase::ComputeFront()
{
    // The record after it is computed at the next record put, as a rule.
    if (pending.size() > 1)
        PrefetchTargets(*pending[1]);
    ComputeMeans(computedCount);
    Emit(std::move(pending.front()));
    pending.pop_front();
    ++computedCount;
}

void VMeanCalculatorBase::DropBehind(double centre)
{
    while (computedCount > 0 && std::fabs(Held()->coord - centre) > WINDOW / 2)
    {
        if (HeldCount() > 1)
            CountPair(Held()[0], Held()[1], -1);
        --computedCount;
        ++heldHead;
    }
    if (heldHead >= 1024 && 2 * heldHead >= held.size())
    {
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(heldHead));
        erased += heldHead;
        heldHead = 0;
    }
}

void VMeanCalculatorBase::CountPair(const VHeldSources& a, const VHeldSources& b, std::ptrdiff_t by)
{
    if (!(a.coord <= b.coord))
        falls += static_cast<std::size_t>(by);
    if (!(a.coord >= b.coord))
        rises += static_cast<std::size_t>(by);
}

void VMeanCalculatorBase::Flush()
{
    while (computedCount < HeldCount())
        ComputeFront();
    erased += held.size();
    held.clear();
    heldHead = 0;
    computedCount = 0;
    rises = 0;
    falls = 0;
}

std::pair<std::size_t, std::size_t> VMeanCalculatorBase::Window(std::size_t index, double h) const
{
    const VHeldSources* const sources = Held();
    const std::size_t count = HeldCount();
    const double x = sources[index].coord;
    std::size_t first = index;
    while (first > 0 && std::fabs(sources[first - 1].coord - x) <= h)
        --first;
    std::size_t end = index + 1;
    while (end < count && std::fabs(sources[end].coord - x) <= h)
        ++end;
    return {first, end};
}

void VMeanCalculator::ComputeMeans(std::size_t index)
{
    VKespParameter& r = *pending.front();
    VHeldSources* const sources = Held();
    const std::size_t count = HeldCount();
    const auto touches = [count](std::pair<std::size_t, std::size_t> run)
    { return run.first == 0 || run.second == count; };
    const auto write = [&](std::size_t mean, std::pair<std::size_t, std::size_t> run, bool flagged)
    {
        const VMeanResult result = MeanOver(sources, run, mean);
        Target(r, mean).Check(result.value, result.corrupt || flagged);
    };

    // 1. A raw corrupt rich value spoils the rich of the records around it; the windows of this record and of
    // those after it see the spoiled rich.
    const auto expand = Window(index, bases.corruptExpand / 2);
    for (const auto& [code, bit] : {std::pair{PRM_RICH_LEFT, 1u}, std::pair{PRM_RICH_RIGHT, 2u}})
        for (std::size_t i = expand.first; i < expand.second; ++i)
            if (sources[i].richInvalid & bit)
                r.Slot(code).corrupt = true;
    sources[index].corrupt = CorruptBits(r);
    // 2. Mid means.
    const auto mid = Window(index, bases.mean / 2);
    for (std::size_t mean = 0; mean < 4; ++mean)
        write(mean, mid, touches(mid));
    // 3. Means over the passenger ANP base.
    const auto anp = Window(index, situation.GetPassengerSpeedAnpHalf(r.absCoord));
    for (std::size_t mean = 4; mean < 8; ++mean)
        write(mean, anp, touches(anp));
    // 4. Means over the greatest-speed ANP base, only where the passport has special categories.
    if (modeC)
    {
        const auto anpMax = Window(index, situation.GetMaxSpeedAnpHalf(r.absCoord));
        for (std::size_t mean = 8; mean < 12; ++mean)
        {
            if (touches(anpMax))
                Target(r, mean).Check(Target(r, mean - 4).value, true);
            else
                write(mean, anpMax, false);
        }
    }
    // 5 and 6. Profile and gauges: a window at an end keeps the record's own value.
    const auto profile = Window(index, bases.profile / 2);
    const auto gauge = Window(index, 5);
    for (std::size_t mean = 12; mean < MEAN_COUNT; ++mean)
    {
        const auto run = mean == 12 ? profile : gauge;
        if (touches(run))
            Target(r, mean).Check(Source(r, mean).value, true);
        else
            write(mean, run, false);
    }
}

void VMeanCalculatorExperiment::ComputeMeans(std::size_t index)
{
    const VKespParameter& r = *pending.front();
    const double edge = std::min(std::fabs(Held()->coord - r.absCoord),
                                 std::fabs(Held()[HeldCount() - 1].coord - r.absCoord));
    const auto narrowed = [edge](double nominal) { return std::min(edge, nominal); };
    const double mid = bases.mean / 2;
    UpdateGroup(index, HALF_MID, narrowed(mid), mid, 0, 4, false);
    const double anp = situation.GetPassengerSpeedAnpHalf(r.absCoord);
    UpdateGroup(index, HALF_ANP, narrowed(anp), anp, 4, 4, true);
    if (modeC)
    {
        const double anpMax = situation.GetMaxSpeedAnpHalf(r.absCoord);
        UpdateGroup(index, HALF_ANP_MAX, narrowed(anpMax), anpMax, 8, 4, true);
    }
    const double profile = bases.profile / 2;
    UpdateGroup(index, HALF_PROFILE, narrowed(profile), profile, 12, 1, false);
    UpdateGroup(index, HALF_GAUGE, narrowed(5), 5, 13, 4, false);
    lastCentre = r.absCoord;
    computed = true;
}

void VMeanCalculatorExperiment::UpdateGroup(std::size_t index, VHalf half, double h, double nominal, std::size_t first,
                                            std::size_t count, bool anp)
{
    // The windows as runs of positions among the records held now: each bound is the first record where a
    // predicate of the coordinate stops holding. While every pair of held neighbours keeps the order of the ends,
    // the predicate holds up to the bound and not after it, and a walk from the bound of the last window, a step or
    // two away, finds the place a binary search finds; else the binary search.
    const VHeldSources* const sources = Held();
    const std::size_t heldCount = HeldCount();
    const VHeldSources* const sourcesEnd = sources + heldCount;
    const bool rising = sourcesEnd[-1].coord >= sources->coord;
    const bool ordered = HeldMonotone(rising);
    const std::uint64_t base = HeldBase();
    const auto bound = [sources, heldCount, ordered, base](std::size_t from, std::uint64_t hint, auto holds)
    {
        if (!ordered)
            return static_cast<std::size_t>(std::partition_point(sources + from, sources + heldCount, holds) - sources);
        std::size_t at = hint < base ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(hint - base, heldCount));
        at = std::max(at, from);
        while (at < heldCount && holds(sources[at]))
            ++at;
        while (at > from && !holds(sources[at - 1]))
            --at;
        return at;
    };
    const auto runAt = [&](double x, double w)
    {
        const std::size_t begin = bound(
            0, lastFirst[half], [&](const VHeldSources& at) { return rising ? at.coord < x - w : at.coord > x + w; });
        const std::size_t end =
            bound(begin, lastEnd[half],
                  [&](const VHeldSources& at) { return rising ? at.coord <= x + w : at.coord >= x - w; });
        return std::pair<std::size_t, std::size_t>{begin, end};
    };
    std::pair<std::size_t, std::size_t> next = runAt(sources[index].coord, h);
    // The running sums move from the last window only while all its records are held: a leap of the ride drops
    // them before the next record is computed, and the end of data drops every one. Else they start again.
    const bool kept = computed && lastFirst[half] >= base;
    std::pair<std::size_t, std::size_t> last =
        kept ? runAt(lastCentre, lastHalf[half]) : std::pair<std::size_t, std::size_t>{next.first, next.first};
    // The record itself always belongs to its window.
    next.first = std::min(next.first, index);
    next.second = std::max(next.second, index + 1);
    lastFirst[half] = base + next.first;
    lastEnd[half] = base + next.second;
    if (last.first == last.second)
        last = {next.first, next.first};
    for (std::size_t mean = first; mean < first + count; ++mean)
    {
        const auto span = [&](std::size_t a, std::size_t b)
        {
            const std::size_t from = std::min(a, b), to = std::max(a, b);
            double sum = 0;
            std::int32_t corrupt = 0;
            for (std::size_t i = from; i < to; ++i)
            {
                sum += sources[i].values[mean];
                corrupt += static_cast<std::int32_t>((sources[i].corrupt >> mean) & 1u);
            }
            return a <= b ? std::pair{sum, corrupt} : std::pair{-sum, -corrupt};
        };
        const auto [startSum, startCount] = span(last.first, next.first);
        const auto [endSum, endCount] = span(last.second, next.second);
        VRunningMean& running = means[mean];
        if (!kept)
            running = {};
        running.corruptCount += endCount - startCount;
        const double v = endSum - startSum;
        const double t = running.sum + v;
        if (std::fabs(running.sum) >= std::fabs(v))
            running.compensation += (running.sum - t) + v;
        else
            running.compensation += (v - t) + running.sum;
        running.sum = t;
        const double value = (running.sum + running.compensation) / static_cast<double>(next.second - next.first);
        Target(*pending.front(), mean)
            .Check(static_cast<float>(value), running.corruptCount > 0 || (anp && h < nominal / 2));
    }
    lastHalf[half] = h;
}
