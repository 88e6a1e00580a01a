// The main window's database: opening the current database with its choice lists, the registered rides, the ride
// files and the repairs; the refresh of the repair list; the rides of the selected repair and their information.

#include <memory>
#include <tuple>
#include <vector>

#include <boost/format.hpp>

#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/checkbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "admin/dialogs/VFileInfoDialog.h"
#include "admin/mainframe/DatabaseOpening.h"
#include "admin/mainframe/VFileListCtrl.h"
#include "admin/mainframe/VListModel.h"
#include "admin/mainframe/VListTrails.h"
#include "admin/mainframe/VUpdateListEvent.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionExit.h"
#include "repair/ui/VRepairListCtrl.h"
#include "repair/ui/VRepairMainFrame.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/VOpenBaseDialog.h"
#include "uilib/trees/VNamedItemList.h"

namespace
{
void Log(int level, const std::wstring& text)
{
    GetProgramLog().Write(VLogRecord(text, level));
}

// The directions and ways of the roads, one row per way of a distance period: the full direction name, the way
// code, the direction code.
constexpr const char* DirectionWaysQuery =
    "select cast(d.code || ' (' || d.name || ')' as varchar(128)) as dir_full_name, w.code, d.code "
    "from GET_WAY_ROAD_COORD_DATE_PERIOD c "
    "inner join ADM_WAY w on w.id=c.ADM_WAY_ID "
    "inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID "
    "inner join ADM_ROAD r on r.id=c.ADM_ROAD_ID ";
constexpr const char* OneRoad = "and r.name=? ";
constexpr const char* DirectionWaysOrder = "order by d.code, w.code";
// The choices keep the enumerations' own order: rows without an order come in whatever order the server finds
// them, which changes once their records were deleted and written again.
constexpr const char* RepairTypesQuery = "select name from ENU_REPAIR_TYPE order by id";
constexpr const char* WayCategoriesQuery = "select name from ENU_WAYCAT order by id";
constexpr const char* RulingGradientsQuery =
    "select name || (case uklon when 0 then '' else ' (' || cast(uklon as varchar(10))  || ')'end) from "
    "ENU_MANAGE_UKLON order by id";

std::vector<std::wstring> ReadTexts(VIBDatabase& database, VIBTransaction& transaction, const char* query)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, query, {}, rows);
    std::vector<std::wstring> texts;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        texts.push_back(ReadText(rows, row, 0));
    return texts;
}

// A moment to the minute: seconds and milliseconds do not count.
auto ToMinute(const VDateTime& date)
{
    return std::make_tuple(date.year, date.month, date.day, date.hour, date.minute);
}

auto ToSecond(const VDateTime& date)
{
    return std::make_tuple(date.year, date.month, date.day, date.hour, date.minute, date.second);
}

// Earlier, or within the same minute.
bool NotLaterThan(const VDateTime& a, const VDateTime& b)
{
    return ToSecond(a) < ToSecond(b) || ToMinute(a) == ToMinute(b);
}

// Later, or within the same minute.
bool NotEarlierThan(const VDateTime& a, const VDateTime& b)
{
    return ToSecond(a) > ToSecond(b) || ToMinute(a) == ToMinute(b);
}

bool NotAfter(const VWayCoord& a, const VWayCoord& b)
{
    return a.km < b.km || (a.km == b.km && a.m <= b.m);
}

// The ride runs over the whole section of the repair on its way.
bool CoversRepair(const VFileDescription& ride, const VRepairDescription& repair)
{
    return ride.Dir == repair.DirCode && ride.Way == repair.WayCode &&
           NotAfter(ride.Section.start, repair.Section.start) && NotAfter(repair.Section.end, ride.Section.end);
}

// Sets the message of the window's title and starts its bar anew at 0 of 100.
void Restart(VProgressInterface& progress, const wchar_t* title)
{
    progress.SetTitle(title);
    progress.SetRange(0, 100);
    progress.SetPosition(0, 0);
}

// The list shows exactly the rides given, in their order, none selected.
void ShowRides(VFileListCtrl& list, const std::vector<boost::shared_ptr<VFileDescription>>& rides)
{
    list.GetAll().GetItems() = rides;
    list.ApplyFilter(VNamedItemList(), wxDateTime(), wxDateTime(), false, 0);
}

