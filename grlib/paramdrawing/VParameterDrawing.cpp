/*
 * Brings the rides of one way, their a-priori data and a database transaction together in a
 * drawing, and builds the areas, axes and menus that show them. LoadDescription has to run before
 * LoadDataSets, because the description decides where the a-priori data comes from and which date
 * it is taken for. The active and the reference ride are settled on first demand, by a dialog if
 * the choice is open, and then remembered. Edits gather in the rides and in the transaction until
 * ApplyChanges writes both. The free functions at the end read texts of the graph descriptions.
 */
#include "grlib/paramdrawing/VParameterDrawing.h"

#include <algorithm>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <filesystem>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/SharedConstants.h"
#include "dblib/dblib/VIBDatabase.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/actions/VViewActions.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/providers/VGraphInfo.h"

namespace
{
// Loaded with every ride: the coordinates, the pulse counters, the picture coordinates and the history.
constexpr std::int32_t RIDE_CODES[] = {PRM_ABS_COORD, PRM_DPP, PRM_PPR_DPP, PRM_RA_SYSCOORD, PRM_HISTORY};

constexpr std::int32_t KEY_UP = 315;
constexpr std::int32_t KEY_DOWN = 317;

std::wstring FileNameOf(const VDataSet& dataSet)
{
    return platform::ToWide(platform::ToPath(dataSet.GetFileName()).filename());
}

// Pads with zeros to a fixed width: 5 March 2021, 7:04:09 becomes "05.03.2021 07:04:09".
std::wstring DateTimeText(const VDateTime& time)
{
    return (boost::wformat(L"%02i.%02i.%04i %02i:%02i:%02i") % time.day % time.month % time.year % time.hour %
            time.minute % time.second)
        .str();
}

std::wstring DateText(const VDateTime& time)
{
    return (boost::wformat(L"%02i.%02i.%04i") % time.day % time.month % time.year).str();
}

// " date file" in the list of the active ride, " file date" in that of the reference ride.
std::wstring ActiveItem(const VDataSet& dataSet)
{
    return L" " + DateTimeText(dataSet.GetRideDate()) + L" " + FileNameOf(dataSet);
}

// This text is also a key: GetReferenceDataSet compares it with the dialog's value to find the
// chosen ride, so the list and the comparison must both use this function.
std::wstring ReferenceItem(const VDataSet& dataSet)
{
    return L" " + FileNameOf(dataSet) + L" " + DateTimeText(dataSet.GetRideDate());
}

// Binds a key only. An action that should also be in the popup menu needs a separate AddAxesAction
// call.
void AddKeyHandler(VDrawing& drawing, const std::shared_ptr<VAction>& action, std::int32_t key)
{
    action->AddKey(VKeyCombination{key});
    drawing.AddEventHandler(EVENT_KEY_DOWN, action);
}
} // namespace

// Edits the user kept are committed by ApplyChanges; whatever the transaction still holds was declined or never
// offered, and the transaction's scope rolls it back.
VParameterDrawing::~VParameterDrawing() = default;

void VParameterDrawing::LoadDescription(const std::wstring& path)
{
    descriptionFile = path;
    ReadGraphDescription(description, path);
}

void VParameterDrawing::AddSubstitution(const std::wstring& placeholder, const std::wstring& value)
{
    substitutions.emplace(placeholder, value);
}

// The order matters: the way is stored first because the database loading reads it, the rides are
// opened and checked before the a-priori data is assigned to them, and the transaction starts
// last, on the new connection. An empty file list passes the checks here; whether it is enough is
// decided by the a-priori loader.
void VParameterDrawing::LoadDataSets(const std::vector<VFileName>& files, boost::shared_ptr<VIBDatabase> newDatabase,
                                     const VWayDescriptor& newWay)
{
    way = newWay;
    OpenDataSets(files);
    // Puts the newest ride first. Ride indices, such as the one given to FormatLegend, and the
    // choice dialog follow this order.
    std::sort(dataSets.begin(), dataSets.end(),
              [](const auto& a, const auto& b) { return a->GetRideDate().CompareGreater(b->GetRideDate()); });
    // Comparing neighbours is enough, since equality carries along the row: if the first matches
    // the second and the second the third, all three belong to one way. No ride or a single one
    // passes without a comparison.
    for (std::size_t i = 1; i < dataSets.size(); ++i)
        if (dataSets[i]->GetDirectionCodeText() != dataSets[i - 1]->GetDirectionCodeText() ||
            dataSets[i]->GetWayName() != dataSets[i - 1]->GetWayName())
            LOCATION_ERROR(L"Выделены файлы, которые относятся к разным путям");
    // The scope refers to the connection, and so it ends before the connection is replaced.
    transactionScope.reset();
    database = std::move(newDatabase);
    if (!database)
        NULL_POINTER_ERROR;
    if (description.aprinfo_source == 1)
        LoadAprinfoFromActiveFile();
    else
        LoadAprinfoFromDatabase();
    database->StartTransaction(*transaction);
    // Built only once the transaction has started, so that the scope has a running transaction to
    // roll back when it ends.
    transactionScope.emplace(*database, *transaction);
    transactionChanged = false;
}

