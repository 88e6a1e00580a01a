#pragma once

// The axes of one area of a drawing: data coordinates to device coordinates of the area and back. Both axes are
// measured on paper: a scale is data units per centimetre (metres per centimetre along a ride), and centimetres
// become device units through the drawing's device, so a resolution change moves every axes at once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grlib/drawing/VEventHandler.h"
#include "grlib/drawing/VScaleList.h"

class VArea;
class VDataProvider;
class VDrawingDevice;

class VAxes : public VActiveObject
{
public:
    // Both must be given, else the null-pointer error.
    VAxes(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device);

    // The area's flag: the axes are active while the mouse is over their area.
    bool IsActive() const override;

    // Device coordinates count from the area's left or top edge and are rounded half up.
    double XToDevice(double x) const;
    // Larger values higher. Relative axes (not reversed, positive height) wrap the result into the area.
    double YToDevice(double y) const;
    double DeviceToX(double d) const;
    // 0 on relative axes.
    double DeviceToY(double d) const;

    double CmToDeviceX(double cm) const;
    double CmToDeviceY(double cm) const;
    double DeviceToCmX(double d) const;
    double DeviceToCmY(double d) const;
    double CmToDataX(double cm) const { return cm * GetScaleX(); }
    double CmToDataY(double cm) const { return cm * GetScaleY(); }
    double DataDistanceToCmX(double dx) const { return dx / GetScaleX(); }
    double DataDistanceToCmY(double dy) const { return dy / GetScaleY(); }

    // The data values at the area's edges; left and right, bottom and top whatever the directions.
    double GetMinX() const;
    double GetMaxX() const;
    double GetMinY() const;
    double GetMaxY() const;

    double GetBaseFontSize() const;
    double GetBaseGlyphSize() const;

    const std::shared_ptr<VArea>& GetArea() const { return area; }
    double GetAreaHeight() const;

    void SetOriginX(double value) { originX = value; }
    double GetOriginX() const { return originX; }
    void SetOriginY(double value) { originY = value; }
    double GetOriginY() const { return originY; }
    // Per cent of the area height, counted from the top.
    void SetZeroPositionY(double percent) { zeroPositionY = percent; }
    double GetZeroPositionY() const { return zeroPositionY; }
    void SetReversedX(bool reversed) { directionX = reversed ? -1.0 : 1.0; }
    bool IsReversedX() const { return directionX < 0; }
    void SetReversedY(bool reversed) { directionY = reversed ? -1.0 : 1.0; }
    bool IsReversedY() const { return directionY < 0; }
    void SetRelative(bool value) { relative = value; }
    bool IsRelative() const { return relative; }

    // The y legend ("legend_y" of the graph description).
    void SetYLegend(const std::wstring& text) { yLegend = text; }
    const std::wstring& GetYLegend() const { return yLegend; }
    // Nothing sets the x legend; the x scale element shows it, empty.
    const std::wstring& GetXLegend() const { return xLegend; }

    // The fixed y range; it exists only while max y > min y on axes that are not relative.
    void SetMinY(double value) { minY = value; }
    void SetMaxY(double value) { maxY = value; }
    bool HasYRange() const { return !relative && maxY > minY; }
    // A fixed range of one value, as the data range of a constant channel is.
    bool HasSingleValueY() const { return !relative && maxY == minY; }

    // The data drawn on these axes, source of the data ranges.
    void AddDataProvider(std::shared_ptr<VDataProvider> provider);
    // Smallest minimum y and largest maximum y of the providers; the largest double and its negative without any.
    double GetDataMinY() const;
    double GetDataMaxY() const;
    bool HasDataRange() const { return !relative && GetDataMinY() < GetDataMaxY(); }

    double GetScaleX() const { return scalesX.GetScale(); }
    double GetScaleY() const { return scalesY.GetScale(); }
    void SetAvailableScalesX(const VScaleList& list) { scalesX.Assign(list); }
    void SetAvailableScalesY(const VScaleList& list) { scalesY.Assign(list); }
    // Adds the value to the list when missing.
    void SelectScaleX(double value) { scalesX.Select(value); }
    void SelectScaleY(double value) { scalesY.Select(value); }
    // Increasing magnifies: the next smaller scale; decreasing the next larger. Both stop at the list's ends.
    void IncreaseScaleX() { scalesX.StepDown(); }
    void IncreaseScaleY() { scalesY.StepDown(); }
    void DecreaseScaleX() { scalesX.StepUp(); }
    void DecreaseScaleY() { scalesY.StepUp(); }

    // Centre the axis on (a + b) / 2 and select the smallest scale that shows both ends inside the area (the
    // largest when none does).
    void FitScaleX(double a, double b);
    void FitScaleY(double a, double b);
    // A range of one value is widened to 1 either side of it, or 1 % of it when that is more, so that its line
    // runs along the middle of the area.
    void FitScaleYToRange();
    void FitScaleYToData() { FitScaleY(GetDataMinY(), GetDataMaxY()); }
    // Over the smallest minimum x and the largest maximum x of the providers.
    void FitScaleXToData();

private:
    double AreaWidth() const;
    // Selects the scales of the list in ascending order until both a and b land within [0, extent]; the largest
    // stays selected when none does.
    static void SelectFittingScale(VScaleList& scales, double extent, const std::function<double(double)>& toDevice,
                                   double a, double b);

    std::shared_ptr<VArea> area;
    bool relative = false;
    std::shared_ptr<VDrawingDevice> device;
    double originX = 0;
    double originY = 0;
    // Per cent of the area's width and height.
    double zeroPositionX = 0;
    double zeroPositionY = 50;
    VScaleList scalesX;
    VScaleList scalesY;
    std::wstring xLegend;
    std::wstring yLegend;
    double minY;
    double maxY;
    std::vector<std::shared_ptr<VDataProvider>> providers;
    double directionX = 1;
    double directionY = 1;
};
