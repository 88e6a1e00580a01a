// Point extraction from frame records by the channel options.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <tuple>
#include <utility>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
// Holds one frame that the tests fill slot by slot before extracting points from it. The options
// are process-wide singletons, so they are reset before and after a test; otherwise a channel
// switched off here would stay off for the next one.
class FrameExtractors : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        // With the ride's start as the source, the time of a point is baseTime, a fixed 1000, and
        // does not depend on the clock.
        Set(L"DATE_TIME_SOURCE", L"время начала проезда");
        frame.absCoord = 1234.5;
        frame.baseTime = 1000;
        frame.dpp = 77;
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        VCalcOptions::Instance().SetDefaults();
    }

    // The assertion catches a misspelt key or value, which would otherwise leave the old setting
    // in force. Inside this helper it ends the helper, not the calling test.
    static void Set(const wchar_t* key, const wchar_t* value)
    {
        ASSERT_TRUE(VDetectOptions::Instance().GetVar(key).SetValue(value)) << key;
    }
    // Writes the flag along with the value, so calling it again without the last argument makes a
    // corrupt slot valid.
    void Slot(std::int32_t code, float value, bool corrupt = false)
    {
        frame.Slot(code).value = value;
        frame.Slot(code).corrupt = corrupt;
    }
    // For the means, profile and jaggy fields, which are members of the frame and not slots
    // reached by a code.
    static void Fill(VConstValueChecker& slot, float value, bool corrupt = false)
    {
        slot.value = value;
        slot.corrupt = corrupt;
    }

    VKespParameter frame;
};

// Value and corrupt flag of a point.
void ExpectPoint(const VPoint& point, double value, bool corrupt)
{
    EXPECT_DOUBLE_EQ(point.value, value);
    // The flag is compared as zero or not zero, so the kind of corruption does not matter.
    EXPECT_EQ(point.corrupt != 0, corrupt);
}