// A file can fail in two ways, by an exception or by a false result, and both end as
// LOCATION_ERROR with the file layer's text. A ride joins the list only after it has opened.
void VParameterDrawing::OpenDataSets(const std::vector<VFileName>& files)
{
    for (const auto& file : files)
    {
        auto dataSet = std::make_shared<VDataSet>();
        bool opened = false;
        // The file layer's own failures become the drawing's one kind of load error.
        try
        {
            // A ride that lost its a-priori block is drawn with what it holds; the log says what it lost.
            opened = dataSet->OpenWithLosses(file.GetFullName(), VFileOpenMode::Read);
        }
        catch (const VException& error)
        {
            LOCATION_ERROR(error.GetFullText());
        }
        if (!opened)
            LOCATION_ERROR(dataSet->GetLastError());
        dataSets.push_back(dataSet);
        for (const std::int32_t code : RIDE_CODES)
            dataSet->Load(code);
    }
}

// Takes the a-priori data stored in the active ride as the data of the whole drawing. At least one
// ride is required, and with several the user may be asked here which one is active.
void VParameterDrawing::LoadAprinfoFromActiveFile()
{
    if (dataSets.empty())
        LOCATION_ERROR(L"Необходимо выделить файл");
    const auto active = GetActiveDataSet();
    active->Load(PRM_APRINFO);
    if (!active->GetAprinfo().isLoaded)
        LOCATION_ERROR(active->GetAprinfo().message);
    aprinfo = std::make_shared<VAprinfo>();
    // The drawing keeps its own VAprinfo and hands that to the other rides. The active ride is
    // skipped because it is the source and already holds the data.
    aprinfo->Assign(active->GetAprinfo());
    for (const auto& dataSet : dataSets)
        if (dataSet != active)
            dataSet->GetAprinfo().Assign(*aprinfo);
}

// A way with a direction code is found by the descriptor alone, so it can be loaded without any
// ride. With an empty code it is a station way, whose names have to be read from a ride, and then
// an empty list is an error.
void VParameterDrawing::LoadAprinfoFromDatabase()
{
    aprinfo = std::make_shared<VAprinfo>();
    if (!way.directionCode.empty())
    {
        if (way.isRepair)
            aprinfo->LoadRepairProject(*database, way.repairId, GetActualDate());
        else
            aprinfo->LoadDirectionWay(*database, way.directionCode, way.wayCode, way.section, GetActualDate());
    }
    else
    {
        if (dataSets.empty())
            LOCATION_ERROR(L"Для построения графика требуются файлы проездов");
        const auto active = GetActiveDataSet();
        aprinfo->LoadStationWay(*database, active->GetDirectionName(), active->GetStationCodeText(),
                                active->GetStretchName(), active->GetWayName(), dataSets.front()->GetFileName());
    }
    // One check serves all three loaders above: they report failure through isLoaded and message,
    // and no ride receives the data before this has passed.
    if (!aprinfo->isLoaded)
        LOCATION_ERROR(aprinfo->message);
    for (const auto& dataSet : dataSets)
        dataSet->GetAprinfo().Assign(*aprinfo);
}

// The dialog is optional until a choice has to be made; a drawing with a single ride never gets
// here.
VAUISelectItemDialog& VParameterDrawing::SelectItemDialog() const
{
    if (!selectItemDialog)
        NULL_POINTER_ERROR;
    return *selectItemDialog;
}

// Returns the index of the chosen item, or -1 if the user cancels. The list must not be empty, as
// its first item is preselected; both callers pass at least two items.
std::int64_t VParameterDrawing::AskForRide(const std::vector<std::wstring>& items, const std::wstring& caption)
{
    VAUISelectItemDialog& dialog = SelectItemDialog();
    dialog.SetItems(items);
    dialog.SetValue(items.front());
    if (!dialog.Show(caption, L"Загруженные файлы"))
        return -1;
    return dialog.GetSelection();
}

