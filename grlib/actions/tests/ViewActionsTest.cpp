// The viewing actions on a drawing: what the drawing shows after them, the scale choice, the sizes, the cursor
// layer and the map point of a ride.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/actions/VViewActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VVectorData.h"

namespace
{
constexpr double UNITS_PER_CM = 40;
constexpr int AREA_X = 40;
constexpr int AREA_Y = 40;
constexpr int AREA_WIDTH = 200;
constexpr int AREA_HEIGHT = 100;

// A 280 x 180 drawing at 40 units per cm with one framed area at (40, 40), 200 x 100, that follows the mouse,
// and a blue line 0.5 mm wide from (0, 20) to (50, 20) in data units; at the scales of 40 per cm one data unit
// is one device unit.
struct ViewFixture
{
    ViewFixture()
    {
        drawing.SetResolution(UNITS_PER_CM * 2.54, UNITS_PER_CM * 2.54);
        drawing.SetSize(280, 180);
        drawing.AddLayer(L"Graph");
        area->SetPosition(AREA_X, AREA_Y);
        area->SetSize(AREA_WIDTH, AREA_HEIGHT);
        drawing.AddEventHandler(EVENT_MOUSE_MOTION, area);
        axes->SelectScaleX(UNITS_PER_CM);
        axes->SelectScaleY(UNITS_PER_CM);
        auto line = std::make_shared<VVectorData>();
        line->AddPoint(0, 20, 0);
        line->AddPoint(50, 20, 0);
        axes->AddDataProvider(line);
        drawing.GetLayer(L"Graph")->AddElement(
            std::make_shared<VLineGraph>(line, axes, 0x0000ffff, 0x0000ffff, 0.5, CLIP_AREA, VDash{}, VDash{}));
    }

    void Keyed(const std::shared_ptr<VAction>& action, std::int32_t key)
    {
        action->AddKey(VKeyCombination{key});
        drawing.AddEventHandler(EVENT_KEY_DOWN, action);
    }
    void Press(std::int32_t key)
    {
        VKeyEvent event(EVENT_KEY_DOWN, VKeyCombination{key});
        drawing.ProcessEvent(event);
    }
    void MoveMouse(double x, double y)
    {
        VMouseEvent event(EVENT_MOUSE_MOTION, x, y);
        drawing.ProcessEvent(event);
    }
    // The box of the blue pixels of the rendered drawing, in image coordinates; right < left when there are
    // none.
    struct Box
    {
        int left = 1 << 20;
        int top = 1 << 20;
        int right = -1;
        int bottom = -1;
    };
    Box BlueInk()
    {
        const VImageBuffer image = drawing.RenderImage();
        Box box;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                const unsigned char* p = image.GetData() + (y * image.GetWidth() + x) * 3;
                if (p[0] < 64 && p[1] < 64 && p[2] > 192)
                {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        return box;
    }
    // The image row of data y, the image column of data x.
    double RowOf(double y) const { return AREA_Y + axes->YToDevice(y); }
    double ColumnOf(double x) const { return AREA_X + axes->XToDevice(x); }

    VDrawing drawing;
    std::shared_ptr<VArea> area = std::make_shared<VArea>();
    std::shared_ptr<VAxes> axes = std::make_shared<VAxes>(area, drawing.GetDevice());
};
} // namespace

TEST(ViewActions, ArrowKeysMoveTheLineOnlyWhileTheMouseIsOverTheArea)
{
    ViewFixture fixture;
    fixture.Keyed(std::make_shared<VMoveOriginY>(fixture.axes, 1.0, L"Сдвинуть график вверх"), 315);
    fixture.Keyed(std::make_shared<VMoveOriginY>(fixture.axes, -1.0, L"Сдвинуть график вниз"), 317);
    // Zero at 50 % of 100 units: y 20 lies 20 units above it, at row 40 + 30.
    auto box = fixture.BlueInk();
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, 70, 1);

    fixture.Press(315); // the mouse is not over the area yet
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 50);
    fixture.MoveMouse(100, 100);
    for (int i = 0; i < 3; ++i)
        fixture.Press(315);
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 53);
    box = fixture.BlueInk();
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, 73, 1);
    fixture.Press(317);
    EXPECT_EQ(fixture.axes->GetZeroPositionY(), 52);
}