TEST_F(FrameExtractors, GatedChannelsGiveTheSlotOrACorruptZero)
{
    // The lambdas capture nothing, so they convert to plain function pointers and differently
    // typed extractors fit in one table.
    struct Case
    {
        std::int32_t code;
        const wchar_t* gate;
        VPoint (*extract)(const VKespParameter&);
    };
    // Side -1 reads the left rail and 1 the right, so the code, gate and side of a row must belong
    // together.
    const Case cases[] = {
        {PRM_LEVEL, L"USE_LEVEL", [](const VKespParameter& f) { return VLevelExtractor{}.Extract(f); }},
        {PRM_PIT_LEFT, L"USE_PIT_LEFT", [](const VKespParameter& f) { return VPitExtractor{-1}.Extract(f); }},
        {PRM_PIT_RIGHT, L"USE_PIT_RIGHT", [](const VKespParameter& f) { return VPitExtractor{1}.Extract(f); }},
        {PRM_RICH_RIGHT, L"USE_RICH_RIGHT", [](const VKespParameter& f) { return VRichExtractor{1}.Extract(f); }},
        {PRM_CURV, L"USE_CURV", [](const VKespParameter& f) { return ExtractCurvPoint({}, f); }},
        {PRM_WIDTH_FRONT, L"USE_WIDTH_FRONT", [](const VKespParameter& f) { return ExtractWidthFrontPoint({}, f); }},
        {PRM_PPR_WIDTH, L"USE_WIDTH_PPR", [](const VKespParameter& f) { return ExtractWidthPprPoint({}, f); }},
        {PRM_PPR_POD_LEFT, L"USE_CANTING_LEFT_PPR",
         [](const VKespParameter& f) { return ExtractCantingPoint({-1}, f); }},
        {PRM_PPR_NAK_RIGHT, L"USE_NPK_RIGHT_PPR", [](const VKespParameter& f) { return ExtractNpkPoint({1}, f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        Slot(c.code, 12.5f);
        Set(c.gate, L"Да");
        const VPoint on = c.extract(frame);
        ExpectPoint(on, 12.5, false);
        EXPECT_DOUBLE_EQ(on.coord, 1234.5);
        EXPECT_EQ(on.dpp, 77);
        EXPECT_DOUBLE_EQ(on.time, 1000);
        // A corrupt slot still passes on its value; only the flag changes.
        Slot(c.code, 12.5f, true);
        ExpectPoint(c.extract(frame), 12.5, true);
        // The slot is made valid again, so that the corrupt zero below can come only from the
        // closed gate.
        Slot(c.code, 12.5f);
        Set(c.gate, L"Нет");
        ExpectPoint(c.extract(frame), 0, true);
    }
}

TEST_F(FrameExtractors, LevelSwitchedOffMakesEveryFrameGeometryCorrupt)
{
    for (std::int32_t code : {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL, PRM_WIDTH_FRONT})
        Slot(code, 3);
    // This point carries no measurement: its value is 0 either way and the flag is the answer. The
    // slots filled above are valid, so it starts out valid.
    ExpectPoint(ExtractGeometryCorruptPoint({}, frame), 0, false);
    Set(L"USE_LEVEL", L"Нет");
    ExpectPoint(ExtractGeometryCorruptPoint({}, frame), 0, true);
    // The mean and the weight are not zero, so an extractor that ignored the gate would return
    // something other than 0.
    Fill(frame.means[0].level, 4);
    frame.levelWeight = 0.5f;
    for (const VPoint& point : {ExtractLevelPoint({}, frame), ExtractLevelPointForGraph({}, frame),
                                ExtractLevelPointForZeroLine({}, frame), VLevelExtractor{}.Extract(frame)})
        ExpectPoint(point, 0, true);
}

TEST_F(FrameExtractors, LevelWeightsFollowTheSide)
{
    Slot(PRM_LEVEL, 10);
    frame.levelWeight = 0.5f;
    frame.levelWeightLeft = 0.25f;
    frame.levelWeightRight = 2.0f;
    // Side 0 takes the common weight and the other sides their own: 10 · 0.5 = 5, 10 · 0.25 = 2.5
    // and 10 · 2 = 20.
    ExpectPoint(ExtractLevelPointForGraph({0}, frame), 5, false);
    ExpectPoint(ExtractLevelPointForGraph({-1}, frame), 2.5, false);
    ExpectPoint(ExtractLevelPointForGraph({1}, frame), 20, false);
    ExpectPoint(ExtractLevelWeightPoint({1}, frame), 2, false);
}

TEST_F(FrameExtractors, AutomaticGaugeFollowsTheCarOrientation)
{
    Set(L"WIDTH_SOURCE", L"авто");
    Slot(PRM_WIDTH_FRONT, 1521);
    Slot(PRM_WIDTH_BACK, 1525);
    // An orientation of exactly 0 still reads the front channel; the back one is taken from above
    // 0.
    frame.carOrientation = 0.0f;
    ExpectPoint(VWidthExtractor{}.Extract(frame), 1521, false);
    frame.carOrientation = 0.1f;
    ExpectPoint(VWidthExtractor{}.Extract(frame), 1525, false);
    EXPECT_EQ(GetWidthSourceText(0.1), L"авто (сзади)");
    EXPECT_EQ(GetWidthSourceText(-1), L"авто (спереди)");
    // A fixed source is named as it stands, whatever the orientation.
    Set(L"WIDTH_SOURCE", L"ППР");
    EXPECT_EQ(GetWidthSourceText(1), L"ППР");
}

TEST_F(FrameExtractors, GaugeSourceOutsideTheChoicesTakesTheSmallestValidChannel)
{
    VOptionVar& source = VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE");
    // The text has to become a choice first, so that the option accepts a source that none of the
    // named cases handles.
    source.AddChoice(L"минимум");
    ASSERT_TRUE(source.SetValue(L"минимум"));
    // The two smallest gauges drop out, 1518 as corrupt and 1519 by its gate, which leaves 1520 as
    // the smaller of the other two.
    Slot(PRM_WIDTH, 1518, true);
    Slot(PRM_WIDTH_FRONT, 1522);
    Slot(PRM_WIDTH_BACK, 1520);
    Slot(PRM_PPR_WIDTH, 1519);
    Set(L"USE_WIDTH_PPR", L"Нет");
    ExpectPoint(VWidthExtractor{}.Extract(frame), 1520, false);
    // With no usable channel left the result is a corrupt zero, not the value of a corrupt
    // channel.
    Slot(PRM_WIDTH_FRONT, 1522, true);
    Slot(PRM_WIDTH_BACK, 1520, true);
    ExpectPoint(VWidthExtractor{}.Extract(frame), 0, true);
}

TEST_F(FrameExtractors, GaugeDifferenceNeedsThreeChannels)
{
    Set(L"USE_WIDTH", L"Да");
    Set(L"USE_WIDTH_FRONT", L"Да");
    Set(L"USE_WIDTH_BACK", L"Да");
    Set(L"USE_WIDTH_PPR", L"Да");
    Fill(frame.meanWidth, 1520);
    Fill(frame.meanWidthFront, 1524);
    Fill(frame.meanWidthBack, 1530, true);
    Fill(frame.meanWidthPpr, 1517);
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"DIFF_WIDTH_USE_PPR").SetValue(L"Нет"));
    // The corrupt 1530 does not count and the PPR channel is left out, so two channels remain. The
    // difference 1524 - 1520 = 4 is still given, but flagged.
    ExpectPoint(ExtractDiffWidthPoint({}, frame), 4, true);
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"DIFF_WIDTH_USE_PPR").SetValue(L"Да"));
    // The PPR gauge makes a third valid channel and is also the smallest: 1524 - 1517 = 7.
    ExpectPoint(ExtractDiffWidthPoint({}, frame), 7, false);
}

