/*
 * Builds candidate zero lines for one curve and puts the cheapest into the caller's VZeroLine.
 * BuildFromVariants first runs ComputeVariants, whose fits read the line and the inputs by
 * reference, then ChooseVariant, which compares scores and writes through SetTags and MergePoints.
 * A fact fit starts from the curve's own series, a passport fit from repository shapes moved onto
 * the fact range; both alternate fitting and reduction, clean up and fit once more for the score.
 * The line is changed after the threads are joined, so the fits need no lock.
 */
#include "calclib/profile/VZeroLineVariants.h"

#include "baselib/log/VLogMute.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/profile/VZeroLineFitCost.h"
#include "calclib/profile/VZeroLineSolver.h"
#include "calclib/profile/VZeroLineTraits.h"
#include "calclib/profile/ZeroLineFitMeasures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

constexpr double INITIAL_STEP = 10.0;
constexpr double MINIMUM_STEP = 1.0;
// Ramp slopes of the fact fit.
constexpr double FACT_MIN_RAMP_SLOPE = 0.005;
constexpr double FACT_MAX_RAMP_SLOPE = 50.0;

std::int32_t SignOf(double value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Opposite entries cancel: +1, +1, -1 give 1, while +1, -1 or an empty list give 0. With 0,
// PrepareFactPoints clears nothing and SelectRepositoryPoints accepts shapes that GetPointsSign
// also rates 0.
std::int32_t Direction(const VPointList& directions)
{
    double sum = 0;
    for (const point_t& p : directions)
        sum += p.y;
    return SignOf(sum);
}

VZeroLineFitBounds FitBounds(const zel::interval<double>& freeRange)
{
    return VZeroLineFitBounds(freeRange, {-DBL_MAX, DBL_MAX});
}

VZeroLineFitCost TraitsCost(const VZeroLineTraits& traits)
{
    return VZeroLineFitCost(traits.GetMinRampLength(), traits.GetMinFlatLength(), traits.GetMinRampSlope(),
                            traits.GetMaxRampSlope(), traits.GetTransitionWeight());
}

// Adds to evaluations instead of setting it, so one counter totals a variant's whole loop. The
// score is written when a pointer is passed, which the callers do for the final fit.
VPointList Fit(const VPointList& measured, const VPointList& start, const zel::interval<double>& freeRange,
               const VZeroLineFitCost& cost, VZeroLineFit fit, std::size_t& evaluations, double* score = nullptr)
{
    VZeroLineSolver solver(measured, start, FitBounds(freeRange), cost, fit);
    solver.Minimize(INITIAL_STEP, MINIMUM_STEP);
    evaluations += solver.GetEvaluationCount();
    if (score)
        *score = solver.GetCost();
    return solver.GetPoints();
}

// Stable, because points may share an x where the line steps; they must keep their order or the
// step would turn round.
void SortByX(VPointList& points)
{
    std::stable_sort(points.begin(), points.end(), [](const point_t& a, const point_t& b) { return a.x < b.x; });
}

// Joins every started thread on the way out, so that no error leaves a thread running.
class VThreadJoiner
{
public:
    explicit VThreadJoiner(std::vector<std::thread>& threads) : threads(threads) {}
    ~VThreadJoiner() { JoinAll(); }
    VThreadJoiner(const VThreadJoiner&) = delete;
    VThreadJoiner& operator=(const VThreadJoiner&) = delete;
    // The joinable test makes a second call harmless: ComputeVariants calls this itself and the
    // destructor calls it again.
    void JoinAll()
    {
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }

private:
    std::vector<std::thread>& threads;
};

// A fit that fails is logged here and delivers no value: its future then reports the broken promise.
void RunTask(std::promise<ZeroLineVariant>& promise, const std::function<ZeroLineVariant()>& work)
{
    try
    {
        promise.set_value(work());
    }
    catch (...)
    {
        WriteLog(LogLevelError,
                 CurrentExceptionText(VErrorText::Text, L"Неизвестная ошибка при подборе нулевой линии"));
    }
}

} // namespace

