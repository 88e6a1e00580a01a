/*
 * Finds for each kilometre the highest set of speeds at which its geometry is still rated
 * excellent. The frames are prepared once and kept in memory, then evaluated again for one
 * candidate set after another, from the fastest down. The passes share the installed situation:
 * its speed override is what changes from pass to pass, and a guard puts the earlier state back.
 * Parameters must be loaded and the situation installed before any frame is prepared.
 */
#include "calclib/correction/CalcMaxSpeedByGRK.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "baselib/progress/VProgressInterface.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "calclib/kmscore/VKmMaxSpeedCalculator.h"
#include "calclib/kmscore/VRideEvaluation.h"

namespace
{
void Message(VProgressInterface* progress, const std::wstring& text)
{
    if (!progress)
        return;
    progress->SetMessage(1, text);
    progress->Update();
}

void Bar(VProgressInterface* progress, unsigned range, unsigned position)
{
    if (!progress)
        return;
    progress->SetRange(1, range);
    progress->SetPosition(1, position);
    progress->Update();
}

void Step(VProgressInterface* progress, unsigned bar)
{
    if (!progress)
        return;
    progress->Step(bar);
    progress->Update();
}

// Has to run before the frames are prepared and the passes begin, because they fetch the situation
// through CheckedInstance().
void InstallSituation(VDataSet& dataSet, const VAprinfo& aprinfo)
{
    VSituation& situation = VSituation::Install(aprinfo);
    VSituation::SetInitialised();
    situation.SetCarNumber(dataSet.GetCarNumber());
    situation.SetCarVendor(dataSet.GetCarVendor());
    situation.SetCarModel(dataSet.GetCarModel());
    situation.SetRideType(dataSet.GetRideType());
}

// Puts the speeds of the situation back as it found them when it goes, the way out of an exception included: the
// passes force their candidate speeds on it.
class VSpeedsOverrideGuard
{
public:
    // An empty optional stands for "no override was set", which the destructor must tell apart
    // from an override with some speeds: the first is cleared, the second set again.
    explicit VSpeedsOverrideGuard(VSituation& situation) : situation(situation), saved(situation.GetSpeedsOverride()) {}
    ~VSpeedsOverrideGuard()
    {
        if (saved)
            situation.SetSpeedsOverride(*saved);
        else
            situation.ClearSpeedsOverride();
    }
    // A copy would restore the speeds a second time, at the end of its own life.
    VSpeedsOverrideGuard(const VSpeedsOverrideGuard&) = delete;
    VSpeedsOverrideGuard& operator=(const VSpeedsOverrideGuard&) = delete;

private:
    VSituation& situation;
    std::optional<VSpeeds> saved;
};

// Every frame record that leaves the front chain, in order; none once stopped answers true.
std::optional<std::deque<VKespParameterPtr>> PrepareFrames(VDataSet& dataSet, const VAprinfo& aprinfo,
                                                           VProgressInterface* progress, std::uint64_t firstFrame,
                                                           std::uint64_t endFrame, const std::function<bool()>& stopped)
{
    VRideEvaluationSetup setup;
    setup.widthSelector = false;
    setup.levelWeightsByOwnOption = true;
    VSituationZeroLineBuilder zeroLines(VSituation::CheckedInstance());
    VFrameChain chain;
    AssembleFrameChain(chain, setup, zeroLines);
    Message(progress, L"Подготовка данных");
    const std::uint64_t count = dataSet.GetFrameCount();
    Bar(progress, static_cast<unsigned>(count), 0);
    // An end beyond the data is cut to the frame count; a first frame at or past the end gives an
    // empty result, not a failure.
    const std::uint64_t end = std::min(endFrame, count);
    const bool forward = static_cast<std::int8_t>(dataSet.GetMoveDirection()) > 0;
    std::deque<VKespParameterPtr> frames;
    const VFrameRecordSource records(dataSet);
    for (std::uint64_t i = firstFrame; i < end; ++i)
    {
        if (stopped && stopped())
            return std::nullopt;
        // For a backward ride the same range is read from its far end: with frames 100 to 199, i =
        // 100 takes frame 199 and i = 199 takes frame 100.
        chain.Put(records.Make(aprinfo, forward ? i : firstFrame + end - 1 - i));
        for (; chain.HasData(); chain.Pop())
            frames.push_back(chain.Front());
        Step(progress, 1);
    }
    // The chain still holds frames that were waiting for later ones. The flush releases them, and
    // without it the end of the ride would be missing from every pass.
    chain.Flush();
    for (; !chain.IsEmpty(); chain.Pop())
        frames.push_back(chain.Front());
    return frames;
}

// The kilometres of one pass: every number seen, and the speeds of those rated excellent.
class VPassKilometres : public VDataIn<VKESPKmDataPtr>
{
public:
    void Put(const VKESPKmDataPtr& km) override
    {
        calculator.Put(km);
        // Records the number whatever the rating, so that the search can tell a kilometre without
        // a result from one that does not exist.
        seen.insert(km->km);
    }

