/*
 * Checks the height profile that is integrated from the gradient or the pitch and then fitted to
 * known heights. The options choose the source and the corrections: satellite altitudes, passport
 * GNSS marks or reference marks, with a status text naming the one applied. The fixture offers a
 * constant gradient and helpers that fill the other inputs, and each test switches on just what it
 * needs before calling Build. Options live in a shared instance, so they are reset around each
 * test.
 */
#include "calclib/profile/VProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VCalcOptions.h"

namespace
{

// A ride of n points 1 m apart from 0 m, and the series of the profile's inputs.
class Profile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VCalcOptions::Instance().SetDefaults();
        // The height corrections start switched off, so a plain build starts from zero height.
        for (const wchar_t* key : {L"USE_GPS_ALTITUDE", L"USE_GNSS_ALTITUDE", L"USE_PROFILE_REFERENCE_POINTS"})
            Option(key, L"Нет");
        coords.Create(101, 0, 0.0);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            coords.GetItem(i) = static_cast<double>(i);
        // Ten per mille is 1 cm per metre, so the uncorrected height in centimetres equals the
        // coordinate in metres.
        Fill(gradient, [](double) { return 10.0; });
    }
    // Keeps the changed options from reaching tests that run later in the same process.
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    static void Option(const wchar_t* key, const wchar_t* value)
    {
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(value));
    }
    template <class P> void Fill(P& p, const std::function<double(double)>& f)
    {
        // The size comes from coords, which must therefore be created first. The function receives
        // the coordinate, and its result is cast to the element type, float for parameters and
        // double for gps.
        p.Create(coords.GetCount(), 0, 0);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            p.GetItem(i) = static_cast<typename std::remove_reference_t<decltype(p.GetItem(0))>>(f(coords.GetItem(i)));
    }
    void AddReferenceMark(double x, float height)
    {
        // The mark height is in centimetres, like the profile.
        VAprinfoProfLabel mark;
        mark.coord = x;
        mark.value = height;
        aprinfo.profList.Add(mark);
    }
    void AddGnssMark(double x, double altitude)
    {
        // The altitude is in metres, so a mark of 120.5 stands for a profile height of 12050.
        VAprinfoGNSSLabel mark;
        mark.coord = x;
        mark.altitude = altitude;
        aprinfo.gnssList.Add(mark);
    }
    bool Build(double direction = 1)
    {
        return profile.Build(gradient, coords, aprinfo, gps, pitch, level, direction);
    }

    VAbsCoordData coords;
    VParameter gradient;
    VParameter pitch;
    VParameter level;
    VTemplateParameter<double> gps;
    VAprinfo aprinfo;
    VProfile profile;
};

TEST_F(Profile, TenPerMilleOverHundredMetresRisesHundredCentimetresFromZero)
{
    ASSERT_TRUE(Build());
    EXPECT_TRUE(profile.loaded);
    EXPECT_EQ(profile.GetItem(0), 0.0f);
    EXPECT_NEAR(profile.GetItem(50), 50.0, 1e-4);
    EXPECT_NEAR(profile.GetItem(100), 100.0, 1e-4);
    EXPECT_EQ(profile.GetText(), L"Профиль не привязан к опорным точкам.");
}

TEST_F(Profile, TrapezoidOfTheGradientBetweenPoints)
{
    Fill(gradient, [](double x) { return x < 50 ? 0.0 : 20.0; });
    ASSERT_TRUE(Build());
    // The step from 49 to 50 m takes the mean of 0 and 20 per mille over 1 m: 10 mm.
    EXPECT_NEAR(profile.GetItem(50), 1.0, 1e-5);
    // After the step the profile climbs 2 cm per metre, so 50 m add 100 cm to the first
    // centimetre.
    EXPECT_NEAR(profile.GetItem(100), 1.0 + 50 * 2.0, 1e-4);
}

TEST_F(Profile, MissingInputsFailWithTheStatusText)
{
    VParameter none;
    // The pitch is missing too, so no other source can stand in for the gradient.
    EXPECT_FALSE(profile.Build(none, coords, aprinfo, gps, none, level, 1));
    EXPECT_EQ(profile.message, L"Необходимый параметр не загружен");
    EXPECT_FALSE(profile.loaded);
    VAbsCoordData noCoords;
    EXPECT_FALSE(profile.Build(gradient, noCoords, aprinfo, gps, pitch, level, 1));
    EXPECT_FALSE(profile.loaded);
}

TEST_F(Profile, PitchIsUsedWhenAskedAndThereElseTheGradient)
{
    Option(L"USE_TANGAGE", L"Да");
    // The option only prefers the pitch; while that series is empty the build falls back to the
    // gradient.
    ASSERT_TRUE(Build());
    EXPECT_NEAR(profile.GetItem(100), 100.0, 1e-4) << "no pitch: the gradient";

    Fill(pitch, [](double) { return 0.01; });
    VProfile fromPitch;
    ASSERT_TRUE(fromPitch.Build(gradient, coords, aprinfo, gps, pitch, level, 1));
    // The pitch is an angle in radians whose sine is the rise per metre. The gain is about 99.9983
    // cm against 100 from the gradient, a gap just wide enough for the 1e-3 tolerance to tell the
    // sources apart.
    EXPECT_NEAR(fromPitch.GetItem(100), 100 * std::sin(0.01f) * 100, 1e-3);
}

