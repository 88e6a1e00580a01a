#pragma once

// "Выбор маршрута" / "Внеочередной съезд": the operator describes the ride about to start (or the way an unscheduled
// exit goes on to): the way, station way or route of sections, the start point and the direction of the kilometres,
// the data source, the decoding and printing options and the personnel. OK is enabled only while the input
// describes a ride that can start; the verdict is in the status bar. On OK the ride description is complete and the
// choices are written back into the settings and the decoding options for the next dialog.

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>
#include <wx/bookctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include "baselib/time/VDateTime.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/ui/VKespTrackObjects.h"

class VIBDatabase;
class VScreenBox;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxNotebook;
class wxRadioBox;
class wxStatusBar;
class wxTextCtrl;

class VKespStartRideDialog : public wxDialog
{
public:
    // Window ids of the controls that the handlers and the input check use.
    enum : int
    {
        ID_FIND = 201,
        ID_SOURCE = 202,
        ID_INM_FIND = 203,
        ID_RANGE_START = 204,
        ID_RANGE_END = 205,
        ID_MAIN_TREE = 208,
        ID_OBJECT_TREE = 209,
        ID_DELETE_LAST = 210,
        ID_WAY_BOOK = 211,
        ID_ROUTE_LOAD = 212,
        ID_ROUTE_SAVE = 213,
        ID_POINT_KM = 217,
        ID_POINT_M = 218,
        ID_SENSOR_COORD = 223,
        ID_TIMER = 224,
        ID_REVERSE = 225,
        ID_CHECK = 226,
        ID_DELETE_FIRST = 227,
        ID_STATION_TREE = 228,
        ID_SETTINGS_BOOK = 229,
        ID_SIDE_TRACK = 123,
    };
    // Modes of the ride description.
    enum : std::int32_t
    {
        ModeMainWays = 0,
        ModeRoute = 1,
        ModeStationWays = 2,
    };

    // The item data of the trees: a whole way (kind 0) or a point of a way (kind 1).
    struct TreeCommonData : wxTreeItemData
    {
        explicit TreeCommonData(int kind) : kind(kind) {}
        int kind;
    };
    struct TreeDirWayData : TreeCommonData
    {
        explicit TreeDirWayData(std::shared_ptr<VDirWay> way) : TreeCommonData(0), way(std::move(way)) {}
        std::shared_ptr<VDirWay> way;
    };
    struct TreePointsData : TreeCommonData
    {
        TreePointsData(std::shared_ptr<VDirWay> way, std::shared_ptr<VWayPoint> point)
            : TreeCommonData(1), way(std::move(way)), point(std::move(point))
        {
        }
        std::shared_ptr<VDirWay> way;
        std::shared_ptr<VWayPoint> point;
    };
    using Station = VKespStation;

    // The object list belongs to the caller and outlives the dialog; unscheduledExit while a ride runs.
    VKespStartRideDialog(wxWindow* parent, boost::shared_ptr<VIBDatabase> database, VTrackObjects& objects,
                         bool unscheduledExit);
    ~VKespStartRideDialog() override;

    // Loads the object list (afresh in ride selection mode, only when empty for an unscheduled exit) and fills the
    // trees; wxID_CANCEL without showing the dialog when the list cannot be loaded. With wxID_OK the ride
    // description is complete.
    int ShowModal() override;
    const std::shared_ptr<VKespRideDescr>& GetRideDescr() const { return descr; }

    // The input check: enables the controls that apply, writes the first fault (or "Ok") into the status bar and
    // enables OK and "Проверка" only without a fault. Stores the start point and the km direction into the ride
    // description. True without a fault.
    bool Validate() override;
    // The route display from the ride description's route, then the input check.
    void UpdateRouteTree();
    // Selects the next way of the tree (after the selected one, wrapping round) whose text holds the text in upper
    // case; the text becomes the setting WaySelection. Without a match nothing changes.
    static void FindInTree(wxTreeCtrl* tree, const std::wstring& text);

    // What the handlers of the file buttons do with the file chosen in their file dialogs.
    void ChooseInmFile(const std::wstring& path);
    // Replaces the route by the one of the file (the question about a route already built comes first).
    void LoadRouteFile(const std::wstring& path);
    void SaveRouteFile(const std::wstring& path);

