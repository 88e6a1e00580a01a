/*
 * Both elements take the mouse's device x from point 0 of a position provider, turn it into an
 * area x and then into a data x, and draw nothing while that provider is empty. VTrackCoordElement
 * looks up the data point nearest to that x and writes the counters left of the mouse and the
 * track coordinate with the position right of it, on one baseline. VTrackValueElement asks its
 * registered providers for their y at that x and stacks the results down the right edge. In both,
 * cairo_restore closes what area.Clip opened, so an early return has to come before the clip.
 */
#include "grlib/elements/VTrackElements.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cmath>
#include <span>
#include <string>

#include "baselib/geometry/Geodesy.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "grlib/drawing/VArea.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

namespace
{
// A channel may be unloaded or shorter than the coordinates, so an index found among the
// coordinates has to pass this test before GetItem is called with it.
template <class TParameter> bool HoldsPoint(const TParameter& parameter, std::uint64_t index)
{
    return parameter.loaded && index < parameter.GetCount();
}

// The index of the point nearest the coordinate (the earlier of two equally near), clamped to the ends;
// the coordinates ascend.
std::uint64_t NearestPoint(std::span<const double> coords, double x)
{
    // Gives the first coordinate not below x. With 10, 20, 30 and x 15 that is 20; 10 is equally
    // far, so <= picks it and the result is 0. With x 16 the result is 1.
    const auto after = std::lower_bound(coords.begin(), coords.end(), x);
    // Keeps after - 1 below from stepping in front of the first element. An empty span also ends
    // here, and 0 is then no valid index, so the caller must have points.
    if (after == coords.begin())
        return 0;
    if (after == coords.end())
        return coords.size() - 1;
    const auto before = after - 1;
    return static_cast<std::uint64_t>((x - *before <= *after - x ? before : after) - coords.begin());
}

// Reads PRM_DPP and PRM_PPR_DPP without a check: the caller must have tested both for this index.
// PRM_RA_SYSCOORD is optional and tested here.
std::wstring CounterText(VDataSet& dataSet, std::uint64_t index)
{
    const auto value = [&](std::int32_t code)
    { return std::to_wstring(dataSet.GetUlongParameter(code).GetItem(index)); };
    std::wstring text = L"ДПП: " + value(PRM_DPP) + L" ДПП ППР: " + value(PRM_PPR_DPP) + L" ";
    if (HoldsPoint(dataSet.GetUlongParameter(PRM_RA_SYSCOORD), index))
        text += L"СК МДК: " + value(PRM_RA_SYSCOORD) + L" ";
    return text;
}

// " latitude : longitude" from the ride's own position channels, else from the GPS receiver's; empty without
// either.
std::wstring PositionText(VDataSet& dataSet, std::uint64_t index)
{
    const VParameter& latitude = dataSet.GetParameter(PRM_LATITUDE);
    const VParameter& longitude = dataSet.GetParameter(PRM_LONGITUDE);
    // Both halves must come from the same source; a latitude of one is not paired with a longitude
    // of the other.
    if (HoldsPoint(latitude, index) && HoldsPoint(longitude, index))
        return L" " + LatitudeText(latitude.GetItem(index)) + L" : " + LongitudeText(longitude.GetItem(index));
    const VDoubleParameter& gpsLatitude = dataSet.GetDoubleParameter(PRM_GPS_LATITUDE);
    const VDoubleParameter& gpsLongitude = dataSet.GetDoubleParameter(PRM_GPS_LONGITUDE);
    if (HoldsPoint(gpsLatitude, index) && HoldsPoint(gpsLongitude, index))
        return L" " + LatitudeText(gpsLatitude.GetItem(index)) + L" : " + LongitudeText(gpsLongitude.GetItem(index));
    return {};
}
} // namespace

VTrackCoordElement::VTrackCoordElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> mousePosition,
                                       std::shared_ptr<VDataSet> dataSet)
    : axes(std::move(axes)), mousePosition(std::move(mousePosition)), dataSet(std::move(dataSet))
{
    if (!this->axes || !this->mousePosition || !this->dataSet)
        NULL_POINTER_ERROR;
}

