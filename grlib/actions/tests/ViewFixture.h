#pragma once

// The drawing of the viewing and picture action tests: one framed area that follows the mouse, with a blue line.

#include <algorithm>
#include <memory>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/providers/VVectorData.h"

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