const std::wstring& ZeroLineSourceName(std::int32_t key)
{
    static const std::map<std::int32_t, std::wstring> names{
        {zero_line_variant::FACT, L"aвторазметка"},
        {zero_line_variant::MAIN_PASSPORT, L"основной репозиторий"},
        {zero_line_variant::ADDITIONAL_PASSPORT, L"дополнительный репозиторий"},
    };
    static const std::wstring none;
    const auto found = names.find(key);
    return found == names.end() ? none : found->second;
}

// Zeros count for neither side: 0, 5, 5, 0 gives 1, while 0, 5, -5, 0, a list of zeros and an
// empty list give 0.
std::int32_t GetPointsSign(const VPointList& points)
{
    const bool positive = std::any_of(points.begin(), points.end(), [](const point_t& p) { return p.y > 0; });
    const bool negative = std::any_of(points.begin(), points.end(), [](const point_t& p) { return p.y < 0; });
    if (positive && !negative)
        return 1;
    if (negative && !positive)
        return -1;
    return 0;
}

// Reads the end points alone, so the series must be ordered by x. A descending one works too: ends
// 500 and 200 give 200 to 500.
zel::interval<double> GetFreeRange(const VPointList& measured)
{
    if (measured.empty())
        return {};
    const double a = measured.front().x;
    const double b = measured.back().x;
    return {std::min(a, b), std::max(a, b)};
}

VPointList PrepareFactPoints(const VPointList& fact, std::int32_t direction)
{
    VPointList points = BuildInitialZeroLine(fact);
    // Points are flattened, not removed, so the start keeps its x positions. Direction 0 meets
    // neither condition and leaves both signs.
    for (point_t& p : points)
        if ((direction == 1 && p.y < 0) || (direction == -1 && p.y > 0))
            p.y = 0;
    return points;
}

VPointList SelectRepositoryPoints(const VZeroLine& line, const VPointList& fact, std::int32_t direction,
                                  VPassportRepository repository)
{
    const zel::interval<double> range = GetFreeRange(fact);
    const auto select = [&](const VZeroLineRepository& shapes)
    {
        std::vector<const VPointList*> taken;
        for (const VPointList& shape : shapes)
        {
            // A shape with values on both sides rates 0 and is refused for a curve of direction 1
            // or -1.
            if (shape.empty() || fact.empty() || GetPointsSign(shape) != direction)
                continue;
            // The middle decides, not the extent: with a fact range of 180 to 400, a shape from
            // 100 to 300 is taken whole (middle 200), one from 50 to 250 is not (middle 150).
            if (range.contains((shape.front().x + shape.back().x) / 2))
                taken.push_back(&shape);
        }
        return taken;
    };
    const bool additional = repository == VPassportRepository::Additional;
    const std::vector<const VPointList*> main = select(line.GetMainRepository());
    const std::vector<const VPointList*> extra = select(line.GetAdditionalRepository());
    // The additional shapes need a match in both repositories. Otherwise the main ones are used,
    // so an Additional request can return main shapes, and returns nothing when the main
    // repository has no match.
    const std::vector<const VPointList*>& used = additional && !main.empty() && !extra.empty() ? extra : main;

    VPointList points;
    for (const VPointList* shape : used)
        points.insert(points.end(), shape->begin(), shape->end());
    SortByX(points);
    // Four points are the least that make a ramp up, a flat and a ramp down. The test follows the
    // sort because front and back are the true ends only then.
    if (points.size() < 4 || points.front().y != 0 || points.back().y != 0)
    {
        const bool namesAdditional = additional && !line.GetAdditionalRepository().empty();
        VLogStream(LogLevelDebug) << L"Точки в " << (namesAdditional ? L"дополнительном" : L"основном")
                                  << L" репозитории не удовлетворяют необходимым условиям.";
        return {};
    }
    return points;
}

