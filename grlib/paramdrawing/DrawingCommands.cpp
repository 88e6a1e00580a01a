/*
 * Creates the action objects for font size, copying, saving, x scaling, the web map and the
 * exports, and hands them to the drawing. Hot keys go through AddHotKeys, which puts the
 * combinations on the action and then subscribes it to one kind of key event; the two Shift
 * switches are pairs of such subscriptions. Menu and toolbar entries go to the drawing's own Add
 * methods. One action can be registered both ways, as the zooms are, so that button and key run
 * the same object.
 */
#include "grlib/paramdrawing/DrawingCommands.h"

#include <boost/format.hpp>
#include <filesystem>

#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/SharedConstants.h"
#include "grlib/actions/VDataActions.h"
#include "grlib/actions/VExportActions.h"
#include "grlib/actions/VViewActions.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/paramdrawing/DrawingIcons.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// Centimetres the font grows or shrinks by.
constexpr double FONT_STEP = 0.025;

std::wstring WithName(const wchar_t* format, const std::wstring& name)
{
    return (boost::wformat(format) % name).str();
}
} // namespace

void AddHotKeys(VDrawing& drawing, const std::shared_ptr<VAction>& action, std::uint32_t kind,
                std::initializer_list<VKeyCombination> keys)
{
    // All keys go onto one action, which is subscribed once: three combinations for a command
    // still make a single handler.
    for (const auto& key : keys)
        action->AddKey(key);
    drawing.AddEventHandler(kind, action);
}

void AddShiftHoldSwitch(VDrawing& drawing, const std::shared_ptr<VActiveObject>& object)
{
    // The two events differ in their modifiers: ShiftPressed carries the Shift flag and belongs to
    // key down, ShiftReleased lacks it and belongs to key up. Each combination has to stay with
    // its own event kind.
    AddHotKeys(drawing, std::make_shared<VActivateAction>(object, L""), EVENT_KEY_DOWN, {ShiftPressed});
    AddHotKeys(drawing, std::make_shared<VDeactivateAction>(object, L""), EVENT_KEY_UP, {ShiftReleased});
}

void AddShiftReleaseSwitch(VDrawing& drawing, const std::shared_ptr<VActiveObject>& object)
{
    // No starting state is set here. Until the first Shift event the object stays as its creator
    // left it.
    AddHotKeys(drawing, std::make_shared<VActivateAction>(object, L""), EVENT_KEY_UP, {ShiftReleased});
    AddHotKeys(drawing, std::make_shared<VDeactivateAction>(object, L""), EVENT_KEY_DOWN, {ShiftPressed});
}

void AddDrawingActions(VParameterDrawing& drawing, const std::shared_ptr<VSelectionInfo>& selection)
{
    AddHotKeys(drawing, std::make_shared<VChangeFontSize>(FONT_STEP, L"Увеличить размер шрифта"), EVENT_KEY_DOWN,
               {Ctrl('+'), Ctrl('='), Ctrl(KEY_NUMPAD_PLUS)});
    AddHotKeys(drawing, std::make_shared<VChangeFontSize>(-FONT_STEP, L"Уменьшить размер шрифта"), EVENT_KEY_DOWN,
               {Ctrl('-'), Ctrl(KEY_NUMPAD_MINUS)});
    // One entry per loaded ride, told apart by file name without directories: data/ride1.dat
    // appears as [ride1.dat].
    for (const auto& ride : drawing.GetDataSets())
        drawing.AddAction(std::make_shared<VCopyParametersAction>(
            ride, selection, drawing.GetSaveFileDialog(), drawing.GetProgressDialog(),
            WithName(L"Копировать параметры в новый файл [%s]",
                     platform::ToWide(platform::ToPath(ride->GetFileName()).filename()))));
    drawing.AddToolbarAction(std::make_shared<VSaveChangesAction>(&drawing, L"Сохранить изменения"), SAVE_XPM);
    drawing.AddToolbarAction(std::make_shared<VSetLayerVisible>(drawing.GetLayer(L"Dynamic"), L"Показать/скрыть визир"),
                             CURSOR_XPM);
}

void AddWebMapAction(VParameterDrawing& drawing, const std::shared_ptr<VAxes>& axes,
                     const std::shared_ptr<VMousePositionData>& mouse)
{
    const auto ride = drawing.GetActiveDataSet();
    if (!ride)
        return;
    drawing.AddAxesAction(std::make_shared<VGoToMapAction>(axes, ride, mouse, drawing.GetWebView()), axes);
}

void AddExportActions(VParameterDrawing& drawing, const std::shared_ptr<VAxes>& axes,
                      const std::shared_ptr<VDataProvider>& provider, const std::wstring& graphName,
                      const std::shared_ptr<VSelectionInfo>& selection)
{
    const auto& saveFile = drawing.GetSaveFileDialog();
    // The three abilities are asked for independently, so a provider gets between none and three
    // entries. They are asked once, while the drawing is built; a later change in the provider
    // does not alter the menu.
    if (provider->CanSaveAsCSV())
        drawing.AddAxesAction(std::make_shared<VSaveDataAsCSVAction>(provider, selection, saveFile,
                                                                     WithName(L"Сохранить в CSV [%s]", graphName)),
                              axes);
    if (provider->CanSaveSpectre())
        drawing.AddAxesAction(std::make_shared<VSaveSpectreAsCSVAction>(
                                  provider, selection, saveFile, WithName(L"Сохранить спектр в CSV [%s]", graphName)),
                              axes);
    if (provider->CanSaveStatistics())
        drawing.AddAxesAction(std::make_shared<VSaveDataStatisticAction>(
                                  provider, selection, saveFile, WithName(L"Сохранить статистику [%s]", graphName)),
                              axes);
}

void AddXScaleActions(VParameterDrawing& drawing)
{
    const auto& axes = drawing.GetAxes();
    drawing.AddToolbarAction(std::make_shared<VSetScaleX>(axes, VScaleList(SCALE_STEPS), drawing.GetSelectItemDialog(),
                                                          L"Масштаб по оси X"),
                             X_SCALE_XPM);
    const auto zoomIn = std::make_shared<VZoomInXAction>(axes, L"Уменьшить масштаб по оси X");
    // Plain keys without Ctrl, because the same keys with Ctrl change the font size. The "=" entry
    // catches the plus key pressed without Shift.
    AddHotKeys(drawing, zoomIn, EVENT_KEY_DOWN, {VKeyCombination{'+'}, VKeyCombination{'='}, {KEY_NUMPAD_PLUS}});
    drawing.AddToolbarAction(zoomIn, ZOOM_IN_XPM);
    const auto zoomOut = std::make_shared<VZoomOutXAction>(axes, L"Увеличить масштаб по оси X");
    AddHotKeys(drawing, zoomOut, EVENT_KEY_DOWN, {VKeyCombination{'-'}, {KEY_NUMPAD_MINUS}});
    drawing.AddToolbarAction(zoomOut, ZOOM_OUT_XPM);
}
