#pragma once

// The main window's evaluation commands: the selected repair evaluated by the rides selected before and after it,
// evaluated again by the rides its stored estimate names, and the year-after evaluation by the selected ride after.
// The frame binds its menu commands here; the rows of the lists show the outcome.

#include <functional>

#include <boost/shared_ptr.hpp>

class VFileListCtrl;
class VIBDatabase;
class VListModel;
class VRepairListCtrl;
struct VRepairDescription;
class wxCommandEvent;
class wxWindow;

class VRepairEstimateCommands
{
public:
    // The selected repair, or null after an error box that says one must be selected.
    using SelectedRepair = std::function<boost::shared_ptr<VRepairDescription>()>;

    // The list model keeps the ride files whose registration in the database a year-after request may change.
    VRepairEstimateCommands(wxWindow& frame, boost::shared_ptr<VIBDatabase> database, VRepairListCtrl& repairs,
                            VFileListCtrl& ridesBefore, VFileListCtrl& ridesAfter, VListModel& listModel,
                            SelectedRepair selectedRepair);

    void OnEstimateRepair(wxCommandEvent& event);
    void OnReestimateRepair(wxCommandEvent& event);
    void OnEstimateYearAfter(wxCommandEvent& event);

private:
    wxWindow& frame;
    boost::shared_ptr<VIBDatabase> database;
    VRepairListCtrl& repairs;
    VFileListCtrl& ridesBefore;
    VFileListCtrl& ridesAfter;
    VListModel& listModel;
    SelectedRepair selectedRepair;
};