// Returns null if no ride is loaded, takes a single ride without asking, and otherwise asks once
// and remembers the answer. Calls that look like plain reads, GetActualDate among them, can
// therefore open the dialog.
std::shared_ptr<VDataSet> VParameterDrawing::GetActiveDataSet()
{
    if (activeDataSet || dataSets.empty())
        return activeDataSet;
    if (dataSets.size() == 1)
        return activeDataSet = dataSets.front();
    std::vector<std::wstring> items;
    for (const auto& dataSet : dataSets)
        items.push_back(ActiveItem(*dataSet));
    const std::int64_t chosen = AskForRide(items, L"Выбор активного файла");
    // The items were built in the order of dataSets, so the selection indexes it directly.
    // Cancelling, or an index outside the list, abandons the drawing with a VUserException.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= dataSets.size())
        throw VUserException(L"Построение графика прервано пользователем");
    return activeDataSet = dataSets[static_cast<std::size_t>(chosen)];
}

// The ride to compare the active one with. A single ride is its own reference, and of two rides
// the one that is not active is taken without asking; from three on the user chooses among the
// rest.
std::shared_ptr<VDataSet> VParameterDrawing::GetReferenceDataSet()
{
    if (referenceDataSet)
        return referenceDataSet;
    if (dataSets.empty())
        LOCATION_ERROR(L"Невозможно выбрать эталонный файл. Не загружен ни один файл");
    if (dataSets.size() == 1)
        return referenceDataSet = dataSets.front();
    const auto active = GetActiveDataSet();
    if (dataSets.size() == 2)
        return referenceDataSet = dataSets[0] == active ? dataSets[1] : dataSets[0];
    std::vector<std::wstring> items;
    for (const auto& dataSet : dataSets)
        if (dataSet != active)
            items.push_back(ReferenceItem(*dataSet));
    // Cancelling here is not an error, unlike in the choice of the active ride: callers must
    // expect null. Nothing is remembered, so the next call asks again.
    if (AskForRide(items, L"Выбор эталонного файла") < 0)
        return nullptr;
    // Rides of the same file name and date give the same text: the last of them is taken.
    const std::wstring chosen = SelectItemDialog().GetValue();
    // The search goes by text and not by index, because the list leaves out the active ride and
    // its positions do not match those in dataSets.
    for (const auto& dataSet : dataSets)
        if (ReferenceItem(*dataSet) == chosen)
            referenceDataSet = dataSet;
    if (!referenceDataSet)
        ITEM_NOT_FOUND_ERROR;
    return referenceDataSet;
}

// The date for which the a-priori data is loaded: that of the active ride if the description asks
// for it, otherwise the present moment. Without rides the active one is null and the present
// moment is used as well.
VDateTime VParameterDrawing::GetActualDate()
{
    if (description.actual_date == 1)
        if (const auto active = GetActiveDataSet())
            return active->GetRideDate();
    return VDateTime::Now();
}

// The first ride can speak for all, since LoadDataSets refuses rides with differing direction
// codes or way names. Without rides the a-priori data answers, and before that is loaded the
// result is empty.
std::wstring VParameterDrawing::GetDirectionCodeText() const
{
    if (!dataSets.empty())
        return dataSets.front()->GetDirectionCodeText();
    return aprinfo ? aprinfo->dirCode : std::wstring();
}

std::wstring VParameterDrawing::GetWayName() const
{
    if (!dataSets.empty())
        return dataSets.front()->GetWayName();
    return aprinfo ? aprinfo->wayName : std::wstring();
}

// The smallest of the rides' first coordinates, or 0 if no ride has any. The found flag keeps the
// initial 0 out of the comparison: rides starting at 12.5 and 10.2 give 10.2, whereas a minimum
// begun at 0 would stay 0.
double VParameterDrawing::GetFirstAbsCoord() const
{
    bool found = false;
    double first = 0;
    for (const auto& dataSet : dataSets)
    {
        const auto& coords = dataSet->GetAbsCoord();
        if (coords.GetCount() == 0)
            continue;
        first = found ? std::min(first, coords.GetItem(0)) : coords.GetItem(0);
        found = true;
    }
    return first;
}

