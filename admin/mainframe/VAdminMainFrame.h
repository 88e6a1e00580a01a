#pragma once

// The one top-level window of the workstation: the ride lists of the data folder and of the database beside the
// direction and station trees, the log pane, the toolbar of the road and time filters, and the menus of the
// commands. Its construction opens the program log, reads the option files and the settings file ".admin",
// lays out the panes from the saved perspectives and opens the database; its destruction writes the settings back.
//
// The window builds itself and binds the events; what it does lies in parts it owns: the settings files
// (VAdminSettings), the database connection (VAdminDatabase), the pane layouts (VAdminPaneLayout), the toolbar
// (VAdminToolbar), the ride lists and their filling (VAdminRideLists) and the report forms and exports
// (VAdminReportCommands).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>

#include "admin/mainframe/VAdminPaneLayout.h"
#include "baselib/folders/VFileName.h"
#include "uilib/common/PaneLayout.h"

class VAdminDatabase;
class VAdminReportCommands;
class VAdminRideLists;
class VAdminSettings;
class VAdminToolbar;
class VDirectionTree;
class VFileListCtrl;
class VIBDatabase;
class VListModel;
class VLogViewer;
class VMenuActionRegistry;
class VOptionSet;
class VStationDescription;
class VStationListCtrl;
class VStationTree;
class VTrailListCtrl;
class VUpdateListEvent;
class wxDateEvent;
class wxFileConfig;
class wxKeyEvent;
class wxListEvent;
class wxMouseEvent;
class wxTreeEvent;

class VAdminMainFrame : public wxFrame, public VPaneLayoutOwner
{
public:
    // Layout kinds.
    static constexpr int MainWays = VAdminPaneLayout::MainWays;
    static constexpr int StationWays = VAdminPaneLayout::StationWays;

    // Window ids of the toolbar controls and the lists, and the command ids of the menus.
    enum
    {
        IdTimeLimit = 8,
        IdDateFrom = 9,
        IdDateTo = 10,
        IdFileList = 73,
        IdTrailList = 74,
        IdStationList = 75,
        IdStationTrailList = 76,

        IdMainWays = 2,
        IdStationWays = 4,
        IdExit = 6,
        IdToggleLog = 11,
        IdToggleTrailList = 12,
        IdToggleNoParks = 13,
        IdWideScreenLayout = 115,
        IdShowFileInfo = 16,
        IdRefreshList = 18,
        IdRereadFolder = 19,
        IdDeleteFiles = 25,
        IdFileOperations = 21,
        IdSaveAsTable = 28,
        IdPostProcessing = 36,
        IdStationCurves = 62,
        IdFileVerificationReport = 67,
        IdFileQuality = 66,
        IdDeleteUserData = 97,
        IdSwapParameters = 100,
        IdUpdateStartCoordinates = 99,
        IdStoreOrUpdateTrail = 79,
        IdShowTrailInfo = 55,
        IdUpdateTrailInBase = 65,
        IdUpdateTrailListInBase = 80,
        IdReportForms = 71,
        IdExportEkasui = 122,
        IdExportEkasuiByKm = 123,
        IdVerifyDocument = 72,

        // Tools and exports of one file.
        IdExportGpx = 104,
        IdExportTrackAxis = 114,
        IdCsvToInmRezoz = 124,
        IdCsvToInmInfotrans = 125,
        IdCsvToInmTrolley = 126,
        IdCsvToInmVniizht = 127,
        IdShortWaveTest = 146,
        IdInmInfo = 135,
        IdInmToCsv = 136,
        IdBlockReport = 108,
        IdRichRepair = 134,

        // Imports of outside measurements.
        IdLoadTrolleyRide = 26,
        IdLoadTrolleyRideRA = 27,
        IdLoadPprFileCodes = 44,
        IdLoadAccelerations = 128,
        IdCalcXyzFromTrolley = 138,
        IdLoadPprData = 143,
        IdLoadPprRailProfiles = 144,
    };

    // The pane of the program log.
    static constexpr const wchar_t* LogPaneName = L"LogText";

    // The context actions of the lists start at this command id.
    static constexpr int FirstActionId = 10001;

