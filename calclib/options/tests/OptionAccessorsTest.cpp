/*
 * Checks how the typed accessors of the calculation and detection option sets turn stored option
 * texts into numbers, yes/no answers and choices. The tests work on sets of their own: they start
 * from the values of a fresh set and change options by key through GetVar and SetValue. DetectWith
 * builds such a changed set for the table-driven tests, which compare the accessor answers with an
 * expected row. The process-wide instances and option files stay out of it, so the tests need no
 * order among themselves.
 */
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const wchar_t*, const wchar_t*>>;

// Applies the settings in order to a fresh set, so options that are not listed keep their
// defaults. A value that SetValue does not accept fails the test here, yet the set is still
// returned, because EXPECT_TRUE does not stop the function.
VDetectOptions DetectWith(const Settings& settings)
{
    VDetectOptions options;
    for (const auto& [key, value] : settings)
    {
        EXPECT_TRUE(options.GetVar(key).SetValue(value));
    }
    return options;
}
} // namespace

TEST(CalcOptionAccessors, ReadTheNumericLimits)
{
    VCalcOptions options;
    EXPECT_EQ(5.0, options.GetMaxDiffWidth());
    options.GetVar(L"MAX_DIFF_WIDTH").SetValue(L"0");
    EXPECT_EQ(0.0, options.GetMaxDiffWidth());
    options.GetVar(L"MAX_DIFF_WIDTH").SetValue(L"10");
    EXPECT_EQ(10.0, options.GetMaxDiffWidth());
    // 0 and 10 are both taken, 11 is past the upper end. The answer is then the default 5, not the
    // 10 set just before.
    options.GetVar(L"MAX_DIFF_WIDTH").SetValue(L"11");
    EXPECT_EQ(5.0, options.GetMaxDiffWidth());

    EXPECT_EQ(20.0, options.GetCurveAngleLimit(VCurveAngleBound::Lower));
    EXPECT_EQ(40.0, options.GetCurveAngleLimit(VCurveAngleBound::Upper));
    // Text that is no number is handled differently from a number out of range: the accessor
    // throws instead of falling back to the default 20.
    options.GetVar(L"MIN_CURVE_ANGLE").SetValue(L"тридцать");
    EXPECT_THROW(options.GetCurveAngleLimit(VCurveAngleBound::Lower), std::runtime_error);
}

TEST(DetectOptionAccessors, TellTheInstruction)
{
    VDetectOptions options;
    EXPECT_TRUE(options.IsInstruction436());
    EXPECT_FALSE(options.IsInstructionCP617());
    options.GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    EXPECT_FALSE(options.IsInstruction436());
    EXPECT_TRUE(options.IsInstructionCP617());
}

TEST(DetectOptionAccessors, ChannelSwitchesFollowTheirOptions)
{
    using Accessor = bool (VDetectOptions::*)() const;
    const std::vector<std::pair<const wchar_t*, Accessor>> switches = {
        {L"USE_BUTT_STRAP_LEFT", &VDetectOptions::UseButtStrapLeft},
        {L"USE_BUTT_STRAP_RIGHT", &VDetectOptions::UseButtStrapRight},
        {L"USE_CURV", &VDetectOptions::UseCurv},
        {L"USE_LEVEL", &VDetectOptions::UseLevel},
        {L"USE_MAG_ZAZOR_LEFT", &VDetectOptions::UseMagZazorLeft},
        {L"USE_MAG_ZAZOR_RIGHT", &VDetectOptions::UseMagZazorRight},
        {L"USE_PIT_LEFT", &VDetectOptions::UsePitLeft},
        {L"USE_PIT_RIGHT", &VDetectOptions::UsePitRight},
        {L"USE_RICH_LEFT", &VDetectOptions::UseRichLeft},
        {L"USE_RICH_RIGHT", &VDetectOptions::UseRichRight},
        {L"USE_TEMP_LEFT", &VDetectOptions::UseTempLeft},
        {L"USE_TEMP_RIGHT", &VDetectOptions::UseTempRight},
        {L"USE_ZAZOR_LEFT", &VDetectOptions::UseZazorLeft},
        {L"USE_ZAZOR_RIGHT", &VDetectOptions::UseZazorRight},
    };
    // A new set for each switch keeps the one turned off in an earlier pass from showing up in the
    // next.
    for (const auto& [key, accessor] : switches)
    {
        VDetectOptions options;
        EXPECT_TRUE((options.*accessor)());
        options.GetVar(key).SetValue(L"Нет");
        EXPECT_FALSE((options.*accessor)());
        // Only this switch changed: the others still answer yes.
        for (const auto& other : switches)
        {
            // The key is wrapped in std::wstring so that the texts are compared and not the two
            // pointers. For USE_CURV the expected answer is false in its own row and true in the
            // other rows.
            EXPECT_EQ(other.first != std::wstring(key), (options.*other.second)());
        }
    }
}