TEST_F(FrameExtractors, CurvatureFallsBackOnTheRichMeans)
{
    Set(L"USE_CURV", L"Нет");
    Set(L"USE_RICH_LEFT", L"Да");
    Set(L"USE_RICH_RIGHT", L"Да");
    Slot(PRM_RICH_LEFT, 10);
    Slot(PRM_RICH_RIGHT, 20);
    // The mean of both rails is (10 + 20) / 2 = 15, and the factor turns it into curvature. It is
    // the reciprocal of the 0.7134 used below for the opposite direction.
    ExpectPoint(ExtractExtraPoint({}, frame), 15 * 1.4017381553125878, false);
    ExpectPoint(ExtractCurvAsRichPoint({}, frame), 15, false);
    Slot(PRM_RICH_RIGHT, 20, true);
    // One corrupt rail is enough to flag the result, although the value is still the mean of both.
    ExpectPoint(ExtractExtraPoint({}, frame), 15 * 1.4017381553125878, true);
    // Mean set 1 is what the curve extractor reads.
    Fill(frame.means[0].curv, 33);
    Set(L"USE_CURV", L"Да");
    ExpectPoint(VCurvExtractor{}.Extract(frame), 33, false);
    Slot(PRM_CURV, 50);
    // With the curvature on, the value comes from the channel's slot and no longer from the rails.
    // The curve extractor above reads the mean, 33, and not this slot.
    ExpectPoint(ExtractCurvAsRichPoint({}, frame), 50 * 0.7134, false);
}

TEST_F(FrameExtractors, RichOfASideFallsBackOnTheOtherRailThenOnCurvature)
{
    Set(L"USE_CURV", L"Да");
    Slot(PRM_RICH_LEFT, 8, true);
    Slot(PRM_RICH_RIGHT, 6);
    Slot(PRM_CURV, 100);
    // The left rail is corrupt, so its side takes the 6 of the right rail before curvature is
    // considered.
    ExpectPoint(ExtractRichOrCurvPoint({-1}, frame), 6, false);
    ExpectPoint(VRichExtractor{0}.Extract(frame), 6, false);
    Slot(PRM_RICH_RIGHT, 6, true);
    // With both rails corrupt the plain extractor gives up, while the one that may use curvature
    // returns 100 · 0.7134.
    ExpectPoint(VRichExtractor{0}.Extract(frame), 0, true);
    ExpectPoint(ExtractRichOrCurvPoint({-1}, frame), 100 * 0.7134, false);
    ExpectPoint(ExtractRichOrCurvPoint({0}, frame), 100 * 0.7134, false);
}

