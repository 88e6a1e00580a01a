// The layout, paging and file output of a parameter drawing.

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cmath>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

namespace
{
// Absolute coordinate units shown before the first and after the last point.
constexpr double EXTENT_MARGIN = 100;
// Cairo keeps coordinates in 24.8 fixed point, up to about 8.39 million units; a wider picture would fold over.
// The limit leaves room for what the elements draw past the right edge.
constexpr double SVG_WIDTH_LIMIT = 8'000'000;

// Halves go up, negative ones too: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double Rounded(double value)
{
    return std::floor(value + 0.5);
}

// Sets a layer's visibility for a scope and gives it back its own at the end, also when the output fails.
class VLayerVisibility
{
public:
    // The old state is read through this->layer because the parameter has already been moved from.
    // This works only while layer is declared before was, since members are initialised in the
    // order of their declaration.
    VLayerVisibility(std::shared_ptr<VLayer> layer, bool visible) : layer(std::move(layer)), was(this->layer->IsVisible())
    {
        this->layer->SetVisible(visible);
    }
    ~VLayerVisibility() { layer->SetVisible(was); }
    VLayerVisibility(const VLayerVisibility&) = delete;
    VLayerVisibility& operator=(const VLayerVisibility&) = delete;

private:
    std::shared_ptr<VLayer> layer;
    bool was;
};

// Remembers the size and the x origin of a drawing and puts both back at the end of a scope.
class VViewRestore
{
public:
    explicit VViewRestore(VParameterDrawing& drawing)
        : drawing(drawing), width(drawing.GetWidth()), height(drawing.GetHeight()), origin(drawing.GetXOrigin())
    {
    }
    ~VViewRestore()
    {
        // The PDF output leaves the size alone, so there only the origin is put back.
        if (drawing.GetWidth() != width || drawing.GetHeight() != height)
            drawing.SetSize(width, height);
        drawing.SetOriginXAll(origin);
    }
    VViewRestore(const VViewRestore&) = delete;
    VViewRestore& operator=(const VViewRestore&) = delete;

private:
    VParameterDrawing& drawing;
    double width;
    double height;
    double origin;
};

// A bound of the fixed y range: the data's own for "auto" or an empty text.
double RangeBound(const std::wstring& text, double dataBound)
{
    return text.empty() || text == L"auto" ? dataBound : StringToDouble(text);
}
} // namespace

// Gives the axes either a scale picked from a list and centred on the data, or fixed bounds. In
// the first mode data from 10 to 30 puts the origin at 20, and the early return keeps the bounds
// below from being applied on top.
void VParameterDrawing::ApplyScaleY(const VAxesDescription& entry, const std::shared_ptr<VAxes>& target)
{
    if (entry.scale_method == L"Масштаб")
    {
        target->SetAvailableScalesY(VScaleList(entry.avail_scale_y));
        target->SelectScaleY(StringToDouble(entry.scale_y));
        target->SetOriginY((target->GetDataMinY() + target->GetDataMaxY()) / 2);
        target->SetZeroPositionY(50);
        return;
    }
    // Each bound is resolved on its own, so they can be mixed: "auto" with "50" over data that
    // starts at 3 gives 3 to 50. The comparison is case-sensitive, so "Auto" would go to the
    // number conversion.
    target->SetMinY(RangeBound(entry.min_y, target->GetDataMinY()));
    target->SetMaxY(RangeBound(entry.max_y, target->GetDataMaxY()));
}

void VParameterDrawing::SetScaleXAll(double scale)
{
    for (const auto& entry : axes)
        entry->SelectScaleX(scale);
}

void VParameterDrawing::SetOriginXAll(double x)
{
    for (const auto& entry : axes)
        entry->SetOriginX(x);
}

// GoToPage writes through pageNumber without testing it, so the counter must exist before any
// paging. Arrange, in contrast, skips strips that have not been created.
void VParameterDrawing::CreatePageStrips()
{
    topStrip = std::make_shared<VArea>();
    bottomStrip = std::make_shared<VArea>();
    pageNumber = std::make_shared<std::uint64_t>(0);
}

void VParameterDrawing::Arrange()
{
    // Dividing by 10 turns the description's margins into the centimetres that the device
    // conversions take: 15 becomes 1.5.
    const double top = description.top_margin / 10;
    const double left = description.left_margin / 10;
    const double bottom = description.bottom_margin / 10;
    const double right = description.right_margin / 10;
    const double width = GetWidth();
    const double height = GetHeight();
    for (const auto& sizer : areaSizers)
        sizer->Place(top, left, bottom, right, width, height, GetDevice());
    // The left margin is rounded before it enters the width, so the strip's start and its length
    // agree. With a width of 1000 and margins of 37.8 and 18.9 units, the strip starts at 38 and
    // is Rounded(943.1) = 943 wide.
    const double leftUnits = Rounded(GetDevice()->CmToDeviceX(left));
    const double stripWidth = Rounded(width - leftUnits - GetDevice()->CmToDeviceX(right));
    if (topStrip)
    {
        topStrip->SetPosition(leftUnits, 0);
        topStrip->SetSize(stripWidth, Rounded(GetDevice()->CmToDeviceY(top)));
    }
    if (bottomStrip)
    {
        const double bottomUnits = Rounded(GetDevice()->CmToDeviceY(bottom));
        bottomStrip->SetPosition(leftUnits, Rounded(height - bottomUnits));
        bottomStrip->SetSize(stripWidth, bottomUnits);
    }
}

void VParameterDrawing::AutoScaleY()
{
    // Axes with neither a range nor a single value have nothing to fit and keep their present
    // scale.
    for (const auto& entry : axes)
        if (entry->HasYRange() || entry->HasSingleValueY())
            entry->FitScaleYToRange();
}

