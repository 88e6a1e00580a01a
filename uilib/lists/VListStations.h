#pragma once

// The model of the list of station-way ride files.

#include "uilib/lists/VDescriptions.h"
#include "uilib/lists/VStationDescription.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

class VListStations : public VDescriptions<boost::shared_ptr<VStationDescription>>
{
public:
    void SetInBase(std::size_t index, bool flag) override;
    // Marks bound to objects with a height, and all bound marks; an index outside the list is ignored.
    void SetAttachCounts(std::size_t index, std::int32_t toKnown, std::int32_t count);
    // Sorts by the key of the list control's column; a column without a key changes nothing.
    void SortByColumn(std::int32_t column, bool keep);
    // The index of the item of the file name part (no folder); -1 when none.
    std::int64_t FindByName(const std::wstring& name) const;
};
