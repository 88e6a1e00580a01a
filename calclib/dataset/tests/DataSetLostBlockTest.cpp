// A ride that lost its a-priori block: every code made from that data is refused with the block's text, through
// whatever inputs it is made from, and every other code loads as from the whole ride.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VBlockHeader.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
// How the a-priori block is lost.
enum class VLoss
{
    Corrupt, // its payload fails its checksum
    Cut,     // the file ends inside it, its header whole
};

struct VLossCase
{
    VLoss loss;
    const char* name;
};

// The codes whose members are float series, which the test compares value by value, flag by flag.
bool IsFloatSeries(std::int32_t code)
{
    const auto has = [code](const auto& codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    return has(dataset_codes::FloatMapCodes) || has(dataset_codes::FixedSeriesCodes);
}

std::vector<float> Values(VDataSet& dataSet, std::int32_t code)
{
    if (!IsFloatSeries(code) || !dataSet.IsLoaded(code))
        return {};
    const VParameter& series = dataSet.GetParameter(code);
    std::vector<float> values;
    // Each value beside its corrupt flag.
    for (std::uint64_t i = 0; i < series.GetCount(); ++i)
    {
        values.push_back(series.GetItem(i));
        values.push_back(series.IsCorrupt(i) ? 1.0f : 0.0f);
    }
    return values;
}

bool SameValues(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !(a[i] != a[i] && b[i] != b[i]))
            return false;
    return true;
}

class DataSetLostBlock : public testing::TestWithParam<VLossCase>
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        testkit::RecordingCarRide().Write(whole);
        std::filesystem::copy_file(whole, lost);
        if (GetParam().loss == VLoss::Corrupt)
        {
            testkit::DamageBlock(lost, PRM_APRINFO, testkit::VDamage::Checksum);
            return;
        }
        const std::uint64_t last = testkit::MoveBlockLast(lost, static_cast<std::int32_t>(VAprinfo::BLOCK_TYPE_APRINFO));
        std::filesystem::resize_file(lost, last + VBlockHeader::Size + 16);
    }

    TempFolder folder;
    std::filesystem::path whole = folder.Path() / "whole.c4f";
    std::filesystem::path lost = folder.Path() / "lost.c4f";
};

// Every code in turn on the whole ride and on the one that lost its a-priori block: a code that loads from the whole
// ride either loads from the other with the same values, or is refused with the text of the a-priori block; none
// loads there that does not load from the whole ride. The passport-derived codes are among the refused, and they
// load again, as from the whole ride, once the working a-priori data comes from elsewhere (the database, the
// active ride of a graph).
TEST_P(DataSetLostBlock, CodesMadeFromTheLostBlockAreRefusedWithItsTextAndTheOthersLoadAsFromTheWholeRide)
{
    VDataSet reference;
    ASSERT_TRUE(reference.Open(platform::ToWide(whole), VFileOpenMode::Read)) << reference.GetLastError();
    VDataSet damaged;
    {
        const VLogCapture capture;
        EXPECT_FALSE(damaged.Open(platform::ToWide(lost), VFileOpenMode::Read));
    }
    ASSERT_TRUE(damaged.IsOpen());
    ASSERT_FALSE(damaged.Load(PRM_APRINFO));
    const std::wstring blockText = damaged.GetLastError();
    EXPECT_TRUE(blockText.starts_with(L"Не загружен параметр: " + GetParameterDisplayName(PRM_APRINFO))) << blockText;

    std::set<std::int32_t> refused;
    std::size_t same = 0;
    // The block's own codes, APRINFO and APRINFO_2, are refused with their own names.
    ASSERT_TRUE(reference.Load(PRM_APRINFO)) << reference.GetLastError();
    for (std::int32_t code = PRM_APRINFO_2 + 1; code < PARAMETER_CODE_COUNT; ++code)
    {
        SCOPED_TRACE(code);
        const VLogCapture capture;
        const bool fromWhole = reference.Load(code);
        const bool fromLost = damaged.Load(code);
        if (!fromWhole)
        {
            EXPECT_FALSE(fromLost);
            continue;
        }
        if (!fromLost)
        {
            EXPECT_EQ(damaged.GetLastError(), blockText);
            refused.insert(code);
            continue;
        }
        EXPECT_TRUE(SameValues(Values(damaged, code), Values(reference, code)));
        ++same;
    }
    const std::set<std::int32_t> passportDerived{
        PRM_SITUATION,    PRM_UNI_WEAR,       PRM_UNI_WEAR_UNLOADED, PRM_SUM_WEAR,      PRM_PLAN_ELEM_LIST,
        PRM_LEVEL_WEIGHT, PRM_WEIGHTED_LEVEL, PRM_CLIMBING_SPEED,    PRM_RAIL_SWITCHES, PRM_RAILS_LEFT};
    for (std::int32_t code : passportDerived)
        EXPECT_TRUE(refused.contains(code)) << code;
    // The measured channels and what is made from them alone still load.
    EXPECT_GT(same, 50u);

    damaged.GetAprinfo().Assign(reference.GetAprinfo());
    for (std::int32_t code : passportDerived)
    {
        SCOPED_TRACE(code);
        EXPECT_TRUE(damaged.Load(code)) << damaged.GetLastError();
        EXPECT_TRUE(SameValues(Values(damaged, code), Values(reference, code)));
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, DataSetLostBlock,
                         testing::Values(VLossCase{VLoss::Corrupt, "Corrupt"}, VLossCase{VLoss::Cut, "Cut"}),
                         [](const testing::TestParamInfo<VLossCase>& info) { return info.param.name; });
} // namespace

