/*
 * Each getter wraps one CreateFontFace call in a static of its own, so making one face does not
 * make the others, and repeated calls return the same pointer.
 */
#include "grlib/elements/ElementFonts.h"

#include "grlib/drawing/CairoHelpers.h"

// Function-local statics give the thread-safe one-time creation.

cairo_font_face_t* GetFontArial()
{
    static const VFontFace face = CreateFontFace(L"Arial", 0, 0);
    return face.get();
}

cairo_font_face_t* GetFontArialBold()
{
    static const VFontFace face = CreateFontFace(L"Arial", 0, 1);
    return face.get();
}

cairo_font_face_t* GetFontArialNarrow()
{
    static const VFontFace face = CreateFontFace(L"Arial Narrow", 0, 0);
    return face.get();
}

cairo_font_face_t* GetFontArialNarrowBold()
{
    static const VFontFace face = CreateFontFace(L"Arial Narrow", 0, 1);
    return face.get();
}