void VTrackCoordElement::Draw(cairo_t* context)
{
    if (mousePosition->GetCount() == 0)
        return;
    const VArea& area = *axes->GetArea();
    // mouseX stays in device units to place the texts, while x is the same spot in data units for
    // the lookups.
    const double mouseX = area.ToAreaX(mousePosition->GetX(0));
    const double x = axes->DeviceToX(mouseX);
    const double baseline = area.GetHeight() - axes->CmToDeviceY(0.1);
    const double gap = axes->CmToDeviceX(0.1);

    area.Clip(context, CLIP_AREA);
    SetBaseFont(context, *axes, GetFontArial());

    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const bool hasPoints = coords.loaded && coords.GetCount() > 0;
    // The 0 for missing points is a mere placeholder; the uses below are guarded by hasPoints.
    const std::uint64_t index = hasPoints ? NearestPoint(coords.GetValues(), x) : 0;
    if (hasPoints && HoldsPoint(dataSet->GetUlongParameter(PRM_DPP), index) &&
        HoldsPoint(dataSet->GetUlongParameter(PRM_PPR_DPP), index))
    {
        const std::wstring counters = CounterText(*dataSet, index);
        cairo_text_extents_t extents;
        TextExtents(context, counters, &extents);
        // Right-aligned, ending one gap before the mouse: with the mouse at 100, a gap of 4 and a
        // width of 50 the text runs from 46 to 96.
        cairo_move_to(context, mouseX - gap - extents.width, baseline);
        ShowText(context, counters);
    }

    // Computed from the exact x, not from the nearest point, so it is written even when no
    // coordinates are loaded.
    const VWayCoord wayCoord = dataSet->GetAprinfo().GetWayCoord(x);
    std::wstring text = (boost::wformat(L"%d км %0.0f м") % wayCoord.km % wayCoord.m).str();
    if (hasPoints)
        text += PositionText(*dataSet, index);
    cairo_move_to(context, mouseX + gap, baseline);
    ShowText(context, text);
    cairo_restore(context);
}

VTrackValueElement::VTrackValueElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> mousePosition)
    : axes(std::move(axes)), mousePosition(std::move(mousePosition))
{
    if (!this->axes || !this->mousePosition)
        NULL_POINTER_ERROR;
}

void VTrackValueElement::AddItem(std::shared_ptr<VDataProvider> provider, VColour colour)
{
    if (!provider)
        NULL_POINTER_ERROR;
    if (provider->GetCount() != 0 && provider->GetYAt(0) != PROVIDER_NO_VALUE)
        items.push_back({std::move(provider), colour});
}

void VTrackValueElement::Draw(cairo_t* context)
{
    if (mousePosition->GetCount() == 0)
        return;
    const VArea& area = *axes->GetArea();
    const double x = axes->DeviceToX(area.ToAreaX(mousePosition->GetX(0)));
    area.Clip(context, CLIP_AREA);
    SetBaseFont(context, *axes, GetFontArial());
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        const VDataProvider& provider = *items[k].provider;
        if (provider.GetCount() == 0)
            continue;
        // A provider without a value at this x shows nothing rather than the marker's 309 digits.
        const double value = provider.GetYAt(x);
        if (value == PROVIDER_NO_VALUE)
            continue;
        const std::wstring text = (boost::wformat(L"%0.2f") % value).str();
        cairo_text_extents_t extents;
        TextExtents(context, text, &extents);
        SetSourceColour(context, items[k].colour);
        // The row comes from the item's index, not from the number of texts drawn, so skipped
        // items do not shift the others. It is k + 1 because y is the baseline: with k the first
        // text would stand on the area's top edge and be clipped.
        cairo_move_to(context, area.GetWidth() - axes->CmToDeviceX(0.1) - extents.width,
                      (axes->CmToDeviceY(0.1) + extents.height) * static_cast<double>(k + 1));
        ShowText(context, text);
    }
    cairo_restore(context);
}