namespace
{
// The programs' open: a ride that lost its a-priori block opens, and the log names the file and what it lost; a
// station ride without an a-priori block opens without a word; a data set open on one ride refuses another.
TEST(DataSetOpenWithLosses, OpensWhatTheRideHoldsAndTellsOnlyALoss)
{
    TempFolder folder;
    const std::filesystem::path lost = folder.Path() / "поездка 1.c4f";
    testkit::VSyntheticRide().Write(lost);
    testkit::DamageBlock(lost, PRM_APRINFO, testkit::VDamage::Checksum);
    testkit::VSyntheticRide stationRide;
    stationRide.SetStationRide(7, L"Станция", L"Парк");
    stationRide.SetWriteAprinfo(false);
    const std::filesystem::path station = folder.Path() / "станция.c4f";
    stationRide.Write(station);

    VDataSet damaged;
    {
        const VLogCapture capture;
        ASSERT_TRUE(damaged.OpenWithLosses(platform::ToWide(lost), VFileOpenMode::Read));
        const std::vector<std::wstring> texts = capture.Texts();
        EXPECT_TRUE(std::find(texts.begin(), texts.end(), platform::ToWide(lost) + L": " + damaged.GetLastError()) !=
                    texts.end());
    }
    EXPECT_TRUE(damaged.Load(PRM_LEVEL)) << damaged.GetLastError();
    EXPECT_FALSE(damaged.OpenWithLosses(platform::ToWide(station), VFileOpenMode::Read));

    VDataSet plain;
    const VLogCapture capture;
    EXPECT_TRUE(plain.OpenWithLosses(platform::ToWide(station), VFileOpenMode::Read));
    EXPECT_EQ(capture.Texts(LogLevelError), std::vector<std::string>{});
}
} // namespace

namespace
{
// The outcome of every code on one data set, loaded in the given order: the refusal text, or the values.
struct VOutcomes
{
    std::map<std::int32_t, std::wstring> refused;
    std::map<std::int32_t, std::vector<float>> loaded;
};

VOutcomes LoadEvery(VDataSet& dataSet, const std::vector<std::int32_t>& codes)
{
    VOutcomes outcomes;
    const VLogCapture capture;
    for (std::int32_t code : codes)
        if (dataSet.Load(code))
            outcomes.loaded[code] = Values(dataSet, code);
        else
            outcomes.refused[code] = dataSet.GetLastError();
    return outcomes;
}

// Every stored block in turn is damaged: each code that loads from the whole ride either loads from the damaged one
// with the same values, or is refused with the text of the lost block (or of the corrupt marks read from it), never
// computed without it, whichever the order the codes are loaded in; none loads there that the whole ride refuses.
TEST(DataSetLostAnyBlock, CodesAreRefusedOrLoadAsFromTheWholeRideInEitherLoadOrder)
{
    VDetectOptions::SetInitialized();
    VCalcOptions::SetInitialized();
    TempFolder folder;
    const std::filesystem::path whole = folder.Path() / "whole.c4f";
    testkit::RecordingCarRide().Write(whole);
    std::vector<std::int32_t> codes;
    for (std::int32_t code = PRM_APRINFO_2 + 1; code < PARAMETER_CODE_COUNT; ++code)
        codes.push_back(code);
    std::vector<std::int32_t> reversed(codes.rbegin(), codes.rend());
    VDataSet reference;
    ASSERT_TRUE(reference.Open(platform::ToWide(whole), VFileOpenMode::Read)) << reference.GetLastError();
    // The situation takes the a-priori data loaded already: the reference is the whole ride in the same order.
    std::map<const std::vector<std::int32_t>*, VOutcomes> expectedByOrder;
    for (const std::vector<std::int32_t>* order : {&codes, &reversed})
    {
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(whole), VFileOpenMode::Read));
        expectedByOrder[order] = LoadEvery(ride, *order);
    }

    std::size_t damagedBlocks = 0;
    for (std::int32_t block : codes)
    {
        if (block == PRM_ABS_COORD || !reference.HasBlock(block))
            continue;
        SCOPED_TRACE(block);
        const std::filesystem::path lost = folder.Path() / ("lost " + std::to_string(block) + ".c4f");
        std::filesystem::copy_file(whole, lost);
        testkit::DamageBlock(lost, block, testkit::VDamage::Checksum);
        for (const std::vector<std::int32_t>* order : {&codes, &reversed})
        {
            const VOutcomes& expected = expectedByOrder[order];
            VDataSet damaged;
            // The texts a refusal may carry: the damaged block's own, and that of the corrupt marks read from it.
            std::set<std::wstring> lossTexts;
            {
                const VLogCapture capture;
                ASSERT_TRUE(damaged.Open(platform::ToWide(lost), VFileOpenMode::Read)) << damaged.GetLastError();
                if (damaged.Load(block))
                    break;
                lossTexts.insert(damaged.GetLastError());
                if (!damaged.Load(PRM_CORRUPT))
                    lossTexts.insert(damaged.GetLastError());
            }
            VDataSet fresh;
            ASSERT_TRUE(fresh.Open(platform::ToWide(lost), VFileOpenMode::Read));
            const VOutcomes outcomes = LoadEvery(fresh, *order);
            ++damagedBlocks;
            for (const auto& [code, values] : expected.loaded)
            {
                SCOPED_TRACE(code);
                if (const auto refusal = outcomes.refused.find(code); refusal != outcomes.refused.end())
                    EXPECT_TRUE(lossTexts.contains(refusal->second)) << WStringToUtf8(refusal->second);
                else
                    EXPECT_TRUE(SameValues(outcomes.loaded.at(code), values));
            }
            for (const auto& [code, text] : expected.refused)
                EXPECT_TRUE(outcomes.refused.contains(code)) << code;
        }
    }
    EXPECT_GT(damagedBlocks, 10u);
}
} // namespace
