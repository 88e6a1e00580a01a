#pragma once

// What the tool families share while they build one tool: the site, the drawing's active ride, and the places
// an element or an action goes to.

#include <initializer_list>
#include <memory>

#include "grlib/drawing/VAction.h"
#include "grlib/drawing/VElement.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingTools.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

class VToolBuilder
{
public:
    // The site's drawing must have an active ride.
    explicit VToolBuilder(const VToolSite& site)
        : site(site), drawing(site.drawing), ride(site.drawing.GetActiveDataSet())
    {
    }

    void AddElement(const std::shared_ptr<VElement>& element) const
    {
        drawing.GetLayer(L"Graph")->AddElement(element);
    }
    // Registered for the left button and the mouse motion, in that order, and added to the layer "Graph".
    void AddEditingElement(const std::shared_ptr<VElement>& element) const
    {
        for (const std::uint32_t kind : {EVENT_MOUSE_LEFT_DOWN, EVENT_MOUSE_LEFT_UP, EVENT_MOUSE_MOTION})
            drawing.AddEventHandler(kind, element);
        AddElement(element);
    }
    void AxesMenu(const std::shared_ptr<VAction>& action) const { drawing.AddAxesAction(action, site.axes); }
    void DrawingMenu(const std::shared_ptr<VAction>& action) const { drawing.AddAction(action); }
    void Toolbar(const std::shared_ptr<VAction>& action, const char* const* icon) const
    {
        drawing.AddToolbarAction(action, icon);
    }
    // On key presses.
    void Key(const std::shared_ptr<VAction>& action, VKeyCombination key) const
    {
        AddHotKeys(drawing, action, EVENT_KEY_DOWN, {key});
    }

    const VToolSite& site;
    VParameterDrawing& drawing;
    std::shared_ptr<VDataSet> ride;
};
