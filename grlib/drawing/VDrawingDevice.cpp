/*
 * Converts the base font and glyph settings from centimetres to device units with the vertical
 * resolution.
 */
#include "grlib/drawing/VDrawingDevice.h"

#include "baselib/settings/DeveloperSettings.h"

double VDrawingDevice::GetBaseFontSize() const
{
    return BASE_FONT_SIZE::Instance().GetValue() * unitsPerCmY;
}

double VDrawingDevice::GetBaseGlyphSize() const
{
    return BASE_GLYPH_SIZE::Instance().GetValue() * unitsPerCmY;
}
