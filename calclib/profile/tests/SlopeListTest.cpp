/*
 * Checks the slope list built from marks or from passport kilometres and pickets, and the storage
 * of the marks themselves. Building joins neighbouring marks by straights or circular curves, and
 * height lookups then find the element at a coordinate and remember it in a cursor. A second group
 * of tests saves marks to a ride file, reads two record forms back, copies marks between rides and
 * limits the height of a dragged mark. Coordinates are in metres and heights in centimetres
 * throughout.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/profile/VSlopeList.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stdexcept>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VMainFile.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"

using testkit::VSyntheticRide;

namespace
{

constexpr std::int32_t PROF_MARKS_BLOCK = 17;

// Points 1 m apart over [0, n - 1] m with a profile given as a function of the coordinate.
struct VRide
{
    // The height function is a plain pointer, so a lambda passed here must not capture anything.
    explicit VRide(std::uint64_t n, double (*height)(double) = [](double) { return 0.0; })
    {
        coords.Create(n, 0, 0.0);
        profile.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            coords.GetItem(i) = static_cast<double>(i);
            profile.GetItem(i) = static_cast<float>(height(static_cast<double>(i)));
        }
    }
    VProfileMark Mark(double x, double height, bool curve = false) const
    {
        // Points are 1 m apart from 0, so the truncated coordinate is the point index.
        return VProfileMark{static_cast<std::uint64_t>(x), x, height, curve};
    }

    VAbsCoordData coords;
    VParameter profile;
    VAprinfo aprinfo;
};

// The sag of a circle of radius 20000 m with its lowest point at 1200 m and 500 cm height... any crest will do:
// heights in cm of a circle through (1000 m, 500 cm) and (1400 m, 540 cm) with its top at 1300 m.
double CrestHeight(double x)
{
    const double r = 20000;
    // Radius and distances are in metres, hence the factor 100. At 100 m from the top the circle
    // has dropped 0.25 m, so the top is 565 cm and both 1200 m and 1400 m lie at 540 cm. The root
    // needs x within 20000 m of the top.
    const double top = 540 + (r - std::sqrt(r * r - 100.0 * 100.0)) * 100;
    return top - (r - std::sqrt(r * r - (x - 1300) * (x - 1300))) * 100;
}

} // namespace

TEST(SlopeList, MarksGiveStraightsAndACurveThroughTheProfileMiddle)
{
    VRide ride(1401, CrestHeight);
    VProfileMarkList marks;
    marks.Add(ride.Mark(0, 0));
    // The flag belongs to the mark that starts the curve, so it shapes the element from 1000 to
    // 1400 m and not the one before it.
    marks.Add(ride.Mark(1000, 500, true));
    marks.Add(ride.Mark(1400, 540));
    VSlopeList slopes;
    EXPECT_EQ(slopes.message, L"Загрузка не производилась");
    ASSERT_TRUE(slopes.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    ASSERT_EQ(slopes.GetCount(), 2u);
    EXPECT_TRUE(slopes.message.empty());
    // Building leaves no element selected; a height lookup sets the cursor later.
    EXPECT_EQ(slopes.cursor, -1);

    const VSlope& straight = slopes.GetItem(0);
    EXPECT_FALSE(straight.IsCurve());
    // A rise of 500 cm over 1000 m is 5 per mille.
    EXPECT_DOUBLE_EQ(straight.GetGradient(), 5.0);
    EXPECT_DOUBLE_EQ(straight.GetLength(), 1000);
    EXPECT_DOUBLE_EQ(straight.GetRadius(), 0);

    const VSlope& curve = slopes.GetItem(1);
    ASSERT_TRUE(curve.IsCurve());
    const double mid = ride.profile.GetItem(1200);
    // The chord between the marks is at 520 cm in the middle and the profile at 540, so the circle
    // bulges 0.2 m over a 400 m chord. That means a radius of about 200² / (2 * 0.2) = 100000 m.
    EXPECT_NEAR(slopes.GetHeight(1200), mid, 0.01) << "the circle passes through the profile at the middle";
    EXPECT_NEAR(slopes.GetHeight(1000), 500, 0.01);
    EXPECT_NEAR(slopes.GetHeight(1400), 540, 0.01);
    EXPECT_GT(curve.GetRadius(), 1000);
    // The middle lies above the chord, a crest, and this gives the direction 1.
    EXPECT_EQ(curve.GetCurveDirection(), 1);
    EXPECT_GT(curve.tangentLength, 0);
    EXPECT_THROW(slopes.GetItem(2), std::out_of_range);
}

TEST(SlopeList, AStraightProfileUnderACurveMarkGivesAStraightElement)
{
    VRide ride(1001, [](double x) { return x / 10; });
    VProfileMarkList marks;
    // A curve is requested, but the profile at 500 m is 50 cm, exactly on the chord. With no bulge
    // there is no finite radius, so the element becomes a straight.
    marks.Add(ride.Mark(0, 0, true));
    marks.Add(ride.Mark(1000, 100));
    VSlopeList slopes;
    ASSERT_TRUE(slopes.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    ASSERT_EQ(slopes.GetCount(), 1u);
    EXPECT_FALSE(slopes.GetItem(0).IsCurve());
    EXPECT_NEAR(slopes.GetHeight(500), 50, 1e-9);
}

TEST(SlopeList, FictionKeepsTheCurveBoundsAndTheEnds)
{
    // The bump is 0 at 200 and 300 m and 1 cm at 250 m, which gives the curve element a real
    // circle.
    VRide ride(601, [](double x) { return x < 200 || x > 300 ? 0.0 : -std::pow((x - 250) / 50, 2) + 1; });
    VProfileMarkList marks;
    for (int k = 0; k < 6; ++k)
        marks.Add(ride.Mark(100.0 * k, 0, k == 2));
    VSlopeList slopes;
    ASSERT_TRUE(slopes.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Fiction));
    // The six marks would make five elements. The marks at 100 and 400 m are dropped, leaving 0 to
    // 200, the curve from 200 to 300, and 300 to 500 m.
    ASSERT_EQ(slopes.GetCount(), 3u);
    EXPECT_DOUBLE_EQ(slopes.GetItem(0).startX, 0);
    EXPECT_DOUBLE_EQ(slopes.GetItem(0).endX, 200);
    EXPECT_DOUBLE_EQ(slopes.GetItem(1).endX, 300);
    EXPECT_TRUE(slopes.GetItem(1).IsCurve());
    EXPECT_DOUBLE_EQ(slopes.GetItem(2).endX, 500);
}

TEST(SlopeList, HeightLookupsAtSharedEndsGapsAndOutside)
{
    VRide ride(401);
    VSlopeList slopes;
    VProfileMarkList marks;
    marks.Add(ride.Mark(100, 0));
    marks.Add(ride.Mark(200, 100));
    marks.Add(ride.Mark(300, 300));
    ASSERT_TRUE(slopes.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    // Outside the elements the height is 0, which cannot be told from a real zero height;
    // FindElement returns -1 when it finds none.
    EXPECT_DOUBLE_EQ(slopes.GetHeight(99), 0) << "before the first element";
    EXPECT_DOUBLE_EQ(slopes.GetHeight(150), 50);
    EXPECT_EQ(slopes.cursor, 0);
    EXPECT_DOUBLE_EQ(slopes.GetHeight(200), 100);
    EXPECT_EQ(slopes.cursor, 1) << "the later element at the shared end";
    EXPECT_DOUBLE_EQ(slopes.GetHeight(250), 200);
    EXPECT_DOUBLE_EQ(slopes.GetHeight(301), 0);

    VSlopeList gap;
    gap.Add(VSlope{100, 200, 100, 0, 200, 0});
    // The elements end at 200 and start again at 201 m, leaving a gap that belongs to neither.
    gap.Add(VSlope{201, 300, 201, 10, 300, 10});
    EXPECT_EQ(gap.FindElement(200.5), -1);
    EXPECT_DOUBLE_EQ(gap.GetHeight(200.5), 0);
    EXPECT_EQ(gap.FindElement(250), 1);
    // Locate reports success and moves the cursor to the element it found.
    EXPECT_TRUE(gap.Locate(150));
    EXPECT_EQ(gap.cursor, 0);
}

TEST(SlopeList, PassportKilometresPicketsAndHalfPickets)
{
    VSyntheticRide synthetic;
    synthetic.ClearPassport();
    synthetic.SetKilometres(100, {1000, 1070});
    VRide ride(2071, [](double x) { return x / 100; });
    synthetic.FillAprinfo(ride.aprinfo);
    // Stays empty: elements of the passport codes take their bounds from the passport and their
    // heights from the profile.
    VProfileMarkList marks;

    VSlopeList kms;
    ASSERT_TRUE(kms.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Km));
    ASSERT_EQ(kms.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(kms.GetItem(1).startX, 1000);
    // The second kilometre is 1070 m long and ends at 2070 m, where the profile is 20.7 cm and
    // rounds to 21.
    EXPECT_DOUBLE_EQ(kms.GetItem(1).endHeight, 21) << "the profile at the end, whole centimetres";

    VSlopeList pickets;
    ASSERT_TRUE(pickets.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Picket));
    VSlopeList halves;
    ASSERT_TRUE(halves.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::HalfPicket));
    // A picket of 100 m gives two halves of 50 m, one of 70 m stays whole, one of 170 m gives 50, 50 and 70 m.
    std::size_t expected = 0;
    for (std::uint64_t i = 0; i < pickets.GetCount(); ++i)
    {
        const double length = pickets.GetItem(i).GetLength();
        // Pieces of 50 m are cut off until at most 75 m remain. For 100 m that is ceil(0.5) + 1 =
        // 2 pieces, for 170 m ceil(1.9) + 1 = 3, and exactly 75 m stays whole.
        expected += length > 75 ? static_cast<std::size_t>(std::ceil((length - 75) / 50)) + 1 : 1;
    }
    EXPECT_EQ(halves.GetCount(), expected);
    EXPECT_GT(halves.GetCount(), pickets.GetCount());
    for (std::uint64_t i = 0; i < halves.GetCount(); ++i)
        EXPECT_LE(halves.GetItem(i).GetLength(), 75) << i;
}

TEST(SlopeList, MissingProfileFailsAndRebuildStartsOver)
{
    VRide ride(11);
    VParameter none;
    VProfileMarkList marks;
    marks.Add(ride.Mark(0, 0));
    marks.Add(ride.Mark(10, 10));
    VSlopeList slopes;
    EXPECT_FALSE(slopes.Build(none, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    EXPECT_EQ(slopes.message, L"Необходимый параметр не загружен");
    // The failed attempt does not count as built, so the next Build does its work.
    ASSERT_TRUE(slopes.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    marks.GetItem(1).height = 20;
    // Build on a finished list succeeds without recomputing, so the changed mark is ignored until
    // Rebuild is called.
    ASSERT_TRUE(slopes.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    EXPECT_DOUBLE_EQ(slopes.GetItem(0).endHeight, 10) << "built once";
    ASSERT_TRUE(slopes.Rebuild(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    EXPECT_DOUBLE_EQ(slopes.GetItem(0).endHeight, 20);
}

TEST(SlopeList, ElementWindowAndAffectedRange)
{
    VRide ride(501);
    VProfileMarkList marks;
    for (int k = 0; k < 6; ++k)
        marks.Add(ride.Mark(100.0 * k, 0));
    VSlopeList slopes;
    ASSERT_TRUE(slopes.Build(ride.profile, marks, ride.coords, ride.aprinfo, VSlopeCode::Element));
    ASSERT_EQ(slopes.GetCount(), 5u);
    // Mark 3 bounds elements 2 and 3. The window adds one element on each side, 1 to 4, and the
    // affected points run from the start of element 1 to the end of element 4.
    EXPECT_EQ(slopes.GetElementWindow(3), (std::pair<std::int64_t, std::int64_t>{1, 4}));
    EXPECT_EQ(slopes.GetAffectedRange(3, 500), (std::pair<std::uint64_t, std::uint64_t>{100, 500}));
    // Before mark 1 there is only element 0, so the window is cut at the start and covers elements
    // 0 to 2.
    EXPECT_EQ(slopes.GetAffectedRange(1, 500), (std::pair<std::uint64_t, std::uint64_t>{0, 300}));
}

// Gives the mark tests a real ride file on disk, together with the passport and point coordinates
// that the loads need. The two kilometres of 1000 m match the 2001 points.
class ProfileMarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The passport has to be complete before the file is written and the passport data filled
        // from it.
        synthetic.ClearPassport();
        synthetic.SetKilometres(100, {1000, 1000});
        path = folder.Path() / testkit::RideFileName;
        synthetic.Write(path);
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        synthetic.FillAprinfo(aprinfo);
        coords.Create(2001, 0, 0.0);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            coords.GetItem(i) = static_cast<double>(i);
    }
    // One test changes a shared option, which must not reach the others.
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }
    void WriteBlock(std::uint32_t version, std::uint64_t size, const std::vector<std::uint8_t>& bytes)
    {
        VDataBlock block;
        // Here size is the length of one record, and the record count is the byte count divided by
        // it, so the bytes must hold whole records.
        ASSERT_TRUE(block.Create(PROF_MARKS_BLOCK, VElementType::UserDefined, bytes.size(), bytes.size() / size, size,
                                 version, VBlockLayout::Records, VBlockCompression::Plain));
        std::copy(bytes.begin(), bytes.end(), block.GetWritableData());
        ASSERT_TRUE(block.Write(file));
    }

    // Declared before the file because members are destroyed in reverse order: the file object
    // goes first, the folder after it.
    TempFolder folder;
    std::filesystem::path path;
    VSyntheticRide synthetic;
    VMainFile file;
    VAprinfo aprinfo;
    VAbsCoordData coords;
};

TEST_F(ProfileMarks, SavedMarksReadBackWithTheirKinds)
{
    VProfileMarkList marks;
    EXPECT_EQ(marks.message, L"Загрузка не производилась");
    marks.Add({100, 100, 12.5, false});
    marks.Add({900, 900, -3, true});
    ASSERT_TRUE(marks.Save(file, PROF_MARKS_BLOCK, coords));
    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, PROF_MARKS_BLOCK, VPayloadUse::Copy));
    EXPECT_EQ(block.GetRecordSize(), 64u);
    EXPECT_EQ(block.GetRecordVersion(), 2u);
    // The kind is stored 4 bytes into a record. The second record starts at byte 64 and holds 2,
    // the value for a mark that starts a curve.
    EXPECT_EQ(le::U32(block.GetData() + 64 + 4), 2u);
    block.Clear();

    VProfileMarkList read;
    ASSERT_TRUE(read.Load(file, PROF_MARKS_BLOCK, coords, aprinfo)) << read.message;
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetItem(1).index, 900u);
    EXPECT_DOUBLE_EQ(read.GetItem(1).x, 900);
    EXPECT_DOUBLE_EQ(read.GetItem(0).height, 12.5);
    EXPECT_FALSE(read.GetItem(0).curveStart);
    EXPECT_TRUE(read.GetItem(1).curveStart);

    VProfileMarkList none;
    none.loaded = true;
    // Saving an empty list removes the block written above instead of storing one without records.
    ASSERT_TRUE(none.Save(file, PROF_MARKS_BLOCK, coords));
    EXPECT_LT(file.FindBlock(PROF_MARKS_BLOCK, 0), 0) << "no marks, no block";
    VAbsCoordData noCoords;
    // The list has marks, but without point coordinates it cannot be saved.
    EXPECT_FALSE(marks.Save(file, PROF_MARKS_BLOCK, noCoords));
}

TEST_F(ProfileMarks, AnUnknownKindFailsTheRead)
{
    std::vector<std::uint8_t> bytes(64, 0);
    le::Store(bytes.data(), std::uint32_t{5});
    // Version and record size are those of a regular block, so only the kind 3 can make the load
    // fail. The list must then stay empty rather than keep a partly read mark.
    le::Store(bytes.data() + 4, std::uint32_t{3});
    WriteBlock(2, 64, bytes);
    VProfileMarkList marks;
    EXPECT_FALSE(marks.Load(file, PROF_MARKS_BLOCK, coords, aprinfo));
    EXPECT_EQ(marks.message, L"Некорректная запись в файле");
    EXPECT_FALSE(marks.loaded);
    EXPECT_EQ(marks.GetCount(), 0u);
}

TEST_F(ProfileMarks, OlderFormReadsByWayCoordinateAndSavesInTheNewForm)
{
    std::vector<std::uint8_t> bytes(32, 0);
    // A version 1 record has 16 bytes: the kilometre, the metre as a float and the height as a
    // double. Bit casts store the exact patterns of the floating-point values.
    le::Store(bytes.data(), std::uint32_t{101});
    le::Store(bytes.data() + 4, std::bit_cast<std::uint32_t>(250.0f));
    le::Store(bytes.data() + 8, std::bit_cast<std::uint64_t>(77.25));
    le::Store(bytes.data() + 16, std::uint32_t{100});
    le::Store(bytes.data() + 20, std::bit_cast<std::uint32_t>(10.0f));
    le::Store(bytes.data() + 24, std::bit_cast<std::uint64_t>(-1.0));
    WriteBlock(1, 16, bytes);
    VProfileMarkList marks;
    ASSERT_TRUE(marks.Load(file, PROF_MARKS_BLOCK, coords, aprinfo)) << marks.message;
    ASSERT_EQ(marks.GetCount(), 2u);
    // Kilometre 100 starts at 0 and is 1000 m long, so 101 km 250 m becomes 1250. The marks keep
    // their stored order, although the second one lies at 10 m.
    EXPECT_DOUBLE_EQ(marks.GetItem(0).x, 1250);
    EXPECT_EQ(marks.GetItem(0).index, 1250u);
    EXPECT_DOUBLE_EQ(marks.GetItem(0).height, 77.25);
    EXPECT_FALSE(marks.GetItem(0).curveStart);
    EXPECT_DOUBLE_EQ(marks.GetItem(1).x, 10);

    ASSERT_TRUE(marks.Save(file, PROF_MARKS_BLOCK, coords));
    VProfileMarkList again;
    ASSERT_TRUE(again.Load(file, PROF_MARKS_BLOCK, coords, aprinfo));
    ASSERT_EQ(again.GetCount(), 2u);
    EXPECT_EQ(again.GetItem(0).index, 1250u);
}

TEST_F(ProfileMarks, CopyKeepsMarksWithinThisRideOnItsNearestPoints)
{
    VAbsCoordData other;
    other.Create(3, 0, 0.0);
    other.GetItem(0) = 500.4;
    other.GetItem(1) = 2500; // beyond this ride
    other.GetItem(2) = 1999.6;
    VProfileMarkList source;
    source.Add({0, 500.4, 10, true});
    source.Add({1, 2500, 20, false});
    source.Add({2, 1999.6, 30, false});
    // The index 7 exceeds the three source points, so the mark is left out even though its
    // coordinate 0 lies within this ride.
    source.Add({7, 0, 40, false}); // past the source's points
    VProfileMarkList marks;
    ASSERT_TRUE(marks.CopyFrom(source, other, coords));
    EXPECT_TRUE(marks.loaded);
    ASSERT_EQ(marks.GetCount(), 2u);
    EXPECT_EQ(marks.GetItem(0).index, 500u);
    EXPECT_TRUE(marks.GetItem(0).curveStart);
    // Only the index moves to the nearest point; the coordinate stays 500.4.
    EXPECT_DOUBLE_EQ(marks.GetItem(0).x, 500.4);
    EXPECT_EQ(marks.GetItem(1).index, 2000u);
}

TEST_F(ProfileMarks, DraggedMarkHeight)
{
    // With the option at its default the mark lands on the profile height, the first argument,
    // wherever it was dragged.
    EXPECT_DOUBLE_EQ(GetProfileHeightForMark(100, 150), 100);
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"DROP_MARKS_ON_PROFILE").SetValue(L"Нет"));
    // With the option off the dragged height is kept but limited to 20 cm either side of the
    // profile: 150 becomes 120, 70 becomes 80 and 110 stays.
    EXPECT_DOUBLE_EQ(GetProfileHeightForMark(100, 150), 120);
    EXPECT_DOUBLE_EQ(GetProfileHeightForMark(100, 70), 80);
    EXPECT_DOUBLE_EQ(GetProfileHeightForMark(100, 110), 110);
}
