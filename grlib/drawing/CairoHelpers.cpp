/*
 * Packs colours into 32-bit words and passes them, with line, dash, font and text settings, to a
 * cairo context. Wide strings are turned into UTF-8 on the way, and the text variants all end in
 * ShowText or TextExtents. VColorList reads its cycle through ParseColourHex and hands out one
 * colour at a time. The holders own their cairo objects; because cairo reports errors through a
 * status on the object, a new one is attached first and checked afterwards. One process-wide mutex
 * makes drawing passes take turns.
 */
#include "grlib/drawing/CairoHelpers.h"

#include <algorithm>
#include <cwctype>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

namespace
{
constexpr const wchar_t* DEFAULT_COLOURS =
    L"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;0x000000ff";

unsigned Limit(unsigned channel)
{
    // A channel is capped, not wrapped: 300 becomes 255. Without the cap its extra bits would
    // spill into the neighbouring channel.
    return std::min(channel, 255u);
}
} // namespace

VColour MakeColourRGB(unsigned r, unsigned g, unsigned b)
{
    return MakeColourRGBA(r, g, b, 255);
}

VColour MakeColourRGBA(unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Red sits in the top byte and alpha in the lowest: 0x99, 0x33, 0x66 and 255 give 0x993366ff.
    return (Limit(r) << 24) | (Limit(g) << 16) | (Limit(b) << 8) | Limit(a);
}

unsigned ColourRed(VColour colour)
{
    return (colour >> 24) & 0xFF;
}

unsigned ColourGreen(VColour colour)
{
    return (colour >> 16) & 0xFF;
}

unsigned ColourBlue(VColour colour)
{
    return (colour >> 8) & 0xFF;
}

unsigned ColourAlpha(VColour colour)
{
    return colour & 0xFF;
}

VColour ParseColourHex(const std::wstring& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at]))
        ++at;
    if (at + 1 < text.size() && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X'))
        at += 2;
    VColour value = 0;
    // Reading stops at the first character that is not a hex digit. Digits fill from the right, so
    // all eight are needed: "0x3333ff" gives 0x003333ff, which is red 0 and alpha 255. Beyond
    // eight digits the value wraps and keeps the last eight.
    for (; at < text.size() && std::iswxdigit(text[at]); ++at)
    {
        const wchar_t c = static_cast<wchar_t>(std::towlower(text[at]));
        value = value * 16 + static_cast<VColour>(c <= L'9' ? c - L'0' : c - L'a' + 10);
    }
    return value;
}

VColorList::VColorList()
{
    Parse(DEFAULT_COLOURS);
}

void VColorList::Parse(const std::wstring& text)
{
    colours.clear();
    // The position goes back to the start, because the old one could lie beyond the end of a
    // shorter list.
    current = 0;
    defaultColour = 255;
    std::size_t begin = 0;
    // The last piece ends at the text's size, and begin then steps one past it, which ends the
    // loop. In "1;;2" the middle piece has begin equal to end and is dropped.
    while (begin <= text.size())
    {
        const std::size_t end = std::min(text.find(L';', begin), text.size());
        if (end > begin)
            colours.push_back(ParseColourHex(text.substr(begin, end - begin)));
        begin = end + 1;
    }
}

VColour VColorList::GetCurrent() const
{
    return colours.empty() ? defaultColour : colours[current];
}

void VColorList::Next()
{
    // An empty list has no position to move to, and the remainder by zero would be undefined.
    if (!colours.empty())
        current = (current + 1) % colours.size();
}

void SetSourceColour(cairo_t* context, VColour colour)
{
    cairo_set_source_rgba(context, ColourRed(colour) / 255.0, ColourGreen(colour) / 255.0, ColourBlue(colour) / 255.0,
                          ColourAlpha(colour) / 255.0);
}

void SetLineWidth(cairo_t* context, double width)
{
    cairo_set_line_width(context, std::max(width, 1.0));
}