// Every row of the list showing the ride of the estimate is selected and focused, every other one neither. The
// database keeps a ride by its file name; the list's rides are files of one folder.
void SelectRide(VFileListCtrl& list, const VFileName* ride)
{
    const auto& shown = list.GetShown().GetItems();
    for (std::size_t row = 0; row < shown.size(); ++row)
    {
        const bool chosen = ride != nullptr && !ride->GetName().empty() && shown[row]->GetName() == ride->GetName();
        const long state = chosen ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0;
        list.SetItemState(static_cast<long>(row), state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    list.StoreSelection();
}
} // namespace

void VRepairMainFrame::OpenDatabase(wxFileConfig& descriptions, const std::wstring& roadName)
{
    // An account the program's start has set stays; otherwise the descriptions give it.
    if (GetApplicationDbAccount().password.empty())
        SetApplicationDbAccount(ReadApplicationAccount(descriptions));
    std::wstring text;
    // A first start that cannot make its database goes on without one, as a start with an empty description.
    ShowingErrors(this,
                  [&]
                  {
                      text = ReadOrCreateDatabaseDescription(
                          descriptions, GetApplicationDbAccount(),
                          WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()));
                  });
    currentDatabase = ParseDatabaseString(text);
    SetTitle(wxString(
        (boost::wformat(L"Оценка ремонтов %s [%s]") % GetProgramVersionAndDate() % currentDatabase.name).str()));

    selectedRoad = roadName;
    if (!currentDatabase.GetConnectionString().empty())
        ShowingErrors(this,
                      [&]
                      {
                          const auto connect = [this]
                          { ConnectDescribedDatabase(this, *database, currentDatabase, GetApplicationDbAccount()); };
                          connect();
                          OfferUpdateAndMaintenance(
                              this, database, currentDatabase, [this] { database->Disconnect(); }, connect);
                          SettleRoadName(*database, selectedRoad);
                          ReadChoiceLists(selectedRoad);
                      });
    if (!database->IsConnected())
        return;

    ReadRoadChoice();
    if (roadChoice->FindString(wxString(selectedRoad), true) == wxNOT_FOUND)
        selectedRoad = AllRoads;
    roadChoice->SetStringSelection(wxString(selectedRoad));
    {
        const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, L"Загрузка информации", false));
        Restart(*progress, L"Загрузка файлов из базы");
        trails->GetItems().clear();
        trails->ReadFromDatabase(*database, MainWayTrails, currentDatabase.ridesFolder, progress.get());
        Restart(*progress, L"Загрузка ремонтов");
        repairList->Reload(*database, selectedRoad);
    }
    listModel->ReadMainWayFiles(currentDatabase.ridesFolder, *trails, false);
    UpdateRepairList();
}

void VRepairMainFrame::ReadChoiceLists(const std::wstring& roadName)
{
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBTransactionExit exit(*database, transaction);
    std::string query = DirectionWaysQuery;
    std::vector<VIBField> params;
    if (roadName != AllRoads)
    {
        query += OneRoad;
        params.push_back(MakeTextParam(roadName));
    }
    query += DirectionWaysOrder;
    VIBDataHandlerParameter rows;
    database->QueryWithParams(transaction, query.c_str(), params, rows);
    waysByDirection.clear();
    directionNames.clear();
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::wstring direction = ReadText(rows, row, 2);
        directionNames[direction] = ReadText(rows, row, 0);
        waysByDirection[direction].push_back(ReadText(rows, row, 1));
    }
    repairTypes = ReadTexts(*database, transaction, RepairTypesQuery);
    wayCategories = ReadTexts(*database, transaction, WayCategoriesQuery);
    rulingGradients = ReadTexts(*database, transaction, RulingGradientsQuery);
}

void VRepairMainFrame::ReadRoadChoice()
{
    roadChoice->Clear();
    roadChoice->Append(wxString(AllRoads));
    ShowingErrors(this,
                  [&]
                  {
                      for (const std::wstring& road : ReadRoadNames(*database))
                          roadChoice->Append(wxString(road));
                  });
}

void VRepairMainFrame::UpdateRepairList()
{
    ApplyListFilter();
    FillRideLists();
    SelectEstimateRides();
    ShowRepairCount();
}

