#pragma once

// The main window's commands on the repair list: adding and changing a repair through the repair project dialog,
// its project data, deleting repairs and the stored evaluation of a repair, saving the evaluation stored in a ride
// file as an HTML page, and the import of XML command documents. The frame binds its menu commands and the Delete
// key here.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileListCtrl;
class VRepairDatabase;
class VRepairFilterBar;
class VRepairListCtrl;
class VRepairLists;
struct VRepairDescription;
class wxCommandEvent;
class wxKeyEvent;
class wxString;
class wxWindow;

class VRepairListCommands
{
public:
    VRepairListCommands(wxWindow& frame, const VRepairDatabase& base, const VRepairFilterBar& filters,
                        VRepairLists& lists, VRepairListCtrl& repairs, VFileListCtrl& ridesBefore,
                        VFileListCtrl& ridesAfter);

    void OnAddRepair(wxCommandEvent& event);
    void OnEditRepair(wxCommandEvent& event);
    // The project data editor of the selected repair.
    void OnEditProjectData(wxCommandEvent& event);
    void OnDeleteRepair(wxCommandEvent& event);
    // Delete deletes the selected repairs after a question.
    void OnKeyDown(wxKeyEvent& event);
    void OnDeleteEstimate(wxCommandEvent& event);
    // Saves the estimate stored in the first selected ride after the repair as an HTML page and opens it.
    void OnSaveEstimateHtml(wxCommandEvent& event);
    void OnImportXml(wxCommandEvent& event);

private:
    // The repair project dialog over the record (adding without one); a saved repair is reloaded and selected.
    void EditRepair(const boost::shared_ptr<VRepairDescription>& edited, const wxString& title);
    // Asks before deleting the repairs selected in the repair list, then refreshes the list.
    void DeleteSelectedRepairs(const std::wstring& question, const std::wstring& caption);

    wxWindow& frame;
    const VRepairDatabase& base;
    const VRepairFilterBar& filters;
    VRepairLists& lists;
    VRepairListCtrl& repairs;
    VFileListCtrl& ridesBefore;
    VFileListCtrl& ridesAfter;
};