TEST_F(Profile, TheDirectionFactorTurnsThePitchProfileOnly)
{
    // The gradient is measured along the track already; the pitch is the car's own and turns with it.
    Fill(pitch, [](double) { return 0.01; });
    const double pitchGain = 100 * std::sin(0.01f) * 100;
    struct Case
    {
        const wchar_t* usePitch;
        double direction;
        double gain; // cm at 100 m
    };
    const std::vector<Case> cases{{L"Нет", 1, 100}, {L"Нет", -1, 100}, {L"Да", 1, pitchGain}, {L"Да", -1, -pitchGain}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.usePitch << " " << c.direction);
        Option(L"USE_TANGAGE", c.usePitch);
        // A new object for each case, so no earlier result is carried over.
        VProfile built;
        ASSERT_TRUE(built.Build(gradient, coords, aprinfo, gps, pitch, level, c.direction));
        EXPECT_NEAR(built.GetItem(100), c.gain, 1e-3);
    }
}

TEST_F(Profile, GpsCorrectionBringsTheProfileOntoTheAltitudes)
{
    Option(L"USE_GPS_ALTITUDE", L"Да");
    // The altitude rises 0.1 cm per metre while the gradient gives 1 cm, so a mere shift could not
    // match at the three points; at 40 m the height must be 15004 cm.
    Fill(gps, [](double x) { return 150.0 + x / 1000; });
    ASSERT_TRUE(Build());
    for (std::uint64_t i : {0, 40, 100})
        EXPECT_NEAR(profile.GetItem(i), (150.0 + i / 1000.0) * 100, 1e-2);
    EXPECT_EQ(profile.GetText(), L"Профиль рассчитан с учетом данных GPS.");
}

TEST_F(Profile, ReferenceMarksComeLastAndNameTheCorrection)
{
    Option(L"USE_GPS_ALTITUDE", L"Да");
    Option(L"USE_PROFILE_REFERENCE_POINTS", L"Да");
    // Satellite data alone would put the profile at 15000 cm. Reaching 500 at the marks shows that
    // they have the final say.
    Fill(gps, [](double) { return 150.0; });
    AddReferenceMark(20, 500);
    AddReferenceMark(80, 500);
    ASSERT_TRUE(Build());
    EXPECT_NEAR(profile.GetItem(20), 500.0, 1e-3);
    EXPECT_NEAR(profile.GetItem(80), 500.0, 1e-3);
    EXPECT_EQ(profile.GetText(), L"Профиль рассчитан с учетом опорных отметок.");
}

TEST_F(Profile, BoundProfilePassesThroughEveryReferenceMark)
{
    Option(L"USE_PROFILE_REFERENCE_POINTS", L"Да");
    Option(L"BIND_PROFILE", L"Да");
    // The marks are out of order and need corrections of 90, 370 and 220 cm at 10, 50 and 80 m. No
    // single shift and tilt gives these, so the profile has to be bound piece by piece.
    AddReferenceMark(80, 300);
    AddReferenceMark(10, 100);
    AddReferenceMark(50, 420);
    AddReferenceMark(50, 420); // a repeated mark is taken once
    ASSERT_TRUE(Build());
    EXPECT_NEAR(profile.GetItem(10), 100.0, 1e-3);
    EXPECT_NEAR(profile.GetItem(50), 420.0, 1e-3);
    EXPECT_NEAR(profile.GetItem(80), 300.0, 1e-3);
    EXPECT_EQ(profile.GetText(), L"Профиль рассчитан с учетом опорных отметок.");
}

TEST_F(Profile, OneGnssMarkShiftsTheProfileOntoItsAltitude)
{
    Option(L"USE_GNSS_ALTITUDE", L"Да");
    AddGnssMark(30, 120.5);
    // A single mark fixes only an offset, here 12050 - 30 = 12020 cm for the whole profile.
    ASSERT_TRUE(Build());
    EXPECT_NEAR(profile.GetItem(30), 12050.0, 1e-2);
    EXPECT_NEAR(profile.GetItem(100) - profile.GetItem(30), 70.0, 1e-2) << "the gradient is kept";
    EXPECT_EQ(profile.GetText(), L"Профиль рассчитан с учетом данных ГНСС из БПД.");
}

TEST_F(Profile, LowerRailProfileDropsByHalfTheCrossLevel)
{
    Option(L"PROFILE_TYPE", L"по нижней нити");
    // A cross level of -40 mm at one point lowers the profile there by 20 mm, which is 2 cm; the
    // next point keeps its height.
    Fill(level, [](double x) { return x == 40 ? -40.0 : 0.0; });
    ASSERT_TRUE(Build());
    EXPECT_NEAR(profile.GetItem(40), 40.0 - 2.0, 1e-4);
    EXPECT_NEAR(profile.GetItem(41), 41.0, 1e-4);
}

} // namespace
