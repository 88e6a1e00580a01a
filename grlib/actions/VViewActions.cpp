/*
 * Changes how graphs are shown: scales, origin, font sizes, layer visibility, and a map opened at
 * the point under the mouse. Actions on the X scale own a list of graphs and treat them alike.
 * Those derived from VAxesAction hold one graph weakly: the base class locks it and passes it to
 * IsEnabledOn or ExecuteOn, so the derived classes never meet a destroyed graph. The font sizes
 * are settings shared by the whole program.
 */
#include "grlib/actions/VViewActions.h"

#include <algorithm>

#include <boost/format.hpp>
#include <numbers>

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/providers/VMousePositionData.h"

namespace
{
void RequireEvery(const std::vector<std::shared_ptr<VAxes>>& axes)
{
    // The loops in the Execute methods use the entries untested, so a null one is refused at
    // construction. An empty list passes and makes those loops do nothing.
    for (const auto& entry : axes)
        if (!entry)
            NULL_POINTER_ERROR;
}

double ReadGpsDegrees(VDataSet& dataSet, std::int32_t code, std::uint64_t index)
{
    if (!dataSet.Load(code))
        LOCATION_ERROR(dataSet.GetLastError());
    // The stored value is in radians: pi / 4, about 0.7853982, becomes 45 degrees. The index is
    // not tested here; the caller must have checked it against the coordinates.
    return dataSet.GetDoubleParameter(code).GetItem(index) * 180.0 / std::numbers::pi;
}
} // namespace

VZoomInXAction::VZoomInXAction(std::vector<std::shared_ptr<VAxes>> axes, const std::wstring& name)
    : axes(std::move(axes))
{
    RequireEvery(this->axes);
    SetName(name);
}

void VZoomInXAction::Execute()
{
    for (const auto& entry : axes)
        entry->IncreaseScaleX();
}

VZoomOutXAction::VZoomOutXAction(std::vector<std::shared_ptr<VAxes>> axes, const std::wstring& name)
    : axes(std::move(axes))
{
    RequireEvery(this->axes);
    SetName(name);
}

void VZoomOutXAction::Execute()
{
    for (const auto& entry : axes)
        entry->DecreaseScaleX();
}

VAxesAction::VAxesAction(std::weak_ptr<VAxes> axes, const std::wstring& name) : axes(std::move(axes))
{
    SetName(name);
}

bool VAxesAction::IsEnabled() const
{
    // The locked pointer keeps the graph alive for the length of the call, and a graph that is
    // gone counts as disabled.
    const auto target = axes.lock();
    return target && IsEnabledOn(*target);
}

void VAxesAction::Execute()
{
    if (const auto target = axes.lock())
        ExecuteOn(*target);
}

bool VZoomInYAction::IsEnabledOn(const VAxes& target) const
{
    return target.IsActive();
}

void VZoomInYAction::ExecuteOn(VAxes& target)
{
    target.IncreaseScaleY();
}

bool VZoomOutYAction::IsEnabledOn(const VAxes& target) const
{
    return target.IsActive();
}

void VZoomOutYAction::ExecuteOn(VAxes& target)
{
    target.DecreaseScaleY();
}

bool VAutoScaleAction::IsEnabledOn(const VAxes& target) const
{
    // Fitting needs data to fit to, so this asks for a data range and not, as the zoom actions do,
    // for an active graph.
    return target.HasDataRange();
}

void VAutoScaleAction::ExecuteOn(VAxes& target)
{
    target.FitScaleYToData();
}

bool VDefaultScaleAction::IsEnabledOn(const VAxes& target) const
{
    return target.HasYRange();
}

void VDefaultScaleAction::ExecuteOn(VAxes& target)
{
    target.FitScaleYToRange();
}

bool VMoveOriginY::IsEnabledOn(const VAxes& target) const
{
    return target.IsActive();
}

void VMoveOriginY::ExecuteOn(VAxes& target)
{
    // The step is added to the present position, so its sign gives the direction and repeated runs
    // add up.
    target.SetZeroPositionY(target.GetZeroPositionY() + step);
}

VSetScaleX::VSetScaleX(std::vector<std::shared_ptr<VAxes>> axes, const VScaleList& scales,
                       std::shared_ptr<VAUISelectItemDialog> dialog, const std::wstring& name)
    : axes(std::move(axes)), dialog(std::move(dialog))
{
    RequireEvery(this->axes);
    this->scales.Assign(scales);
    SetName(name);
}

