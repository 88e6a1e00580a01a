#pragma once

// The lists of the main window and their filling: the repairs of the road with the filters of the tool bar, and
// the ride files of the data folder that cover the section of the selected repair, measured before its works and
// after them. It owns the rides registered in the database and the ride files of the data folder.

#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

class VFileListCtrl;
class VListModel;
class VListTrails;
class VRepairDatabase;
class VRepairFilterBar;
class VRepairListCtrl;
struct VRepairDescription;
class VUpdateListEvent;
class wxConfigBase;
class wxFrame;
class wxListEvent;

class VRepairLists
{
public:
    // The list controls are the frame's; the status bar of the frame shows the count of the repairs.
    VRepairLists(wxFrame& frame, VRepairDatabase& base, const VRepairFilterBar& filters, VRepairListCtrl& repairs,
                 VFileListCtrl& ridesBefore, VFileListCtrl& ridesAfter);
    ~VRepairLists();

    // The registered rides, the repairs of the road and the ride files of the folder read from the open database,
    // and the lists shown anew.
    void Load();
    // The repair list with the filters of the tool bar, the ride lists of the selected repair and the count.
    void UpdateRepairList();
    // The repairs of the road read again from the database and shown with the filters, the repair of the id
    // selected (-1 for none), its rides and the count.
    void ReloadRepairList(const std::wstring& roadName, std::int32_t selectedId);
    // The rides of the data folder over the whole section of the selected repair: measured not later than the
    // minute its works started into the rides-before list, not earlier than the minute they ended into the
    // rides-after list.
    void FillRideLists();
    // Selects the rides of the stored evaluation of the selected repair in both ride lists; nothing without one.
    void SelectEstimateRides();
    // The repairs ready for evaluation shown in place of the filtered ones with their count; false after an error
    // box when the list could not be built.
    bool ShowReadyForEstimate();
    // The selected repair; without one the error box says that one must be selected, and null.
    boost::shared_ptr<VRepairDescription> GetSelectedRepair();
    // The information dialog of the first ride selected in the list.
    void ShowRideInfo(VFileListCtrl& list);

    // The selected repair and the sort order as the settings keep them.
    void RestoreSelection(const wxConfigBase& settings);
    void WriteSettings(wxConfigBase& settings) const;

    const VListTrails& GetTrails() const { return *trails; }
    const std::shared_ptr<VListModel>& GetListModel() const { return listModel; }

    void OnRepairSelected(wxListEvent& event);
    // Files an action of a ride list made or changed are added to the ride files and their registration read.
    void OnUpdateList(VUpdateListEvent& event);

private:
    void ShowRepairCount(const wchar_t* prefix = L"");

    wxFrame& frame;
    VRepairDatabase& base;
    const VRepairFilterBar& filters;
    VRepairListCtrl& repairs;
    VFileListCtrl& ridesBefore;
    VFileListCtrl& ridesAfter;
    std::unique_ptr<VListTrails> trails;
    std::shared_ptr<VListModel> listModel;
};
