#pragma once

// The calculation options of a test: loaded at their defaults for every test and set back to them afterwards.

#include <gtest/gtest.h>

#include <string>

#include "baselib/strlib/Strings.h"
#include "calclib/options/VCalcOptions.h"

inline void SetCalcOption(const std::wstring& key, const std::wstring& value)
{
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(value)) << WStringToUtf8(key);
}

class CalcOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
    }
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }
};