// The source picks which switches count, and switches of other sources are ignored. The automatic
// source needs front and back together: with front on and back off the answer is no, and turning
// on USE_WIDTH and USE_WIDTH_PPR does not make up for a missing front.
TEST(DetectOptionAccessors, WidthNeedsTheSwitchOfItsSource)
{
    struct Case
    {
        const char* name;
        Settings settings;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"defaults: auto with front and back", {}, true},
        {"auto with front only",
         {{L"WIDTH_SOURCE", L"авто"}, {L"USE_WIDTH_FRONT", L"Да"}, {L"USE_WIDTH_BACK", L"Нет"}},
         false},
        {"auto ignores standard and PPR",
         {{L"USE_WIDTH_FRONT", L"Нет"}, {L"USE_WIDTH", L"Да"}, {L"USE_WIDTH_PPR", L"Да"}},
         false},
        {"front source, front switch off", {{L"WIDTH_SOURCE", L"спереди"}, {L"USE_WIDTH_FRONT", L"Нет"}}, false},
        {"front source, front switch on", {{L"WIDTH_SOURCE", L"спереди"}, {L"USE_WIDTH", L"Нет"}}, true},
        {"back source", {{L"WIDTH_SOURCE", L"сзади"}, {L"USE_WIDTH_FRONT", L"Нет"}}, true},
        {"standard source", {{L"WIDTH_SOURCE", L"стандарт"}, {L"USE_WIDTH", L"Нет"}}, false},
        {"PPR source", {{L"WIDTH_SOURCE", L"ППР"}}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DetectWith(c.settings).UseWidth());
    }
}

TEST(DetectOptionAccessors, WearNeedsTheSwitchOfItsSource)
{
    // With the default source the left side follows USE_WEAR_INT_LEFT_PPR, so USE_WEAR_LEFT_PPR
    // being on does not help. The right side was not touched and stays on.
    const VDetectOptions workingFace = DetectWith({{L"USE_WEAR_LEFT_PPR", L"Да"}, {L"USE_WEAR_INT_LEFT_PPR", L"Нет"}});
    EXPECT_FALSE(workingFace.UseWearLeft());
    EXPECT_TRUE(workingFace.UseWearRight());
    // Once the source is ППР, the switches without INT decide, again separately for each rail
    // side.
    const VDetectOptions ppr = DetectWith({{L"WEAR_SOURCE", L"ППР"}, {L"USE_WEAR_RIGHT_PPR", L"Нет"}});
    EXPECT_TRUE(ppr.UseWearLeft());
    EXPECT_FALSE(ppr.UseWearRight());
}

