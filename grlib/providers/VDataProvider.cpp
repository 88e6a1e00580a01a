/*
 * Holds the default behaviour that graph data providers share: a name, a selection kept as a list
 * of indexes, and an optional action to run after a change. The range and flag searches rest on
 * GetCount and GetFlags, so a provider that overrides those gets them without further work.
 */
#include "grlib/providers/VDataProvider.h"

#include "grlib/drawing/VAction.h"

VDataProvider::VDataProvider() : VActiveObject(true) {}

VDataProvider::~VDataProvider() = default;

bool VDataProvider::ProcessEvent(VEvent&)
{
    return false;
}

void VDataProvider::SetName(const std::wstring& value)
{
    name = value;
}

void VDataProvider::SelectRange(std::uint64_t first, std::uint64_t last)
{
    // Cleared before the check, so a reversed range leaves an empty selection. The range 2 to 4
    // selects 2, 3 and 4; the indexes are not compared with GetCount.
    selection.clear();
    if (first > last)
        return;
    // Stepping stops at last itself, so a range that ends at the largest index does not wrap around.
    for (std::uint64_t index = first;; ++index)
    {
        selection.push_back(index);
        if (index == last)
            break;
    }
}

std::vector<std::uint64_t> VDataProvider::GetVisibleRange(double, double, double, double) const
{
    const std::uint64_t count = GetCount();
    // Without this, count - 1 would wrap around. Otherwise the window is ignored and both returned
    // indexes are inclusive.
    if (count == 0)
        return {};
    return {0, count - 1};
}

std::uint64_t VDataProvider::FindFlagsChange(std::uint64_t from, std::uint64_t to) const
{
    const std::uint64_t flags = GetFlags(from);
    // The end is exclusive and doubles as the answer for no change: flags 1, 1, 2 searched from 0
    // to 3 give 2, and flags 1, 1, 1 give 3.
    for (std::uint64_t i = from + 1; i < to; ++i)
        if (GetFlags(i) != flags)
            return i;
    return to;
}

void VDataProvider::RunChangeAction()
{
    if (changeAction && changeAction->IsEnabled())
        changeAction->Execute();
}