    // Returns a complete frame or throws; nothing it opened is left behind on a throw.
    VAdminMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                    const wxSize& size, long style);
    // Closes the database and writes the settings back.
    ~VAdminMainFrame() override;

    // The layout of the current kind and variant again, now that the window has its size, unless it leaves the file
    // list fewer than a few rows.
    void RestorePaneLayout() override;

    // Applies the saved perspective of the kind and variant, after saving the current layout into the entry of
    // the kind and variant in use; nothing when both equal the ones in use.
    void ApplyLayout(int kind, int variant);
    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartOptionsWatcher();

    // Frame services of the ride commands, handed to the ride lists.
    void UpdateSelection();
    void ReadFolder(int force);
    void ShowListStatistics();
    void CheckRegistration(const std::vector<VFileName>& files);
    void RefreshLists();
    std::wstring GetSelectedFilePath();
    std::vector<VFileName> GetSelectedFilePaths();
    void DeleteFiles();
    void ShowInfo(int kind, int commandId);

    // Database opening and the trees and lists loaded from it: the road name is in-out, the road really selected
    // on return; errors are shown.
    void OpenDatabase(wxFileConfig& settings, std::wstring& roadName);
    // Every graph window of the program that is not closing already, forced or not; false when one stays open.
    bool CloseGraphWindows(bool force);

    int GetLayoutKind() const { return layout.GetKind(); }
    int GetLayoutVariant() const { return layout.GetVariant(); }
    wxAuiManager& GetPaneManager() { return paneManager; }
    // Its closing closes the graph windows first: each ends its drawing's transaction (asking about unsaved edits)
    // while the connection is still there.
    VAdminDatabase& GetConnection() { return *connection; }
    VAdminRideLists& GetLists() { return *lists; }
    VAdminSettings& GetSettings() { return *settingsFiles; }
    const boost::shared_ptr<VIBDatabase>& GetDatabase() const;
    const std::shared_ptr<VListModel>& GetListModel() const { return listModel; }
    VDirectionTree* GetDirectionTree() const { return directionTree; }
    VStationTree* GetStationTree() const { return stationTree; }
    VFileListCtrl* GetFileList() const { return fileList; }
    VTrailListCtrl* GetTrailList() const { return trailList; }
    VStationListCtrl* GetStationList() const { return stationList; }
    VTrailListCtrl* GetStationTrailList() const { return stationTrailList; }
    VLogViewer* GetLogViewer() const { return logViewer; }
    wxMenu& GetFileListMenu() { return fileListMenu; }
    wxMenu& GetTrailListMenu() { return trailListMenu; }
    wxMenu& GetStationListMenu() { return stationListMenu; }
    bool ShowsStationsWithoutParks() const { return showNoParks; }

    // The handlers of the frame's events and commands; the menus bind the commands of their items.
    // The frame's own events.
    void OnShow(wxShowEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDateChanged(wxDateEvent& event);
    void OnTimeLimit(wxCommandEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnRoadSelected(wxCommandEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnOptionsFileChanged(wxFileSystemWatcherEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    // View and file menus.
    void OnExit(wxCommandEvent& event);
    void OnMainWays(wxCommandEvent& event);
    void OnStationWays(wxCommandEvent& event);
    void OnToggleLog(wxCommandEvent& event);
    void OnToggleTrailList(wxCommandEvent& event);
    void OnToggleNoParks(wxCommandEvent& event);
    void OnWideScreenLayout(wxCommandEvent& event);

    // Ride maintenance commands.
    void OnShowInfo(wxCommandEvent& event);
    void OnRefreshList(wxCommandEvent& event);
    void OnRereadFolder(wxCommandEvent& event);
    void OnDeleteFilesCommand(wxCommandEvent& event);
    void OnStoreOrUpdateTrail(wxCommandEvent& event);
    void OnUpdateTrailInBase(wxCommandEvent& event);
    void OnUpdateTrailListInBase(wxCommandEvent& event);
    void OnUpdateStartCoordinates(wxCommandEvent& event);
    void OnUpdateList(VUpdateListEvent& event);

    // Reports and exports over the selected rides.
    void OnReportForms(wxCommandEvent& event);
    void OnExportEkasui(wxCommandEvent& event);
    void OnExportEkasuiByKm(wxCommandEvent& event);

    // User data of a ride file.
    void OnDeleteUserData(wxCommandEvent& event);
    void OnSwapParameters(wxCommandEvent& event);

    // Verification of documents and ride files.
    void OnVerifyDocument(wxCommandEvent& event);
    void OnFileQuality(wxCommandEvent& event);
    void OnFileVerificationReport(wxCommandEvent& event);

    // File, settings and list commands: the files of the lists, the option sets, the ride's own information.
    void OnAddFiles(wxCommandEvent& event);
    void OnCopyFilesTo(wxCommandEvent& event);
    void OnComment(wxCommandEvent& event);
    void OnCorrectTrailInfo(wxCommandEvent& event);
    void OnSaveListAs(wxCommandEvent& event);
    void OnLsfFileNames(wxCommandEvent& event);
    void OnOverstepTypes(wxCommandEvent& event);
    void OnDatabaseInfo(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnShowWorkingFolder(wxCommandEvent& event);
    void OnCalcOptions(wxCommandEvent& event);
    void OnDetectOptions(wxCommandEvent& event);
    void OnExportOptions(wxCommandEvent& event);
    void OnReportOptions(wxCommandEvent& event);
    void OnDataServer(wxCommandEvent& event);

    // Database commands over the selected rides.
    void OnUpdateRidesInDatabase(wxCommandEvent& event);
    void OnDeleteFileRidesFromDatabase(wxCommandEvent& event);
    void OnDeleteStationCurves(wxCommandEvent& event);

    // Station-way objects bound to operator marks and their heights from the profile.
    void OnBindObjects(wxCommandEvent& event);
    void OnCalcProfile(wxCommandEvent& event);
    void OnDeleteProfileResults(wxCommandEvent& event);

    // Thin ride commands: the selected ride in a dialog of its own, an import, another database.
    void OnCorrectOpMarks(wxCommandEvent& event);
    void OnUnderCarCameras(wxCommandEvent& event);
    void OnImportAvikonImages(wxCommandEvent& event);
    void OnComplexJoints(wxCommandEvent& event);
    void OnRecountFile(wxCommandEvent& event);
    void OnRestoreCourseFromRich(wxCommandEvent& event);
    void OnCopyParameters(wxCommandEvent& event);
    void OnImportInm(wxCommandEvent& event);
    void OnConnectDatabase(wxCommandEvent& event);
    // Tools and exports of one ride or measurement file (defined with the commands).
    void OnExportGpx(wxCommandEvent& event);
    void OnExportTrackAxis(wxCommandEvent& event);
    void OnCsvToInm(wxCommandEvent& event);
    void OnShortWaveTest(wxCommandEvent& event);
    void OnInmInfo(wxCommandEvent& event);
    void OnInmToCsv(wxCommandEvent& event);
    void OnBlockReport(wxCommandEvent& event);
    void OnRichRepair(wxCommandEvent& event);

    // Радиоавионика: the export of the PPR rail gaps and the corrections of one ride's gaps and oversteps.
    static constexpr int IdExportGapsRA = 150;
    void OnExportGapsRA(wxCommandEvent& event);
    void OnImportRaBeaconShifts(wxCommandEvent& event);
    void OnImportRaSleepers(wxCommandEvent& event);
    void OnImportRaGaps(wxCommandEvent& event);
    void OnCorrectOversteps(wxCommandEvent& event);
    void OnCorrectGaps(wxCommandEvent& event);

    // The export of the selected ride files to ЕКАСУИ СДМИ.
    static constexpr int IdExportSdmi = 129;
    void OnExportSdmi(wxCommandEvent& event);

    // Imports of outside measurements into ride files.
    void OnLoadTrolleyRide(wxCommandEvent& event);
    void OnLoadTrolleyRideRA(wxCommandEvent& event);
    void OnLoadAccelerations(wxCommandEvent& event);
    void OnLoadPprFileCodes(wxCommandEvent& event);
    void OnCalcXyzFromTrolley(wxCommandEvent& event);
    void OnLoadPprData(wxCommandEvent& event);
    void OnLoadPprRailProfiles(wxCommandEvent& event);
    // The engineer's road of commands: re-decoding and maximum speed, rides into and out of the database,
    // statements of a ride, graph windows.
    enum
    {
        IdShowGraphs = 37,
        IdRedecode = 85,
        IdMaxSpeedByTrackGeometry = 137,
        IdExportToDatabase = 52,
        IdExportCurvesToDatabase = 59,
        IdDeleteRidesFromDatabase = 56,
        IdDeleteDataPartially = 87,
        IdStatementAprinfo = 29,
        IdStatementMeasures = 31,
        IdStatementSsko = 32,
        IdStatementCurveMarks = 33,
        IdStatementProfileMarks = 34,
        IdStatementParamStatsCsv = 35,
        IdStatementParamStatsHtml = 140,
        IdStatementMarkers = 83,
        IdStatementOpMarks = 88,
        IdStatementZeroLinePlan = 152,
        IdStatementZeroLineLevel = 153,
    };
    void OnRedecode(wxCommandEvent& event);
    void OnMaxSpeedByTrackGeometry(wxCommandEvent& event);
    void OnExportToDatabase(wxCommandEvent& event);
    void OnExportCurvesToDatabase(wxCommandEvent& event);
    void OnDeleteRidesFromDatabase(wxCommandEvent& event);
    void OnDeleteDataPartially(wxCommandEvent& event);
    void OnStatementAprinfo(wxCommandEvent& event);
    void OnStatementCurveMarks(wxCommandEvent& event);
    void OnStatementParamStats(wxCommandEvent& event);
    void OnStatementMarkers(wxCommandEvent& event);
    void OnStatementMeasures(wxCommandEvent& event);
    void OnStatementOpMarks(wxCommandEvent& event);
    void OnStatementProfileMarks(wxCommandEvent& event);
    void OnStatementZeroLines(wxCommandEvent& event);
    // The table statements of report kinds 1001 to 1051, by the menu id of the kind.
    void OnStatement(wxCommandEvent& event);
    void OnCurveDebugStatement(wxCommandEvent& event);
    void OnAprinfoDump(wxCommandEvent& event);
    void OnShowGraphs(wxCommandEvent& event);
    void OnGraphFilesChanged(wxCloseEvent& event);
    // The files each open graph window shows, by its window id.
    const std::map<int, std::vector<VFileName>>& GetGraphWindows() const { return graphChoices; }

private:
    // The steps of the construction.
    void Build();
    // Opens the log of this run after removing the outdated logs; their names, or why they stayed in failure.
    std::vector<std::wstring> OpenLog(std::wstring& failure);
    void WriteStartLines(const std::vector<std::wstring>& removedLogs, const std::wstring& failure);
    void CreateMenus();
    void CreatePanes();
    void RestoreSelections();
    // What the lists of the layout show at the end of the start.
    void LogListedRides();
    void WriteSettings();
    // The option set in its dialog, with the watcher of the settings folder kept from the frame meanwhile: the
    // dialog writes the file itself, and the frame must not read it back while the dialog is open.
    void EditOptions(VOptionSet& options, const std::wstring& title);

    std::unique_ptr<VAdminDatabase> connection;
    std::shared_ptr<VListModel> listModel;
    std::unique_ptr<VMenuActionRegistry> contextActions;
    wxMenu fileListMenu;
    wxMenu trailListMenu;
    wxMenu stationListMenu;
    std::unique_ptr<VAdminToolbar> toolbar;
    wxAuiManager paneManager;
    VAdminPaneLayout layout{paneManager};
    // The submenu "Постобработка" of the main-way folder-list menu, owned by that menu.
    wxMenu* postProcessingMenu = nullptr;
    std::unique_ptr<VAdminSettings> settingsFiles;
    std::shared_ptr<wxFileSystemWatcher> optionsWatcher;
    // Made once the lists and the settings files they use are there.
    std::unique_ptr<VAdminRideLists> lists;
    std::unique_ptr<VAdminReportCommands> reports;
    VDirectionTree* directionTree = nullptr;
    VFileListCtrl* fileList = nullptr;
    VTrailListCtrl* trailList = nullptr;
    VStationTree* stationTree = nullptr;
    VStationListCtrl* stationList = nullptr;
    VTrailListCtrl* stationTrailList = nullptr;
    bool showNoParks = true;
    std::wstring lastFolder;
    std::wstring selectedGraphGroup;
    std::wstring selectedGraphName;
    VLogViewer* logViewer = nullptr;
    std::map<int, std::vector<VFileName>> graphChoices;

    wxDECLARE_EVENT_TABLE();
};

