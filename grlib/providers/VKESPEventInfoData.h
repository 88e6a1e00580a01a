#pragma once

// The events of a ride graph sheet in the order added: oversteps and the track situation's happenings, each
// with the seven texts of its column in the sheet's event strip. The event strip marks the events it has drawn;
// the sheet removes those after each page and draws the rest on the next.

#include <cstdint>
#include <deque>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"
#include "grlib/providers/VDataProvider.h"

// Kinds of the events that are not oversteps.
enum : std::uint64_t
{
    EVENT_END = 0,      // end of a stretch
    EVENT_OVERSTEP = 1, // also a point without a stretch
    EVENT_POINT = 1,
    EVENT_START = 2, // start of a stretch
};

struct VKESPEventInfo
{
    double x = 0; // m
    std::wstring texts[7];
    std::int64_t restriction = 0; // 1 when the overstep restricts the speed
    std::uint64_t kind = EVENT_POINT;
    bool drawn = false;
    bool framed = true;
    bool bold = false;
    bool faded = false;
};

class VKESPEventInfoData : public VDataProvider
{
public:
    std::uint64_t GetCount() const override { return events.size(); }
    // 0 on an empty list; std::out_of_range at or past a non-zero count, as in every index accessor.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t) const override { return 0; }
    std::uint64_t GetFlags(std::uint64_t index) const override { return Event(index).kind; }
    // "%s %s" of texts 1 and 2.
    std::wstring GetLabel(std::uint64_t index) const override;
    double GetMinX() const override { return events.empty() ? 0 : events.front().x; }
    double GetMaxX() const override { return events.empty() ? 0 : events.back().x; }

    // The columns of the event strip, 1 to 7.
    std::wstring GetPositionText(std::uint64_t index) const { return Event(index).texts[0]; }
    std::wstring GetOverstepText(std::uint64_t index) const { return Event(index).texts[1]; }
    std::wstring GetDegreeText(std::uint64_t index) const { return Event(index).texts[2]; }
    std::wstring GetDeviationText(std::uint64_t index) const { return Event(index).texts[3]; }
    std::wstring GetLengthText(std::uint64_t index) const { return Event(index).texts[4]; }
    std::wstring GetAmountText(std::uint64_t index) const { return Event(index).texts[5]; }
    std::wstring GetRestrictionText(std::uint64_t index) const { return Event(index).texts[6]; }
    bool IsFramed(std::uint64_t index) const { return Event(index).framed; }
    bool IsBold(std::uint64_t index) const { return Event(index).bold; }
    bool IsFaded(std::uint64_t index) const { return Event(index).faded; }
    bool IsDrawn(std::uint64_t index) const { return Event(index).drawn; }
    void MarkDrawn(std::uint64_t index) { events.at(index).drawn = true; }

    // Texts 3 to 7 empty, framed, not drawn.
    void AddEvent(double x, const std::wstring& text1, const std::wstring& text2, std::uint64_t kind);
    // The event of an overstep with its columns, framing and emphasis by the instruction.
    void AddOverstepEvent(const VBasicOverstepPtr& overstep);
    // Keeps the order of the events not drawn.
    void RemoveDrawn();
    // Removes the first event; a sheet's last resort when a page drew none of them.
    void RemoveFirst() { events.pop_front(); }
    void Clear() { events.clear(); }
    // Stable, by x and among equal x by kind.
    void Sort();

private:
    const VKESPEventInfo& Event(std::uint64_t index) const { return events.at(index); }

    std::deque<VKESPEventInfo> events;
};
