#pragma once

// The tests' wait for a condition: checked again every poll period until it holds or the limit has passed, which
// is generous so that a loaded machine passes; true when it holds.

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60),
                    std::chrono::milliseconds poll = std::chrono::milliseconds(1))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}
