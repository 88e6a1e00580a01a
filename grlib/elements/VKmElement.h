#pragma once

// The kilometre band: a post for every kilometre post among the provider's objects (low code 101, the side in
// the high code), with the post's label under it when labels are shown.

#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VKmElement : public VElement
{
public:
    VKmElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, bool showLabels);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    bool showLabels;
};
