// The curve bands and passports drawn on an image over the curve marking of a synthetic ride.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "baselib/types/VSpeeds.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/VCurveElements.h"
#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VCurvesInfo.h"
#include "grlib/providers/tests/MarkedRideFixture.h"

namespace
{
// The area 900 × 300 at (50, 50), 40 device units per cm, 25 m per cm from 1900 m: the ride's first curve (to
// the right, marks at 2000, 2060, 2360 and 2420 m, R 800, 90 mm) lies inside, the second (to the left, from
// 6300 m) far beyond. Data y 0 lies in the middle of the area.
constexpr int AX = 50;
constexpr int AY = 50;
constexpr double H = 300;

class CurveElements : public MarkedRide
{
protected:
    void SetUp() override
    {
        MarkedRide::SetUp();
        VCalcOptions::Instance().SetDefaults();
        source = std::make_shared<VCurvesInfo>(dataSet, false);
        ShowFrom(1900);
    }
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    void ShowFrom(double metres)
    {
        canvas.axes->SelectScaleX(25);
        canvas.axes->SelectScaleY(40);
        canvas.axes->SetOriginX(metres);
    }
    double X(double metres) const { return AX + canvas.axes->XToDevice(metres); }
    double Y(double value) const { return AY + canvas.axes->YToDevice(value); }
    void Render(VElement& element)
    {
        canvas.Clear();
        element.Render(canvas.Context());
    }
    // The inside of column k of the three equal columns that the passports give the first curve's spans.
    VInkBox ColumnInk(int k, double top, double bottom, VColour colour = 0) const
    {
        const double g = (X(2420) - X(2000)) / 3;
        return InkIn(X(2000) + k * g + 3, top, X(2000) + (k + 1) * g - 3, bottom, colour);
    }
    VInkBox InkIn(double left, double top, double right, double bottom, VColour colour = 0) const
    {
        return canvas.InkOf(colour, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                            static_cast<int>(bottom));
    }
    // The model gives the passenger speed only; none for VSpeed().
    void SetSpeeds(std::size_t curve, VSpeed passenger)
    {
        VSpeeds speeds;
        speeds.SetSpeed(PassengerCategory, passenger);
        Curves().GetItem(curve).SetSpeeds(speeds);
    }

    VTestCanvas canvas{1000, 400, AX, AY, 900, H, 40};
    std::shared_ptr<VCurvesInfo> source;
};
} // namespace

TEST_F(CurveElements, RefuseAMissingSourceOrAxes)
{
    EXPECT_THROW(VCurvesElement(nullptr, canvas.axes), std::runtime_error);
    EXPECT_THROW(VCurvesInfoElement(source, nullptr), std::runtime_error);
    EXPECT_THROW(VCurvesPassportElement(nullptr, canvas.axes), std::runtime_error);
    EXPECT_THROW(VLevelPassportElement(source, nullptr), std::runtime_error);
    EXPECT_THROW(VAnpPassportElement(nullptr, canvas.axes), std::runtime_error);
}

