// The cost of the trolley imports and of the rails by dead reckoning over coordinates of every shape, counted in the
// points and nodes their window means visit: records of both makers whose coordinates stand, jump and drift as the
// test kit's shapes do cost no more than n log n between two sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "admin/commands/TrolleyRideImport.h"
#include "admin/commands/TrolleyXyz.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VCoordinateShape.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/params/VWindowWork.h"

using testkit::VCoordinateShape;

namespace
{
const std::vector<std::uint32_t> Seeds{1, 2, 3, 4, 5};
constexpr std::uint64_t Small = 10000;
constexpr std::uint64_t Large = 40000;

std::uint64_t WorkOf(const std::function<void()>& run)
{
    const std::uint64_t before = VWindowWork::Total();
    run();
    return VWindowWork::Total() - before;
}

void ExpectGrowth(std::uint64_t small, std::uint64_t large)
{
    ASSERT_GT(small, 0U);
    EXPECT_LE(static_cast<double>(large), VCoordinateShape::AllowedWork(small, Small, Large))
        << "work " << small << " at " << Small << " records, " << large << " at " << Large;
}

// Records of the maker with the shape's coordinates in the order the reader sorts them into, 10 cm a step; a gauge
// of 1520 mm, small angles.
std::deque<VTrolleyRecord> Records(const VCoordinateShape& shape, std::uint64_t n, VTrolleyMaker maker)
{
    std::vector<double> coords = shape.Make(n, 0.1);
    std::stable_sort(coords.begin(), coords.end());
    std::deque<VTrolleyRecord> records;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        VTrolleyRecord record{};
        record.fill(0.01 * static_cast<double>(i % 7));
        record[TrolleyCoordinateField(maker)] = coords[i];
        record[maker == VTrolleyMaker::Ternav ? 4 : 6] = 1520;
        records.push_back(record);
    }
    return records;
}

std::uint64_t ImportWork(const VCoordinateShape& shape, std::uint64_t n, VTrolleyMaker maker)
{
    const std::deque<VTrolleyRecord> records = Records(shape, n, maker);
    const VAprinfo aprinfo;
    VDataSet ride;
    return WorkOf(
        [&]
        {
            if (maker == VTrolleyMaker::Ternav)
                LoadTrolleyRide(records, aprinfo, ride);
            else
                LoadTrolleyRideRA(records, aprinfo, ride);
        });
}

TEST(TrolleyWindowCost, BothMakersImportInNLogNOverEveryShape)
{
    for (std::uint32_t seed : Seeds)
    {
        const VCoordinateShape shape(seed);
        SCOPED_TRACE(shape.Describe());
        for (VTrolleyMaker maker : {VTrolleyMaker::Ternav, VTrolleyMaker::Radioavionika})
        {
            SCOPED_TRACE(maker == VTrolleyMaker::Ternav ? "ТЕРНАВ" : "Радиоавионика");
            ExpectGrowth(ImportWork(shape, Small, maker), ImportWork(shape, Large, maker));
        }
    }
}

class TrolleyXyzWindowCost : public testing::Test
{
protected:
    void SetUp() override
    {
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
    }

    // The rails of a kit ride of n frames with the shape's coordinate and course, pitch and roll of small angles.
    std::uint64_t XyzWork(const VCoordinateShape& shape, std::uint64_t n)
    {
        testkit::VSyntheticRide trip;
        trip.ClearPassport();
        trip.SetStep(0.1);
        trip.SetKilometres(100, {0.1 * static_cast<double>(n - 1)});
        trip.AddOpMark({50, {0}});
        const std::filesystem::path path = folder.Path() / ("ride-" + std::to_string(n) + ".c4f");
        trip.Write(path);
        {
            VDataSet ride;
            EXPECT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
            EXPECT_TRUE(ride.Load(PRM_ABS_COORD));
            const std::uint64_t frames = ride.GetFrameCount();
            shape.Apply(ride.GetAbsCoord(), 0.1);
            ride.MarkChanged(PRM_ABS_COORD);
            for (std::int32_t code : {PRM_KURS, PRM_TANGAGE, PRM_KREN})
            {
                VParameter& angle = ride.GetParameter(code);
                angle.Create(frames, 0, 0.0f);
                for (std::uint64_t i = 0; i < frames; ++i)
                    angle.GetItem(i) = 0.001f * static_cast<float>(i % 11);
                ride.MarkChanged(code);
            }
            EXPECT_TRUE(ride.Save(platform::ToWide(path))) << ride.GetLastError();
        }
        return WorkOf(
            [&]
            {
                try
                {
                    CalcXyzFromTrolley(platform::ToWide(path), {});
                }
                catch (const VException& e)
                {
                    ADD_FAILURE() << e.GetFullText();
                }
            });
    }

    TempFolder folder;
};

TEST_F(TrolleyXyzWindowCost, TheRailsCostNLogNOverEveryShape)
{
    for (std::uint32_t seed : Seeds)
    {
        const VCoordinateShape shape(seed);
        SCOPED_TRACE(shape.Describe());
        ExpectGrowth(XyzWork(shape, Small), XyzWork(shape, Large));
    }
}

} // namespace
