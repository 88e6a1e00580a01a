/*
 * Wraps an element's Draw in a cairo save and restore, so its state changes do not reach later
 * elements.
 */
#include "grlib/drawing/VElement.h"

#include "grlib/drawing/CairoHelpers.h"

void VElement::BeginDraw(cairo_t* context)
{
    cairo_save(context);
}

void VElement::EndDraw(cairo_t* context)
{
    cairo_restore(context);
}

void VElement::Render(cairo_t* context)
{
    BeginDraw(context);
    Draw(context);
    CheckCairoStatus(cairo_status(context));
    EndDraw(context);
}
