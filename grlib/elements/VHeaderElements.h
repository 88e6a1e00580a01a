#pragma once

// Texts that a creator gives an area: the centred header lines of a chart and the page number of a sheet.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/drawing/VElement.h"

// Lines centred across the area, bold, one and a half text heights apart.
class VHeaderElement : public VElement
{
public:
    VHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device);
    void Draw(cairo_t* context) override;
    void AddLine(const std::wstring& text) { lines.push_back(text); }

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::vector<std::wstring> lines;
};

// "Л: N" at the bottom-right corner of the area, N the page counter that the drawing sets to the 1-based number
// of the page it shows.
class VPageNumberElement : public VElement
{
public:
    VPageNumberElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                       std::shared_ptr<std::uint64_t> pageCounter);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<std::uint64_t> pageCounter;
};

// Shows the text so that it ends 0.1 cm left of the area's right edge, baseline 0.1 cm above its bottom; the
// origin is the area's corner.
void ShowTextAtBottomRight(cairo_t* context, const VArea& area, const VDrawingDevice& device, const std::wstring& text);
