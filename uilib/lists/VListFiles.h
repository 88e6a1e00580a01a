#pragma once

// The model of the list of main-way ride files.

#include "uilib/lists/VDescriptions.h"
#include "uilib/lists/VFileDescription.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

class VListFiles : public VDescriptions<boost::shared_ptr<VFileDescription>>
{
public:
    void SetInBase(std::size_t index, bool flag) override;
    // Sorts by the key of the list control's column; a column without a key changes nothing.
    void SortByColumn(std::int32_t column, bool keep);
    // The index of the item of the file name part (no folder); -1 when none.
    std::int64_t FindByName(const std::wstring& name) const;
    // Bytes of all files of the list.
    std::int64_t GetTotalSize() const;
};