TEST_F(CurveElements, TheSourceAnswersTheFiguresOfTheCurveModel)
{
    EXPECT_EQ(source->GetCount(), 2u);
    EXPECT_TRUE(source->IsValid(0));
    EXPECT_EQ(source->GetOrientation(0), 1);
    EXPECT_EQ(source->GetOrientation(1), -1);
    EXPECT_NEAR(source->GetStart(0), 2000, 1e-6);
    EXPECT_NEAR(source->GetEnd(0), 2420, 1e-6);
    EXPECT_NEAR(source->GetElementStart(0, 0), 2000, 1e-6);
    EXPECT_NEAR(source->GetElementEnd(0, 0), 2420, 1e-6);
    EXPECT_EQ(source->GetRadiusCount(0), 1u);
    EXPECT_NEAR(source->GetRadius(0, 0), 800, 1e-6);
    EXPECT_NEAR(source->GetEntryLength(0, 0), 60, 1e-6);
    EXPECT_NEAR(source->GetCircleLength(0, 0), 300, 1e-6);
    EXPECT_NEAR(source->GetExitLength(0, 0), 60, 1e-6);
    EXPECT_NEAR(source->GetSpanLevel(0, 1), 90, 1e-6);
    EXPECT_TRUE(VCurvesInfo::IsCircle(1));
    EXPECT_FALSE(VCurvesInfo::IsCircle(2));
    // Without model speeds every category answers -1.
    SetSpeeds(0, VSpeed());
    EXPECT_EQ(source->GetModelSpeed(0, PassengerCategory), -1);
    SetSpeeds(0, 120);
    EXPECT_EQ(source->GetModelSpeed(0, PassengerCategory), 120);
    // The kilometres are 1000 m long from 0 m: 2000 m is metre 0 of a kilometre, 2420 m its metre 420.
    EXPECT_NEAR(source->GetElementEndMetre(0, 0), 420, 1e-3);
    // The mean of the level marks' sign-free elevation; a transition's ramp (90 mm over 60 m).
    EXPECT_NEAR(source->GetSpanRamp(0, 0), 1.5, 1e-9);
}

TEST_F(CurveElements, PlanSchematicStepsUpForARightCurveWithItsFigures)
{
    VCurvesElement element(source, canvas.axes);
    Render(element);
    const double b = AY + H / 2;
    // The base line on both sides of the curve, the step 90 % of half the height above it.
    EXPECT_TRUE(canvas.InkNear(X(1950), b));
    EXPECT_TRUE(canvas.InkNear(X(2440), b));
    EXPECT_TRUE(canvas.InkNear(X(2200), b - 135));
    EXPECT_FALSE(canvas.InkNear(X(2200), b + 135));
    // The trapezoid's top 5 units inside the step; its slopes a fifth of the part wide at most.
    EXPECT_TRUE(canvas.InkNear(X(2200), b - 130));
    // The three lines of figures centred on the base line in the middle of the part.
    const VInkBox texts = InkIn(X(2100), b - 40, X(2320), b + 40);
    ASSERT_FALSE(texts.Empty());
    EXPECT_NEAR(texts.CentreX(), X(2210), 4);
    EXPECT_LT(texts.top, b - 8);
    EXPECT_GE(texts.bottom, b + 12);
}

TEST_F(CurveElements, CurvesOutsideTheAreaLeaveTheBaseLineUnbroken)
{
    ShowFrom(2500);
    VCurvesElement element(source, canvas.axes);
    Render(element);
    const double b = AY + H / 2;
    for (const int x : {AX + 10, AX + 300, AX + 890})
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(canvas.InkNear(x, b));
    }
    EXPECT_TRUE(InkIn(AX, AY, AX + 899, b - 3).Empty());
    EXPECT_TRUE(InkIn(AX, b + 3, AX + 899, AY + H - 1).Empty());
}

TEST_F(CurveElements, NumberedBoxesStandBelowTheZeroLineForARightCurveAndAboveForALeftOne)
{
    VCurvesInfoElement element(source, canvas.axes);
    Render(element);
    const double z = Y(0);
    const VInkBox right = InkIn(X(2000) - 2, AY, X(2420) + 2, AY + H - 1);
    ASSERT_FALSE(right.Empty());
    EXPECT_NEAR(right.top, z, 1.5);
    EXPECT_NEAR(right.bottom, AY + H - 1, 1.5);
    EXPECT_FALSE(InkIn(X(2190), z + 4, X(2230), z + 20).Empty()); // "№ 1" under the zero line

    ShowFrom(6200);
    VCurvesInfoElement second(source, canvas.axes);
    Render(second);
    const VInkBox left = canvas.Ink();
    ASSERT_FALSE(left.Empty());
    EXPECT_NEAR(left.top, AY, 1.5);
    EXPECT_NEAR(left.bottom, z, 1.5);
}