ZeroLineVariant ComputeFactVariant(const VZeroLineTraits& traits, const VZeroLineVariantInputs& inputs)
{
    if (inputs.fact.empty() || inputs.measured.empty())
        return {};
    const std::int32_t direction = Direction(inputs.directions);
    const zel::interval<double> freeRange = GetFreeRange(inputs.measured);
    VPointList points = PrepareFactPoints(inputs.fact, direction);
    if (points.empty())
        return {};
    // The lengths come from the inputs and the slopes from the constants above; the traits give
    // just the transition weight, whereas a passport fit takes all its limits from them.
    const VZeroLineFitCost cost(inputs.minRampLength, inputs.minFlatLength, FACT_MIN_RAMP_SLOPE, FACT_MAX_RAMP_SLOPE,
                                traits.GetTransitionWeight());
    ZeroLineVariant result;
    // The points Reduce leaves are the start of the next fit, until it returns false. The
    // emptiness test comes first, so Reduce does not get an empty list. The empty braces stand
    // where a passport fit hands over its repository points.
    do
        points = Fit(inputs.measured, points, freeRange, cost, VZeroLineFit::Free, result.evaluations);
    while (!points.empty() && traits.Reduce(points, inputs.curvature, inputs.speeds, {}, inputs.hasSwitch));
    traits.Clean(points, inputs.directions, inputs.speeds, false);
    // Clean may have changed the points, so they are fitted again; the score then belongs to the
    // points returned.
    result.points =
        Fit(inputs.measured, points, freeRange, cost, VZeroLineFit::Final, result.evaluations, &result.score);
    return result;
}

VPointList PlaceOnFactRange(VPointList points, const VPointList& fact)
{
    if (points.empty() || fact.empty())
        return points;
    const double f0 = fact.front().x;
    const double f1 = fact.back().x;
    const double p0 = points.front().x;
    const double p1 = points.back().x;
    const zel::interval<double> factRange(std::min(f0, f1), std::max(f0, f1));
    const double pmin = std::min(p0, p1);
    const double pmax = std::max(p0, p1);
    if (factRange.contains(pmin) && factRange.contains(pmax))
        return points;
    // Points of no extent cannot be stretched: they are shifted.
    if (factRange.right - factRange.left > pmax - pmin || p1 == p0)
    {
        // The end with the smaller gap is made to meet, the last one on a tie. Fact 100 to 300 and
        // points 250 to 400 have gaps of 150 and 100, so s is 100 and the points move to 150 to
        // 300.
        const double s = std::fabs(p1 - f1) <= std::fabs(p0 - f0) ? p1 - f1 : p0 - f0;
        for (point_t& p : points)
            p.x -= s;
    }
    else
    {
        // p1 differs from p0 in this branch, so the divisor is not zero. Fact 100 to 200 and
        // points 50 to 250 give scale 0.5: 50 goes to 100, 150 stays and 250 goes to 200.
        const double scale = (f1 - f0) / (p1 - p0);
        for (point_t& p : points)
            p.x = f0 + (p.x - p0) * scale;
    }
    return points;
}

ZeroLineVariant ComputePassportVariant(const VZeroLine& line, const VZeroLineTraits& traits,
                                       const VZeroLineVariantInputs& inputs, VPassportRepository repository)
{
    if (inputs.fact.empty() || inputs.measured.empty())
        return {};
    const std::int32_t direction = Direction(inputs.directions);
    const zel::interval<double> freeRange = GetFreeRange(inputs.measured);
    // Kept beside the working copy: Reduce gets the repository points at their own coordinates in
    // every round, while points is moved and fitted.
    const VPointList selected = SelectRepositoryPoints(line, inputs.fact, direction, repository);
    VPointList points = selected;
    if (points.empty() || std::all_of(points.begin(), points.end(), [](const point_t& p) { return p.y == 0; }))
        return {{}, DBL_MAX, 0};

    points = PlaceOnFactRange(std::move(points), inputs.fact);

    const VZeroLineFitCost cost = TraitsCost(traits);
    ZeroLineVariant result;
    for (;;)
    {
        points = Fit(inputs.measured, points, freeRange, cost, VZeroLineFit::Free, result.evaluations);
        if (points.empty() || !traits.Reduce(points, inputs.curvature, inputs.speeds, selected, inputs.hasSwitch))
            break;
    }
    traits.Clean(points, inputs.directions, inputs.speeds, true);
    result.points =
        Fit(inputs.measured, points, freeRange, cost, VZeroLineFit::Final, result.evaluations, &result.score);
    return result;
}

