#include "baselib/log/VLogHold.h"

#include "baselib/log/VLogMute.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace
{
thread_local VLogHold* holding = nullptr;
} // namespace

VLogHold::VLogHold(std::size_t keptBytes) : bound(keptBytes), outer(std::exchange(holding, this))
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
    for (const auto& [key, segment] : kept)
        WriteSegment(segment);
    kept.clear();
}

void VLogHold::WriteBefore(const std::string& key)
{
    const auto end = kept.lower_bound(key);
    if (end == kept.begin())
        return;
    // Written as Release writes them, past this hold; the thread's own holding is back once they are.
    struct VPassedOn
    {
        VLogHold* was;
        ~VPassedOn() { holding = was; }
    } const passed{std::exchange(holding, outer)};
    for (auto segment = kept.begin(); segment != end; segment = kept.erase(segment))
    {
        keptBytes -= segment->second.bytes;
        WriteSegment(segment->second);
    }
}

void VLogHold::WriteSegment(const VSegment& segment)
{
    // A run of one log's messages goes in one write.
    std::vector<VLogRecord> run;
    const auto& messages = segment.messages;
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        run.push_back(messages[i].second);
        if (i + 1 == messages.size() || messages[i + 1].first != messages[i].first)
            messages[i].first->Write(std::exchange(run, {}));
    }
    for (const auto& [log, count] : segment.leftOut)
    {
        // An outer hold that keeps what this one writes counts these with its own, whatever its bound lets in.
        if (holding != nullptr && !VLogMute::Muted())
            holding->LeaveOut(*log, count.first, count.second);
        else
            log->Write(VLogRecord(L"Сообщений не записано в журнал (превышен объём сообщений, ожидавших записи): " +
                                      std::to_wstring(count.first),
                                  count.second));
    }
}

void VLogHold::LeaveOut(VProgramLog& log, std::size_t count, int level)
{
    auto& [left, most] = kept[segment].leftOut.try_emplace(&log, 0, level).first->second;
    left += count;
    most = std::min(most, level);
}

void VLogHold::KeepOne(VProgramLog& log, const VLogRecord& record)
{
    VSegment& kept = this->kept[segment];
    const std::size_t bytes = record.GetText().size() * sizeof(wchar_t) + sizeof(VLogRecord);
    // The warnings and errors have a bound of their own past the others': past it they are counted too.
    const std::size_t within = record.GetLevel() > LogLevelWarn ? bound : 2 * bound;
    if (keptBytes + bytes > within)
    {
        LeaveOut(log, 1, record.GetLevel());
        return;
    }
    keptBytes += bytes;
    kept.bytes += bytes;
    kept.messages.emplace_back(&log, record);
}

bool VLogHold::Keep(VProgramLog& log, std::span<const VLogRecord> records)
{
    if (holding == nullptr)
        return false;
    for (const VLogRecord& record : records)
        holding->KeepOne(log, record);
    return true;
}

VLogHold::VPause::VPause() : paused(std::exchange(holding, nullptr))
{
}

VLogHold::VPause::~VPause()
{
    holding = paused;
}
