#pragma once

// A drawing: named layers of elements over cairo, event handlers by event kind, and the actions that the graph
// window offers. Concrete drawings derive from it and override the virtual operations.

#include <cairo.h>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "grlib/drawing/DrawingOutput.h"
#include "grlib/drawing/VAction.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/drawing/VLayer.h"

// Kinds of VDrawing::Save and VDrawing::SavePages.
enum : int
{
    SAVE_SVG = 1,
    SAVE_PDF = 2,
    SAVE_PNG = 3,
};

class VDrawing
{
public:
    VDrawing();
    VDrawing(const VDrawing&) = delete;
    VDrawing& operator=(const VDrawing&) = delete;

    // Every layer in order; the drawing itself paints nothing.
    virtual void Draw(cairo_t* context);
    // Paths are UTF-8.
    virtual void SaveSVG(const std::string& path);
    virtual void SavePNG(const std::string& path);
    virtual void SavePDF(const std::string& path);
    virtual ~VDrawing();
    virtual void SetName(const std::wstring& value) { name = value; }
    virtual std::wstring GetName() const { return name; }
    // Copies the values into the drawing's own device, which every holder of it sees.
    virtual void SetDevice(const VDrawingDevice& value);
    virtual void SetResolution(double dpiX, double dpiY);
    virtual void Arrange() {}
    // The screen image, without antialiasing; clears the needs-redraw flag.
    virtual VImageBuffer RenderImage();
    virtual void AutoScaleY() {}
    // SAVE_SVG, SAVE_PDF or SAVE_PNG; any other kind writes nothing.
    virtual void Save(const std::string& path, int kind);
    virtual void SavePages(const std::string&, int) {}
    virtual void RenderPNG(std::ostream& stream);
    virtual void RenderSVG(std::ostream& stream);
    virtual std::size_t GetPageCount() const { return 1; }
    virtual double GetPageLength() const { return 0; }
    virtual void GoToPage(std::size_t) {}
    // Stores the size, then arranges.
    virtual void SetSize(double newWidth, double newHeight);
    virtual double GetWidth() const { return width; }
    virtual double GetHeight() const { return height; }
    virtual bool IsModified() const { return false; }
    virtual void UpdateActions(double, double) {}
    // After the handlers already registered for that kind.
    virtual void AddEventHandler(std::uint32_t kind, std::shared_ptr<VEventHandler> handler);
    // The handlers of the event's kind in registration order, until one marks the event handled; the answers are
    // ORed into the needs-redraw flag, which is returned.
    virtual bool ProcessEvent(VEvent& event);
    virtual void ApplyChanges() {}
    virtual double GetXOrigin() const { return 0; }
    virtual double GetMinX() const { return 0; }
    virtual double GetMaxX() const { return 0; }
    virtual void ScrollTo(double) {}
    virtual std::size_t GetActionCount() const { return popupActions.size(); }
    // Out of range: std::out_of_range.
    virtual std::shared_ptr<VAction> GetAction(std::size_t index) const { return popupActions.at(index); }
    virtual std::size_t GetToolActionCount() const { return toolActions.size(); }
    virtual std::shared_ptr<VAction> GetToolAction(std::size_t index) const { return toolActions.at(index); }

    // Nothing changes when a layer of exactly that name exists.
    void AddLayer(const std::wstring& layerName);
    // "Слой не найден" when none has the name.
    std::shared_ptr<VLayer> GetLayer(const std::wstring& layerName) const;
    void RemoveAllLayers() { layers.clear(); }
    void AddAction(std::shared_ptr<VAction> action) { ownActions.push_back(std::move(action)); }
    bool NeedsRedraw() const { return needsRedraw; }
    const std::shared_ptr<VDrawingDevice>& GetDevice() const { return device; }

protected:
    void SetNeedsRedraw(bool value) { needsRedraw = value; }

    std::vector<std::shared_ptr<VAction>> ownActions;
    std::vector<std::shared_ptr<VAction>> popupActions;
    std::vector<std::shared_ptr<VAction>> toolActions;

private:
    // A raster surface of the drawing's size in its image format, drawn; the checks of the context and surface.
    VCairoSurface DrawRaster(bool antialias);

    std::wstring name;
    cairo_format_t imageFormat = CAIRO_FORMAT_RGB24;
    std::shared_ptr<VDrawingDevice> device;
    double width = 0;
    double height = 0;
    bool needsRedraw = true;
    std::vector<std::shared_ptr<VLayer>> layers;
    std::multimap<std::uint32_t, std::shared_ptr<VEventHandler>> eventHandlers;
};