void VRepairMainFrame::ApplyListFilter()
{
    repairList->ApplyFilter(timeLimit->GetValue(), dateFrom->GetValue(), dateTo->GetValue(), dirWayLimit->GetValue(),
                            dirWayText->GetValue().ToStdWstring());
}

void VRepairMainFrame::ShowRepairCount(const wchar_t* prefix)
{
    PushStatusText(wxString(prefix) +
                   wxString((boost::wformat(L"В списке %zu ремонтов") % repairList->GetShown().GetCount()).str()));
}

void VRepairMainFrame::FillRideLists()
{
    std::vector<boost::shared_ptr<VFileDescription>> before;
    std::vector<boost::shared_ptr<VFileDescription>> after;
    const auto repair = repairList->GetSelected();
    if (repair->Id != -1)
        for (const auto& ride : listModel->GetMainFiles().GetItems())
        {
            if (!CoversRepair(*ride, *repair))
                continue;
            if (NotLaterThan(ride->RailDate, repair->StartDate))
                before.push_back(ride);
            else if (NotEarlierThan(ride->RailDate, repair->EndDate))
                after.push_back(ride);
        }
    ShowRides(*ridesBefore, before);
    ShowRides(*ridesAfter, after);
}

void VRepairMainFrame::SelectEstimateRides()
{
    const auto repair = repairList->GetSelected();
    SelectRide(*ridesBefore, repair->IsInBase ? &repair->FileBefore : nullptr);
    SelectRide(*ridesAfter, repair->IsInBase ? &repair->FileAfter : nullptr);
}

void VRepairMainFrame::OnConnectDatabase(wxCommandEvent&)
{
    VOpenBaseDialog dialog(this, true, databaseDescriptions.get());
    if (dialog.ShowModal() != wxID_OPEN)
        return;
    wxStatusBar* status = GetStatusBar();
    status->Freeze();
    OpenDatabase(*databaseDescriptions, AllRoads);
    UpdateRepairList();
    status->Thaw();
}

void VRepairMainFrame::ShowRideInfo(VFileListCtrl& list)
{
    ridesBefore->StoreSelection();
    ridesAfter->StoreSelection();
    const auto& selected = list.GetSelected().GetItems();
    if (selected.empty())
        return;
    Log(LogLevelInfo, L"ID=" + std::to_wstring(list.GetId()) + L" Selected=" + std::to_wstring(selected.size()));
    Log(LogLevelInfo, selected.front()->GetFullName());
    ShowingErrors(this,
                  [&]
                  {
                      VFileInfoDialog dialog(this, *selected.front(), database);
                      dialog.ShowModal();
                  });
}

void VRepairMainFrame::OnRideInfoBefore(wxCommandEvent&)
{
    ShowRideInfo(*ridesBefore);
}

void VRepairMainFrame::OnRideInfoAfter(wxCommandEvent&)
{
    ShowRideInfo(*ridesAfter);
}

void VRepairMainFrame::OnRideActivated(wxListEvent& event)
{
    // The list the ride was activated in; the repair list has no rides.
    if (event.GetId() == IdRidesBefore)
        ShowRideInfo(*ridesBefore);
    else if (event.GetId() == IdRidesAfter)
        ShowRideInfo(*ridesAfter);
}

void VRepairMainFrame::OnUpdateList(VUpdateListEvent& event)
{
    const std::vector<VFileName> files = event.GetFiles();
    const std::set<int> lists = event.GetLists();
    if (files.empty() || lists.empty())
        return;
    const std::unique_ptr<VProgressInterface> progress(
        CreateProgressWindow(1, L"Обновление списка файлов", false));
    progress->SetRange(0, static_cast<unsigned>(files.size()));
    VListFiles& model = listModel->GetMainFiles();
    for (const VFileName& file : files)
    {
        progress->SetMessage(0, file.GetName());
        if (model.FindByName(file.GetName()) < 0)
            listModel->AddFile(file);
        const std::int64_t index = model.FindByName(file.GetName());
        if (index >= 0)
            model.SetInBase(static_cast<std::size_t>(index), CheckRideRegistered(database, file));
        progress->Step(0);
    }
    UpdateRepairList();
}