TEST_F(FrameExtractors, WearFollowsTheCurveOnSideZero)
{
    Set(L"WEAR_SOURCE", L"ППР");
    Set(L"USE_WEAR_LEFT_PPR", L"Да");
    Set(L"USE_WEAR_RIGHT_PPR", L"Да");
    Slot(PRM_PPR_IZN_LEFT, 4);
    Slot(PRM_PPR_IZN_RIGHT, 6, true);
    frame.curveSign = 0;
    // On a straight, side 0 has no outer rail to follow: the wear is 0 and valid, even with a
    // corrupt slot on the right.
    ExpectPoint(VWearExtractor{0}.Extract(frame), 0, false);
    frame.curveSign = 1;
    // A positive curve sign selects the left rail and a negative one the right, together with that
    // rail's own flag.
    ExpectPoint(VWearExtractor{0}.Extract(frame), 4, false);
    frame.curveSign = -1;
    ExpectPoint(VWearExtractor{0}.Extract(frame), 6, true);
    Set(L"USE_WEAR_RIGHT_PPR", L"Нет");
    ExpectPoint(VWearExtractor{0}.Extract(frame), 0, true);
    // A negative wear is cut at 0.
    Slot(PRM_PPR_IZN_LEFT, -2);
    ExpectPoint(VWearExtractor{-1}.Extract(frame), 0, false);
    ExpectPoint(ExtractExtraGraphPoint({-1}, frame), 0, false);
}

TEST_F(FrameExtractors, WithoutTheCurvatureTheWearOfSideZeroFollowsThePlanZeroLineItIsGiven)
{
    Set(L"WEAR_SOURCE", L"ППР");
    Set(L"USE_WEAR_LEFT_PPR", L"Да");
    Set(L"USE_WEAR_RIGHT_PPR", L"Да");
    Set(L"USE_CURV", L"Нет");
    Slot(PRM_PPR_IZN_LEFT, 4);
    Slot(PRM_PPR_IZN_RIGHT, 6);
    // The frame's own sign would give 0, as in the test above, so a result of 4 or 6 shows that
    // the zero line was used.
    frame.curveSign = 0;
    frame.absCoord = 150;
    const VZeroLine right({{0, 0}, {100, 50}, {200, 50}, {300, 0}});
    const VZeroLine left({{0, 0}, {100, -50}, {200, -50}, {300, 0}});
    // At 150 m the lines stand at 50 and -50: the positive one selects the left rail's 4, the
    // negative one the right rail's 6. The extractor is given a pointer, so the line has to
    // outlive it.
    for (const auto& [line, wear] : {std::pair{&right, 4.0}, std::pair{&left, 6.0}})
    {
        const VWearExtractor wearing{0, line};
        ExpectPoint(wearing.Extract(frame), wear, false);
        ExpectPoint(wearing.ExtractPpr(frame), wear, false);
    }
}

TEST_F(FrameExtractors, GapsAndTemperaturesBySource)
{
    Slot(PRM_RA_ZAZOR_LEFT, 12);
    Slot(PRM_ZAZOR_RIGHT, 9);
    Set(L"ZAZOR_SOURCE", L"Радиоавионика");
    Set(L"USE_ZAZOR_LEFT_RA", L"Да");
    ExpectPoint(VZazorExtractor{-1}.Extract(frame), 12, false);
    // A missing gap is -1 and not the usual 0, and side 0 selects neither rail.
    ExpectPoint(VZazorExtractor{0}.Extract(frame), -1, true);
    Set(L"USE_ZAZOR_LEFT_RA", L"Нет");
    ExpectPoint(VZazorExtractor{-1}.Extract(frame), -1, true);
    Set(L"ZAZOR_SOURCE", L"стандарт");
    Set(L"USE_ZAZOR_RIGHT", L"Да");
    ExpectPoint(VZazorExtractor{1}.Extract(frame), 9, false);

    Slot(PRM_PPR_TEMP_RIGHT, 31);
    Set(L"TEMPERATURE_SOURCE", L"ППР");
    Set(L"USE_PPR_TEMP_RIGHT", L"Да");
    ExpectPoint(ExtractTemperaturePoint({1}, frame), 31, false);
    // For temperatures, side 0 is a corrupt zero, unlike the cant and inclination below.
    ExpectPoint(ExtractTemperaturePoint({0}, frame), 0, true);
    // Cant and inclination of neither rail: 0 and valid.
    ExpectPoint(ExtractCantingPoint({0}, frame), 0, false);
    ExpectPoint(ExtractNpkPoint({0}, frame), 0, false);
}

