// The frame's services that its ride commands share: the selection taken into the list model, the data folder
// read again, the statistics of the status bar and the registration check of ride files.

#include "admin/mainframe/VAdminMainFrame.h"

#include "admin/mainframe/VAdminDatabase.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionExit.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/RideListLookup.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <wx/statusbr.h>

namespace
{
constexpr double BytesPerMegabyte = 1048576.0;

template <typename List> double Megabytes(const List& list)
{
    double bytes = 0;
    for (const auto& item : list.GetItems())
        bytes += static_cast<double>(item->FileSize);
    return bytes / BytesPerMegabyte;
}

template <typename List> std::wstring FilesText(const wchar_t* format, const List& list)
{
    return boost::str(boost::wformat(format) % Megabytes(list) % list.GetCount());
}
} // namespace

void VAdminMainFrame::UpdateSelection()
{
    if (layoutKind == MainWays)
    {
        fileList->StoreSelection();
        listModel->GetMainSelection().GetItems() = fileList->GetSelected().GetItems();
        trailList->StoreSelection();
    }
    else if (layoutKind == StationWays)
    {
        stationList->StoreSelection();
        listModel->GetStationSelection().GetItems() = stationList->GetSelected().GetItems();
        stationTrailList->StoreSelection();
    }
}

void VAdminMainFrame::ReadFolder(int force)
{
    bool read = false;
    if (layoutKind == MainWays)
        read = listModel->ReadMainWayFiles(connection->GetRidesFolder(), trailList->GetAll(), force != 0);
    else if (layoutKind == StationWays)
        read = listModel->ReadStationWayFiles(connection->GetRidesFolder(), stationTrailList->GetAll(), force != 0);
    if (read)
        RefreshLists();
}

void VAdminMainFrame::ShowListStatistics()
{
    std::wstring all, shown, rides;
    if (layoutKind == MainWays)
    {
        all = FilesText(L"Всего: %.2f МБ в %zu файлах", fileList->GetAll());
        shown = FilesText(L"В списке: %.2f МБ в %zu файлах", fileList->GetShown());
        rides = boost::str(boost::wformat(L"В базе: %zu проездов") % trailList->GetAll().GetCount());
    }
    else if (layoutKind == StationWays)
    {
        all = FilesText(L"Всего: %.2f МБ в %zu файлах", stationList->GetAll());
        shown = FilesText(L"В списке: %.2f МБ в %zu файлах", stationList->GetShown());
        rides = boost::str(boost::wformat(L"В базе: %zu проездов") % stationTrailList->GetAll().GetCount());
    }
    if (GetStatusBar() == nullptr || GetStatusBar()->GetFieldsCount() < 3)
        return;
    PushStatusText(wxString(all), 0);
    PushStatusText(wxString(shown), 1);
    PushStatusText(wxString(rides), 2);
}

void VAdminMainFrame::CheckRegistration(const std::vector<VFileName>& files)
{
    const bool station = layoutKind == StationWays;
    VListTrails& rides = station ? stationTrailList->GetAll() : trailList->GetAll();
    const char* const query =
        station ? "select id from stw_trail where filename = ?" : "select id from msr_trail where filename = ?";
    VProgressWindow progress(1, L"Проверка занесения файлов", false, this);
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    const boost::shared_ptr<VIBDatabase>& database = GetDatabase();
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    // Committed also after an error: the rides checked before it keep their state.
    const VIBTransactionExit exit(*database, transaction);
    for (size_t n = 0; n < files.size(); ++n)
    {
        const std::wstring name = files[n].GetName();
        progress.SetMessage(0, L"Файл " + std::to_wstring(n + 1) + L" из " + std::to_wstring(files.size()) + L" :: " +
                                   name);
        const bool checked = ShowingErrors(
            this,
            [&]
            {
                VIBDataHandlerParameter found;
                database->QueryWithParams(transaction, query, {MakeTextParam(name)}, found);
                boost::shared_ptr<VTrailDescription> ride;
                if (found.GetRowCount() > 0)
                {
                    ride = boost::make_shared<VTrailDescription>();
                    ride->ReadFromDatabase(files[n], database, station ? StationWayTrails : MainWayTrails);
                }
                PutRide(rides, name, ride);
                if (station)
                    MarkRegistered(stationList->GetAll(), name, ride != nullptr);
                else
                    MarkRegistered(fileList->GetAll(), name, ride != nullptr);
            });
        if (!checked)
            break;
        progress.Step(0);
    }
}
