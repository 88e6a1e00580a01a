#include "kesp/control/RideTimer.h"

#include <ctime>

namespace
{
std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}
} // namespace

void RideTimer::Reset()
{
    total.Set(0);
    runningSince.Set(0);
}

void RideTimer::Resume()
{
    runningSince.Modify(
        [](std::int64_t& since)
        {
            if (since == 0)
                since = Now();
        });
}

void RideTimer::Suspend()
{
    const std::int64_t since = runningSince.Get();
    if (since == 0)
        return;
    total.Modify([&](std::int64_t& seconds) { seconds += Now() - since; });
    runningSince.Set(0);
}

std::int64_t RideTimer::Seconds() const
{
    const std::int64_t since = runningSince.Get();
    return total.Get() + (since != 0 ? Now() - since : 0);
}
