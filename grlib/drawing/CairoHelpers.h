#pragma once

// Colours, text, lines, font faces and the holders of cairo contexts and surfaces.

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// 0xRRGGBBAA; alpha 255 is opaque.
using VColour = std::uint32_t;

VColour MakeColourRGB(unsigned r, unsigned g, unsigned b);
VColour MakeColourRGBA(unsigned r, unsigned g, unsigned b, unsigned a);
unsigned ColourRed(VColour colour);
unsigned ColourGreen(VColour colour);
unsigned ColourBlue(VColour colour);
unsigned ColourAlpha(VColour colour);
// Hexadecimal with an optional "0x"; a text without such a number gives 0.
VColour ParseColourHex(const std::wstring& text);

// A cycle of colours that gives successive graphs distinct colours.
class VColorList
{
public:
    // The default cycle of ten colours.
    VColorList();
    // Colours joined by ";", empty pieces dropped.
    void Parse(const std::wstring& text);
    // The default (opaque black) while the list is empty.
    VColour GetCurrent() const;
    void Next();
    std::size_t GetCount() const { return colours.size(); }

private:
    std::vector<VColour> colours;
    std::size_t current = 0;
    VColour defaultColour = 255;
};

void SetSourceColour(cairo_t* context, VColour colour);
// At least 1 device unit.
void SetLineWidth(cairo_t* context, double width);
// [max(on, 1), max(off, 1)]; both exactly 0 give a solid line.
void SetDash(cairo_t* context, double on, double off);
void SetFont(cairo_t* context, cairo_font_face_t* face, double size);
void ShowText(cairo_t* context, const std::wstring& text);
void ShowTextW(cairo_t* context, const wchar_t* text);
void DrawText(cairo_t* context, const std::wstring& text);
void DrawColouredText(cairo_t* context, const std::wstring& text, VColour colour);
void TextExtents(cairo_t* context, const std::wstring& text, cairo_text_extents_t* extents);
void TextExtentsW(cairo_t* context, const wchar_t* text, cairo_text_extents_t* extents);

struct DestroyCairoContext
{
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct DestroyCairoSurface
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct DestroyFontFace
{
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
using VCairoContext = std::unique_ptr<cairo_t, DestroyCairoContext>;
using VCairoSurface = std::unique_ptr<cairo_surface_t, DestroyCairoSurface>;
using VFontFace = std::unique_ptr<cairo_font_face_t, DestroyFontFace>;

// Held by every drawing pass that may run beside another one (a sheet's kilometre on its worker thread, a drawing
// painted in a window). The font caches of cairo are the whole process's, and the cairo of this system breaks them
// when several threads draw text at once (an assertion on a scaled font's frozen cache ends the program), so passes
// draw one at a time.
std::mutex& DrawingPassLock();
// The pass as a job for a worker thread: it runs under the lock above.
std::function<void()> UnderDrawingPassLock(std::function<void()> pass);

// The face of that name through fontconfig; a face that cannot be made falls back to "Arial". Slant 0 normal,
// 1 italic, 2 oblique; weight 0 normal, 1 bold.
VFontFace CreateFontFace(const std::wstring& faceName, int slant, int weight);

// Stores the context and switches antialiasing off for shapes and text.
void AttachContext(VCairoContext& holder, cairo_t* context);
void StoreSurface(VCairoSurface& holder, cairo_surface_t* surface);
bool IsContextOk(const VCairoContext& holder);
bool IsSurfaceOk(const VCairoSurface& holder);
std::wstring ContextStatusText(const VCairoContext& holder);
std::wstring SurfaceStatusText(const VCairoSurface& holder);

// A status other than success fails with cairo's text for it and the place in the source.
void CheckCairoStatusAt(cairo_status_t status, const char* path, int line);
#define CheckCairoStatus(status) CheckCairoStatusAt((status), __FILE__, __LINE__)