TEST_F(FrameExtractors, ProfileAndJaggyValues)
{
    Fill(frame.profile, 12.5f);
    Fill(frame.meanProfile, 12.0f);
    // The result is ten times the distance from the mean: (12.5 - 12) · 10 = 5.
    ExpectPoint(ExtractProfilePoint({}, frame), 5, false);
    Fill(frame.meanProfile, 12.0f, true);
    // A corrupt mean flags the point even though the profile itself is valid.
    ExpectPoint(ExtractProfilePoint({}, frame), 5, true);
    Fill(frame.jaggyPlan, 3, true);
    // The slot's flag is not passed on here: the corrupt 3 comes out as valid.
    ExpectPoint(ExtractJaggyPlanPoint({}, frame), 3, false);
    Slot(PRM_KURS, 0.25f);
    Set(L"USE_CURV", L"Нет");
    // Turning the curvature off does not affect this point, which takes the course value of 0.25.
    ExpectPoint(ExtractSwitchPoint({}, frame), 0.25, false);
}

TEST_F(FrameExtractors, FrameTimeBySource)
{
    // Real clock time is needed, because the automatic source rejects a measuring time that lies
    // in the future.
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    frame.baseTime = now - 100;
    frame.systemTime = now - 50;
    frame.measuringTime = now - 20;
    Set(L"DATE_TIME_SOURCE", L"системное время");
    EXPECT_DOUBLE_EQ(ExtractFramePointBase(frame).time, now - 50);
    Set(L"DATE_TIME_SOURCE", L"системное время ПЭВМ-1");
    EXPECT_DOUBLE_EQ(ExtractFramePointBase(frame).time, now - 20);
    // The ride's start for its own source, and for GPS time without a track situation to give the first GPS time.
    Set(L"DATE_TIME_SOURCE", L"время начала проезда");
    EXPECT_DOUBLE_EQ(ExtractFramePointBase(frame).time, now - 100);
    Set(L"DATE_TIME_SOURCE", L"время GPS");
    EXPECT_DOUBLE_EQ(ExtractFramePointBase(frame).time, now - 100);
    Set(L"DATE_TIME_SOURCE", L"авто");
    // The automatic source prefers the measuring computer's time as long as it is plausible.
    EXPECT_DOUBLE_EQ(ExtractFramePointBase(frame).time, now - 20);
    // A measuring-computer time in the future: the system time; both unusable: the base time.
    frame.measuringTime = now + 3600;
    EXPECT_DOUBLE_EQ(ExtractFramePointBase(frame).time, now - 50);
    // Now the system time is earlier than the ride's start, now - 100, and so is unusable as well.
    frame.systemTime = now - 200;
    EXPECT_DOUBLE_EQ(ExtractFramePointBase(frame).time, now - 100);
}

// Every field of two points alike.
void ExpectSamePoint(const VPoint& actual, const VPoint& expected)
{
    const auto fields = [](const VPoint& p)
    {
        // Compares exactly, without a tolerance: both points should come from the same reads, so
        // any difference is a real one.
        return std::tuple(p.coord, p.value, p.corrupt, p.sideway, p.dpp, p.ppr_kadr_code, p.ppr_file_code, p.latitude,
                          p.longitude, p.altitude, p.time);
    };
    EXPECT_TRUE(fields(actual) == fields(expected))
        << actual.value << " " << int(actual.corrupt) << " / " << expected.value << " " << int(expected.corrupt);
}