TEST(ViewActions, ZoomKeysChangeTheScalesAndWhereTheLineIsDrawn)
{
    ViewFixture fixture;
    std::vector<std::shared_ptr<VAxes>> all{fixture.axes};
    fixture.Keyed(std::make_shared<VZoomInXAction>(all, L"Уменьшить масштаб по оси X"), '+');
    fixture.Keyed(std::make_shared<VZoomOutXAction>(all, L"Увеличить масштаб по оси X"), '-');
    fixture.Keyed(std::make_shared<VZoomInYAction>(fixture.axes, L"Уменьшить масштаб по оси Y (Z)"), 'Z');
    fixture.Keyed(std::make_shared<VZoomOutYAction>(fixture.axes, L"Увеличить масштаб по оси Y (X)"), 'X');
    auto box = fixture.BlueInk();
    EXPECT_NEAR(box.right, 40 + 50, 2);

    fixture.Press('+');
    const double zoomedX = fixture.axes->GetScaleX();
    EXPECT_LT(zoomedX, UNITS_PER_CM);
    box = fixture.BlueInk();
    EXPECT_NEAR(box.right, fixture.ColumnOf(50), 2);
    EXPECT_GT(box.right, 40 + 50 + 2) << "magnified: the line's end moves right";
    fixture.Press('-');
    EXPECT_EQ(fixture.axes->GetScaleX(), UNITS_PER_CM);

    fixture.Press('Z'); // no mouse over the area: nothing
    EXPECT_EQ(fixture.axes->GetScaleY(), UNITS_PER_CM);
    fixture.MoveMouse(100, 100);
    fixture.Press('Z');
    EXPECT_LT(fixture.axes->GetScaleY(), UNITS_PER_CM);
    box = fixture.BlueInk();
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, fixture.RowOf(20), 1);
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
    fixture.axes->SetMinY(-100);
    fixture.axes->SetMaxY(100);
    ASSERT_TRUE(standard.IsEnabled());
    standard.Execute();
    // The range's middle 0 sits on the zero line at half height, both ends inside the area.
    EXPECT_EQ(fixture.axes->GetOriginY(), 0);
    EXPECT_GE(fixture.axes->YToDevice(100), 0);
    EXPECT_LE(fixture.axes->YToDevice(-100), AREA_HEIGHT);
    const auto box = fixture.BlueInk();
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, fixture.RowOf(20), 1);
}

TEST(ViewActions, AnActionWhoseAxesHasGoneIsDisabledAndDoesNothing)
{
    auto area = std::make_shared<VArea>();
    auto axes = std::make_shared<VAxes>(area, std::make_shared<VDrawingDevice>());
    area->SetActive(true);
    VZoomInYAction zoom(axes, L"");
    VMoveOriginY move(axes, 1, L"");
    EXPECT_TRUE(zoom.IsEnabled());
    axes.reset();
    EXPECT_FALSE(zoom.IsEnabled());
    EXPECT_FALSE(move.IsEnabled());
    zoom.Execute();
    move.Execute();
    EXPECT_THROW(VZoomInXAction({nullptr}, L""), std::runtime_error);
}

TEST(ViewActions, TheScaleChoiceOffersTheListAndGivesTheChosenScaleToEveryAxes)
{
    auto device = std::make_shared<VDrawingDevice>();
    std::vector<std::shared_ptr<VAxes>> axes{std::make_shared<VAxes>(std::make_shared<VArea>(), device),
                                             std::make_shared<VAxes>(std::make_shared<VArea>(), device)};
    for (const auto& entry : axes)
    {
        entry->SetAvailableScalesX(VScaleList(L"1;2;5"));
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

    dialog->answer = 2;
    action.Execute();
    EXPECT_EQ(axes[0]->GetScaleX(), 5);
    EXPECT_EQ(axes[1]->GetScaleX(), 5);
    EXPECT_FALSE(VSetScaleX(axes, VScaleList(L"1/0/1"), dialog, L"").IsEnabled()) << "an empty list";

    EXPECT_EQ(ScaleToText(0.1), L"0.10000000000000001");
    EXPECT_EQ(ScaleToText(2.5), L"2.5");
}

TEST(ViewActions, FontSizeStepsChangeBothSizesForTheWholeProcess)
{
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
}

TEST(ViewActions, TheCursorLayerToggleHidesAndShowsTheLayer)
{
    ViewFixture fixture;
    VSetLayerVisible toggle(fixture.drawing.GetLayer(L"Graph"), L"Показать/скрыть визир");
    const auto shown = fixture.BlueInk();
    toggle.Execute();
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
    const auto path = folder.Path() / "ride.c4f";
    ride.Write(path);
    auto dataSet = std::make_shared<VDataSet>();
    ASSERT_TRUE(dataSet->Open(path.wstring(), VFileOpenMode::Read));

    ViewFixture fixture;
    // 10 m of track per device unit: the area shows 0 to 2000 m.
    fixture.axes->SelectScaleX(400);
    auto mouse = std::make_shared<VMousePositionData>();
    fixture.drawing.AddEventHandler(EVENT_MOUSE_MOTION, mouse);
    auto web = std::make_shared<VRecordingWebView>();
    VGoToMapAction action(fixture.axes, dataSet, mouse, web);
    EXPECT_EQ(action.GetName(), L"Показать точку на карте");
    EXPECT_FALSE(action.IsEnabled());

    fixture.MoveMouse(AREA_X + 50, 60); // 500 m
    ASSERT_TRUE(action.IsEnabled());
    action.Execute();
    ASSERT_EQ(web->addresses.size(), 1u);
    const std::uint64_t frame = dataSet->GetAbsCoord().FindIndex(500, VClamp::Off);
    ASSERT_NEAR(dataSet->GetAbsCoord().GetItem(frame), 500, ride.GetStep());
    const double toDegrees = 180.0 / 3.141592653589793;
    EXPECT_EQ(web->addresses[0], MakeMapAddress(ride.Value(PRM_GPS_LATITUDE, frame) * toDegrees,
                                                ride.Value(PRM_GPS_LONGITUDE, frame) * toDegrees));
    EXPECT_EQ(web->addresses[0].rfind(L"https://www.openstreetmap.org/?mlat=", 0), 0u);

    fixture.MoveMouse(AREA_X + 150, 60); // 1500 m: past the ride's last frame
    ASSERT_TRUE(action.IsEnabled());
    action.Execute();
    EXPECT_EQ(web->addresses.size(), 1u) << "nothing opened beyond the ride";
    EXPECT_THROW(VGoToMapAction(fixture.axes, nullptr, mouse, web), std::runtime_error);
}
