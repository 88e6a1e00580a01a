#pragma once

// The program log in a virtual list: time, level and text of the visible records the log holds, coloured by
// level. The list follows the end of the log while the last row has the focus; its context menu switches debug
// records on and off and packs the logs into a support archive.

#include <cstddef>
#include <memory>

#include <wx/listctrl.h>
#include <wx/menu.h>

class VLogViewer : public wxListCtrl
{
public:
    // Menu command identifiers.
    enum
    {
        IdToggleDebug = 0,
        IdArchiveDay = 1,
        IdArchiveWeek = 2,
        IdArchiveAll = 3,
    };

    VLogViewer(wxWindow* parent, wxWindowID id);

    wxString OnGetItemText(long row, long column) const override;
    wxItemAttr* OnGetItemAttr(long row) const override;
    // Widens the message column with the owner and takes new records into the row count.
    void Update() override;

    // The context menu with its check mark set for the log's current threshold.
    wxMenu& PrepareContextMenu();

private:
    void OnRightClick(wxListEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);
    void OnToggleDebug(wxCommandEvent& event);
    void OnArchive(wxCommandEvent& event);

    wxWindow* owner;
    // The log's index of the first row.
    std::size_t first = 0;
    int messageColumnBase = 400;
    wxItemAttr errorAttributes;
    wxItemAttr warningAttributes;
    wxItemAttr infoAttributes;
    wxItemAttr debugAttributes;
    wxMenu menu;

    wxDECLARE_EVENT_TABLE();
};
