#pragma once

// Checks shared by the tests of the providers that range-check every index accessor.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "grlib/providers/VDataProvider.h"

inline void ExpectIndexPastTheEndThrows(const VDataProvider& provider)
{
    const std::uint64_t past = provider.GetCount();
    EXPECT_THROW(provider.GetX(past), std::out_of_range);
    EXPECT_THROW(provider.GetY(past), std::out_of_range);
    EXPECT_THROW(provider.GetSizeX(past), std::out_of_range);
    EXPECT_THROW(provider.GetSizeY(past), std::out_of_range);
    EXPECT_THROW(provider.GetFlags(past), std::out_of_range);
    EXPECT_THROW(provider.GetLabel(past), std::out_of_range);
}
