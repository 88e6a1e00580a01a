#pragma once

// Elements and actions of the drawing tests: each records what happened to it.

#include <string>
#include <vector>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VAction.h"
#include "grlib/drawing/VElement.h"

// Fills a rectangle in its colour and notes its name in the shared log when drawn.
class VTestRectangle : public VElement
{
public:
    VTestRectangle(std::wstring name, std::vector<std::wstring>* log, int order = 0, VColour colour = 0xFF0000FF,
                   bool redraw = false)
        : name(std::move(name)), log(log), order(order), colour(colour), redraw(redraw)
    {
    }
    void Draw(cairo_t* context) override
    {
        if (log)
            log->push_back(name);
        SetSourceColour(context, colour);
        cairo_rectangle(context, 0, 0, 10, 10);
        cairo_fill(context);
    }
    std::int32_t GetDrawOrder() const override { return order; }
    bool ProcessEvent(VEvent& event) override
    {
        ++events;
        if (handles)
            event.SetHandled(true);
        return redraw;
    }

    std::wstring name;
    std::vector<std::wstring>* log;
    int order;
    VColour colour;
    bool redraw;
    bool handles = false;
    int events = 0;
};

class VCountingAction : public VAction
{
public:
    void Execute() override { ++runs; }
    bool IsEnabled() const override { return enabled; }

    int runs = 0;
    bool enabled = true;
};
