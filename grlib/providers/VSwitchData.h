#pragma once

// The switches of the switch band, the switch card and the ride graph sheets, as points. The providers are created
// empty; their creator adds switch points, which it owns and which must outlive the provider: every call reads the
// switch point again, so coordinate corrections assigned to it later show. An index at or past the count is
// std::out_of_range.

#include <cstdint>
#include <deque>
#include <string>

#include "calclib/situation/VSwitchTable.h"
#include "grlib/providers/VXOrderedDataProvider.h"

// One point per switch at its frog-side reference point (the second reference point moved by the switch's
// coordinate correction). Flags: the orientation code in the low 32 bits (corrected side and direction: left and
// -1 give 1, left and 1 give 2, right and -1 give 3, right and 1 give 4, anything else 0), 1 in the high 32 bits
// for the frog marks "1/18п", "1/11п" and "1/22п". The label is the switch number.
class VSwitchData : public VXOrderedDataProvider
{
public:
    std::uint64_t GetCount() const override { return switches.size(); }
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    std::uint64_t GetFlags(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override { return Switch(index).num; }

    // Keeps the points in order of their corrected switch point (kind 1): appended when it lies beyond the last,
    // else inserted before the first whose switch point lies beyond it.
    void AddSwitch(const SwitchCardRecord& point);
    // Forgets every switch point.
    void Clear() { switches.clear(); }

protected:
    const SwitchCardRecord& Switch(std::uint64_t index) const { return *switches.at(index); }

private:
    std::deque<const SwitchCardRecord*> switches;
};

// One section per switch over its extent: between its corrected front and rear ends when its direction is known,
// else over the passport range. Flags and label as VSwitchData.
class VSwitchSectionsData : public VSwitchData
{
public:
    double GetX(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override;
};
