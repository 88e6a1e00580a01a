// Readers that ask the options for every frame see a change at the next call, also when the whole option set is
// replaced as loading an option file replaces it.

#include <gtest/gtest.h>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
VDetectOptions With(const wchar_t* key, const wchar_t* value)
{
    VDetectOptions options;
    EXPECT_TRUE(options.GetVar(key).SetValue(value));
    return options;
}

class ExtractorOptionChange : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        frame.Slot(PRM_LEVEL).value = 7;
        frame.Slot(PRM_LEVEL).corrupt = false;
        frame.Slot(PRM_WIDTH).value = 1524;
        frame.Slot(PRM_WIDTH).corrupt = false;
    }
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }

    VKespParameter frame;
};

TEST_F(ExtractorOptionChange, ReplacedOptionSetTakesEffectAtTheNextExtraction)
{
    // Both sets are made first, so that only the assignments change what the singleton holds.
    const VDetectOptions on = With(L"USE_LEVEL", L"Да");
    const VDetectOptions off = With(L"USE_LEVEL", L"Нет");
    const VDetectOptions standard = With(L"WIDTH_SOURCE", L"стандарт");
    VDetectOptions::Instance() = on;
    EXPECT_EQ(VLevelExtractor{}.Extract(frame).corrupt, 0);
    VDetectOptions::Instance() = off;
    EXPECT_NE(VLevelExtractor{}.Extract(frame).corrupt, 0);
    EXPECT_NE(ExtractGeometryCorruptPoint({}, frame).corrupt, 0);

    VDetectOptions::Instance() = standard;
    EXPECT_DOUBLE_EQ(VWidthExtractor{}.Extract(frame).value, 1524);
    VDetectOptions::Instance().GetVar(L"USE_WIDTH").SetValue(L"Нет");
    EXPECT_NE(VWidthExtractor{}.Extract(frame).corrupt, 0);
}

TEST_F(ExtractorOptionChange, InstructionInForceFollowsTheReplacedSet)
{
    const VDetectOptions cp617 = With(L"INSTRUCTION", L"ЦП-617");
    const VDetectOptions cdi436 = With(L"INSTRUCTION", L"ЦДИ-436/р");
    VDetectOptions::Instance() = cp617;
    EXPECT_TRUE(IsCP617InForce());
    EXPECT_TRUE(IsInstructionCP617());
    EXPECT_FALSE(IsInstruction436());
    VDetectOptions::Instance() = cdi436;
    EXPECT_FALSE(IsCP617InForce());
    EXPECT_FALSE(IsInstructionCP617());
    EXPECT_TRUE(IsInstruction436());
}
} // namespace
