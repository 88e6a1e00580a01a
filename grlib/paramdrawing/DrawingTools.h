#pragma once

// The tool entries of a graph description: editing and information graphics on one axes together with the
// commands that edit them, made from the tool's data_type ("KEYWORD(arguments)", the keyword exact, letter case
// included). Elements go to the layer "Graph"; actions to the drawing menu, the axes menu, the toolbar and hot
// keys as DrawingCommands.h registers them. Every tool works on the drawing's active ride.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VAxes;
class VMousePositionData;
class VParameterDrawing;
class VSelectionInfo;
class VToolDescription;
struct VFunctionText;

// Where a tool is built: the drawing, the axes of its area, the axes' mouse position and the drawing's range
// selection.
struct VToolSite
{
    VParameterDrawing& drawing;
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VMousePositionData> mouse;
    std::shared_ptr<VSelectionInfo> selection;
};

// Builds the tool on the site's axes; nothing without an active ride. Wrong arguments are std::runtime_error
// "Неверные параметры функции: <data_type>" (of an export only its keyword) before anything of the tool is made;
// an unknown keyword "Инструмент на поддерживается: <keyword>"; a number that does not convert
// boost::bad_lexical_cast; a hot key that does not parse "Ошибка разбора строки: <key>". Failures of the providers
// pass through and leave what the tool made before them.
void AddTool(const VToolSite& site, const VToolDescription& tool);

// The families of tools, tried in turn by AddTool; each answers false for a keyword that is not its own.
// Plan, level and profile marking and the curve information bands.
bool AddPlanTool(const VToolSite& site, const VFunctionText& function, const VToolDescription& tool);
// Corrections of the measured parameters and of the coordinates, rail gap edits, the correlation read-outs.
bool AddCorrectionTool(const VToolSite& site, const VFunctionText& function, const VToolDescription& tool);
// The station-way editing, the ISUZhT exports of the way and the under-car pictures; these need the drawing's
// database.
bool AddStationTool(const VToolSite& site, const VFunctionText& function, const VToolDescription& tool);

// "Неверные параметры функции: <data_type>" unless the tool has one of the argument counts.
void RequireArguments(const VFunctionText& function, const VToolDescription& tool, std::vector<std::size_t> counts);
// The code of a parameter code name, 0 for an unknown name.
std::int32_t ParameterCode(const std::wstring& codeName);
