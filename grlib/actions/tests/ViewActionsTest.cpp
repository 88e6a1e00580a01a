// The viewing actions on a drawing: what the drawing shows after them, the scale choice, the sizes, the cursor
// layer and the map point of a ride.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/actions/VViewActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/actions/tests/ViewFixture.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VVectorData.h"


TEST(ViewActions, ArrowKeysMoveTheLineOnlyWhileTheMouseIsOverTheArea)
{
    ViewFixture fixture;
    fixture.Keyed(std::make_shared<VMoveOriginY>(fixture.axes, 1.0, L"Сдвинуть график вверх"), 315);
    fixture.Keyed(std::make_shared<VMoveOriginY>(fixture.axes, -1.0, L"Сдвинуть график вниз"), 317);
    // Zero at 50 % of 100 units: y 20 lies 20 units above it, at row 40 + 30.
    auto box = fixture.BlueInk();
    // Top and bottom are inclusive pixel rows, so the middle of the ink is (top + bottom + 1) / 2:
    // rows 69 and 70 give 70.
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, 70, 1);

    fixture.Press(315); // the mouse is not over the area yet
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 50);
    // (100, 100) lies inside the area, which spans 40 to 240 across and 40 to 140 down. The motion
    // event makes the area active, and from then on the keys take effect.
    fixture.MoveMouse(100, 100);
    for (int i = 0; i < 3; ++i)
        fixture.Press(315);
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 53);
    box = fixture.BlueInk();
    // The area is 100 units high, so one percent is one row: three presses take the zero position
    // from 50 to 53 and the line from row 70 to row 73.
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, 73, 1);
    fixture.Press(317);
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 52);
}

TEST(ViewActions, ZoomKeysChangeTheScalesAndWhereTheLineIsDrawn)
{
    ViewFixture fixture;
    // The X zoom takes a list of axes and the Y zoom a single one. The X keys work below before
    // any mouse movement, whereas the Y keys need the mouse over the area.
    std::vector<std::shared_ptr<VAxes>> all{fixture.axes};
    fixture.Keyed(std::make_shared<VZoomInXAction>(all, L"Уменьшить масштаб по оси X"), '+');
    fixture.Keyed(std::make_shared<VZoomOutXAction>(all, L"Увеличить масштаб по оси X"), '-');
    fixture.Keyed(std::make_shared<VZoomInYAction>(fixture.axes, L"Уменьшить масштаб по оси Y (Z)"), 'Z');
    fixture.Keyed(std::make_shared<VZoomOutYAction>(fixture.axes, L"Увеличить масштаб по оси Y (X)"), 'X');
    auto box = fixture.BlueInk();
    EXPECT_NEAR(box.right, 40 + 50, 2);

    fixture.Press('+');
    const double zoomedX = fixture.axes->GetScaleX();
    // The scale is data units per centimetre, so magnifying lowers it. With 40 device units per
    // centimetre, scale 40 draws one data unit as one device unit, and scale 20 would draw it as
    // two.
    EXPECT_LT(zoomedX, UNITS_PER_CM);
    box = fixture.BlueInk();
    EXPECT_NEAR(box.right, fixture.ColumnOf(50), 2);
    EXPECT_GT(box.right, 40 + 50 + 2) << "magnified: the line's end moves right";
    fixture.Press('-');
    // Compared without a tolerance: zooming out has to return to exactly the scale that zooming in
    // left.
    EXPECT_EQ(fixture.axes->GetScaleX(), UNITS_PER_CM);

    fixture.Press('Z'); // no mouse over the area: nothing
    EXPECT_EQ(fixture.axes->GetScaleY(), UNITS_PER_CM);
    fixture.MoveMouse(100, 100);
    fixture.Press('Z');
    EXPECT_LT(fixture.axes->GetScaleY(), UNITS_PER_CM);
    box = fixture.BlueInk();
    // RowOf() uses the scale now in force, so the check holds whatever the size of a zoom step is.
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, fixture.RowOf(20), 1);
    // The zero line is at row 90 and the line began around row 70, so magnifying must lift all its
    // ink above row 70.
    EXPECT_LT(box.bottom, 70) << "magnified: the line moves away from the zero line";
    fixture.Press('X');
    EXPECT_EQ(fixture.axes->GetScaleY(), UNITS_PER_CM);
}

