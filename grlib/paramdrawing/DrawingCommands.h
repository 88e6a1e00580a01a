#pragma once

// The commands that every built parameter drawing offers, and the ways a command is offered: in the context menu
// of the whole drawing or of one axes, on the toolbar with its icon, and by hot key. The build calls these in its
// order; the tools of a description (DrawingTools.h) register their actions the same way.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "grlib/drawing/VEvent.h"

class VAction;
class VActiveObject;
class VAxes;
class VDataProvider;
class VDrawing;
class VMousePositionData;
class VParameterDrawing;
class VSelectionInfo;

// Key codes of the toolkit used by the drawing's hot keys.
enum : std::int32_t
{
    KEY_TAB = 9,
    KEY_SPACE = 32,
    KEY_DELETE = 127,
    KEY_SHIFT = 306,
    KEY_UP_ARROW = 315,
    KEY_DOWN_ARROW = 317,
    KEY_NUMPAD_PLUS = 388,
    KEY_NUMPAD_MINUS = 390,
};

inline constexpr VKeyCombination ShiftPressed{KEY_SHIFT, false, false, true};
inline constexpr VKeyCombination ShiftReleased{KEY_SHIFT};
inline constexpr VKeyCombination Ctrl(std::int32_t key)
{
    return VKeyCombination{key, false, true, false};
}
inline constexpr VKeyCombination Alt(std::int32_t key)
{
    return VKeyCombination{key, true, false, false};
}

// Gives the action the keys and runs it on the matching key events of that kind (EVENT_KEY_DOWN or
// EVENT_KEY_UP) anywhere in the drawing.
void AddHotKeys(VDrawing& drawing, const std::shared_ptr<VAction>& action, std::uint32_t kind,
                std::initializer_list<VKeyCombination> keys);

// A switch held by Shift: the object is active while Shift is held, inactive when it is released.
void AddShiftHoldSwitch(VDrawing& drawing, const std::shared_ptr<VActiveObject>& object);
// A switch the other way round: the object is inactive while Shift is held (the mouse then selects a range).
void AddShiftReleaseSwitch(VDrawing& drawing, const std::shared_ptr<VActiveObject>& object);

// The drawing-level commands: the font size on Ctrl with plus or minus (keys only), a parameter copy per loaded
// ride in the drawing menu, and the save and cursor buttons.
void AddDrawingActions(VParameterDrawing& drawing, const std::shared_ptr<VSelectionInfo>& selection);
// The web map of the point under the mouse, in the axes menu; nothing without an active ride.
void AddWebMapAction(VParameterDrawing& drawing, const std::shared_ptr<VAxes>& axes,
                     const std::shared_ptr<VMousePositionData>& mouse);
// The CSV, spectrum and statistics exports the provider can write, in the axes menu under the graph's name.
void AddExportActions(VParameterDrawing& drawing, const std::shared_ptr<VAxes>& axes,
                      const std::shared_ptr<VDataProvider>& provider, const std::wstring& graphName,
                      const std::shared_ptr<VSelectionInfo>& selection);
// The x scale choice and the x zooms over every axes of the drawing, on the toolbar; the zooms also on plus and
// minus. After the last axes.
void AddXScaleActions(VParameterDrawing& drawing);