TEST_F(FrameExtractors, PointsOfOneFrameTakenTogetherEqualTheirOwnExtractions)
{
    // The values within a group differ from one another, so a point read from the wrong channel
    // cannot pass unnoticed. Some slots are corrupt, so that flags are compared too.
    Slot(PRM_WIDTH, 1521);
    Slot(PRM_PPR_WIDTH, 1524, true);
    Slot(PRM_WIDTH_FRONT, 1519);
    Slot(PRM_WIDTH_BACK, 1526);
    Slot(PRM_ZAZOR_LEFT, 7);
    Slot(PRM_PPR_ZAZOR_RIGHT, 11);
    Slot(PRM_RA_ZAZOR_LEFT, 13, true);
    Slot(PRM_TEMP_RIGHT, 21);
    Slot(PRM_PPR_TEMP_LEFT, 23);
    Slot(PRM_RA_TEMP_RIGHT, 25);
    Fill(frame.jaggyAccelerationVertical, 0.5f, true);
    Fill(frame.jaggyProfile, 1.5f);
    Fill(frame.jaggyAccelerationHorizontal, 2.5f);
    Fill(frame.jaggyPlan, 3.5f);
    // Position, codes and time are set as well, because the common part of a point is compared
    // along with its value.
    frame.sideway = 1;
    frame.gps[1].value = 55.75;
    frame.pprCodes[1].value = 4;
    frame.pprCodes[2].value = 9;
    frame.carOrientation = -1;
    frame.systemTime = 1500;
    const std::vector<std::vector<std::pair<const wchar_t*, const wchar_t*>>> settings = {
        {},
        {{L"WIDTH_SOURCE", L"ППР"}, {L"ZAZOR_SOURCE", L"ППР"}, {L"TEMPERATURE_SOURCE", L"ППР"}},
        {{L"WIDTH_SOURCE", L"авто"}, {L"ZAZOR_SOURCE", L"Радиоавионика"}, {L"TEMPERATURE_SOURCE", L"Радиоавионика"},
         {L"DATE_TIME_SOURCE", L"системное время"}},
        {{L"USE_WIDTH", L"Нет"}, {L"USE_WIDTH_BACK", L"Нет"}, {L"USE_ZAZOR_LEFT", L"Нет"},
         {L"USE_TEMP_RIGHT", L"Нет"}},
    };
    // The last row also takes sources outside the choices: the smallest gauge, no gaps and no temperatures.
    for (std::size_t row = 0; row <= settings.size(); ++row)
    {
        // Each row starts from the defaults, or the settings of the row before would leak into it.
        // This also resets the time source, which is why it is set again.
        VDetectOptions::Instance().SetDefaults();
        Set(L"DATE_TIME_SOURCE", L"время начала проезда");
        // The loop runs one step past the table; std::min makes that extra step reuse the last
        // row's settings.
        for (const auto& [key, value] : settings[std::min(row, settings.size() - 1)])
            Set(key, value);
        if (row == settings.size())
            for (const wchar_t* key : {L"WIDTH_SOURCE", L"ZAZOR_SOURCE", L"TEMPERATURE_SOURCE"})
            {
                VDetectOptions::Instance().GetVar(key).AddChoice(L"другой");
                Set(key, L"другой");
            }
        // The order is fixed: first the gauge of the selected source, then the standard, PPR,
        // front and back channels.
        const std::array<VPoint, 5> gauge = ExtractGaugeChannelPoints(frame);
        ExpectSamePoint(gauge[0], VWidthExtractor{}.Extract(frame));
        ExpectSamePoint(gauge[1], ExtractWidthStdPoint({}, frame));
        ExpectSamePoint(gauge[2], ExtractWidthPprPoint({}, frame));
        ExpectSamePoint(gauge[3], ExtractWidthFrontPoint({}, frame));
        ExpectSamePoint(gauge[4], ExtractWidthBackPoint({}, frame));
        for (std::int32_t side : {-1, 0, 1})
        {
            // The gap comes first and the temperature second, both for the same side.
            const std::array<VPoint, 2> gap = ExtractRailGapPoints({side}, frame);
            ExpectSamePoint(gap[0], VZazorExtractor{side}.Extract(frame));
            ExpectSamePoint(gap[1], ExtractTemperaturePoint({side}, frame));
        }
        // The vertical acceleration, profile, horizontal acceleration and plan follow in this
        // order, which callers rely on by index.
        const std::array<VPoint, 4> jaggy = ExtractJaggyPoints(frame);
        ExpectSamePoint(jaggy[0], ExtractJaggyAccelerationVerticalPoint({}, frame));
        ExpectSamePoint(jaggy[1], ExtractJaggyProfilePoint({}, frame));
        ExpectSamePoint(jaggy[2], ExtractJaggyAccelerationHorizontalPoint({}, frame));
        ExpectSamePoint(jaggy[3], ExtractJaggyPlanPoint({}, frame));
    }
}