TEST(ViewActions, ScaleFitsNeedARangeAndFitTheLineIntoTheArea)
{
    ViewFixture fixture;
    VAutoScaleAction automatic(fixture.axes, L"Автоматический масштаб");
    VDefaultScaleAction standard(fixture.axes, L"Масштаб по умолчанию");
    EXPECT_FALSE(automatic.IsEnabled()) << "a flat line gives no data range";
    EXPECT_FALSE(standard.IsEnabled()) << "no fixed range";
    // Both limits are needed for a fixed range, and the default-scale action becomes available
    // once they are set.
    fixture.axes->SetMinY(-100);
    fixture.axes->SetMaxY(100);
    ASSERT_TRUE(standard.IsEnabled());
    standard.Execute();
    // The range's middle 0 sits on the zero line at half height, both ends inside the area.
    EXPECT_EQ(fixture.axes->GetOriginY(), 0);
    // YToDevice() counts from the top of the area. Fitting 200 data units into 100 device units
    // takes at least 2 data units per device unit, a scale of 80 or more instead of 40.
    EXPECT_GE(fixture.axes->YToDevice(100), 0);
    EXPECT_LE(fixture.axes->YToDevice(-100), AREA_HEIGHT);
    const auto box = fixture.BlueInk();
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, fixture.RowOf(20), 1);
}

TEST(ViewActions, AnActionWhoseAxesHasGoneIsDisabledAndDoesNothing)
{
    auto area = std::make_shared<VArea>();
    auto axes = std::make_shared<VAxes>(area, std::make_shared<VDrawingDevice>());
    // Activated directly, since no drawing delivers mouse events here; without it the zoom would
    // be disabled for another reason than the one under test.
    area->SetActive(true);
    VZoomInYAction zoom(axes, L"");
    VMoveOriginY move(axes, 1, L"");
    EXPECT_TRUE(zoom.IsEnabled());
    // This drops the last owner of the axes. An action that owned them would keep them alive and
    // stay enabled, so the actions must hold them without ownership.
    axes.reset();
    EXPECT_FALSE(zoom.IsEnabled());
    EXPECT_FALSE(move.IsEnabled());
    // Executing an action whose axes are gone must return quietly, even when the caller did not
    // ask IsEnabled() first.
    zoom.Execute();
    move.Execute();
    // The braces make a list with one null axes, not an empty list; a null entry is refused at
    // construction.
    EXPECT_THROW(VZoomInXAction({nullptr}, L""), std::runtime_error);
}

TEST(ViewActions, TheScaleChoiceOffersTheListAndGivesTheChosenScaleToEveryAxes)
{
    auto device = std::make_shared<VDrawingDevice>();
    // Two axes show that a choice reaches all of them and not just the first.
    std::vector<std::shared_ptr<VAxes>> axes{std::make_shared<VAxes>(std::make_shared<VArea>(), device),
                                             std::make_shared<VAxes>(std::make_shared<VArea>(), device)};
    for (const auto& entry : axes)
    {
        entry->SetAvailableScalesX(VScaleList(L"1;2;5"));
        // The current scale 2 is what the dialog must find preselected.
        entry->SelectScaleX(2);
    }
    auto dialog = std::make_shared<VAnsweringSelectItemDialog>();
    VSetScaleX action(axes, VScaleList(L"1;2;5"), dialog, L"Масштаб по оси X");
    ASSERT_TRUE(action.IsEnabled());

    action.Execute(); // refused
    EXPECT_EQ(dialog->items, (std::vector<std::wstring>{L"1", L"2", L"5"}));
    EXPECT_EQ(dialog->preselected, L"2");
    EXPECT_EQ(dialog->captions.at(0), L"Выбор масштаба");
    EXPECT_EQ(dialog->messages.at(0), L"Масштаб (метров на сантиметр)");
    EXPECT_EQ(axes[1]->GetScaleX(), 2);

    // Index 2 is the text "5", which the action turns back into a number and selects on both axes.
    dialog->answer = 2;
    action.Execute();
    EXPECT_EQ(axes[0]->GetScaleX(), 5);
    EXPECT_EQ(axes[1]->GetScaleX(), 5);
    EXPECT_FALSE(VSetScaleX(axes, VScaleList(L"1/0/1"), dialog, L"").IsEnabled()) << "an empty list";

    // Scales are written with 17 significant digits and no trailing zeros, enough for a double to
    // survive the way to text and back: 0.1 shows its rounding, 2.5 stays short.
    EXPECT_EQ(ScaleToText(0.1), L"0.10000000000000001");
    EXPECT_EQ(ScaleToText(2.5), L"2.5");
}

