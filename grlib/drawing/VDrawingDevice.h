#pragma once

// The resolution of a drawing: device units per centimetre, shared by the drawing and all its axes.

class VDrawingDevice
{
public:
    double CmToDeviceX(double cm) const { return cm * unitsPerCmX; }
    double CmToDeviceY(double cm) const { return cm * unitsPerCmY; }
    double DeviceToCmX(double d) const { return d / unitsPerCmX; }
    double DeviceToCmY(double d) const { return d / unitsPerCmY; }
    // BASE_FONT_SIZE (cm) in device units.
    double GetBaseFontSize() const;
    // BASE_GLYPH_SIZE (cm) in device units.
    double GetBaseGlyphSize() const;

    double unitsPerCmX = 96.0 / 2.54;
    double unitsPerCmY = 96.0 / 2.54;
    // Kept with the other two; no drawing operation reads it.
    double thirdValue = 100.0;
};