void VSetScaleX::Execute()
{
    if (!dialog)
        return;
    std::vector<std::wstring> items;
    for (std::size_t i = 0; i < scales.GetCount(); ++i)
        items.push_back(ScaleToText(scales.GetScaleAt(i)));
    dialog->SetItems(items);
    // The first graph stands for the whole list when the present scale is preselected; with no
    // graphs there is nothing to preselect.
    if (!axes.empty())
        dialog->SetValue(ScaleToText(axes.front()->GetScaleX()));
    if (!dialog->Show(L"Выбор масштаба", L"Масштаб (метров на сантиметр)"))
        return;
    // The choice comes back as text and is parsed, so the items must be written in a form
    // StringToDouble can read.
    const double scale = StringToDouble(dialog->GetValue());
    for (const auto& entry : axes)
        entry->SelectScaleX(scale);
}

VChangeFontSize::VChangeFontSize(double step, const std::wstring& name) : step(step)
{
    SetName(name);
}

void VChangeFontSize::Execute()
{
    // The two sizes are held at the minimum separately. Once one has reached it, a negative step
    // moves only the other, so the difference between them can shrink.
    BASE_FONT_SIZE::Mutable().SetValue(std::max(BASE_FONT_SIZE::Instance().GetValue() + step, MIN_SIZE));
    BASE_GLYPH_SIZE::Mutable().SetValue(std::max(BASE_GLYPH_SIZE::Instance().GetValue() + step, MIN_SIZE));
}

VSetLayerVisible::VSetLayerVisible(std::shared_ptr<VLayer> layer, const std::wstring& name) : layer(std::move(layer))
{
    if (!this->layer)
        NULL_POINTER_ERROR;
    SetName(name);
}

void VSetLayerVisible::Execute()
{
    layer->SetVisible(!layer->IsVisible());
}

VGoToMapAction::VGoToMapAction(std::weak_ptr<VAxes> axes, std::shared_ptr<VDataSet> dataSet,
                               std::shared_ptr<VMousePositionData> mouse, std::shared_ptr<VAUIWebView> webView)
    : VAxesAction(std::move(axes), L"Показать точку на карте"), dataSet(std::move(dataSet)), mouse(std::move(mouse)),
      webView(std::move(webView))
{
    if (!this->dataSet || !this->mouse)
        NULL_POINTER_ERROR;
}

bool VGoToMapAction::IsEnabledOn(const VAxes& target) const
{
    return target.IsActive();
}

void VGoToMapAction::ExecuteOn(VAxes& target)
{
    if (!webView)
        return;
    // The mouse position is in device units; it is first made relative to the graph's area and
    // then turned into a ride coordinate.
    const double x = target.DeviceToX(target.GetArea()->ToAreaX(mouse->GetX(0)));
    if (!dataSet->Load(PRM_ABS_COORD))
        LOCATION_ERROR(dataSet->GetLastError());
    // Outside the ride there is no frame.
    const std::uint64_t index = dataSet->GetAbsCoord().FindIndex(x, VClamp::Off);
    // With clamping off, a position outside the ride arrives as an index past the end. It has to
    // be stopped here, before the index is used to read the GPS arrays.
    if (index >= dataSet->GetAbsCoord().GetCount())
        return;
    const double latitude = ReadGpsDegrees(*dataSet, PRM_GPS_LATITUDE, index);
    const double longitude = ReadGpsDegrees(*dataSet, PRM_GPS_LONGITUDE, index);
    webView->Show(MakeMapAddress(latitude, longitude));
}

std::wstring MakeMapAddress(double latitudeDegrees, double longitudeDegrees)
{
    // Seven decimals of a degree are about a centimetre of latitude. A latitude of 55.75 is
    // written as 55.7500000.
    return (boost::wformat(L"https://www.openstreetmap.org/?mlat=%1$.7f&mlon=%2$.7f&zoom=17") % latitudeDegrees %
            longitudeDegrees)
        .str();
}

std::wstring ScaleToText(double scale)
{
    // Seventeen significant digits let a double be read back unchanged. A scale of 50 still prints
    // as 50, while 0.1 prints as 0.10000000000000001.
    return (boost::wformat(L"%.17g") % scale).str();
}