// The counterpart for the end: the largest of the rides' last coordinates. Here the flag matters
// for negative values: ends at -5 and -3 give -3, not the initial 0. Rides without coordinates are
// passed over, which also keeps GetCount() - 1 from being taken of zero.
double VParameterDrawing::GetLastAbsCoord() const
{
    bool found = false;
    double last = 0;
    for (const auto& dataSet : dataSets)
    {
        const auto& coords = dataSet->GetAbsCoord();
        if (coords.GetCount() == 0)
            continue;
        const double value = coords.GetItem(coords.GetCount() - 1);
        last = found ? std::max(last, value) : value;
        found = true;
    }
    return last;
}

// Fills in the placeholders one after another, so a graph name that itself contains "$d" has it
// replaced too; the comment goes in last and its text is left alone by the earlier passes. With
// the name "Level" and a ride of 5 March 2021, "$n $d" gives "Level 05.03.2021". An index past the
// last ride throws from at().
std::wstring VParameterDrawing::FormatLegend(const std::wstring& legend, const std::wstring& graphName,
                                             std::size_t ride, const std::wstring& comment) const
{
    const VDataSet& dataSet = *dataSets.at(ride);
    std::wstring text = legend;
    boost::replace_all(text, L"$n", graphName);
    boost::replace_all(text, L"$f", FileNameOf(dataSet));
    boost::replace_all(text, L"$t", DateTimeText(dataSet.GetRideDate()));
    boost::replace_all(text, L"$d", DateText(dataSet.GetRideDate()));
    boost::replace_all(text, L"$c", comment);
    return text;
}

bool VParameterDrawing::IsModified() const
{
    return std::ranges::any_of(dataSets, [](const auto& dataSet) { return !dataSet->GetChangedCodes().empty(); }) ||
           TransactionEdited();
}

bool VParameterDrawing::TransactionEdited() const
{
    // Either sign is enough: the drawing's own flag, or the executed mark carried by the
    // transaction itself.
    return transactionChanged || transaction->executed;
}

// Files are saved before the commit, and only those with changed codes. If a save fails, the error
// leaves the method with the transaction uncommitted and still marked as edited, while rides saved
// earlier in the loop stay saved.
void VParameterDrawing::ApplyChanges()
{
    for (const auto& dataSet : dataSets)
        if (!dataSet->GetChangedCodes().empty() && !dataSet->Save(std::wstring()))
            LOCATION_ERROR(dataSet->GetLastError());
    if (!TransactionEdited())
        return;
    database->Commit(*transaction);
    *transaction = VIBTransaction{};
    // Later edits need a running transaction, so a new one starts at once. It reuses the same
    // transaction object, the one the scope was built on in LoadDataSets.
    database->StartTransaction(*transaction);
    transactionChanged = false;
}

// Rebuilds the popup list from scratch, so entries of axes that are no longer active drop out. The
// drawing's own actions come first, then those of each active axes in the order of their creation.
// The coordinates are not used.
void VParameterDrawing::UpdateActions(double, double)
{
    popupActions = ownActions;
    for (const auto& entry : axes)
    {
        if (!entry->IsActive())
            continue;
        const auto& actions = axesActions[entry];
        popupActions.insert(popupActions.end(), actions.begin(), actions.end());
    }
}

void VParameterDrawing::AddToolbarAction(std::shared_ptr<VAction> action, const char* const* icon)
{
    action->SetIcon(icon);
    toolActions.push_back(std::move(action));
}

// The action appears in the popup only while these axes are active, when UpdateActions collects
// it.
void VParameterDrawing::AddAxesAction(std::shared_ptr<VAction> action, const std::shared_ptr<VAxes>& target)
{
    axesActions[target].push_back(std::move(action));
}

// Has to run before AddArea and AddGraphInfo, which fetch their layers by these names.
void VParameterDrawing::CreateLayers()
{
    for (const wchar_t* name : {L"Background", L"PageNumbers", L"GridLines", L"Frames", L"Legend", L"Graph",
                                L"Active", L"Dynamic", L"Selecting"})
        AddLayer(name);
    GetLayer(L"PageNumbers")->SetVisible(false);
    GetLayer(L"Dynamic")->SetVisible(false);
}

std::shared_ptr<VArea> VParameterDrawing::AddArea(const VAreaDescription& entry)
{
    auto area = std::make_shared<VArea>();
    areas.emplace(entry.name, area);
    // The frame setting also governs the mouse: only an area with a frame is registered for motion
    // events.
    if (entry.show_frame)
    {
        GetLayer(L"Frames")->AddElement(std::make_shared<VAreaFrameElement>(area, GetDevice(), 0.2, FRAME_ALL));
        AddEventHandler(EVENT_MOUSE_MOTION, area);
    }
    if (entry.show_name)
        GetLayer(L"Legend")->AddElement(std::make_shared<VAreaNameElement>(area, GetDevice(), entry.name));
    // The description sets only the relative position and size; the fixed 0 and 100 are the same
    // for all areas.
    areaSizers.push_back(std::make_shared<VAreaSizer>(area, 0, entry.rel_pos, 100, entry.rel_size));
    return area;
}