    VKmMaxSpeedCalculator calculator;
    std::set<std::int32_t> seen;
};

// One pass of the geometry evaluation over the stored frames with the situation at the speed set.
void EvaluateAt(const VSpeeds& speeds, const std::deque<VKespParameterPtr>& frames, VPassKilometres& calculator)
{
    VSituation& situation = VSituation::CheckedInstance();
    // The detectors are built anew in each call, so nothing carries over from the previous speeds.
    // The factory refers to the lookups, which must be declared first to outlive it.
    VRideDetectorSituation lookups(situation);
    VChainDetectorFactory factory(lookups);
    VGeometryOverstepDetector geometry(factory);
    VKESPKmProcessor km;
    // Must come before the first frame is put, as the detectors judge against the speeds of the
    // situation.
    situation.SetSpeedsOverride(speeds);
    for (const VKespParameterPtr& frame : frames)
    {
        geometry.Put(frame);
        km.Put(frame);
    }
    geometry.Clear();
    // The order matters: the oversteps have to reach the kilometre processor before it is flushed,
    // or the last kilometres would be rated without them.
    FlushAndPump(geometry, km.OverstepInput());
    FlushAndPump(km, calculator);
}
} // namespace

// The sets must stay ordered from highest to lowest, because the search keeps the first one that
// fits. Special speeds add a fourth value, and the first four of those sets differ in that value
// alone.
std::vector<VSpeeds> MaxSpeedCandidates(bool specialSpeeds)
{
    if (specialSpeeds)
        return {VSpeeds(140, 90, 90, 250), VSpeeds(140, 90, 90, 200), VSpeeds(140, 90, 90, 160),
                VSpeeds(140, 90, 90, 140), VSpeeds(120, 80, 80, 120), VSpeeds(100, 80, 80, 100),
                VSpeeds(60, 60, 60, 60),   VSpeeds(40, 40, 40, 40),   VSpeeds(25, 25, 25, 25),
                VSpeeds(15, 15, 15, 15),   VSpeeds(0, 0, 0, 0)};
    return {VSpeeds(140, 90, 90), VSpeeds(120, 80, 80), VSpeeds(100, 80, 80), VSpeeds(60, 60, 60),
            VSpeeds(40, 40, 40),  VSpeeds(25, 25, 25),  VSpeeds(15, 15, 15),  VSpeeds(0, 0, 0)};
}

bool LoadMaxSpeedParameters(VDataSet& dataSet)
{
    return LoadRequiredParameters(dataSet) && LoadEvaluationParameters(dataSet, false);
}

// Returns false when stopped, either between frames or between passes, and then leaves maxSpeeds
// untouched. The parameters of the data set must have been loaded before.
bool FindMaxSpeedsByGRK(VDataSet& dataSet, const VAprinfo& aprinfo, VProgressInterface* progress,
                        std::uint64_t firstFrame, std::uint64_t endFrame, std::map<std::int32_t, VSpeeds>& maxSpeeds,
                        const std::function<bool()>& stopped)
{
    // An empty std::function would throw when called, so it is tested first and means "never
    // stop".
    const auto stop = [&] { return stopped && stopped(); };
    Message(progress, L"Инициализация расшифровщика");
    InstallSituation(dataSet, aprinfo);
    const std::optional<std::deque<VKespParameterPtr>> frames =
        PrepareFrames(dataSet, aprinfo, progress, firstFrame, endFrame, stopped);
    if (!frames)
        return false;

    const std::vector<VSpeeds> candidates = MaxSpeedCandidates(aprinfo.HasSpecialSpeeds());
    const std::size_t n = candidates.size();
    Bar(progress, static_cast<unsigned>(n), 0);
    // A kilometre keeps the highest set at which it is rated excellent, so the passes go from the highest set down
    // and end once every kilometre has found its set: the result is that of all passes from the lowest up.
    std::map<std::int32_t, VSpeeds> found;
    {
        // The block ends the guard's life as soon as the passes are over; a stop in the middle
        // restores the speeds as well.
        const VSpeedsOverrideGuard speeds(VSituation::CheckedInstance());
        for (std::size_t k = 1; k <= n; ++k)
        {
            if (stop())
                return false;
            Message(progress, L"Вычисление максимальных скоростей [шаг " + std::to_wstring(k) + L" из " +
                                  std::to_wstring(n) + L"]");
            VPassKilometres pass;
            EvaluateAt(candidates[k - 1], *frames, pass);
            Step(progress, 1);
            // try_emplace does not overwrite: a kilometre found at 120/80/80 in the second pass
            // keeps that set when it is excellent at 100/80/80 too.
            for (const auto& [km, set] : pass.calculator.GetMaxSpeeds())
                found.try_emplace(km, set);
            // If no kilometre was seen the condition holds at once and one pass is enough. A
            // kilometre that is not excellent at any set forces all passes and ends up without an
            // entry.
            if (std::ranges::all_of(pass.seen, [&](std::int32_t km) { return found.contains(km); }))
                break;
        }
    }
    maxSpeeds = std::move(found);
    return true;
}

// Loads the parameters, then searches. The pointer is dereferenced without a test, so it must not
// be null. False means either a failed load or a stop, and the result does not tell which.
bool CalcMaxSpeedByGRK(std::shared_ptr<VDataSet>& dataSet, VAprinfo& aprinfo, VProgressInterface* progress,
                       std::uint64_t firstFrame, std::uint64_t endFrame, std::map<std::int32_t, VSpeeds>& maxSpeeds,
                       const std::function<bool()>& stopped)
{
    Message(progress, L"Загрузка параметров");
    if (!LoadMaxSpeedParameters(*dataSet))
        return false;
    if (!FindMaxSpeedsByGRK(*dataSet, aprinfo, progress, firstFrame, endFrame, maxSpeeds, stopped))
        return false;
    Message(progress, L"Завершение обработки файла");
    Step(progress, 0);
    return true;
}
