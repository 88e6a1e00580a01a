#pragma once

// The texts of a parameter drawing's header and of its text providers: the graph title at the top left, the
// ride lines at the top right (the current ride in bold) and a provider's first line at the bottom right.

#include <memory>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/drawing/VElement.h"
#include "grlib/providers/VGraphInfo.h"
#include "grlib/providers/VTextProvider.h"

class VGraphHeaderElement : public VElement
{
public:
    VGraphHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                        std::shared_ptr<VGraphInfo> info);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VGraphInfo> info;
};

class VDataSetsElement : public VElement
{
public:
    VDataSetsElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                     std::shared_ptr<VGraphInfo> info);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VGraphInfo> info;
};

class VTextElement : public VElement
{
public:
    VTextElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                 std::shared_ptr<VTextProvider> text);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VTextProvider> text;
};