TEST(ViewActions, FontSizeStepsChangeBothSizesForTheWholeProcess)
{
    // Both sizes are shared by the whole process, so the values found here are kept and put back
    // at the end; otherwise later tests would draw with changed sizes. The checks use EXPECT, so a
    // failed one does not skip the restoring.
    const double font = BASE_FONT_SIZE::Instance().GetValue();
    const double glyph = BASE_GLYPH_SIZE::Instance().GetValue();
    VChangeFontSize larger(0.025, L"Увеличить размер шрифта");
    VChangeFontSize smaller(-0.025, L"Уменьшить размер шрифта");
    larger.Execute();
    EXPECT_DOUBLE_EQ(BASE_FONT_SIZE::Instance().GetValue(), font + 0.025);
    EXPECT_DOUBLE_EQ(BASE_GLYPH_SIZE::Instance().GetValue(), glyph + 0.025);
    smaller.Execute();
    EXPECT_DOUBLE_EQ(BASE_FONT_SIZE::Instance().GetValue(), font);
    EXPECT_DOUBLE_EQ(BASE_GLYPH_SIZE::Instance().GetValue(), glyph);

    // Held down, the decrease stops at a millimetre; the increase then climbs from there.
    for (int i = 0; i < 40; ++i)
        smaller.Execute();
    // Forty steps of 0.025 add up to 1.0, enough to reach the minimum from the starting sizes.
    // Both sizes must end exactly on it and not a fraction of a step beside it.
    EXPECT_DOUBLE_EQ(BASE_FONT_SIZE::Instance().GetValue(), VChangeFontSize::MIN_SIZE);
    EXPECT_DOUBLE_EQ(BASE_GLYPH_SIZE::Instance().GetValue(), VChangeFontSize::MIN_SIZE);
    // Presses beyond the minimum are not remembered: the first increase already gives the minimum
    // plus 0.025.
    larger.Execute();
    EXPECT_DOUBLE_EQ(BASE_FONT_SIZE::Instance().GetValue(), VChangeFontSize::MIN_SIZE + 0.025);
    BASE_FONT_SIZE::Mutable().SetValue(font);
    BASE_GLYPH_SIZE::Mutable().SetValue(glyph);
}

TEST(ViewActions, TheCursorLayerToggleHidesAndShowsTheLayer)
{
    ViewFixture fixture;
    VSetLayerVisible toggle(fixture.drawing.GetLayer(L"Graph"), L"Показать/скрыть визир");
    const auto shown = fixture.BlueInk();
    toggle.Execute();
    // BlueInk() leaves right at -1 when it finds no blue pixel, so a negative value means that
    // nothing was drawn.
    EXPECT_LT(fixture.BlueInk().right, 0) << "hidden: nothing blue";
    toggle.Execute();
    EXPECT_EQ(fixture.BlueInk().right, shown.right);
    EXPECT_THROW(VSetLayerVisible(nullptr, L""), std::runtime_error);
}

TEST(ViewActions, TheMapShowsTheGpsPositionOfTheFrameUnderTheMouse)
{
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetKilometres(100, {1000});
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    auto dataSet = std::make_shared<VDataSet>();
    ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read));

    ViewFixture fixture;
    // 10 m of track per device unit: the area shows 0 to 2000 m.
    fixture.axes->SelectScaleX(400);
    auto mouse = std::make_shared<VMousePositionData>();
    // The position provider needs the motion events as well as the area does. Until the first one
    // arrives the action has no point to show and is disabled.
    fixture.drawing.AddEventHandler(EVENT_MOUSE_MOTION, mouse);
    auto web = std::make_shared<VRecordingWebView>();
    VGoToMapAction action(fixture.axes, dataSet, mouse, web);
    EXPECT_EQ(action.GetName(), L"Показать точку на карте");
    EXPECT_FALSE(action.IsEnabled());

    // Column 90 of the drawing is 50 units into the area, and 50 times 10 m is 500 m.
    fixture.MoveMouse(AREA_X + 50, 60); // 500 m
    ASSERT_TRUE(action.IsEnabled());
    action.Execute();
    ASSERT_EQ(web->addresses.size(), 1u);
    const std::uint64_t frame = dataSet->GetAbsCoord().FindIndex(500, VClamp::Off);
    ASSERT_NEAR(dataSet->GetAbsCoord().GetItem(frame), 500, ride.GetStep());
    // The ride keeps latitude and longitude in radians, while the address takes degrees.
    const double toDegrees = 180.0 / 3.141592653589793;
    EXPECT_EQ(web->addresses[0], MakeMapAddress(ride.Value(PRM_GPS_LATITUDE, frame) * toDegrees,
                                                ride.Value(PRM_GPS_LONGITUDE, frame) * toDegrees));
    // The expected address above comes from the same MakeMapAddress(), so that comparison cannot
    // reveal a wrong form of address; this one checks its beginning separately.
    EXPECT_EQ(web->addresses[0].rfind(L"https://www.openstreetmap.org/?mlat=", 0), 0u);

    fixture.MoveMouse(AREA_X + 150, 60); // 1500 m: past the ride's last frame
    // The action is enabled by a mouse position over the area, whether or not the ride reaches
    // that far; Execute() finds no frame there and opens nothing.
    ASSERT_TRUE(action.IsEnabled());
    action.Execute();
    EXPECT_EQ(web->addresses.size(), 1u) << "nothing opened beyond the ride";
    EXPECT_THROW(VGoToMapAction(fixture.axes, nullptr, mouse, web), std::runtime_error);
}
