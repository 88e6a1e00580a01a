// The main window's database opened, and the road selector, the trees and the lists of the database and the folder
// loaded from it; the graph windows, which hold transactions of the database, closed.

#include "admin/mainframe/VAdminMainFrame.h"

#include <memory>
#include <vector>

#include <boost/format.hpp>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/toplevel.h>

#include "admin/mainframe/VAdminDatabase.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/drawing/VDrawingFrame.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VStationTree.h"

namespace
{
// Sets the message of the window's line and starts its bar anew at 0 of 100.
void Restart(VProgressInterface* progress, const wchar_t* message)
{
    ProgressSetMessage(progress, 0, message);
    ProgressSetRange(progress, 0, 100);
    ProgressSetPosition(progress, 0, 0);
}
} // namespace

const boost::shared_ptr<VIBDatabase>& VAdminMainFrame::GetDatabase() const
{
    return connection->Get();
}

void VAdminMainFrame::OpenDatabase(wxFileConfig& settings, std::wstring& roadName)
{
    connection->ReadDescription(settings);
    SetTitle(wxString((boost::wformat(L"Ворнек %s [%s]") % GetProgramVersionAndDate() % connection->GetName()).str()));
    connection->ConnectDescribed(roadName);

    const boost::shared_ptr<VIBDatabase>& database = connection->Get();
    std::wstring& databaseFolder = connection->GetRidesFolder();
    if (database->IsConnected())
    {
        roadSelector->Clear();
        roadSelector->Append(wxString(VDirectionTree::AllRoads));
        ShowingErrors(this,
                      [&]
                      {
                          for (const std::wstring& road : ReadRoadNames(*database))
                              roadSelector->Append(wxString(road));
                      });
        if (roadSelector->FindString(wxString(roadName), true) == wxNOT_FOUND)
            roadName = VDirectionTree::AllRoads;
        roadSelector->SetStringSelection(wxString(roadName));

        VProgressInterface* window = CreateProgressWindow(1, L"Загрузка направлений", false);
        const std::unique_ptr<VProgressInterface> progress(window);
        directionTree->LoadWays(database, true, &window, roadName);
        Restart(window, L"Загрузка списка поездок");
        trailList->Reload(*database, window, databaseFolder);
        Restart(window, L"Загрузка станций");
        stationTree->LoadStations(database, showNoParks, &window, roadName);
        Restart(window, L"Загрузка списка поездок");
        stationTrailList->Reload(*database, window, databaseFolder);
    }

    listModel->ReadMainWayFiles(databaseFolder, trailList->GetAll(), false);
    listModel->ReadStationWayFiles(databaseFolder, stationTrailList->GetAll(), false);
    RefreshLists();
}

bool VAdminMainFrame::CloseGraphWindows(bool force)
{
    // A copy: a window that closes leaves the list.
    const std::vector<wxWindow*> windows(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    bool closed = true;
    for (wxWindow* window : windows)
        if (dynamic_cast<VDrawingFrame*>(window) != nullptr && !wxTheApp->IsScheduledForDestruction(window))
            closed = window->Close(force) && closed;
    return closed;
}