std::shared_ptr<VAxes> VParameterDrawing::CreateAxes(const std::shared_ptr<VArea>& area, const VAxesDescription& entry)
{
    auto created = std::make_shared<VAxes>(area, GetDevice());
    created->SetRelative(entry.relative);
    created->SetYLegend(entry.legend_y);
    created->SetAvailableScalesX(VScaleList(SCALE_STEPS));
    axes.push_back(created);
    axesActions[created];

    AddAxesAction(std::make_shared<VAutoScaleAction>(created, L"Автоматический масштаб"), created);
    AddAxesAction(std::make_shared<VDefaultScaleAction>(created, L"Масштаб по умолчанию"), created);
    const auto zoomIn = std::make_shared<VZoomInYAction>(created, L"Уменьшить масштаб по оси Y (Z)");
    AddKeyHandler(*this, zoomIn, 'Z');
    AddAxesAction(zoomIn, created);
    const auto zoomOut = std::make_shared<VZoomOutYAction>(created, L"Увеличить масштаб по оси Y (X)");
    AddKeyHandler(*this, zoomOut, 'X');
    AddAxesAction(zoomOut, created);
    // The two shifts are mirror steps of 1.0 and -1.0 and work by key alone; unlike the scale
    // actions above they are not added to the menu.
    AddKeyHandler(*this, std::make_shared<VMoveOriginY>(created, 1.0, L"Сдвинуть график вверх"), KEY_UP);
    AddKeyHandler(*this, std::make_shared<VMoveOriginY>(created, -1.0, L"Сдвинуть график вниз"), KEY_DOWN);
    return created;
}

void VParameterDrawing::ClearAreas()
{
    areas.clear();
    axes.clear();
}

void VParameterDrawing::AddGraphInfo()
{
    // One info object serves both elements of the top strip. Gathering it may ask for the active
    // ride, if that has not been settled yet.
    const auto info = std::make_shared<VGraphInfo>(description.name, dataSets, GetActiveDataSet(),
                                                   GetDirectionCodeText(), GetWayName(),
                                                   DateTimeText(GetActualDate()));
    const auto gridLines = GetLayer(L"GridLines");
    gridLines->AddElement(std::make_shared<VGraphHeaderElement>(GetTopStrip(), GetDevice(), info));
    gridLines->AddElement(std::make_shared<VDataSetsElement>(GetTopStrip(), GetDevice(), info));
}

// A description without a group is listed under a common heading, so the result is not empty.
std::wstring GetGroupName(const VParameterDrawing& drawing)
{
    const std::wstring& group = drawing.GetDescription().group;
    return group.empty() ? std::wstring(L"Прочие") : group;
}

// Splits a text such as "F(a, b)" into the keyword "F", the raw argument text "a, b" and the
// trimmed arguments "a" and "b". A text without parentheses is all keyword, and "F()" gives no
// arguments, not one empty argument.
VFunctionText ParseFunctionText(const std::wstring& text)
{
    VFunctionText result;
    const std::size_t open = text.find(L'(');
    const std::size_t close = text.rfind(L')');
    // Rejects a closing parenthesis that has no opening one before it, as in "F)" or "F)(". This
    // also keeps the length computed below from going negative.
    if (close != std::wstring::npos && (open == std::wstring::npos || close < open))
        LOCATION_ERROR(L"Ошибка разбора строки: " + text);
    result.keyword = text.substr(0, open);
    if (open == std::wstring::npos)
        return result;
    // The search for the closing parenthesis runs from the end, so inner pairs stay in the text.
    // In "F(a, b)" the parentheses are at 1 and 6, which gives 6 - 1 - 1 = 4 characters from
    // position 2.
    result.argumentText = text.substr(open + 1, close == std::wstring::npos ? std::wstring::npos : close - open - 1);
    if (result.argumentText.empty())
        return result;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t comma = result.argumentText.find(L',', start);
        // After the last comma the search gives npos, and npos - start is still larger than what
        // remains, so substr takes the rest. Empty places are kept: "a,,b" gives three arguments,
        // the middle one empty. Commas inside inner parentheses split as well.
        result.arguments.push_back(boost::trim_copy(result.argumentText.substr(start, comma - start)));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return result;
}
