/*
 * Writes a synthetic ride to a temporary file, reads it back through the ride-file library and
 * compares the header, passport, channels, flag words, joint gaps and operator marks with what the
 * ride was told to contain. Each test shapes the ride first and then writes and opens it, because
 * the file holds only what was set before the write. Expected numbers are either worked by hand
 * from the passport or asked of the ride itself through Value(), GetFrame() and GetOpMarks(),
 * which compute them without the file. Frames are addressed by coordinate, so the checks do not
 * depend on a frame number except where the step itself is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VOpMark.h"
#include "calclib/params/VParameter.h"

using testkit::VSyntheticRide;

namespace
{

// googletest builds a new fixture for every test, so each one starts from the standard 10.1 km
// passport and an empty folder member of its own, and changes to the ride do not leak into the
// next test.
class SyntheticRide : public ::testing::Test
{
protected:
    // Call this after the last change to the ride: a defect, mark or channel added later changes
    // what Value() returns but not the file already written.
    void Open()
    {
        path = folder.Path() / "ride.c4f";
        ride.Write(path);
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
    }

    // Declared before the file, so it is destroyed after it: members go in reverse order, and the
    // ride file object is gone before its folder is.
    TempFolder folder;
    std::filesystem::path path;
    VSyntheticRide ride;
    VMainFile file;
};

} // namespace

TEST_F(SyntheticRide, FileIsAValidMainTrackRideWithItsPassport)
{
    Open();
    EXPECT_TRUE(file.IsValidFileType());
    EXPECT_EQ(le::U32(file.GetUserHeader() + VRideHeaderLayout::FrameCount), ride.GetFrameCount());
    // 10,100 m at a frame every 0.25 m gives 40,400 intervals, plus one because both ends carry a
    // frame.
    EXPECT_EQ(ride.GetFrameCount(), 40401u);
    for (std::int32_t code : VSyntheticRide::MeasuredCodes())
        EXPECT_GE(file.FindBlock(static_cast<std::uint32_t>(GetParameterDataType(code)), 0), 0) << code;

    VAprinfo aprinfo;
    ASSERT_TRUE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO)) << aprinfo.message;
    ASSERT_EQ(aprinfo.kmList.GetCount(), 10u);
    // Kilometres 100 to 103 are 1000 m each, so item 4 begins at 4000 m. It is the one
    // non-standard kilometre, which makes it the place where code assuming 1000 m would go wrong.
    const VAprinfoKmRecord& longKm = aprinfo.kmList.GetItem(4);
    EXPECT_EQ(longKm.km, 104);
    EXPECT_DOUBLE_EQ(longKm.base, 4000);
    EXPECT_FLOAT_EQ(longKm.len, 1100);
    EXPECT_EQ(longKm.pk.size(), 11u);
    // Kilometre 104 ends at 4000 + 1100 = 5100 m, so 5150 m is metre 50 of kilometre 105. With
    // 1000 m kilometres throughout it would come out as metre 150.
    EXPECT_EQ(aprinfo.GetWayCoord(5150).km, 105);
    EXPECT_NEAR(aprinfo.GetWayCoord(5150).m, 50, 1e-3);

    ASSERT_EQ(aprinfo.crvPassport.curvePlanList.GetCount(), 2u);
    const VAprinfoPlanCurve& left = aprinfo.crvPassport.curvePlanList.GetItem(1);
    EXPECT_EQ(left.orientation, -1);
    // A curve is stored as four corner points: the start, the end of the first transition, the
    // start of the second and the end. Labels 1 and 2 therefore both carry the value of the
    // circle, negative for a left curve: here -50000 / 600, about -83.33 mm.
    ASSERT_EQ(left.label.size(), 4u);
    EXPECT_DOUBLE_EQ(left.label[1].coord, 6380);
    EXPECT_NEAR(left.label[1].value, -50000.0 / 600, 1e-3);
    EXPECT_EQ(aprinfo.crvPassport.curveLevelList.GetItem(1).label[1].value, -120);
    EXPECT_EQ(aprinfo.crvPassport.curveLevelList.GetItem(0).label[2].value, 90);
    ASSERT_EQ(aprinfo.speedList.GetCount(), 2u);
    EXPECT_EQ(aprinfo.speedList.GetItem(1).spd.GetSpeed(PassengerCategory).GetValue(), 100);
    ASSERT_EQ(aprinfo.switchList.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(aprinfo.switchList.GetItem(0).o, 8200);
    ASSERT_EQ(aprinfo.bridgeList.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(aprinfo.bridgeList.GetItem(0).end, 4260);
    ASSERT_EQ(aprinfo.pntList.GetCount(), 1u);
    EXPECT_EQ(aprinfo.pntList.GetItem(0).name, L"Сосновка");
}

TEST_F(SyntheticRide, ChannelsReadBackWithTheDefectsWherePlaced)
{
    struct Case
    {
        std::int32_t code;
        double at;
        float amplitude;
        float base; // the value without the defect at that place
    };
    // The places are chosen so that the base is constant around each defect: 5500 m is straight,
    // where the rich has no curvature to follow, and 2200 m lies on the circle from 2060 to 2360
    // m, where the level stays at 90 mm. On a transition the base would differ on either side of
    // the bump.
    const std::vector<Case> cases = {
        {PRM_WIDTH, 2500, 14, 1520},
        {PRM_PIT_LEFT, 3000, -12, 0},
        {PRM_RICH_RIGHT, 5500, 20, 0},
        {PRM_WEAR_LEFT, 2200, 9, 0},
        // On the circle of the first curve.
        {PRM_LEVEL, 2200, -25, 90},
    };
    // The defects go in together before the single write, so the test also shows that a defect in
    // one channel leaves the others alone: wear and level both have one at 2200 m.
    for (const Case& c : cases)
        ride.AddDefect({c.code, c.at, 8, c.amplitude});
    Open();

    VAbsCoordData coords;
    ASSERT_TRUE(coords.Load(file, GetParameterDataType(PRM_ABS_COORD)));
    ASSERT_EQ(coords.GetCount(), ride.GetFrameCount());
    // Frame 10000 × 0.25 m = 2500 m, counted from an origin of 0.
    EXPECT_DOUBLE_EQ(coords.GetItem(10000), 2500);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        VParameter values;
        ASSERT_TRUE(values.Load(file, GetParameterDataType(c.code))) << values.message;
        ASSERT_EQ(values.GetCount(), ride.GetFrameCount());
        const std::uint64_t centre = coords.FindIndex(c.at, VClamp::On);
        EXPECT_NEAR(values.GetItem(centre), c.base + c.amplitude, 1e-3);
        // The bump is 8 m long and so ends 4 m from its centre; 4.5 m is two frames beyond that,
        // where the value must be back at the base.
        EXPECT_NEAR(values.GetItem(coords.FindIndex(c.at + 4.5, VClamp::On)), c.base, 1e-3);
        EXPECT_NEAR(values.GetItem(coords.FindIndex(c.at - 4.5, VClamp::On)), c.base, 1e-3);
        // Value() returns a double while the channel is read back as floats, so it is narrowed
        // before the comparison.
        EXPECT_FLOAT_EQ(values.GetItem(centre), static_cast<float>(ride.Value(c.code, centre)));
    }
}

TEST_F(SyntheticRide, CourseTurnsByTheCurvesAndTheRichMatchesTheCurvature)
{
    Open();
    VParameter course;
    VParameter rich;
    VParameter curvature;
    ASSERT_TRUE(course.Load(file, GetParameterDataType(PRM_KURS)));
    ASSERT_TRUE(rich.Load(file, GetParameterDataType(PRM_RICH_LEFT)));
    ASSERT_TRUE(curvature.Load(file, GetParameterDataType(PRM_CURV)));
    // The right curve of R 800: 60 / 2 + 300 + 60 / 2 m of turn.
    const double turn = course.GetItem(ride.GetFrame(2500)) - course.GetItem(ride.GetFrame(1900));
    // The course is the curvature summed along the way, so a linear transition turns the car half
    // as much as the same length of circle: 360 / 800 = 0.45 rad. Both readings are taken on
    // straights, before 2000 m and after 2420 m, so the whole curve lies between them.
    EXPECT_NEAR(turn, 360.0 / 800, 1e-5);
    EXPECT_NEAR(course.GetItem(0), ride.startCourse, 1e-6);
    // Middle of the first transition: half the circle's curvature.
    const std::uint64_t halfway = ride.GetFrame(2030);
    // 50000 / 800 = 62.5 mm on the circle, so 31.25 mm here. The rich reads about 22.29 at this
    // frame, and the factor below brings it to the same 31.25.
    EXPECT_NEAR(curvature.GetItem(halfway), 50000.0 / 800 / 2, 1e-3);
    EXPECT_NEAR(rich.GetItem(halfway) * 1.4017381553125878, curvature.GetItem(halfway), 1e-3);
    // The left curve turns the other way.
    EXPECT_LT(curvature.GetItem(ride.GetFrame(6500)), 0);
}

TEST_F(SyntheticRide, CorruptFramesGapsAndOperatorMarksAreWhereAsked)
{
    ride.AddCorrupt({PRM_LEVEL, 3000, 3010});
    // The left joints near 1012 m are at 1010 and 1035 m, so the one at 1010 m takes the 31 mm.
    // The length of 1 m plays no part: a bump that long would end at 1011.5 m and miss the joint.
    ride.AddDefect({PRM_ZAZOR_LEFT, 1012, 1, 31});
    ride.AddOpMark({5555, {9, 13}});
    Open();

    VDataBlock flags;
    ASSERT_TRUE(flags.LoadByType(file, 13, VPayloadUse::Copy)) << flags.GetStatusText();
    ASSERT_EQ(flags.GetRecordCount(), ride.GetFrameCount());
    // The flag block has one little-endian 32-bit word per frame, hence 4 bytes times the frame
    // number.
    const auto word = [&](double x) { return le::U32(flags.GetData() + 4 * ride.GetFrame(x)); };
    // Comparing the whole word, not just bit 2, also proves that no other channel was flagged.
    // Both ends of the range are included: 3000 and 3010 m are flagged, while the frames 0.25 m
    // outside are clear.
    EXPECT_EQ(word(3000), 1u << 2);
    EXPECT_EQ(word(3010), 1u << 2);
    EXPECT_EQ(word(3010.25), 0u);
    EXPECT_EQ(word(2999.75), 0u);

    VTagTree gaps;
    ASSERT_TRUE(VTagTreeBlock::LoadFromDataFile(gaps, file, GetParameterDataType(PRM_ZAZOR_LEFT)));
    const auto joints = ride.GetJointFrames(-1);
    ASSERT_EQ(gaps.GetRecordCount(), static_cast<std::int64_t>(joints.size()));
    EXPECT_EQ(gaps.GetInt(L"kadrCount", 0), static_cast<std::int64_t>(ride.GetFrameCount()));
    // Joints at 10, 35, 60 ... m: the one at 1010 m is record 40.
    EXPECT_EQ(gaps.GetInt(MakeIndexedKey(L"", 40, L"index"), -1), static_cast<std::int64_t>(ride.GetFrame(1010)));
    EXPECT_DOUBLE_EQ(gaps.GetDouble(MakeIndexedKey(L"", 40, L"value"), 0), 31);
    // The next joint, at 1035 m, keeps its ordinary gap, so the defect has widened a single joint.
    EXPECT_DOUBLE_EQ(gaps.GetDouble(MakeIndexedKey(L"", 41, L"value"), 0), 8);

    VDataBlock marks;
    ASSERT_TRUE(marks.LoadByType(file, 21, VPayloadUse::Copy));
    // A mark is two 32-bit words: the frame number, then the flags packed as bits. The offsets in
    // the loop rest on this size.
    ASSERT_EQ(marks.GetRecordSize(), 8u);
    const auto expected = ride.GetOpMarks();
    ASSERT_EQ(marks.GetRecordCount(), expected.size());
    // Ten kilometre posts, the bridge, the switch and the mark added above.
    EXPECT_EQ(expected.size(), 10u + 1 + 1 + 1);
    std::uint32_t previous = 0;
    bool sawAdded = false;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const std::uint32_t frame = le::U32(marks.GetData() + 8 * i);
        // Marks must be in frame order; equal frames are allowed, as two marks can fall on the
        // same place.
        EXPECT_GE(frame, previous);
        previous = frame;
        VOpMarkFlags read{};
        VOpMark::UnpackFlags(read, le::U32(marks.GetData() + 8 * i + 4));
        if (frame == ride.GetFrame(5555))
        {
            sawAdded = true;
            EXPECT_TRUE(read[9] && read[13]);
        }
        if (frame == ride.GetFrame(4200))
        {
            EXPECT_TRUE(read[1]);
        }
    }
    // The flag checks in the loop run only for a matching frame, so without this the test would
    // pass even if the added mark were lost.
    EXPECT_TRUE(sawAdded);
}

TEST_F(SyntheticRide, WithoutTheAprinfoBlockTheMainTrackRideOpensWithoutItsAprioriData)
{
    ride.SetWriteAprinfo(false);
    path = folder.Path() / "ride.c4f";
    ride.Write(path);
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    VAprinfo aprinfo;
    // Only the passport is lost: the ride file itself opens, and the load reports the absent block
    // through its result and message.
    EXPECT_FALSE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO));
    EXPECT_EQ(aprinfo.message, L"Отсутствует блок данных в файле");
}

TEST_F(SyntheticRide, HeaderTextsCutAtTheirFieldKeepWholeCharacters)
{
    // 9 two-byte letters: 18 bytes for a field of 16 with its zero, so 7 letters are kept.
    ride.carNumber = L"ВагонЦНИИ";
    Open();
    const auto* field = reinterpret_cast<const char*>(file.GetUserHeader() + VRideHeaderLayout::CarNumber);
    // The field has room for 15 bytes before its zero. Seven letters take 14, and the fifteenth
    // byte would be half of the eighth letter, so it is dropped to keep the text valid UTF-8.
    EXPECT_EQ(std::string(field), WStringToUtf8(L"ВагонЦН"));
    EXPECT_EQ(le::U32(file.GetUserHeader() + VRideHeaderLayout::DirectionCode), ride.directionCode);
}

TEST_F(SyntheticRide, AStationRideNamesItsStationAndPark)
{
    ride.SetStationRide(2000, L"Москва-Сорт.", L"Парк А");
    Open();
    EXPECT_TRUE(file.IsValidFileType());
    const std::uint8_t* header = file.GetUserHeader();
    EXPECT_EQ(le::U32(header + VRideHeaderLayout::StationCode), 2000u);
    // A station ride has no direction: its code is 0, the station name takes the field of the
    // direction name and the park that of the stretch name. A reader must look at the track kind
    // before it interprets these two texts.
    EXPECT_EQ(le::U32(header + VRideHeaderLayout::DirectionCode), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header + VRideHeaderLayout::DirectionName)),
              WStringToUtf8(L"Москва-Сорт."));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header + VRideHeaderLayout::StretchName)),
              WStringToUtf8(L"Парк А"));
    EXPECT_EQ(header[VRideHeaderLayout::TrackKind], 1);
}

TEST_F(SyntheticRide, ARideDrivenBackwardsSaysSoInItsHeaderAndCountsItsPulsesDown)
{
    ride.SetDrivenBackwards(true);
    ride.AddDefect({PRM_WIDTH, 2500, 8, 14});
    Open();

    // The header is read as unsigned bytes, where -1 appears as 255; the cast restores the sign.
    EXPECT_EQ(static_cast<std::int8_t>(file.GetUserHeader()[VRideHeaderLayout::TravelDirection]), -1);
    VAbsCoordData coords;
    ASSERT_TRUE(coords.Load(file, GetParameterDataType(PRM_ABS_COORD)));
    // Driving backwards does not reverse the frames: coordinates still rise from 0 to 10,100 m,
    // and only the pulse counter falls.
    EXPECT_DOUBLE_EQ(coords.GetItem(0), 0);
    EXPECT_DOUBLE_EQ(coords.GetLast(), 10100);
    VTemplateParameter<std::uint32_t> dpp;
    ASSERT_TRUE(dpp.Load(file, GetParameterDataType(PRM_DPP)));
    ASSERT_EQ(dpp.GetCount(), ride.GetFrameCount());
    EXPECT_GT(dpp.GetItem(0), dpp.GetItem(1));
    EXPECT_EQ(dpp.GetLast(), static_cast<std::uint32_t>(ride.Value(PRM_DPP, ride.GetFrameCount() - 1)));
    VParameter width;
    ASSERT_TRUE(width.Load(file, GetParameterDataType(PRM_WIDTH)));
    // The defect stays at its coordinate whichever way the car ran: 1520 + 14 = 1534 mm.
    EXPECT_NEAR(width.GetItem(ride.GetFrame(2500)), 1534, 1e-3);
}

TEST_F(SyntheticRide, CategorySpeedsAndCheckSectionsReachThePassportOfTheFile)
{
    // The category speed covers the second speed section only; the check sections keep their kind and values.
    ride.AddCategorySpeed({5000, ride.GetLength(), 8, 140});
    ride.AddCheckSection({CHECK_SECTION_WIDTH, 1000, 1200, 1521, 2.5f});
    ride.AddCheckSection({CHECK_SECTION_LEVEL, 3000, 3300, 3, 0});
    Open();
    VAprinfo aprinfo;
    ASSERT_TRUE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO)) << aprinfo.message;
    ASSERT_EQ(aprinfo.speedList.GetCount(), 2u);
    // The passport speeds change at 5000 m, so the first section lies outside the category's range
    // and must not receive it. The second gains the new category and keeps its passenger speed of
    // 100.
    EXPECT_FALSE(aprinfo.speedList.GetItem(0).spd.HasSpeed(8));
    EXPECT_EQ(aprinfo.speedList.GetItem(1).spd.GetSpeed(8).GetValue(), 140);
    EXPECT_EQ(aprinfo.speedList.GetItem(1).spd.GetSpeed(PassengerCategory).GetValue(), 100);
    EXPECT_TRUE(aprinfo.IsInCheckSection(CHECK_SECTION_WIDTH, 1100));
    EXPECT_FALSE(aprinfo.IsInCheckSection(CHECK_SECTION_WIDTH, 1300));
    EXPECT_FLOAT_EQ(aprinfo.GetCheckSectionValue(CHECK_SECTION_WIDTH, 1100), 1521);
    EXPECT_FLOAT_EQ(aprinfo.GetCheckSectionSko(CHECK_SECTION_WIDTH, 1100), 2.5f);
    EXPECT_TRUE(aprinfo.IsInCheckSection(CHECK_SECTION_LEVEL, 3150));
    EXPECT_FLOAT_EQ(aprinfo.GetCheckSectionValue(CHECK_SECTION_LEVEL, 3150), 3);
}

TEST_F(SyntheticRide, ACurveWithLevelRampsOfItsOwnWritesThemInTheChannelAndThePassport)
{
    // Plan transitions of 40 m at 1000 and 1340 m; level ramps of 20 and 80 m, 10 m after the plan's: the first
    // runs from 1010 to 1030 m, the second from 1310 to 1390 m.
    ride.ClearPassport();
    ride.SetKilometres(100, {2000});
    // In field order: start, first transition, circle, second transition, radius, level,
    // orientation, then the level's own two ramps and its shift. The plan ends at 1380 m, so the
    // level ends 10 m later at 1390 m, and its second ramp begins 80 m before that, at 1310 m.
    ride.AddCurve({1000, 40, 300, 40, 400, 120, -1, 20, 80, 10});
    Open();
    VAprinfo aprinfo;
    ASSERT_TRUE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO)) << aprinfo.message;
    const auto coords = [](const std::vector<VAprinfoCrvLabel>& labels) {
        std::vector<double> at;
        for (const VAprinfoCrvLabel& label : labels)
            at.push_back(label.coord);
        return at;
    };
    ASSERT_EQ(aprinfo.crvPassport.curvePlanList.GetCount(), 1u);
    EXPECT_EQ(coords(aprinfo.crvPassport.curvePlanList.GetItem(0).label), (std::vector<double>{1000, 1040, 1340, 1380}));
    const VAprinfoLevelCurve& level = aprinfo.crvPassport.curveLevelList.GetItem(0);
    EXPECT_EQ(coords(level.label), (std::vector<double>{1010, 1030, 1310, 1390}));
    EXPECT_DOUBLE_EQ(level.base, 1010);
    EXPECT_DOUBLE_EQ(level.end, 1390);
    EXPECT_EQ(level.label[1].value, -120);

    // Level (mm) and curvature (50000 / R, mm) by coordinate, as the channels hold them.
    struct Case
    {
        double at;
        double level;
        double curvature;
    };
    // The places catch the level and the curvature out of step. At 1035 m the level is full while
    // the curvature is 125 × 35 / 40 = 109.375; at 1320 m the level has already fallen to 120 × 70
    // / 80 = 105 while the plan is still on its circle; at 1385 m the plan is over but 120 × 5 /
    // 80 = 7.5 mm of level is left. The signs are negative for a left curve.
    const std::vector<Case> cases = {
        {1010, 0, -31.25}, {1020, -60, -62.5}, {1035, -120, -109.375}, {1320, -105, -125}, {1360, -45, -62.5},
        {1385, -7.5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.at);
        EXPECT_DOUBLE_EQ(ride.Value(PRM_LEVEL, ride.GetFrame(c.at)), c.level);
        EXPECT_DOUBLE_EQ(ride.Value(PRM_CURV, ride.GetFrame(c.at)), c.curvature);
    }
}

TEST_F(SyntheticRide, AddedChannelsReadBackWithTheirOffsetDefectsAndCorruptBits)
{
    // The channel, its offset, a defect of 6 mm at 2500 m, corrupt frames at 3000-3010 m and the bit of those
    // frames in the main (13) or the additional (216) flag word.
    struct Case
    {
        std::int32_t code;
        float offset;
        float base;
        std::int32_t flagType;
        unsigned bit;
    };
    const std::vector<Case> cases = {
        {PRM_WIDTH_FRONT, 0, 1520, 13, 14},
        {PRM_WIDTH_BACK, -2, 1518, 13, 8},
        {PRM_PPR_WIDTH, 3, 1523, 216, 0},
        {PRM_PPR_IZN_INT_LEFT, 1, 1, 216, 7},
    };
    for (const Case& c : cases)
    {
        ride.AddChannel(c.code, c.offset);
        ride.AddDefect({c.code, 2500, 8, 6});
        ride.AddCorrupt({c.code, 3000, 3010});
    }
    Open();
    VAbsCoordData coords;
    ASSERT_TRUE(coords.Load(file, GetParameterDataType(PRM_ABS_COORD)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        VParameter values;
        ASSERT_TRUE(values.Load(file, GetParameterDataType(c.code))) << values.message;
        ASSERT_EQ(values.GetCount(), ride.GetFrameCount());
        EXPECT_NEAR(values.GetItem(coords.FindIndex(2500, VClamp::On)), c.base + 6, 1e-3);
        // Away from the defect the reading is the nominal value plus the offset, for example 1520
        // - 2 = 1518 mm, since the offset applies along the whole ride.
        EXPECT_NEAR(values.GetItem(coords.FindIndex(1000, VClamp::On)), c.base, 1e-3);
        VDataBlock flags;
        ASSERT_TRUE(flags.LoadByType(file, c.flagType, VPayloadUse::Copy)) << flags.GetStatusText();
        const auto word = [&](double x) { return le::U32(flags.GetData() + 4 * ride.GetFrame(x)); };
        // Masked, not compared whole: the channels are corrupt over the same frames and share flag
        // words, so the main word here has both bit 14 and bit 8 set.
        EXPECT_NE(word(3005) & (1u << c.bit), 0u);
        EXPECT_EQ(word(3010.25) & (1u << c.bit), 0u);
    }
    // AddChannel takes only the channels a default ride leaves out; the level is written anyway,
    // so asking for it is an error.
    EXPECT_THROW(ride.AddChannel(PRM_LEVEL), std::invalid_argument);
}

TEST_F(SyntheticRide, ARecordingCarRideOnTheKilometresOfADatabaseKeepsItsCoordinatesTimesAndGauge)
{
    // Kilometres 1 and 2 begin at metre 1 from 1001 m, as the database gives them; km 2 is 500 m long, so the
    // frames run from km 1 m 1 (1001 m) to km 2 m 500 (2500 m). no passport speed on km 1, 120 km/h on km 2.
    ride = testkit::RecordingCarRide();
    ride.ClearPassport();
    ride.SetStep(1);
    ride.SetKilometres(1, {1000, 500});
    ride.SetOrigin(1001, 1);
    // The range is half-open, so ending it at 2501 m keeps the last frame, at 2500 m, inside the
    // section.
    ride.AddSpeed({2001, 2501, 120, 80});
    ride.AddGauge({2201, 2301, 1530});
    ride.AddCurve({2350, 20, 40, 20, 500, 100, 1, 0, 0, 0, 1535});
    Open();
    // One frame per metre from 1001 to 2500 m, both included: 2500 - 1001 + 1 = 1500.
    EXPECT_EQ(ride.GetFrameCount(), 1500u);
    EXPECT_EQ(le::I32(file.GetUserHeader() + VRideHeaderLayout::Extent + 4), 1);
    EXPECT_FLOAT_EQ(le::F32(file.GetUserHeader() + VRideHeaderLayout::Extent + 8), 1);
    EXPECT_FLOAT_EQ(le::F32(file.GetUserHeader() + VRideHeaderLayout::Extent + 16), 500);
    for (std::int32_t code : testkit::RecordingCarChannels())
        EXPECT_GE(file.FindBlock(static_cast<std::uint32_t>(GetParameterDataType(code)), 0), 0) << code;
    VAbsCoordData coords;
    ASSERT_TRUE(coords.Load(file, GetParameterDataType(PRM_ABS_COORD)));
    EXPECT_DOUBLE_EQ(coords.GetItem(0), 1001);
    EXPECT_DOUBLE_EQ(coords.GetLast(), 2500);

    VAprinfo aprinfo;
    ASSERT_TRUE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO)) << aprinfo.message;
    EXPECT_EQ(KmPosText(aprinfo.GetWayCoord(1001)), L"1 км 1 м");
    EXPECT_EQ(KmPosText(aprinfo.GetWayCoord(2500)), L"2 км 500 м");
    EXPECT_DOUBLE_EQ(aprinfo.absCoordEnd, 2500);
    // Only the straight section is listed here; the curve's gauge of 1535 mm adds no entry.
    ASSERT_EQ(aprinfo.nwidthStraightList.GetCount(), 1u);
    EXPECT_EQ(aprinfo.nwidthStraightList.GetItem(0).value, 1530);

    // Every gauge channel is laid to the passport's gauge; the frame times count from the ride date at the
    // measured speed: 1000 m at 60 km/h (where the passport gives no speed), then 108 km/h.
    const double start = static_cast<double>(ride.rideDate.ToTimeT());
    const struct
    {
        double at;
        double gauge;
        // 108 km/h is 30 m/s, so 2251 m, 250 m past the change of speed at 2001 m, is reached 60 +
        // 8.33 s after the start. The time channels hold whole seconds, so 68 is expected there
        // and 72 at 2380 m.
        double seconds;
    } points[] = {{1001, 1520, 0}, {2001, 1520, 60.0}, {2251, 1530, 60.0 + 250 / 30.0},
                  {2380, 1535, 60.0 + 379 / 30.0}};
    for (const auto& point : points)
    {
        SCOPED_TRACE(point.at);
        const std::uint64_t frame = ride.GetFrame(point.at);
        // The four gauge channels must agree because this ride has no defect on any of them: 1530
        // mm inside the gauge section and 1535 mm on the circle, which runs from 2370 to 2410 m.
        for (std::int32_t code : {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH})
            EXPECT_DOUBLE_EQ(ride.Value(code, frame), point.gauge) << code;
        EXPECT_DOUBLE_EQ(ride.Value(PRM_RIDE_TIME, frame), std::floor(start + point.seconds));
        EXPECT_DOUBLE_EQ(ride.Value(PRM_LOCAL_TIME, frame), std::floor(start + point.seconds));
    }
    // On the circle the lateral acceleration is the unbalanced one: 30² / 500 − 9.81 · 100 / 1600 m/s².
    EXPECT_NEAR(ride.Value(PRM_USK_HOR, ride.GetFrame(2380)), 900.0 / 500 - 9.81 * 100 / 1600, 1e-4);
    EXPECT_DOUBLE_EQ(ride.Value(PRM_USK_HOR, ride.GetFrame(1500)), 0);
}
