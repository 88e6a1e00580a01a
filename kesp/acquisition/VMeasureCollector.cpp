#include "kesp/acquisition/VMeasureCollector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "kesp/acquisition/FrameOrder.h"
#include "kesp/acquisition/VKespReceiverASIO.h"

namespace
{

// A frame further than this from the first one that steps against the ride is a rollback, m.
constexpr double RollbackSpan = 10.0;
// Steps shorter than this are not tested for an odometer jump, m.
constexpr double MinDppStep = 0.1;
// Pulses per metre above which the odometer jumped.
constexpr double MaxDppRate = 2000.0;

// Whether a car gets from a to b between the two times of a clock counting whole seconds.
bool Reachable(double a, std::uint32_t aTime, double b, std::uint32_t bTime)
{
    const double seconds = std::fabs(static_cast<double>(bTime) - static_cast<double>(aTime)) + 1.0;
    return std::fabs(b - a) <= VMeasureCollector::MaxSpeed * seconds;
}

std::int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

VMeasureCollector::VMeasureCollector(bool replay) : replay(replay) {}

VMeasureCollector::~VMeasureCollector()
{
    LogRefused(invalidRun, L"Недопустимая абс.координата");
    LogRefused(unreachableRun, L"Недостижимая абс.координата");
    LogRollbacks();
    LogDuplicates();
}

void VMeasureCollector::LogRefused(VRefusedRun& run, const wchar_t* what)
{
    if (run.count == 0)
        return;
    VLogStream(LogLevelError) << what << L": пропущено " << run.count << L" измерений";
    run = VRefusedRun{};
}

std::uint32_t VMeasureCollector::FrameTime(const VKespImportedParameter& frame) const
{
    return replay ? frame.rideTime : frame.localTime;
}

bool VMeasureCollector::CheckCoordinate(const VKespImportedParameter& frame)
{
    const double x = frame.absCoord;
    if (!std::isfinite(x) || std::fabs(x) > CoordinateLimit)
    {
        ++refusedCount;
        if (invalidRun.count++ == 0)
            VLogStream(LogLevelError) << L"Недопустимая абс.координата " << x << L" - измерение пропущено";
        return false;
    }
    LogRefused(invalidRun, L"Недопустимая абс.координата");
    const std::uint32_t time = FrameTime(frame);
    if (lastCoord == Unset || Reachable(lastCoord, lastTime, x, time))
    {
        LogRefused(unreachableRun, L"Недостижимая абс.координата");
        return true;
    }
    // A long enough run of frames that follow each other where none can come from means that the measuring
    // computer has moved its coordinate: the run goes on from there, the rollback test too.
    VRefusedRun& run = unreachableRun;
    run.consistent = run.count > 0 && Reachable(run.last, run.lastTime, x, time) ? run.consistent + 1 : 0;
    if (run.consistent >= MovedCoordinateFrames)
    {
        LogRefused(run, L"Недостижимая абс.координата");
        VLogStream(LogLevelWarn) << L"Абс.координата перешла из точки " << lastCoord << L" в точку " << x;
        firstCoord = x;
        return true;
    }
    ++refusedCount;
    if (run.count++ == 0)
        VLogStream(LogLevelError) << L"Недостижимая абс.координата " << x << L" после точки " << lastCoord
                                  << L" - измерение пропущено";
    run.last = x;
    run.lastTime = time;
    return false;
}

void VMeasureCollector::LogRollbacks()
{
    if (rollbackCount == 0)
        return;
    VLogStream(LogLevelError) << L"Откат в точке " << lastCoord << L": пропущено " << rollbackCount
                              << L" измерений с обратным шагом координаты";
    rollbackCount = 0;
}

void VMeasureCollector::LogDuplicates()
{
    if (duplicateCount == 0)
        return;
    VLogStream(LogLevelError) << L"Дублирующаяся абс.координата в точке " << lastCoord << L": пропущено "
                              << duplicateCount << L" измерений";
    duplicateCount = 0;
}

bool VMeasureCollector::ConfirmReference(const VKespImportedParameter& frame)
{
    if (!candidate)
    {
        candidate = frame;
        lastArrival = std::chrono::steady_clock::now();
        return false;
    }
    if (Reachable(candidate->absCoord, FrameTime(*candidate), frame.absCoord, FrameTime(frame)))
    {
        const VKespImportedParameter first = *std::exchange(candidate, std::nullopt);
        Accept(first);
        return true;
    }
    // The frame before is out of reach of this one: the first of the two never becomes the reference.
    ++refusedCount;
    VLogStream(LogLevelError) << L"Недостижимая абс.координата " << candidate->absCoord << L" перед точкой "
                              << frame.absCoord << L" - измерение пропущено";
    candidate = frame;
    lastArrival = std::chrono::steady_clock::now();
    return false;
}

void VMeasureCollector::Put(const VKespImportedParameter& frame)
{
    // The first coordinate becomes the reference of the next frames only once the frame after it is in reach.
    if (lastCoord == Unset)
    {
        const double x = frame.absCoord;
        if (std::isfinite(x) && std::fabs(x) <= CoordinateLimit && !ConfirmReference(frame))
            return;
    }
    Accept(frame);
}

void VMeasureCollector::Accept(const VKespImportedParameter& frame)
{
    if (!CheckCoordinate(frame))
        return;
    speedSign = frame.speed > 0 ? 1 : -1;
    const std::int32_t dpp = frame.dpp & 0xFFFFFF;
    const double x = frame.absCoord;

    double step = 0;
    if (firstCoord == Unset)
        firstCoord = x;
    else
    {
        step = x - lastCoord;
        const double span = x - firstCoord;
        if (std::fabs(span) > RollbackSpan && span * step < 0)
        {
            ++rollbackCount;
            return;
        }
    }
    LogRollbacks();

    if (lastCoord != Unset && x == lastCoord)
    {
        ++duplicateCount;
        return;
    }
    LogDuplicates();

    // The count is tested against the last one measured, not against a replacement: once the odometer is
    // plausible again, its own counts go on.
    std::int32_t acceptedDpp = dpp;
    if (lastMeasuredDpp != 0)
    {
        if (dpp == lastMeasuredDpp)
            VLogStream(LogLevelWarn) << L"Дублирующийся кадр измерений дпп#" << lastMeasuredDpp;
        const double distance = std::fabs(step);
        if (distance > MinDppStep)
        {
            const double rate = (static_cast<double>(dpp) - lastMeasuredDpp) / distance;
            if (std::fabs(rate) > MaxDppRate)
            {
                VLogStream(LogLevelError)
                    << L"Некорректный ДПП: скачок " << lastMeasuredDpp << L" -> " << dpp << L" (abs " << distance
                    << L" / dpp " << rate << L")" << L" в точке " << x << L" (" << x - firstCoord << L")";
                const auto metres = static_cast<std::int32_t>(distance);
                acceptedDpp = lastDpp + (metres == 0 ? 1 : metres);
                VLogStream(LogLevelWarn) << L"Подмена ДПП " << frame.dpp << L" -> " << acceptedDpp << L" в точке " << x
                                         << L" (" << x - firstCoord << L")";
                ++correctedCount;
            }
        }
    }

    if (acceptedCount == 0)
    {
        startTime = NowSeconds();
        firstPath = frame.wayPassed;
    }
    VKespImportedParameter& accepted = input.emplace_back(frame);
    accepted.dpp = acceptedDpp;
    accepted.frameIndex = static_cast<std::int32_t>(acceptedCount);
    lastDpp = acceptedDpp;
    lastMeasuredDpp = dpp;
    lastTime = FrameTime(frame);
    lastArrival = std::chrono::steady_clock::now();
    ++acceptedCount;
    lastCoord = x;
    lastPath = frame.wayPassed;
}

void VMeasureCollector::TransferFrames(VKespReceiverASIO& receiver)
{
    if (received.empty())
    {
        if (replay)
            received = receiver.TakeFrames();
        else if (input.size() < NetworkInputLimit)
            received = receiver.TakeFrames(NetworkInputLimit - input.size());
    }
    while (!received.empty())
    {
        Put(received.front());
        received.pop_front();
        if (replay && input.size() > ReplayInputLimit)
            return;
    }
}

bool VMeasureCollector::DecideDirection()
{
    std::uint64_t rising = 0;
    std::uint64_t falling = 0;
    for (std::size_t i = 1; i < input.size(); ++i)
    {
        const double step = input[i].absCoord - input[i - 1].absCoord;
        if (step > 0)
            ++rising;
        else if (step < 0)
            ++falling;
        if (rising != falling && (rising >= DirectionPairs || falling >= DirectionPairs))
        {
            direction = rising > falling ? 1 : -1;
            // The pass that decides releases only when both signs were seen often enough.
            return rising >= DirectionPairs && falling >= DirectionPairs;
        }
    }
    return false;
}

bool VMeasureCollector::CheckOrder()
{
    // The frames up to orderedCount were found in order before: only the pairs from there on can step back.
    bool backwards = false;
    for (std::size_t i = std::max<std::size_t>(orderedCount, 1); i < input.size() && !backwards; ++i)
        backwards = (input[i].absCoord - input[i - 1].absCoord) * direction < 0;
    const bool enough = !backwards || RemoveOutOfOrderFrames(input, direction);
    orderedCount = input.size();
    return enough;
}

bool VMeasureCollector::Full() const
{
    return input.size() >= (replay ? ReplayInputLimit : NetworkInputLimit);
}

bool VMeasureCollector::LinkQuiet() const
{
    return (acceptedCount != 0 || candidate) && std::chrono::steady_clock::now() - lastArrival >= QuietTime;
}

bool VMeasureCollector::Quiet() const
{
    return (!input.empty() || candidate) && LinkQuiet();
}

bool VMeasureCollector::Release(bool finishing)
{
    // A first frame that no frame after it came to confirm is the place of a car that stands (or a ride of one
    // frame): nothing speaks against it.
    if (candidate && (finishing || LinkQuiet()))
    {
        const auto arrival = lastArrival;
        Accept(*std::exchange(candidate, std::nullopt));
        lastArrival = arrival;
    }
    if (!finishing)
    {
        // Held frames that fill their limit go on without the span: a car that crawls must not stop the ride; nor
        // may a car that stands keep its last frames back.
        const bool quiet = Quiet();
        const bool full = quiet || Full();
        if (direction == 0 && !DecideDirection() && !full)
            return false;
        const bool ordered = input.size() >= 2 && CheckOrder();
        if (!ordered && !quiet)
            return false;
        if (!full && input.back().wayPassed - input.front().wayPassed < ReleaseSpan)
            return false;
    }
    std::size_t moved = 0;
    for (; moved < ReleaseBatch && !input.empty(); ++moved)
    {
        output.push_back(std::move(input.front()));
        input.pop_front();
    }
    orderedCount = moved < orderedCount ? orderedCount - moved : 0;
    return moved > 0;
}

VKespImportedParameter& VMeasureCollector::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VMeasureCollector::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}

void VMeasureCollector::LogStatistics() const
{
    if (acceptedCount == 0)
    {
        VLogStream(LogLevelInfo) << L"Поездка не производилась";
        return;
    }
    const std::int64_t seconds = NowSeconds() - startTime;
    VLogStream(LogLevelInfo) << L"Время поездки: " << seconds / 3600 << L":" << seconds / 60 % 60 << L":"
                             << seconds % 60;
    const double path = lastPath - firstPath;
    VLogStream(LogLevelInfo) << L"Пройденный путь: " << path << L" м";
    if (seconds > 0)
    {
        VLogStream(LogLevelInfo) << L"Скорость расшифровки: " << path / static_cast<double>(seconds) << L" м/сек ("
                                 << static_cast<double>(acceptedCount) / static_cast<double>(seconds) << L" кадр/сек)";
        VLogStream(LogLevelInfo) << L"Измерения: " << acceptedCount << L" кадров, " << correctedCount
                                 << L" скорректировано";
    }
}
