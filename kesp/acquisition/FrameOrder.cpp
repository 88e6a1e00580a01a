#include "kesp/acquisition/FrameOrder.h"

#include <utility>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

namespace
{

// The coordinate goes back from a to b.
bool Backwards(const VKespImportedParameter& a, const VKespImportedParameter& b, int direction)
{
    return (b.absCoord - a.absCoord) * direction < 0;
}

void LogRemoved(const VKespImportedParameter& before, const VKespImportedParameter& after)
{
    VLogStream(LogLevelWarn) << L"Нарушен порядок кадров между точками " << before.absCoord << L" и "
                             << after.absCoord << L" - измерение пропущено";
}

// The frames that follow a step back decide which side of it is out of order: when most of the next few lie behind
// the last kept frame, that frame was ahead of the stream; otherwise the frame that stepped back is the stray one.
// Without frames after it, the frame kept before the last one decides.
bool LastKeptIsStray(const std::deque<VKespImportedParameter>& kept, const std::deque<VKespImportedParameter>& frames,
                     std::size_t i, int direction)
{
    constexpr std::size_t Window = 8;
    const VKespImportedParameter& last = kept.back();
    std::size_t following = 0;
    std::size_t behindLast = 0;
    for (std::size_t k = i + 1; k < frames.size() && following < Window; ++k, ++following)
        behindLast += Backwards(last, frames[k], direction) ? 1 : 0;
    if (following > 0)
        return 2 * behindLast > following;
    return kept.size() >= 2 && !Backwards(kept[kept.size() - 2], frames[i], direction);
}

} // namespace

bool RemoveOutOfOrderFrames(std::deque<VKespImportedParameter>& frames, int direction)
{
    if (direction == 0 || ROLLBACK_IGNORE::Instance().GetValue())
        return frames.size() >= 2;
    std::deque<VKespImportedParameter> kept;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        VKespImportedParameter& frame = frames[i];
        bool take = true;
        while (!kept.empty() && Backwards(kept.back(), frame, direction))
        {
            LogRemoved(kept.back(), frame);
            if (!LastKeptIsStray(kept, frames, i, direction))
            {
                take = false;
                break;
            }
            kept.pop_back();
        }
        if (take)
            kept.push_back(std::move(frame));
    }
    frames = std::move(kept);
    return frames.size() >= 2;
}
