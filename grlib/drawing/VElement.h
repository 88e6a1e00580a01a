#pragma once

// A drawable element of a layer. Elements with a smaller draw order lie on top. Every element starts active;
// the active flag never changes how an element draws, only whether the interactive ones take events.

#include <cairo.h>
#include <cstdint>

#include "grlib/drawing/VEventHandler.h"

class VElement : public VEventHandler, public VActiveObject
{
public:
    VElement() : VActiveObject(true) {}

    bool ProcessEvent(VEvent&) override { return false; }
    // Saves the cairo state.
    virtual void BeginDraw(cairo_t* context);
    // Restores the cairo state.
    virtual void EndDraw(cairo_t* context);
    virtual void Draw(cairo_t* context) = 0;
    virtual bool HitTest(double, double) const { return false; }
    // Answered false by every element; nothing reads it.
    virtual bool QueryFlag() const { return false; }
    virtual std::int32_t GetDrawOrder() const { return 0; }

    // BeginDraw, Draw, the status check (cairo's text on failure), EndDraw. On failure the saved state stays.
    void Render(cairo_t* context);
};