TEST(DetectOptionAccessors, PassportChoices)
{
    struct Case
    {
        const wchar_t* passport;
        std::vector<bool> expected; // use, auto, ВЕЛТА, ЕКАСУИ, ДИ
    };
    const std::vector<Case> cases = {
        {L"автоматический выбор", {true, true, false, false, false}},
        {L"кривые ВЕЛТА", {true, false, true, false, false}},
        {L"кривые ЕКАСУИ", {true, false, false, true, false}},
        {L"кривые ДИ", {true, false, false, false, true}},
        {L"нет", {false, false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        const VDetectOptions options = DetectWith({{L"PASSPORT", c.passport}});
        // Comparing the five answers as one row also proves that a choice does not answer yes to a
        // neighbour's question, and a failure prints the whole row.
        EXPECT_EQ(c.expected,
                  (std::vector<bool>{options.UsePassport(), options.IsPassportAuto(), options.IsPassportVelta(),
                                     options.IsPassportEkasui(), options.IsPassportDI()}));
    }
}

TEST(DetectOptionAccessors, CoordinateCorrectionIsOnForAnythingButNo)
{
    VDetectOptions options;
    // Unlike the channel switches, both corrections are off in a fresh set, so the test has to
    // turn them on.
    EXPECT_FALSE(options.UseGpsCoordinateCorrection());
    EXPECT_FALSE(options.UseRfidCoordinateCorrection());
    options.GetVar(L"COORDINATES_CORRECTION_GPS").SetValue(L"Да");
    options.GetVar(L"COORDINATES_CORRECTION_RFID").SetValue(L"Да");
    EXPECT_TRUE(options.UseGpsCoordinateCorrection());
    EXPECT_TRUE(options.UseRfidCoordinateCorrection());
}

TEST(DetectOptionAccessors, SheetScalesBySheetChoice)
{
    struct Case
    {
        const wchar_t* scale;
        std::vector<double> expected; // x, fine y, coarse y
    };
    // The third scale mixes the other two: it has the x of the first, 40, with the y pair of the
    // second, 10 and 20.
    const std::vector<Case> cases = {
        {L"основной", {40, 20, 40}},
        {L"дополнительный 1", {20, 10, 20}},
        {L"дополнительный 2", {40, 10, 20}},
    };
    for (const auto& c : cases)
    {
        const VDetectOptions options = DetectWith({{L"SCALE", c.scale}});
        EXPECT_EQ(c.expected, (std::vector<double>{options.GetSheetScaleX(), options.GetSheetScaleFineY(),
                                                   options.GetSheetScaleCoarseY()}));
    }
}

TEST(DetectOptionAccessors, SetWithoutTheKeyRaisesTheLookupError)
{
    VDetectOptions empty;
    // Assigning through the base reference replaces just the VOptionSet part and leaves a
    // VDetectOptions without its options. A plain assignment of a VDetectOptions would bring the
    // defaults along. The accessor must then throw rather than answer no.
    VOptionSet& base = empty;
    base = VOptionSet();
    EXPECT_THROW(empty.IsInstruction436(), std::runtime_error);
}

TEST(DetectOptionAccessors, ReadTheExpressThresholds)
{
    VDetectOptions options;
    EXPECT_EQ(1510.0f, options.GetExpressNarrowThreshold());
    EXPECT_EQ(18.0f, options.GetExpressWearThreshold());
    EXPECT_EQ(1548.0f, options.GetExpressWidenThreshold());
    EXPECT_EQ(26.0f, options.GetExpressZazorThreshold());
    // The whole set is replaced after its thresholds were already read once, so an accessor that
    // went on returning its earlier reading would fail here.
    options = DetectWith({{L"EXPRESS_WIDEN_THRESHOLD", L"1550.5"}, {L"EXPRESS_ZAZOR_THRESHOLD", L"24"}});
    EXPECT_EQ(1550.5f, options.GetExpressWidenThreshold());
    EXPECT_EQ(24.0f, options.GetExpressZazorThreshold());
    // SetValue accepts the decimal comma, and the error comes only when the number is read. The
    // leading 18 must not be taken as the value, which would look right because it equals the
    // default.
    options = DetectWith({{L"EXPRESS_WEAR_THRESHOLD", L"18,0"}});
    EXPECT_THROW(options.GetExpressWearThreshold(), std::runtime_error);
}
