#pragma once

// The blocks a statement test adds to a test-kit ride that the kit does not write: the test fills them in the
// ride's data set and the data set's own save writes them, as the workstation stores them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/VDataSet.h"

// Opens the ride, lets fill change its data set, marks the codes changed and saves them into the ride file.
inline void StoreBlocks(const std::filesystem::path& ride, std::initializer_list<std::int32_t> codes,
                        const std::function<void(VDataSet&)>& fill)
{
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(ride), VFileOpenMode::Read)) << WStringToUtf8(data.GetLastError());
    fill(data);
    for (std::int32_t code : codes)
        data.MarkChanged(code);
    ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
}