VZeroLineVariantMap ComputeVariants(const VZeroLine& line, const VZeroLineVariantInputs& inputs)
{
    static const VZeroLineTraits baseTraits;
    const VZeroLineTraits& traits = line.GetTraits() ? *line.GetTraits() : baseTraits;

    struct VTask
    {
        std::int32_t key;
        std::future<ZeroLineVariant> future;
    };
    std::vector<VTask> tasks;
    std::vector<std::thread> threads;
    // Declared after threads, so it is destroyed before them. If starting a later thread throws,
    // the earlier ones are still joined; destroying a joinable std::thread would end the program.
    VThreadJoiner joiner(threads);
    tasks.reserve(3);
    threads.reserve(3);
    // A fit logs as its caller would: a log muted on the caller's thread is muted on the fit's.
    const bool muted = VLogMute::Muted();
    const auto start = [&](std::int32_t key, std::function<ZeroLineVariant()> work)
    {
        // The local pointer ends with this call and leaves the thread's closure as the last owner.
        // If that goes without a value set, the promise breaks and get() throws instead of waiting
        // for ever.
        auto promise = std::make_shared<std::promise<ZeroLineVariant>>();
        tasks.push_back({key, promise->get_future()});
        threads.emplace_back(
            [promise, work = std::move(work), muted]
            {
                // The mute has to be created on this thread and last until RunTask returns, so the
                // optional lives outside the if.
                std::optional<VLogMute> quiet;
                if (muted)
                    quiet.emplace();
                RunTask(*promise, work);
            });
    };

    start(zero_line_variant::FACT, [&] { return ComputeFactVariant(traits, inputs); });
    if (inputs.usePassport)
    {
        start(zero_line_variant::MAIN_PASSPORT,
              [&] { return ComputePassportVariant(line, traits, inputs, VPassportRepository::Main); });
        if (!inputs.hasSwitch)
            start(zero_line_variant::ADDITIONAL_PASSPORT,
                  [&] { return ComputePassportVariant(line, traits, inputs, VPassportRepository::Additional); });
    }

    VZeroLineVariantMap variants;
    std::exception_ptr error;
    for (VTask& task : tasks)
    {
        // Caught inside the loop, so that a failed fit does not keep the others from being
        // collected. The first error in start order is kept; for a failed fit it is the broken
        // promise, since RunTask logged the cause.
        try
        {
            variants[task.key] = task.future.get();
        }
        catch (...)
        {
            if (!error)
                error = std::current_exception();
        }
    }
    joiner.JoinAll();
    if (error)
        std::rethrow_exception(error);
    // An early return in a fit leaves an empty variant with score 0, which would beat any positive
    // cost in ChooseVariant.
    std::erase_if(variants, [](const auto& entry) { return entry.second.points.empty(); });
    return variants;
}

// The factor multiplies a cost, so a smaller one favours the passport more, and 0 brings its score
// down to 0.
double GetPassportPriorityFactor()
{
    const std::wstring value =
        VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"PASSPORT_PRIORITY").GetValue();
    if (value == L"нет")
        return 1.0;
    if (value == L"минимальный")
        return 0.9;
    if (value == L"максимальный")
        return 0.0;
    return 0.7;
}

