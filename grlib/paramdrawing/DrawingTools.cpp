/*
 * Turns one tool entry into graphics and commands: its text is parsed once into keyword and
 * arguments, then offered to the tool families until one accepts it. The argument check and the
 * parameter lookup shared by the families are here too.
 */
#include "grlib/paramdrawing/DrawingTools.h"

#include <algorithm>
#include <boost/format.hpp>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "grlib/drawing/VGraphDescription.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

void AddTool(const VToolSite& site, const VToolDescription& tool)
{
    if (!site.drawing.GetActiveDataSet())
        return;
    const VFunctionText function = ParseFunctionText(tool.data_type);
    // A family that answers true ends the search; false must mean that it has built nothing.
    if (AddPlanTool(site, function, tool) || AddCorrectionTool(site, function, tool) ||
        AddStationTool(site, function, tool))
        return;
    LOCATION_ERROR((boost::wformat(L"Инструмент на поддерживается: %1%") % function.keyword).str());
}

void RequireArguments(const VFunctionText& function, const VToolDescription& tool, std::vector<std::size_t> counts)
{
    if (std::ranges::find(counts, function.arguments.size()) == counts.end())
        LOCATION_ERROR((boost::wformat(L"Неверные параметры функции: %1%") % tool.data_type).str());
}

std::int32_t ParameterCode(const std::wstring& codeName)
{
    return GetParameterIdByCodeName(codeName);
}
