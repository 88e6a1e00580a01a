#pragma once

// The actions that change how a drawing is shown: x and y zoom, the x scale choice, the y zero line, the base
// font and glyph sizes, a layer's visibility and the mouse point on a web map. The zoom and origin changes live
// in the axes, the sizes in the process-wide developer options, the visibility in the layer.
//
// An action aimed at one axes holds it weakly, so that an action in that axes' own menu list does not keep it
// alive; once the axes has gone the action is disabled and does nothing.

#include <memory>
#include <string>
#include <vector>

#include "grlib/drawing/VAction.h"
#include "grlib/drawing/VScaleList.h"

class VAUISelectItemDialog;
class VAUIWebView;
class VAxes;
class VDataSet;
class VLayer;
class VMousePositionData;

// Magnifies every axes of the list: each takes the next smaller x scale it offers (fewer metres per cm).
class VZoomInXAction : public VAction
{
public:
    // An empty entry in the list: the null-pointer error.
    VZoomInXAction(std::vector<std::shared_ptr<VAxes>> axes, const std::wstring& name);
    bool IsEnabled() const override { return !axes.empty(); }
    void Execute() override;

private:
    std::vector<std::shared_ptr<VAxes>> axes;
};

// Every axes of the list takes the next larger x scale it offers.
class VZoomOutXAction : public VAction
{
public:
    VZoomOutXAction(std::vector<std::shared_ptr<VAxes>> axes, const std::wstring& name);
    bool IsEnabled() const override { return !axes.empty(); }
    void Execute() override;

private:
    std::vector<std::shared_ptr<VAxes>> axes;
};

// The base of the actions on one axes: enabled while the axes exists and the test on it holds.
class VAxesAction : public VAction
{
public:
    bool IsEnabled() const override;
    void Execute() override;

protected:
    VAxesAction(std::weak_ptr<VAxes> axes, const std::wstring& name);
    virtual bool IsEnabledOn(const VAxes& target) const = 0;
    virtual void ExecuteOn(VAxes& target) = 0;

private:
    std::weak_ptr<VAxes> axes;
};

// The next smaller y scale of the axes under the mouse.
class VZoomInYAction : public VAxesAction
{
public:
    VZoomInYAction(std::weak_ptr<VAxes> axes, const std::wstring& name) : VAxesAction(std::move(axes), name) {}

protected:
    bool IsEnabledOn(const VAxes& target) const override;
    void ExecuteOn(VAxes& target) override;
};

// The next larger y scale of the axes under the mouse.
class VZoomOutYAction : public VAxesAction
{
public:
    VZoomOutYAction(std::weak_ptr<VAxes> axes, const std::wstring& name) : VAxesAction(std::move(axes), name) {}

protected:
    bool IsEnabledOn(const VAxes& target) const override;
    void ExecuteOn(VAxes& target) override;
};

// Fits the y scale to the data of the axes; offered while the axes has a data range.
class VAutoScaleAction : public VAxesAction
{
public:
    VAutoScaleAction(std::weak_ptr<VAxes> axes, const std::wstring& name) : VAxesAction(std::move(axes), name) {}

protected:
    bool IsEnabledOn(const VAxes& target) const override;
    void ExecuteOn(VAxes& target) override;
};

// Fits the y scale to the fixed y range of the axes; offered while the axes has one.
class VDefaultScaleAction : public VAxesAction
{
public:
    VDefaultScaleAction(std::weak_ptr<VAxes> axes, const std::wstring& name)
        : VAxesAction(std::move(axes), name)
    {
    }

protected:
    bool IsEnabledOn(const VAxes& target) const override;
    void ExecuteOn(VAxes& target) override;
};

// Moves the zero line of the axes under the mouse by the step: the zero position, per cent of the area height
// counted from its top, grows by the step.
class VMoveOriginY : public VAxesAction
{
public:
    VMoveOriginY(std::weak_ptr<VAxes> axes, double step, const std::wstring& name)
        : VAxesAction(std::move(axes), name), step(step)
    {
    }

protected:
    bool IsEnabledOn(const VAxes& target) const override;
    void ExecuteOn(VAxes& target) override;

private:
    double step;
};

// Offers the scales of its list (ascending, written with 17 significant digits) and gives the chosen one to
// every axes. Without a select-item interface it does nothing.
class VSetScaleX : public VAction
{
public:
    VSetScaleX(std::vector<std::shared_ptr<VAxes>> axes, const VScaleList& scales,
               std::shared_ptr<VAUISelectItemDialog> dialog, const std::wstring& name);
    bool IsEnabled() const override { return scales.GetCount() > 0; }
    // A chosen text that is no number: the conversion error leaves.
    void Execute() override;

private:
    std::vector<std::shared_ptr<VAxes>> axes;
    VScaleList scales;
    std::shared_ptr<VAUISelectItemDialog> dialog;
};

// Adds the step (cm) to BASE_FONT_SIZE and then to BASE_GLYPH_SIZE: every drawing of the process shows the
// change at its next repaint. Neither size goes below a millimetre, so the texts and glyphs never vanish or turn
// over.
class VChangeFontSize : public VAction
{
public:
    static constexpr double MIN_SIZE = 0.1;

    VChangeFontSize(double step, const std::wstring& name);
    void Execute() override;

private:
    double step;
};

// Shows a hidden layer and hides a shown one.
class VSetLayerVisible : public VAction
{
public:
    // The null-pointer error without a layer.
    VSetLayerVisible(std::shared_ptr<VLayer> layer, const std::wstring& name);
    void Execute() override;

private:
    std::shared_ptr<VLayer> layer;
};

// Opens the web map at the GPS position of the ride's frame under the mouse. Without a web-view interface it
// does nothing.
class VGoToMapAction : public VAxesAction
{
public:
    // The ride and the mouse position are required (the null-pointer error).
    VGoToMapAction(std::weak_ptr<VAxes> axes, std::shared_ptr<VDataSet> dataSet,
                   std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VAUIWebView> webView);

protected:
    bool IsEnabledOn(const VAxes& target) const override;
    // Nothing with the mouse outside the ride; a ride without GPS parameters: std::runtime_error with the ride's
    // error text.
    void ExecuteOn(VAxes& target) override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VMousePositionData> mouse;
    std::shared_ptr<VAUIWebView> webView;
};

// The map address of a point given in degrees: latitude and longitude with seven decimals, zoom 17.
std::wstring MakeMapAddress(double latitudeDegrees, double longitudeDegrees);
// "%.*g" with 17 significant digits: 1 is "1", 2.5 "2.5", 0.1 "0.10000000000000001".
std::wstring ScaleToText(double scale);
