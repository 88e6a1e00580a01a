#pragma once

// The header texts of a parameter drawing: its title and subtitle, and one line per ride of the drawing with
// the current ride marked by its index.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VDataSet;

class VGraphInfo
{
public:
    // Empty ride pointers in the list give empty file names and dates; an empty current ride matches none.
    VGraphInfo(const std::wstring& name, const std::vector<std::shared_ptr<VDataSet>>& dataSets,
               const std::shared_ptr<VDataSet>& current, const std::wstring& direction, const std::wstring& way,
               const std::wstring& date);

    // "name. subtitle".
    const std::wstring& GetTitle() const { return title; }
    const std::wstring& GetName() const { return name; }
    // " file date [n]", n counting from 1.
    const std::vector<std::wstring>& GetRideLines() const { return rideLines; }
    // -1 when the current ride is none of the drawing's.
    std::int64_t GetCurrentIndex() const { return currentIndex; }
    const std::wstring& GetSubtitle() const { return subtitle; }

private:
    std::wstring title;
    std::wstring name;
    std::vector<std::wstring> rideLines;
    std::int64_t currentIndex = -1;
    std::wstring subtitle;
};
