// The main window's database opened, and the road selector, the trees and the lists of the database and the folder
// loaded from it; the graph windows, which hold transactions of the database, closed.

#include "admin/mainframe/VAdminMainFrame.h"

#include <vector>

#include <boost/format.hpp>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/toplevel.h>

#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminRideLists.h"
#include "admin/mainframe/VAdminSettings.h"
#include "admin/mainframe/VAdminToolbar.h"
#include "baselib/version/ProgramVersion.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/drawing/VDrawingFrame.h"

void VAdminMainFrame::OpenDatabase(std::wstring& roadName)
{
    connection->ReadDescription(settingsFiles->GetDatabases());
    SetTitle(wxString((boost::wformat(L"Ворнек %s [%s]") % GetProgramVersionAndDate() % connection->GetName()).str()));
    connection->ConnectDescribed(roadName);

    if (connection->Get()->IsConnected())
    {
        std::vector<std::wstring> roads;
        ShowingErrors(this, [&] { roads = ReadRoadNames(*connection->Get()); });
        toolbar->ShowRoads(roads, roadName);
    }
    lists->Load(roadName, showNoParks);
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
