/*
 * Draws one curve card into a memory stream and returns its bytes with the matching MIME type; the
 * install function registers that drawing function with the curve writer.
 */
#include "grlib/elements/CurveCardRenderer.h"

#include <sstream>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/elements/VCurveCard.h"

VCurvePicture RenderCurveCardPicture(const std::shared_ptr<VDataSet>& ride, std::int32_t curveListCode, bool wear,
                                     std::uint64_t curveIndex)
{
    VCurveCard card(ride, curveListCode, wear, curveIndex);
    card.Draw(CURVE_CARD_WIDTH::Instance().GetValue(), CURVE_CARD_HEIGHT::Instance().GetValue());
    std::ostringstream stream;
    VCurvePicture picture;
    if (VCalcOptions::Instance().GetVar(L"CURVE_IMAGE_FORMAT").ValueIs(L"SVG"))
    {
        card.RenderSVG(stream);
        picture.mimeType = "image/svg+xml";
    }
    else
    {
        card.RenderPNG(stream);
        picture.mimeType = "image/png";
    }
    // Moving the stream selects the C++20 str() that gives up its buffer instead of copying it;
    // the stream is not used afterwards.
    picture.bytes = std::move(stream).str();
    return picture;
}

void InstallCurveCardRenderer()
{
    SetCurvePictureRenderer(&RenderCurveCardPicture);
}
