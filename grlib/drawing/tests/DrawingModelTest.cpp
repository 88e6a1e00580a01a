/*
 * Pins down the rules a drawing follows before anything is saved: how hot keys are read and
 * matched, how layers order their elements and pass on events, how areas are placed and clipped,
 * and how a new resolution reaches those who hold the device. Events are built by hand and handed
 * straight to ProcessEvent, so no window is needed. Test elements and a counting action record
 * draws, events and runs, and the checks read those records afterwards. Each test builds its own
 * objects, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/drawing/tests/DrawingTestElements.h"

namespace
{
// One hot key text with the key code and modifiers it must give; the text also labels a failed
// check.
struct KeyCase
{
    const wchar_t* text;
    int key;
    bool alt, ctrl, shift;
};

VKeyEvent KeyDown(int key, bool ctrl = false)
{
    VKeyCombination combination;
    combination.key = key;
    combination.ctrl = ctrl;
    return VKeyEvent(EVENT_KEY_DOWN, combination);
}
} // namespace

TEST(HotKeys, TextFormReadsOneModifierAndTheKey)
{
    // A single character gives its own code with its case kept, so S is 83 and a is 97, while a
    // longer key is read as a decimal number, so 312 stays 312. Modifier names match in either
    // case, and an unknown one such as foo is dropped without an error.
    const KeyCase cases[] = {
        {L"ctrl+S", 83, false, true, false}, {L"Shift+a", 97, false, false, true}, {L"ALT+x", 120, true, false, false},
        {L"foo+S", 83, false, false, false}, {L"312", 312, false, false, false},   {L"-5", -5, false, false, false},
    };
    for (const auto& c : cases)
    {
        const VKeyCombination combination = ParseKeyCombination(c.text);
        EXPECT_EQ(combination.key, c.key) << c.text;
        EXPECT_EQ(combination.HasAlt(), c.alt) << c.text;
        EXPECT_EQ(combination.HasCtrl(), c.ctrl) << c.text;
        EXPECT_EQ(combination.HasShift(), c.shift) << c.text;
    }
}

TEST(HotKeys, BadTextsFail)
{
    try
    {
        ParseKeyCombination(L"ctrl+alt+S");
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        // rfind from position 0 can match just at the start, so this tests the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(std::string(error.what()).rfind("Ошибка разбора строки: ctrl+alt+S ", 0), 0u) << error.what();
    }
    EXPECT_THROW(ParseKeyCombination(L""), std::out_of_range);
    EXPECT_THROW(ParseKeyCombination(L"ctrl+"), std::out_of_range);
    EXPECT_THROW(ParseKeyCombination(L"12x"), std::invalid_argument);
}

TEST(HotKeys, TextOfACombinationUsesTheLowByteOfTheKey)
{
    EXPECT_EQ(KeyCombinationToText(ParseKeyCombination(L"ctrl+S")), L"CTRL+S");
    VKeyCombination combination;
    // 340 is 0x154; its low byte 0x54 is 84, the code of T, so the higher bits do not show in the
    // text.
    combination.key = 340;
    combination.alt = true;
    EXPECT_EQ(KeyCombinationToText(combination), L"ALT+T");
}

TEST(Actions, HotKeysAreUniqueByKeyCodeAndMatchOnAllModifiers)
{
    VCountingAction action;
    action.AddKey(ParseKeyCombination(L"S"));
    // Same code 83 as the key already held, so it is not added even though its modifier differs;
    // the first key stays.
    action.AddKey(ParseKeyCombination(L"ctrl+S"));
    EXPECT_EQ(action.GetKeys().size(), 1u);

    VKeyEvent ctrlS = KeyDown('S', true);
    // An enabled action returns true even when the modifiers do not match, so the run counter, not
    // the result, tells whether it executed.
    EXPECT_TRUE(action.ProcessEvent(ctrlS));
    EXPECT_EQ(action.runs, 0);
    VKeyEvent s = KeyDown('S');
    EXPECT_TRUE(action.ProcessEvent(s));
    EXPECT_EQ(action.runs, 1);

    action.enabled = false;
    EXPECT_FALSE(action.ProcessEvent(s));
    EXPECT_EQ(action.runs, 1);
}

TEST(Drawing, LayersAreUniqueByExactNameAndUnknownOnesFail)
{
    VDrawing drawing;
    drawing.AddLayer(L"Графики");
    drawing.GetLayer(L"Графики")->AddElement(std::make_shared<VTestRectangle>(L"a", nullptr));
    // Adding a name again must keep the layer that is there: a replacement would have lost the
    // element and given a count of 0.
    drawing.AddLayer(L"Графики");
    EXPECT_EQ(drawing.GetLayer(L"Графики")->GetElementCount(), 1u);
    drawing.AddLayer(L"графики");
    EXPECT_EQ(drawing.GetLayer(L"графики")->GetElementCount(), 0u);
    try
    {
        drawing.GetLayer(L"Сетка");
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Слой не найден ", 0), 0u) << error.what();
    }
    EXPECT_THROW(drawing.GetLayer(L"Графики")->AddElement(nullptr), std::runtime_error);
    EXPECT_THROW(drawing.GetAction(0), std::out_of_range);
    EXPECT_THROW(drawing.GetToolAction(0), std::out_of_range);
}

TEST(Drawing, SmallerDrawOrderLiesOnTopAndEqualOrdersKeepTheEarlierOnTop)
{
    std::vector<std::wstring> log;
    VLayer layer(L"layer");
    layer.AddElement(std::make_shared<VTestRectangle>(L"A", &log, 0));
    layer.AddElement(std::make_shared<VTestRectangle>(L"B", &log, 0));
    layer.AddElement(std::make_shared<VTestRectangle>(L"C", &log, -1));
    VCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10));
    VCairoContext context(cairo_create(surface.get()));
    layer.Draw(context.get());
    // What is drawn last lies on top. C has the smallest order and comes last; A and B are equal,
    // so the earlier A is drawn after B.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"B", L"A", L"C"}));

    log.clear();
    layer.SetVisible(false);
    layer.Draw(context.get());
    EXPECT_TRUE(log.empty());
}

TEST(Drawing, EventsGoToTheHandlersOfTheirKindUntilOneHandlesThem)
{
    VDrawing drawing;
    auto first = std::make_shared<VTestRectangle>(L"1", nullptr, 0, 0, true);
    auto second = std::make_shared<VTestRectangle>(L"2", nullptr);
    auto third = std::make_shared<VTestRectangle>(L"3", nullptr);
    // The first element asks for a redraw without handling the event, and the second handles it
    // without asking for one. The chain therefore stops before the third, yet the first one's
    // request must survive in the result.
    second->handles = true;
    drawing.AddEventHandler(EVENT_MOUSE_MOTION, first);
    drawing.AddEventHandler(EVENT_MOUSE_MOTION, second);
    drawing.AddEventHandler(EVENT_MOUSE_MOTION, third);

    VMouseEvent click(EVENT_MOUSE_LEFT_DOWN, 1, 1);
    // Rendering leaves the redraw flag clear, so the unhandled click below has to return false.
    drawing.RenderImage();
    EXPECT_FALSE(drawing.ProcessEvent(click)) << "no handler of the kind: the flag as it stood";

    VMouseEvent motion(EVENT_MOUSE_MOTION, 1, 1);
    EXPECT_TRUE(drawing.ProcessEvent(motion));
    EXPECT_EQ(first->events, 1);
    EXPECT_EQ(second->events, 1);
    EXPECT_EQ(third->events, 0);
    EXPECT_TRUE(drawing.NeedsRedraw());
}

TEST(Drawing, HiddenActiveLayerStillGetsEventsAndInactiveOneDoesNot)
{
    VLayer layer(L"layer");
    auto element = std::make_shared<VTestRectangle>(L"e", nullptr, 0, 0, true);
    layer.AddElement(element);
    // Visibility governs drawing and activity governs events; the element's counter stays at 1
    // once the layer is inactive.
    layer.SetVisible(false);
    VMouseEvent motion(EVENT_MOUSE_MOTION, 1, 1);
    EXPECT_TRUE(layer.ProcessEvent(motion));
    layer.SetActive(false);
    EXPECT_FALSE(layer.ProcessEvent(motion));
    EXPECT_EQ(element->events, 1);
}

TEST(Areas, SizersPlaceNeighboursOnSharedEdges)
{
    auto device = std::make_shared<VDrawingDevice>();
    auto upper = std::make_shared<VArea>();
    auto lower = std::make_shared<VArea>();
    // At 96 dpi a margin of 1 cm is 37.8 units, which leaves 424.4 of the 500 in height, 212.2 for
    // each half. The edges 37.8, 250 and 462.2 lose their fractions, and sizes are differences of
    // whole edges: 250 - 37 = 213 and 462 - 250 = 212. Cutting the heights on their own would open
    // gaps or overlaps between neighbours.
    VAreaSizer(upper, 0, 0, 100, 50).Place(1, 1, 1, 1, 1000, 500, device);
    VAreaSizer(lower, 0, 50, 100, 50).Place(1, 1, 1, 1, 1000, 500, device);
    EXPECT_EQ(upper->GetX(), 37);
    EXPECT_EQ(upper->GetY(), 37);
    EXPECT_EQ(upper->GetWidth(), 925);
    EXPECT_EQ(upper->GetHeight(), 213);
    EXPECT_EQ(lower->GetY(), 250);
    EXPECT_EQ(lower->GetHeight(), 212);
    EXPECT_THROW(VAreaSizer(upper, 0, 0, 1, 1).Place(0, 0, 0, 0, 1, 1, nullptr), std::runtime_error);
}

TEST(Areas, ContainsIsStrictAndMotionSetsTheActiveFlag)
{
    VArea area;
    // Positions round to the nearest whole unit, 20.5 going up to 21. The area then spans x 10 to
    // 40 and y 21 to 61, and points on those edges count as outside.
    area.SetPosition(10.4, 20.5);
    area.SetSize(30, 40);
    EXPECT_EQ(area.GetX(), 10);
    EXPECT_EQ(area.GetY(), 21);
    EXPECT_FALSE(area.Contains(10, 30));
    EXPECT_FALSE(area.Contains(40, 30));
    EXPECT_TRUE(area.Contains(11, 22));
    VMouseEvent inside(EVENT_MOUSE_MOTION, 20, 30);
    EXPECT_TRUE(area.ProcessEvent(inside));
    EXPECT_TRUE(area.IsActive());
    VMouseEvent outside(EVENT_MOUSE_MOTION, 0, 0);
    area.ProcessEvent(outside);
    EXPECT_FALSE(area.IsActive());
}

TEST(Areas, ClipNarrowsByTheChosenSidesAndMovesTheOrigin)
{
    VCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 80));
    VCairoContext context(cairo_create(surface.get()));
    VArea area;
    area.SetPosition(10, 20);
    area.SetSize(30, 40);
    double x1, y1, x2, y2;

    // Without clipping the origin still moves to (10, 20), so the surface's left edge reads -10
    // and its bottom edge 80 - 20 = 60.
    area.Clip(context.get(), CLIP_NONE);
    cairo_clip_extents(context.get(), &x1, &y1, &x2, &y2);
    EXPECT_DOUBLE_EQ(x1, -10);
    EXPECT_DOUBLE_EQ(y2, 60);
    // Clip leaves a saved state behind that the caller must restore. Otherwise the next Clip would
    // start from the moved origin and could only narrow the previous clip further.
    cairo_restore(context.get());

    area.Clip(context.get(), CLIP_HORIZONTAL);
    cairo_clip_extents(context.get(), &x1, &y1, &x2, &y2);
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(x2, 30);
    EXPECT_DOUBLE_EQ(y1, -20);
    cairo_restore(context.get());

    area.Clip(context.get(), CLIP_AREA);
    cairo_clip_extents(context.get(), &x1, &y1, &x2, &y2);
    EXPECT_DOUBLE_EQ(y1, 0);
    EXPECT_DOUBLE_EQ(y2, 40);
    cairo_restore(context.get());
}

TEST(Device, ResolutionChangesTheSharedDevice)
{
    VDrawing drawing;
    // Taken before the changes on purpose: the same pointer must show the new resolution, and
    // SetDevice must copy values into this object instead of replacing it.
    const auto device = drawing.GetDevice();
    EXPECT_DOUBLE_EQ(device->CmToDeviceX(2.54), 96);
    drawing.SetResolution(300, 600);
    EXPECT_DOUBLE_EQ(device->CmToDeviceX(2.54), 300);
    EXPECT_DOUBLE_EQ(device->DeviceToCmY(600), 2.54);
    // The base font is 0.25 cm high and follows the vertical resolution, here 600 units per 2.54
    // cm.
    EXPECT_DOUBLE_EQ(device->GetBaseFontSize(), 0.25 * 600 / 2.54);
    VDrawingDevice other;
    other.unitsPerCmX = 1;
    drawing.SetDevice(other);
    EXPECT_EQ(drawing.GetDevice(), device);
    EXPECT_DOUBLE_EQ(device->unitsPerCmX, 1);
}
