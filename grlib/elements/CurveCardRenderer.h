#pragma once

// The curve card as the picture that the ride-result writer stores with every curve row.

#include <cstdint>
#include <memory>

#include "calclib/dbwriter/CurvePictureRenderer.h"

class VDataSet;

// The card of the curve drawn at CURVE_CARD_WIDTH x CURVE_CARD_HEIGHT (the developer settings) and rendered as
// SVG ("image/svg+xml") when the calculation option CURVE_IMAGE_FORMAT is "SVG", else as PNG ("image/png").
VCurvePicture RenderCurveCardPicture(const std::shared_ptr<VDataSet>& ride, std::int32_t curveListCode, bool wear,
                                     std::uint64_t curveIndex);

// Makes RenderCurveCardPicture the curve writer's picture renderer; the programs call it at start-up.
void InstallCurveCardRenderer();
