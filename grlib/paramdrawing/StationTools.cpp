// The station-way tools: the extraction of a way into a ride file of its own, the operator marks of a station way
// with their bindings to the station objects, the ISUZhT exports of the way, and the under-car pictures of the
// place under the mouse.

#include <filesystem>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/actions/VDataActions.h"
#include "grlib/actions/VExportActions.h"
#include "grlib/actions/VGroupAction.h"
#include "grlib/actions/VPictureActions.h"
#include "grlib/actions/VStationWayActions.h"
#include "grlib/actions/VWayExportActions.h"
#include "grlib/drawing/VGraphDescription.h"
#include "grlib/elements/VPointGraphs.h"
#include "grlib/elements/VProfileObjectsElement.h"
#include "grlib/paramdrawing/VToolBuilder.h"
#include "grlib/providers/VFrameRange.h"
#include "grlib/providers/VStationOperatorMarkData.h"
#include "grlib/providers/VStationWayObjectData.h"

namespace
{
constexpr VColour RED = 0xff0000ff;
constexpr VColour WHITE = 0xffffffff;
constexpr VColour BLACK = 0x000000ff;
// All four sides of the area; the objects are clipped at the left and the right side only.
constexpr std::int32_t CLIP = 15;
constexpr std::int32_t CLIP_LEFT_RIGHT = 12;
// The sides of the station objects shown: left, on the axis, right.
const wchar_t* const ALL_SIDES = L"-1,0,1";

// Keeps the last path component only, so an identity built from it does not change when the ride
// file lies in another folder.
std::wstring FileName(const VDataSet& ride)
{
    return platform::ToWide(platform::ToPath(ride.GetFileName()).filename());
}

// Registers one action object twice, in the axes menu and on the space key, so both ways in run
// the same extraction over the current selection. The station code, direction and stretch are read
// from the ride here, when the tool is built, and not when the command runs.
void AddExtraction(const VToolBuilder& tool)
{
    const auto& ride = *tool.ride;
    const auto extract = std::make_shared<VExtractStationWay>(
        tool.ride, tool.site.selection, tool.drawing.GetSelectItemDialog(), ride.GetStationCodeText(),
        ride.GetDirectionName(), ride.GetStretchName(), tool.drawing.GetDatabase(), tool.drawing.GetTransaction(),
        L"Выделить путь в новый файл");
    tool.AxesMenu(extract);
    tool.Key(extract, VKeyCombination{KEY_SPACE});
}

// A command that edits the bindings and then shows the objects anew.
void AddBindingCommand(const VToolBuilder& tool, const std::shared_ptr<VAction>& edit,
                       const std::shared_ptr<VAction>& refresh)
{
    // The group takes over the name of the edit, so the menu shows the edit's own caption. The
    // edit goes in ahead of the refresh because the objects have to be reread after the bindings
    // have changed.
    const auto group = std::make_shared<VGroupAction>(edit->GetName());
    group->Add(edit);
    group->Add(refresh);
    tool.AxesMenu(group);
}

// Builds two linked elements on the same axes: the editable marks and the station objects they are
// bound to. The menu commands work on the marks, while one shared refresh action brings the object
// data up to date. That action needs the objects and is needed by the commands, which fixes the
// order of the steps below.
void AddStationMarks(const VToolBuilder& tool)
{
    const auto& ride = *tool.ride;
    const std::wstring stationCode = ride.GetStationCodeText();
    const std::wstring parkName = ride.GetStretchName();
    const std::wstring wayName = ride.GetWayName();
    // The flag is true when the drawing was opened for a way with a direction code and false when
    // that code is empty, the same test by which LoadAprinfoFromDatabase tells a direction way
    // from a station way.
    const VRideIdentity identity{!tool.drawing.GetWayDescriptor().directionCode.empty(), FileName(ride)};
    const auto& database = tool.drawing.GetDatabase();
    const auto& transaction = tool.drawing.GetTransaction();
    const auto& axes = tool.site.axes;

    const auto marks = std::make_shared<VStationOperatorMarkData>(database, transaction, tool.ride, identity);
    // Only the marks are added as an editing element. The objects further down go in with
    // AddElement and are there to be shown.
    const auto marksGraph = std::make_shared<VPointGraph>(marks, axes, RED, WHITE, CLIP, true, 0, 1, 1);
    tool.AddEditingElement(marksGraph);
    const auto objects = std::make_shared<VStationWayObjectData>(database, transaction, tool.ride, true, ALL_SIDES);
    tool.AddElement(std::make_shared<VProfileObjectsElement>(objects, axes, BLACK, BLACK, CLIP_LEFT_RIGHT));
    AddShiftReleaseSwitch(tool.drawing, marksGraph);

    const auto refresh = std::make_shared<VRefreshDataAction>(objects, L"Обновить отображение объектов");
    // Ties the marks to the objects: the same refresh that ends the attach and detach commands is
    // also set as the change action of the mark data.
    marks->SetChangeAction(refresh);
    AddBindingCommand(tool,
                      std::make_shared<VAttachStationObject>(marks, database, transaction,
                                                             tool.drawing.GetSelectItemDialog(), stationCode,
                                                             parkName, wayName, L"Привязать метку к объекту"),
                      refresh);
    AddBindingCommand(tool,
                      std::make_shared<VDetachStationObject>(marks, database, transaction,
                                                             L"Удалить привязки метки к объектам"),
                      refresh);
    // Goes into the menu directly and not through AddBindingCommand, so no refresh is grouped with
    // it here.
    tool.AxesMenu(std::make_shared<VDeleteDataItemAction>(marks, L"Удалить метку"));
}

// Returns false only for a keyword that is not one of its two, which lets the caller try the
// pictures next. A known keyword with bad parameters raises an error instead, so a mistake in a
// description is not passed on as an unknown tool.
bool AddExport(const VToolBuilder& tool, const VFunctionText& function)
{
    const bool station = function.keyword == L"EXPORT_STATION_WAY";
    if (!station && function.keyword != L"EXPORT_MAIN_WAY")
        return false;
    // These two name only their keyword in the error.
    const std::int32_t code = function.arguments.size() == 1 ? ParameterCode(function.arguments[0]) : 0;
    // Zero stands for two cases: a wrong number of arguments, and an argument for which
    // ParameterCode gives 0. EXPORT_MAIN_WAY without parentheses has no arguments, and
    // EXPORT_MAIN_WAY(A,B) has two, so both get code 0 and end here.
    if (code == 0)
        LOCATION_ERROR(L"Неверные параметры функции: " + function.keyword);
    const auto& drawing = tool.drawing;
    const wchar_t* const name = L"Экспорт данных для ИСУЖТ НС";
    if (station)
        tool.AxesMenu(std::make_shared<VExportStationWayAction>(drawing.GetDatabase(), drawing.GetTransaction(),
                                                                tool.ride, drawing.GetSelectDirDialog(),
                                                                drawing.GetProgressDialog(), name, code));
    else
        tool.AxesMenu(std::make_shared<VExportMainWayAction>(drawing.GetDatabase(), drawing.GetTransaction(),
                                                             tool.ride, drawing.GetSelectDirDialog(),
                                                             drawing.GetProgressDialog(), name, code, false));
    return true;
}

// Picks the action by keyword and adds it to the axes menu. An unknown keyword returns false
// before anything is added, so the drawing stays as it was.
bool AddPicture(const VToolBuilder& tool, const std::wstring& keyword, const VToolDescription& entry)
{
    const auto& axes = tool.site.axes;
    const auto& ride = tool.ride;
    const auto& mouse = tool.site.mouse;
    const auto& view = tool.drawing.GetImageView();
    // Handled ahead of the others because it works on the selection and saves to a file: it needs
    // neither the mouse position, nor the image view, nor a frame range.
    if (keyword == L"RAW_PPR")
    {
        tool.AxesMenu(std::make_shared<VRawPPR>(axes, ride, tool.site.selection, tool.drawing.GetSaveFileDialog(),
                                                tool.drawing.GetProgressDialog()));
        return true;
    }
    // Each picture command its own range over the frames of the whole ride; it shows the frame under the mouse.
    const auto frames = [&ride]
    {
        // The count is unsigned, so count - 1 on a ride without frames would wrap round to the
        // largest 64-bit number. Such a ride gets the range 0 to 0; a ride of 1000 frames gets 0
        // to 999.
        const std::uint64_t count = ride->GetFrameCount();
        return std::make_shared<VFrameRange>(0, count == 0 ? 0 : count - 1);
    };
    // Gives -1 for the left rail side and 1 for anything else. SHOW_PPR also gets 1 here but does
    // not use it.
    const std::int32_t side = keyword.ends_with(L"_LEFT") ? -1 : 1;
    std::shared_ptr<VAction> action;
    if (keyword == L"SHOW_PPR")
        action = std::make_shared<VShowPPR>(axes, ride, mouse, frames(), view);
    else if (keyword == L"SHOW_LV_LEFT" || keyword == L"SHOW_LV_RIGHT")
        action = std::make_shared<VShowLV>(axes, ride, mouse, frames(), view, side);
    else if (keyword == L"SHOW_JOINT_LEFT" || keyword == L"SHOW_JOINT_RIGHT")
        action = std::make_shared<VShowJoint>(axes, ride, mouse, frames(), view, side);
    else if (keyword == L"SHOW_ZAZOR_LEFT" || keyword == L"SHOW_ZAZOR_RIGHT")
        action = std::make_shared<VShowZazor>(axes, ride, mouse, frames(), view, side, entry.name);
    else
        return false;
    tool.AxesMenu(action);
    return true;
}
} // namespace

// Tries the station keywords in turn and returns whether one of them matched; false leaves the
// drawing without a new tool. The || stops at the first success, so AddPicture runs only after
// AddExport has declined the keyword. The description entry is passed on for its name alone, which
// the SHOW_ZAZOR pictures take.
bool AddStationTool(const VToolSite& site, const VFunctionText& function, const VToolDescription& tool)
{
    const VToolBuilder builder(site);
    if (function.keyword == L"EXTRACT_STATION_WAY")
        AddExtraction(builder);
    else if (function.keyword == L"STATION_WAY_MARKS")
        AddStationMarks(builder);
    else
        return AddExport(builder, function) || AddPicture(builder, function.keyword, tool);
    return true;
}
