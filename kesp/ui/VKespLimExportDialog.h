#pragma once

// The speed-limit export window of the on-board program ("Экспорт ограничений скорости", shown by F8): one row for
// each speed-restriction notice of the ride, and "Экспорт", which sends the selected notices to the incident service.
// The export runs on the worker thread of the export list; the window's timer shows the statuses as they change, so
// the window stays responsive while the network works.

#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "kesp/chain/VKespLimExportList.h"

class wxButton;
class wxListCtrl;

class VKespLimExportDialog : public wxDialog
{
public:
    enum : int
    {
        ID_EXPORT = 501,
    };

    explicit VKespLimExportDialog(wxWindow* parent);

    // Appends the notice and its row.
    void AddPackage(const VOverstepPackage& package);
    // The folder of export.log: the current section folder.
    void SetExportFolder(const std::wstring& folder);
    // Empties the list for a new ride.
    void ClearPackages();

    wxListCtrl* GetList() const { return list; }
    VKespLimExportList& GetExports() { return exports; }

private:
    void OnExport(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // The status column of every row from the export list.
    void ShowStatuses();

    // Before the window's controls: a running export is waited for after they are gone.
    VKespLimExportList exports;
    wxListCtrl* list = nullptr;
    wxButton* exportButton = nullptr;
    wxTimer timer;
};