    // The controls, for the main window and the tests.
    wxNotebook* GetWayBook() const { return wayBook; }
    wxTreeCtrl* GetMainTree() const { return mainTree; }
    wxTreeCtrl* GetStationTree() const { return stationTree; }
    wxTreeCtrl* GetObjectTree() const { return objectTree; }
    wxTreeCtrl* GetRouteTree() const { return routeTree; }
    wxComboBox* GetSearchBox() const { return searchBox; }
    wxCheckBox* GetSensorCoordBox() const { return sensorCoord; }
    wxCheckBox* GetCorrectionBox() const { return correction; }
    VScreenBox* GetPointBox() const { return pointBox; }
    VScreenBox* GetInmBox() const { return inmBox; }
    wxTextCtrl* GetInmPathBox() const { return inmPath; }
    wxRadioBox* GetBindingBox() const { return binding; }
    wxRadioBox* GetDirectionBox() const { return kmDirection; }
    wxRadioBox* GetSourceBox() const { return source; }
    wxRadioBox* GetRideKindBox() const { return rideKind; }
    wxRadioBox* GetExitButtonBox() const { return exitButton; }
    wxCheckBox* GetStartCheck(int index) const { return startChecks[index]; }
    wxCheckBox* GetPrintCheck(int index) const { return printChecks[index]; }
    wxCheckBox* GetSideTrackBox() const { return sideTrack; }
    wxRadioBox* GetPassportBox() const { return passport; }
    wxRadioBox* GetInstructionBox() const { return instruction; }
    wxTextCtrl* GetChiefBox() const { return chief; }
    wxTextCtrl* GetAccompaniedBox() const { return accompanied; }
    wxButton* GetButton(int id) const;
    wxStatusBar* GetStatusBar() const { return statusBar; }
    const VRideSection& GetWorkingSection() const { return workingSection; }
    const VDateTime& GetRideTime() const { return rideTime; }
    bool IsTimerRunning() const { return timer.IsRunning(); }
    bool IsUnscheduledExit() const { return unscheduledExit; }

private:
    wxSizer* BuildLeftColumn(bool withRoutes);
    wxWindow* BuildRoutePage(wxWindow* parent);
    wxWindow* BuildDataPage(wxWindow* parent);
    wxWindow* BuildRidePage(wxWindow* parent);
    void FillTrees();
    void AddObjectItems(const DirWayEntry& entry);
    void AssembleResult();
    // Writes the fault into the status bar.
    bool Fault(const char* text);
    bool HasRoutePage() const;

    void OnFind(wxCommandEvent& event);
    void OnSourceChanged(wxCommandEvent& event);
    void OnInmFind(wxCommandEvent& event);
    void OnRangeText(wxCommandEvent& event);
    void OnWaySelected(wxTreeEvent& event);
    void OnObjectActivated(wxTreeEvent& event);
    void OnDeleteFirst(wxCommandEvent& event);
    void OnDeleteLast(wxCommandEvent& event);
    void OnReverse(wxCommandEvent& event);
    void OnRouteLoad(wxCommandEvent& event);
    void OnRouteSave(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnTimer(wxTimerEvent& event);
    // "Проверка": the a-priori checks over the chosen section.
    void OnCheck(wxCommandEvent& event);

    boost::shared_ptr<VIBDatabase> database;
    VTrackObjects& objects;
    bool unscheduledExit;
    VDateTime rideTime;
    VRideSection workingSection;
    std::shared_ptr<VKespRideDescr> descr;
    wxTimer timer;

    wxComboBox* searchBox = nullptr;
    wxNotebook* wayBook = nullptr;
    wxTreeCtrl* mainTree = nullptr;
    wxTreeCtrl* stationTree = nullptr;
    wxTreeCtrl* objectTree = nullptr;
    wxTreeCtrl* routeTree = nullptr;
    wxCheckBox* sensorCoord = nullptr;
    wxCheckBox* correction = nullptr;
    VScreenBox* pointBox = nullptr;
    wxRadioBox* binding = nullptr;
    wxRadioBox* kmDirection = nullptr;
    wxRadioBox* source = nullptr;
    wxTextCtrl* inmPath = nullptr;
    VScreenBox* inmBox = nullptr;
    wxRadioBox* exitButton = nullptr;
    wxCheckBox* startChecks[5] = {};
    wxCheckBox* sideTrack = nullptr;
    wxRadioBox* rideKind = nullptr;
    wxCheckBox* printChecks[3] = {};
    wxRadioBox* passport = nullptr;
    wxRadioBox* instruction = nullptr;
    wxTextCtrl* chief = nullptr;
    wxTextCtrl* accompanied = nullptr;
    wxStatusBar* statusBar = nullptr;
    wxButton* okButton = nullptr;
};