void SetDash(cairo_t* context, double on, double off)
{
    if (on == 0.0 && off == 0.0)
    {
        // No dash entries switch dashing off. Passing two zeros on would put the context into an
        // error state, while a single zero is raised to 1 below.
        cairo_set_dash(context, nullptr, 0, 0.0);
        return;
    }
    const double pattern[2] = {std::max(on, 1.0), std::max(off, 1.0)};
    cairo_set_dash(context, pattern, 2, 0.0);
}

void SetFont(cairo_t* context, cairo_font_face_t* face, double size)
{
    cairo_set_font_face(context, face);
    cairo_set_font_size(context, size);
}

void ShowText(cairo_t* context, const std::wstring& text)
{
    cairo_show_text(context, WStringToUtf8(text).c_str());
}

void ShowTextW(cairo_t* context, const wchar_t* text)
{
    ShowText(context, std::wstring(text));
}

void DrawText(cairo_t* context, const std::wstring& text)
{
    ShowText(context, text);
}

void DrawColouredText(cairo_t* context, const std::wstring& text, VColour colour)
{
    // The caller's source colour is back in place after the text.
    cairo_save(context);
    SetSourceColour(context, colour);
    ShowText(context, text);
    cairo_restore(context);
}

void TextExtents(cairo_t* context, const std::wstring& text, cairo_text_extents_t* extents)
{
    cairo_text_extents(context, WStringToUtf8(text).c_str(), extents);
}

void TextExtentsW(cairo_t* context, const wchar_t* text, cairo_text_extents_t* extents)
{
    TextExtents(context, std::wstring(text), extents);
}

std::mutex& DrawingPassLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void()> UnderDrawingPassLock(std::function<void()> pass)
{
    return [pass = std::move(pass)]
    {
        // The lock is taken when the job runs, not when it is made, and is released even if the
        // pass throws. The mutex is not recursive, so a pass must not take it again.
        const std::lock_guard drawing(DrawingPassLock());
        pass();
    };
}

VFontFace CreateFontFace(const std::wstring& faceName, int slant, int weight)
{
    // Slants outside the range go to the nearest end, so 5 gives oblique; a weight other than 1
    // gives normal.
    const auto cairoSlant = static_cast<cairo_font_slant_t>(std::clamp(slant, 0, 2));
    const auto cairoWeight = weight == 1 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
    VFontFace face(cairo_toy_font_face_create(WStringToUtf8(faceName).c_str(), cairoSlant, cairoWeight));
    // On failure cairo returns an error object instead of null, so the status has to be asked.
    if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS)
        face.reset(cairo_toy_font_face_create("Arial", cairoSlant, cairoWeight));
    return face;
}

void AttachContext(VCairoContext& holder, cairo_t* context)
{
    holder.reset(context);
    cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    // The current options are read first so that only antialiasing changes. Text takes its setting
    // from here, not from the context's antialias mode.
    cairo_get_font_options(context, options);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(context, options);
    // The context has made its own copy, so this object is ours to free.
    cairo_font_options_destroy(options);
}

void StoreSurface(VCairoSurface& holder, cairo_surface_t* surface)
{
    holder.reset(surface);
}

bool IsContextOk(const VCairoContext& holder)
{
    return cairo_status(holder.get()) == CAIRO_STATUS_SUCCESS;
}

bool IsSurfaceOk(const VCairoSurface& holder)
{
    return cairo_surface_status(holder.get()) == CAIRO_STATUS_SUCCESS;
}

std::wstring ContextStatusText(const VCairoContext& holder)
{
    return CharsToWString(cairo_status_to_string(cairo_status(holder.get())));
}

std::wstring SurfaceStatusText(const VCairoSurface& holder)
{
    return CharsToWString(cairo_status_to_string(cairo_surface_status(holder.get())));
}

void CheckCairoStatusAt(cairo_status_t status, const char* path, int line)
{
    // A cairo object keeps its first error, so one check after a series of calls is enough to
    // notice it.
    if (status != CAIRO_STATUS_SUCCESS)
        ThrowLocationError(CharsToWString(cairo_status_to_string(status)), path, line);
}