void VParameterDrawing::Save(const std::string& path, int kind)
{
    // The guard needs a name: an unnamed temporary would show the layer again before the save
    // began.
    const VLayerVisibility hidden(GetLayer(L"Dynamic"), false);
    VDrawing::Save(path, kind);
}

// SVG gets the whole graph as one wide picture, PDF gets one page per screenful. For another kind
// it returns without writing a file or reporting an error.
void VParameterDrawing::SavePages(const std::string& path, int kind)
{
    if (kind != SAVE_SVG && kind != SAVE_PDF)
        return;
    const VLayerVisibility hidden(GetLayer(L"Dynamic"), false);
    if (kind == SAVE_SVG)
        SaveWholeSVG(path);
    else
        SavePagesPDF(path);
}

std::size_t VParameterDrawing::GetPageCount() const
{
    const double length = GetPageLength();
    // The negated test also stops a NaN length, which "length <= 0" would let through to the
    // division.
    if (!(length > 0))
        return 0;
    // Rounding up keeps a partly filled last page: an extent from 900 to 3100 with pages of 500
    // gives 4.4, so 5 pages.
    return static_cast<std::size_t>(std::ceil((GetMaxX() - GetMinX()) / length));
}

// Subtracts the coordinates at the two edges of the first axes' area, so the result follows the
// current scale and area width and has to be asked for again when either changes.
double VParameterDrawing::GetPageLength() const
{
    if (axes.empty())
        return 0;
    const VAxes& first = *axes.front();
    return first.DeviceToX(first.GetArea()->GetWidth()) - first.DeviceToX(0);
}

// Pages count from 0 here but from 1 in the printed number: with a minimum of 900 and a length of
// 500, page 2 starts at 1900 and is numbered 3.
void VParameterDrawing::GoToPage(std::size_t page)
{
    ScrollTo(GetMinX() + GetPageLength() * static_cast<double>(page));
    *pageNumber = page + 1;
}

double VParameterDrawing::GetXOrigin() const
{
    return axes.empty() ? 0 : axes.front()->GetOriginX();
}

// The extent comes from the passport when the description asks for it or there are no rides,
// otherwise from the rides. GetMaxX must choose its branches by the same tests, or the two ends
// would come from different sources. With neither source the pair spans -100 to 100.
double VParameterDrawing::GetMinX() const
{
    if (description.abscoord_margins == 1 || dataSets.empty())
    {
        if (!aprinfo)
            return -EXTENT_MARGIN;
        if (way.directionCode.empty())
            return aprinfo->absCoordBase - EXTENT_MARGIN;
        return aprinfo->GetAbsCoord(way.section.start) - EXTENT_MARGIN;
    }
    return GetFirstAbsCoord() - EXTENT_MARGIN;
}

double VParameterDrawing::GetMaxX() const
{
    if (description.abscoord_margins == 1 || dataSets.empty())
    {
        if (!aprinfo)
            return EXTENT_MARGIN;
        if (way.directionCode.empty())
            return aprinfo->absCoordEnd + EXTENT_MARGIN;
        return aprinfo->GetAbsCoord(way.section.end) + EXTENT_MARGIN;
    }
    return GetLastAbsCoord() + EXTENT_MARGIN;
}

void VParameterDrawing::ScrollTo(double x)
{
    // Both limits are themselves allowed. A position outside them leaves the origin where it was
    // and clears the redraw flag.
    if (x < GetMinX() || x > GetMaxX())
    {
        SetNeedsRedraw(false);
        return;
    }
    SetOriginXAll(x);
    SetNeedsRedraw(true);
}

// Without axes the page length is 0, which would be a divisor in SaveWholeSVG and would leave the
// PDF without pages.
void VParameterDrawing::RequireAxes() const
{
    if (axes.empty())
        LOCATION_ERROR(L"График без осей нельзя разбить на страницы");
}

void VParameterDrawing::SaveWholeSVG(const std::string& path)
{
    RequireAxes();
    // The width grows with the number of pages, which keeps the scale: a view of 1000 showing 500
    // out of 2200 becomes 4400 wide.
    const double wholeWidth = GetWidth() * (GetMaxX() - GetMinX()) / GetPageLength();
    if (!(wholeWidth <= SVG_WIDTH_LIMIT))
        LOCATION_ERROR(L"График слишком длинный для одного файла SVG при этом масштабе. Уменьшите масштаб по оси X "
                       L"или сохраните график в PDF.");
    const VViewRestore restore(*this);
    // The size has to change before WriteVectorFile, because the surface is created from GetWidth
    // and GetHeight.
    SetSize(wholeWidth, GetHeight());
    SetOriginXAll(GetMinX());
    WriteVectorFile(
        path,
        [&](cairo_write_func_t write, void* file)
        { return cairo_svg_surface_create_for_stream(write, file, GetWidth(), GetHeight()); },
        [&](cairo_t* context)
        {
            // The areas and strips must be placed anew for the widened picture before it is drawn.
            Arrange();
            Draw(context);
        });
}

void VParameterDrawing::SavePagesPDF(const std::string& path)
{
    RequireAxes();
    const VViewRestore restore(*this);
    SetOriginXAll(GetMinX());
    const VLayerVisibility numbers(GetLayer(L"PageNumbers"), true);
    WriteVectorFile(
        path,
        [&](cairo_write_func_t write, void* file)
        { return cairo_pdf_surface_create_for_stream(write, file, GetWidth(), GetHeight()); },
        [&](cairo_t* context)
        {
            for (std::size_t page = 0; page < GetPageCount(); ++page)
            {
                // The origin and the number are set before drawing, and cairo_show_page then emits
                // the finished page, so the next turn draws on an empty one.
                GoToPage(page);
                Draw(context);
                cairo_show_page(context);
            }
        });
}
