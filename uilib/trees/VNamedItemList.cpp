/*
 * Keeps named items sorted by sorting the whole list again after each addition.
 */
#include "uilib/trees/VNamedItemList.h"

#include <algorithm>
#include <tuple>

void VNamedItemList::Clear()
{
    items.clear();
    type = NoType;
}

void VNamedItemList::AddItem(const VNamedItem& item)
{
    items.push_back(item);
    // A stable sort keeps items equal in name, text, km and m in the order they were added.
    std::stable_sort(items.begin(), items.end(),
                     [](const VNamedItem& a, const VNamedItem& b)
                     {
                         return std::tie(a.name, a.text, a.range.start.km, a.range.start.m) <
                                std::tie(b.name, b.text, b.range.start.km, b.range.start.m);
                     });
}
