#pragma once

// The picture of a curve that the curve writer stores with the curve row. The curve card that draws it belongs to
// the graph library, which lies above this one, so the graph library installs its renderer here (the programs do
// it at start-up) and the writer calls whatever is installed; with nothing installed the writer refuses the curve
// rows rather than store them without their card.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class VDataSet;

// The rendered bytes and their MIME type ("image/png", "image/svg+xml"). No bytes: no picture.
struct VCurvePicture
{
    std::string bytes;
    std::string mimeType;
};

// The ride, the curve list code (CURVE_MARKS or MODEL_CURVES), the wear flag (rail wear rather than the plan
// deviations in the lower graph) and the curve's index in the list. Errors leave as exceptions.
using VCurvePictureRenderer = std::function<VCurvePicture(
    const std::shared_ptr<VDataSet>& ride, std::int32_t curveListCode, bool wear, std::uint64_t curveIndex)>;

// Process-wide; an empty function removes the renderer. Safe to call while other threads write curves.
void SetCurvePictureRenderer(VCurvePictureRenderer renderer);
// A copy of the installed renderer, or an empty function.
VCurvePictureRenderer GetCurvePictureRenderer();

// The error of a curve written while no renderer is installed.
inline constexpr const wchar_t* NoCurvePictureRendererText = L"Программа не подключила рисование карточек кривых";
