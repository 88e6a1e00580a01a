#pragma once

// The way sections a database tree hands to its owner window: the selection list of the ride lists and of the
// report templates.

#include "baselib/types/VWayCoord.h"

#include <cstdint>
#include <string>
#include <vector>

struct VNamedItem
{
    // The direction code.
    std::wstring name;
    // The way code.
    std::wstring text;
    VWaySection range;
    bool flag = false;
};

class VNamedItemList
{
public:
    // No selection.
    static constexpr std::int32_t NoType = -1;

    void Clear();
    // Appends a copy and keeps the list sorted by name, text, start km and start m.
    void AddItem(const VNamedItem& item);
    void SetType(std::int32_t value) { type = value; }
    std::int32_t GetType() const { return type; }
    size_t GetCount() const { return items.size(); }
    // std::out_of_range outside the list.
    const VNamedItem& GetItem(size_t index) const { return items.at(index); }
    void SetName(const std::wstring& value) { name = value; }
    const std::wstring& GetName() const { return name; }

private:
    std::wstring name;
    std::vector<VNamedItem> items;
    std::int32_t type = NoType;
};
