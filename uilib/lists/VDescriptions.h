#pragma once

// The base of the three ride-list models: the items in display order and the order they were last sorted in.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

template <typename T> class VDescriptions
{
public:
    using Item = T;
    // A strict comes-before order of two items.
    using Less = std::function<bool(const T&, const T&)>;

    virtual ~VDescriptions() = default;

    // Sets the registration flag of the item at the index; an index outside the list is ignored.
    virtual void SetInBase(std::size_t index, bool flag) = 0;

    // A second call for the same column without keep reverses the items in place; with keep the column and
    // the direction of the last sort stay; any other call sorts by the column in its own order.
    void SortBy(std::int32_t column, const Less& less, bool keep)
    {
        if (sortState == column + 1 && !keep)
        {
            std::reverse(items.begin(), items.end());
            sortState = -(column + 1);
        }
        else if (sortState == -(column + 1) && keep)
        {
            std::sort(items.begin(), items.end(), less);
            std::reverse(items.begin(), items.end());
        }
        else
        {
            std::sort(items.begin(), items.end(), less);
            sortState = column + 1;
        }
    }

    // 0 when never sorted; c + 1 when sorted by column c, -(c + 1) when in its reverse order.
    std::int32_t GetSortState() const { return sortState; }
    // The column of the last sort; -1 when never sorted.
    std::int32_t GetSortColumn() const { return sortState == 0 ? -1 : std::abs(sortState) - 1; }

    void PushItem(const T& item) { items.push_back(item); }
    std::vector<T>& GetItems() { return items; }
    const std::vector<T>& GetItems() const { return items; }
    std::size_t GetCount() const { return items.size(); }

protected:
    // The index of the first item whose file name part (given by nameOf) equals the name; -1 when none.
    template <typename NameOf> std::int64_t FindFirst(const std::wstring& name, NameOf nameOf) const
    {
        const auto found =
            std::find_if(items.begin(), items.end(), [&](const T& item) { return nameOf(*item) == name; });
        return found == items.end() ? -1 : static_cast<std::int64_t>(found - items.begin());
    }

    // SetInBase of the lists whose descriptions carry the registration flag.
    void SetItemInBase(std::size_t index, bool flag)
    {
        if (index < items.size())
            items[index]->IsInBase = flag;
    }

    std::int32_t sortState = 0;
    std::vector<T> items;
};