void MergePoints(VZeroLine& line, const VPointList& newPoints)
{
    VPointList added = newPoints;
    SortByX(added);
    if (added.size() <= 3)
        return;
    VPointList& points = line.GetPoints();
    // The points at plus and minus DBL_MAX are end markers. They are taken off so that front and
    // back are real ends in the overlap tests below.
    if (!points.empty() && points.front().x == -DBL_MAX)
        points.pop_front();
    if (!points.empty() && points.back().x == DBL_MAX)
        points.pop_back();
    if (!points.empty())
    {
        point_t& first = points.front();
        point_t& last = points.back();
        double lo = std::min(first.x, last.x);
        double hi = std::max(first.x, last.x);
        if (added.front().x > lo && added.front().x < hi)
        {
            added.front().x = (last.x + added.front().x) / 2;
            last.x = (added.front().x + last.x) / 2;
        }
        // Taken again because the branch above may have moved last, a reference into the line's
        // own list.
        lo = std::min(first.x, last.x);
        hi = std::max(first.x, last.x);
        if (added.back().x >= lo && added.back().x <= hi)
        {
            added.back().x = (first.x + added.back().x) / 2;
            first.x = (added.back().x + first.x) / 2;
        }
    }
    points.insert(points.end(), added.begin(), added.end());
    line.ResetSentinels();
    SortByX(points);
}

void SetTags(VZeroLine& line, const VPointList& chosen, const VPointList& tagSource)
{
    MergePoints(line, chosen);
    if (tagSource.empty())
        return;
    for (const point_t& p : chosen)
    {
        // A binary search, so tagSource must ascend by x. It finds the first entry at or past p.x,
        // and the nearest is that one or its predecessor. Entries at 100 and 110 give 105 the tag
        // of 100, and 106 that of 110.
        const auto after = std::lower_bound(tagSource.begin(), tagSource.end(), p.x,
                                            [](const point_t& q, double x) { return q.x < x; });
        auto nearest = after;
        if (after == tagSource.end())
            nearest = std::prev(after);
        else if (after != tagSource.begin())
        {
            const auto before = std::prev(after);
            // The first of two equally near points.
            if (p.x - before->x <= after->x - p.x)
                nearest = before;
        }
        line.SetTag(p.x, static_cast<std::int32_t>(std::trunc(nearest->y)));
    }
}

VPointList ChooseVariant(VZeroLine& line, VZeroLineVariantMap variants, const VPointList& tagSource, bool hasSwitch)
{
    using namespace zero_line_variant;
    // contains is asked first because operator[] would add an empty variant of score 0 for a
    // missing key.
    if (!hasSwitch && variants.contains(FACT) && variants.contains(MAIN_PASSPORT) &&
        variants[MAIN_PASSPORT].points.size() < variants[FACT].points.size())
    {
        VLogStream(LogLevelDebug)
            << L"Число точек нулевой линии по паспорту меньше числа точек по факту. Паспорт имеет приоритет.";
        // With the fact at 2.0 and the passport at 2.5, a factor of 0.7 gives 1.75 and beats the
        // fact, while 0.9 gives 2.25 and does not. The listing below shows the reduced score.
        variants[MAIN_PASSPORT].score *= GetPassportPriorityFactor();
    }

    // Numbers in the default stream format, not the log stream's fixed two decimals.
    std::wostringstream listing;
    listing << L"Варианты:" << L'\n';
    for (const auto& [key, variant] : variants)
        listing << L" " << ZeroLineSourceName(key) << L" : " << variant.points.size() << L"/"
                << (variant.points.empty() ? 0.0 : variant.score) << L'\n';
    VProgramLog::Instance().Write(VLogRecord(listing.str(), LogLevelDebug));

    if (variants.empty())
        return {};
    // The comparison is strict and keys ascend, so on equal scores the lower key stays: fact, then
    // main, then additional repository.
    auto best = variants.begin();
    for (auto it = variants.begin(); it != variants.end(); ++it)
        if (it->second.score < best->second.score)
            best = it;
    VLogStream(LogLevelDebug) << L"Использован источник данных - " << ZeroLineSourceName(best->first);
    SetTags(line, best->second.points, tagSource);
    return best->second.points;
}

VPointList BuildFromVariants(VZeroLine& line, const VZeroLineVariantInputs& inputs)
{
    return ChooseVariant(line, ComputeVariants(line, inputs), inputs.tagSource, inputs.hasSwitch);
}
