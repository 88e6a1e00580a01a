#include "baselib/log/VLogHold.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace
{
thread_local VLogHold* holding = nullptr;
} // namespace

VLogHold::VLogHold() : outer(std::exchange(holding, this))
{
}

VLogHold::~VLogHold()
{
    Release();
}

void VLogHold::Segment(std::string key)
{
    segment = std::move(key);
}

void VLogHold::Release()
{
    if (released)
        return;
    released = true;
    if (holding == this)
        holding = outer;
    // A run of one log's messages goes in one write.
    std::vector<VLogRecord> run;
    for (const auto& [key, messages] : kept)
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            run.push_back(messages[i].second);
            if (i + 1 == messages.size() || messages[i + 1].first != messages[i].first)
                messages[i].first->Write(std::exchange(run, {}));
        }
    kept.clear();
}

bool VLogHold::Keep(VProgramLog& log, std::span<const VLogRecord> records)
{
    if (holding == nullptr)
        return false;
    auto& segment = holding->kept[holding->segment];
    for (const VLogRecord& record : records)
        segment.emplace_back(&log, record);
    return true;
}

VLogHold::VPause::VPause() : paused(std::exchange(holding, nullptr))
{
}

VLogHold::VPause::~VPause()
{
    holding = paused;
}