TEST_F(CurveElements, PlanPassportShowsItsLinesAndOneBoxPerSpanAndTheOffsetRedOverItsLimit)
{
    VCurvesPassportElement element(source, canvas.axes);
    Render(element);

    const double z = Y(0);
    // Four lines in the upper two thirds of the band under the zero line, all black.
    const double band = AY + H - z;
    EXPECT_FALSE(InkIn(X(2000) + 2, z + 2, X(2420) - 2, z + band * 2 / 3 - 2, BLACK).Empty());
    // The largest offset of the ride's curve, about 19 cm, is above the limit of 15 cm.
    EXPECT_FALSE(canvas.InkOf(RED).Empty());
    // Three boxes of equal width in the lower third: separators at a third and two thirds of the curve.
    const double g = (X(2420) - X(2000)) / 3;
    const double row = z + band * 5 / 6;
    for (const double x : {X(2000) + g, X(2000) + 2 * g})
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(canvas.InkNear(x, row + 15));
    }

    // Within a wider limit the last line is black like the others.
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"MAX_PLAN_OFFSET").SetValue(L"20"));
    Render(element);
    EXPECT_TRUE(canvas.InkOf(RED).Empty());
}

TEST_F(CurveElements, LevelPassportListsSpeedsOnlyForCategoriesTheModelGives)
{
    SetSpeeds(0, VSpeed());
    VLevelPassportElement element(source, canvas.axes);
    Render(element);
    const double z = Y(0);
    // Without model speeds the circular part's column holds one line.
    const VInkBox without = ColumnInk(1, z + 2, AY + H - 4);
    ASSERT_FALSE(without.Empty());
    EXPECT_LT(without.bottom - z, 20);

    // A model speed of 250 km/h is above what R 800 with 90 mm permits: the speed line is red.
    SetSpeeds(0, 250);
    Render(element);
    const VInkBox with = ColumnInk(1, z + 2, AY + H - 4);
    EXPECT_GT(with.bottom - z, 20);
    EXPECT_FALSE(ColumnInk(1, z + 2, AY + H - 4, RED).Empty());
    // The transition columns list the ramp speed, the rate speed, the ramp line and the mismatch: five lines.
    const VInkBox transition = ColumnInk(0, z + 2, AY + H - 4);
    EXPECT_GT(transition.bottom - z, 52);
    EXPECT_FALSE(ColumnInk(2, z + 2, AY + H - 4).Empty());
}

TEST_F(CurveElements, AccelerationPassportWritesNothingWithoutModelSpeeds)
{
    SetSpeeds(0, VSpeed());
    VAnpPassportElement element(source, canvas.axes);
    Render(element);

    // Only the column outlines.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(ColumnInk(k, AY + 3, AY + H - 4).Empty());

    // One line a column from the top: the acceleration on the circular part, its rate on the transitions.
    SetSpeeds(0, 120);
    Render(element);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        const VInkBox line = ColumnInk(k, AY + 3, AY + H - 4);
        ASSERT_FALSE(line.Empty());
        EXPECT_LT(line.bottom, AY + 20);
    }
}

TEST_F(CurveElements, ANumberedBoxMatchesItsReferencePicture)
{
    VCurvesInfoElement element(source, canvas.axes);
    Render(element);
    const double e = X(2000) - AX;
    const double f = X(2420) - AX;
    const double z = Y(0) - AY;
    const auto reference =
        DrawReference(1000, 400,
                      [&](cairo_t* context)
                      {
                          cairo_translate(context, AX, AY);
                          cairo_rectangle(context, 0, 0, 900, H);
                          cairo_clip(context);
                          cairo_set_line_width(context, 1);
                          cairo_rectangle(context, e, z, f - e, H - z);
                          cairo_stroke(context);
                          SetFont(context, GetFontArial(), 10);
                          cairo_text_extents_t extents;
                          TextExtents(context, L"№ 1", &extents);
                          cairo_move_to(context, (e + f) / 2 - extents.width / 2, z + 4 + extents.height);
                          ShowText(context, L"№ 1");
                      });
    EXPECT_LE(canvas.CountDifferences(*reference), 4);
}
