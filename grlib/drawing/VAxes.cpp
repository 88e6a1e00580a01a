/*
 * Converts between data values and device units in two steps: the scale turns a distance from the
 * origin into centimetres, and the shared device turns those into units. The origin is the data
 * value shown at the zero position, a percentage of the area. Fitting runs the same conversion as
 * drawing: it centres the axis, then selects scales until both ends land inside the area. Nothing
 * converted is stored, so a new area size or resolution counts from the next call.
 */
#include "grlib/drawing/VAxes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
constexpr double Largest = std::numeric_limits<double>::max();
}

// The y range starts inverted, so HasYRange and HasSingleValueY both answer false until the range
// is set.
VAxes::VAxes(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device)
    : VActiveObject(true), area(std::move(area)), device(std::move(device)), minY(Largest), maxY(-Largest)
{
    if (!this->area || !this->device)
        NULL_POINTER_ERROR;
}

bool VAxes::IsActive() const
{
    return area->IsActive();
}

double VAxes::AreaWidth() const
{
    return area->GetWidth();
}

double VAxes::GetAreaHeight() const
{
    return area->GetHeight();
}

// With origin 100, scale 10, zero position 50, an area 400 wide and 40 units per cm, x = 120 lies
// 2 cm from the origin: 80 + 200 = 280, or -80 + 200 = 120 when reversed.
double VAxes::XToDevice(double x) const
{
    const double w = AreaWidth();
    if (directionX > 0)
        return RoundHalfUp(device->CmToDeviceX((x - originX) / GetScaleX()) + w * zeroPositionX * 0.01);
    return RoundHalfUp(device->CmToDeviceX((originX - x) / GetScaleX()) + (100.0 - zeroPositionX) * w * 0.01);
}

double VAxes::YToDevice(double y) const
{
    const double h = GetAreaHeight();
    if (directionY <= 0)
        return RoundHalfUp(device->CmToDeviceY((y - originY) / GetScaleY()) + h * zeroPositionY * 0.01);
    // Device y grows downwards, so the distance is subtracted to put larger values higher.
    double v = h * zeroPositionY * 0.01 - device->CmToDeviceY((y - originY) / GetScaleY());
    if (relative && h > 0)
    {
        // fmod keeps the sign of v, hence the added height: with h = 100, 250 becomes 50 and -30
        // becomes 70.
        v = std::fmod(v, h);
        if (v < 0)
            v += h;
    }
    return RoundHalfUp(v);
}

double VAxes::DeviceToX(double d) const
{
    const double w = AreaWidth();
    const double shifted = directionX > 0 ? d - w * zeroPositionX * 0.01 : (100.0 - zeroPositionX) * w * 0.01 - d;
    return GetScaleX() * device->DeviceToCmX(shifted) + originX;
}

double VAxes::DeviceToY(double d) const
{
    // The wrap loses how many whole heights were dropped, so a device position has no single data
    // value.
    if (relative)
        return 0;
    const double cm = device->DeviceToCmY(GetAreaHeight() * zeroPositionY * 0.01 - d);
    return directionY > 0 ? originY + GetScaleY() * cm : originY - GetScaleY() * cm;
}

double VAxes::CmToDeviceX(double cm) const
{
    return device->CmToDeviceX(cm);
}

double VAxes::CmToDeviceY(double cm) const
{
    return device->CmToDeviceY(cm);
}

double VAxes::DeviceToCmX(double d) const
{
    return device->DeviceToCmX(d);
}

double VAxes::DeviceToCmY(double d) const
{
    return device->DeviceToCmY(d);
}

// A reversed axis has its smallest value at the right edge; swapping the edges keeps the minimum
// below the maximum.
double VAxes::GetMinX() const
{
    return DeviceToX(IsReversedX() ? AreaWidth() : 0.0);
}

double VAxes::GetMaxX() const
{
    return DeviceToX(IsReversedX() ? 0.0 : AreaWidth());
}

double VAxes::GetMinY() const
{
    return DeviceToY(IsReversedY() ? 0.0 : GetAreaHeight());
}

double VAxes::GetMaxY() const
{
    return DeviceToY(IsReversedY() ? GetAreaHeight() : 0.0);
}

double VAxes::GetBaseFontSize() const
{
    return device->GetBaseFontSize();
}

double VAxes::GetBaseGlyphSize() const
{
    return device->GetBaseGlyphSize();
}

void VAxes::AddDataProvider(std::shared_ptr<VDataProvider> provider)
{
    providers.push_back(std::move(provider));
}

double VAxes::GetDataMinY() const
{
    double result = Largest;
    for (const auto& provider : providers)
        result = std::min(result, provider->GetMinY());
    return result;
}

double VAxes::GetDataMaxY() const
{
    double result = -Largest;
    for (const auto& provider : providers)
        result = std::max(result, provider->GetMaxY());
    return result;
}

// Without providers the two extremes cancel to an origin of 0, neither end fits, and the largest
// scale is left selected.
void VAxes::FitScaleXToData()
{
    double minX = Largest;
    double maxX = -Largest;
    for (const auto& provider : providers)
    {
        minX = std::min(minX, provider->GetMinX());
        maxX = std::max(maxX, provider->GetMaxX());
    }
    FitScaleX(minX, maxX);
}

void VAxes::FitScaleX(double a, double b)
{
    // Zero position and origin come before the search, because XToDevice reads both for every
    // scale tried.
    zeroPositionX = 50;
    originX = (a + b) * 0.5;
    // Both ends are checked against both edges: on a reversed axis a lies right of b, and a test of a against
    // the left edge alone would accept the smallest scale.
    SelectFittingScale(
        scalesX, AreaWidth(), [this](double x) { return XToDevice(x); }, a, b);
}

// On relative axes that are not reversed the wrap brings every value inside, so the first scale is
// accepted.
void VAxes::FitScaleY(double a, double b)
{
    zeroPositionY = 50;
    originY = (a + b) * 0.5;
    SelectFittingScale(
        scalesY, GetAreaHeight(), [this](double y) { return YToDevice(y); }, a, b);
}

void VAxes::FitScaleYToRange()
{
    // Two equal ends would both fall on the middle and accept any scale. A constant 500 is shown
    // as 495 to 505, a constant 20 as 19 to 21.
    const double widening = maxY == minY ? std::max(1.0, std::abs(minY) * 0.01) : 0.0;
    FitScaleY(minY - widening, maxY + widening);
}

void VAxes::SelectFittingScale(VScaleList& scales, double extent, const std::function<double(double)>& toDevice,
                               double a, double b)
{
    // Both edges count as inside: a range of 0 to 100 at scale 10 and 40 units per cm exactly
    // fills an extent of 400.
    const auto inside = [extent](double d) { return d >= 0 && d <= extent; };
    for (std::size_t i = 0; i < scales.GetCount(); ++i)
    {
        // The conversion reads the selected scale, so a scale can only be tried by selecting it;
        // the list passed must be the one toDevice uses.
        scales.Select(scales.GetScaleAt(i));
        if (inside(toDevice(a)) && inside(toDevice(b)))
            return;
    }
}