TEST_F(FrameExtractors, TheCorruptFlagAloneIsThatOfThePoint)
{
    // Valid and corrupt slots are mixed between the two rails, so the sides can give different
    // answers.
    Slot(PRM_PIT_LEFT, 3);
    Slot(PRM_PIT_RIGHT, 4, true);
    Slot(PRM_RICH_LEFT, 5, true);
    Slot(PRM_RICH_RIGHT, 6);
    Slot(PRM_LEVEL, 7);
    Slot(PRM_WIDTH, 1521, true);
    Slot(PRM_WIDTH_FRONT, 1519);
    // Each row switches channels off or picks another gauge, so that every extractor gives both answers.
    const std::vector<std::vector<std::pair<const wchar_t*, const wchar_t*>>> settings = {
        {},
        {{L"USE_PIT_LEFT", L"Нет"}, {L"USE_RICH_RIGHT", L"Нет"}, {L"USE_LEVEL", L"Нет"}},
        {{L"WIDTH_SOURCE", L"стандарт"}, {L"USE_RICH_LEFT", L"Нет"}},
        {{L"WIDTH_SOURCE", L"авто"}, {L"USE_WIDTH_FRONT", L"Нет"}},
    };
    for (const auto& row : settings)
    {
        // Undoes the previous row, so a gate it closed does not stay closed.
        VDetectOptions::Instance().SetDefaults();
        for (const auto& [key, value] : row)
            Set(key, value);
        for (std::int32_t side : {-1, 0, 1})
        {
            SCOPED_TRACE(testing::Message() << "side " << side << ", " << row.size() << " settings");
            // IsCorrupt skips building the point, so it has to repeat the same decisions about
            // gates, sides and sources. A change to Extract alone would show up here.
            EXPECT_EQ(VPitExtractor{side}.IsCorrupt(frame), VPitExtractor{side}.Extract(frame).corrupt != 0);
            EXPECT_EQ(VRichExtractor{side}.IsCorrupt(frame), VRichExtractor{side}.Extract(frame).corrupt != 0);
            EXPECT_EQ(VLevelExtractor{side}.IsCorrupt(frame), VLevelExtractor{side}.Extract(frame).corrupt != 0);
            EXPECT_EQ(VWidthExtractor{side}.IsCorrupt(frame), VWidthExtractor{side}.Extract(frame).corrupt != 0);
        }
    }
}

TEST(GpsDerivedTime, WrapsOverTheWeek)
{
    // The base time moves on by the GPS seconds passed since the first fix: 500.5 - 400 = 100.5,
    // and 1100.5 is cut to 1100.
    EXPECT_EQ(GpsDerivedTime(1000, 500.5, 400.0), 1100u);
    // GPS seconds restart at each week of 604800 s, so 10 - 604790 is negative and a week is
    // added: 20 s, giving 1020.
    EXPECT_EQ(GpsDerivedTime(1000, 10.0, 604790.0), 1020u);
}

} // namespace
