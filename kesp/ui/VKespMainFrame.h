#pragma once

// The only top-level window of the on-board program. Its construction reads the settings and option files, opens
// the program log, connects to the current database, starts the coordinate server and, with ControlMessages on,
// the receiver of control packets; then it shows the menus, the pages in the compact, standard or extended layout
// and the status line. It drives a ride through its ride control only from the GUI thread: a one-shot 25 ms timer
// re-armed at the end of every tick reads the ride control's published values, drains its messages into the lists
// and panels, and answers its failure, save and reset requests.

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/frame.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "baselib/time/VDateTime.h"
#include "kesp/chain/WriteRideFile.h"
#include "kesp/ui/KespLayout.h"
#include "kesp/ui/VKespTrackObjects.h"

class VAprinfo;
class VControlPacketReceiver;
class VFileConfig;
class VIBDatabase;
class VKespAprInfoPanel;
class VKespCtrlAreaList;
class VKespKmList;
class VKespLimExportDialog;
class VKespOvrList;
class VKespOvrsDialog;
class VKespParamInfoPanel;
class VKespRideControl;
class VKespRideInfoPanel;
class VKespZazorList;
class VLogViewer;
class VPrintQueue;
class VRideDirectory;
class wxListCtrl;
class wxConfigBase;
class wxFileConfig;
class wxListEvent;
class wxNotebook;
struct VKespMessageData;
struct VKespRideDescr;
struct VRideInfoRecord;
struct VRideSection;
class VTagTree;

#include "calclib/overstep/VBasicOverstep.h"

class VKespMainFrame : public wxFrame
{
public:
    enum
    {
        IdExit = 101,
        IdAbout = 102,
        IdStartRide = 103,
        IdStopRide = 104,
        IdPause = 105,
        IdProgramSettings = 106,
        IdDetectOptions = 107,
        IdTimer = 113,
        IdLogView = 114,
        IdConnectDatabase = 115,
        IdExitNow = 116,
        IdExitCancel = 117,
        IdSaveNotices = 122,
        IdLimExport = 124,
        IdCalcOptions = 125,
        IdExportOptions = 126,
        IdOvrMain = 127,
        IdOvrAdd = 128,
        IdOvrExpress = 129,
        IdOvrExpressAdd = 130,
        IdKmList = 131,
        IdZazorList = 132,
        IdCtrlAreas = 133,
        IdCameraImages = 150,
        IdProfileImage = 151,
        IdRestartRegistration = 152,
        IdShowOversteps = 322,
        IdShowExpress = 323,
    };

    VKespMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                   const wxSize& size, long style);
    ~VKespMainFrame() override;

    // Loads the passport data of every route section and starts the ride control; true when the ride runs.
    bool PrepareRide(std::shared_ptr<VKespRideDescr> description);
    // Writes the finalised ride folders into ride files; false when one was not written.
    bool StopRideAndSave(bool ask);
    // Ends a running ride (its files saved, asking first when ask) and shows the stopped state.
    void ResetRide(bool ask);
    // Connects to the section's database when it is not the connected one and loads the section's passport data.
    bool LoadSectionAprinfo(VAprinfo& aprinfo, const VRideSection& section, const VDateTime& rideTime);
    // The update, backup and check offers after a connection.
    void CheckDatabaseMaintenance();
    // The two files of the overstep's speed-restriction notice.
    void WriteRestrictionNotice(const VRideInfoRecord& position, const VBasicOverstepPtr& overstep);
    // What a control packet of the control source asks for: a ride started, switched to a new route or stopped.
    void HandleControlPacket(const std::wstring& text);
    // The watcher of the config folder, made once when the main loop is first entered.
    void CreateFileWatcher();
    // Writes the column widths of the lists under their keys.
    // The lists whose column widths are kept, with their geometry keys, in the order they are restored and saved.
    std::array<std::pair<const wchar_t*, wxListCtrl*>, 8> ColumnWidthLists() const;
    void SaveColumnWidths(wxConfigBase& config) const;
    void RestoreColumnWidths(const VTagTree& tree);
    // One tick of the ride timer (also what the timer event runs). While a box of the ride is open the tick
    // checks nothing: one box at a time.
    void RideTick();

    VKespLayout GetLayout() const { return layout; }
    VKespOvrList* GetOvrList(int id) const;
    VKespKmList* GetKmList() const { return kmList; }
    VKespZazorList* GetZazorList() const { return zazorList; }
    VKespCtrlAreaList* GetCtrlAreaList() const { return ctrlAreaList; }
    VKespRideInfoPanel* GetRideInfoPanel() const { return rideInfoPanel; }
    VKespParamInfoPanel* GetParamInfoPanel() const { return paramInfoPanel; }
    VKespAprInfoPanel* GetAprInfoPanel() const { return aprInfoPanel; }
    VKespOvrsDialog* GetOverstepWindow() const { return overstepWindow; }
    VKespLimExportDialog* GetLimExportDialog() const { return limExportDialog; }
    VKespOvrsDialog* GetExpressWindow() const { return expressWindow; }
    VKespRideControl& GetRideControl() { return *rideControl; }
    VPrintQueue& GetPrintQueue() { return *printQueue; }
    VIBDatabase& GetDatabase() { return *database; }
    // Sends the text to the control source without waiting for it.
    void Broadcast(const std::wstring& text);
    const std::shared_ptr<VKespRideDescr>& GetRideDescr() const { return rideDescr; }
    std::int64_t GetNoticeCount() const { return noticeCount; }
    const std::wstring& GetNoticeFolder() const { return noticeFolder; }
    bool IsRideActive() const;
    // Ends the program as the system asked it to: a running ride is stopped and its ride files are written without
    // a question, then the window closes with its windows.
    void Terminate();
    // The port the control packet receiver listens on; 0 without one.
    std::uint16_t GetControlPort() const;

private:
    void ReadSettings();
    void OpenDatabaseAtStart();
    // Without a current database in the descriptions, the first-run database of the suite is made (or found) and
    // registered as the current one, as every program of the suite does at its first start.
    void OpenFirstRunDatabase();
    void WriteStartLines();
    void CreateMenus();
    void BuildLayout();
    void BuildCompact(wxSizer* top, wxSizer* bottom);
    void BuildExtended(wxSizer* top, wxSizer* bottom);
    void BuildStandard(wxSizer* top, wxSizer* bottom);
    wxWindow* MakeOvrPair(wxWindow* parent, int firstId, int secondId, int orientation, int firstProportion,
                          int secondProportion);
    void PlaceWindow();
    void SetTitleFromDatabase();
    void EnableItems(std::initializer_list<int> ids, bool enable);
    void StartTimer();
    void SetStatus(int field, const std::wstring& text);

    // The tick's work; RideTick runs it guarded and starts the timer again whatever happened.
    void FollowRide();
    // Runs the step; its error is logged and kept for the tick's one error box.
    void Guarded(const std::function<void()>& step);
    void ShowRideStatus();
    void TakeRideValues();
    void DrainMessages();
    void HandleMessage(const VKespMessageData& message);
    // provisional: a row shown ahead that may still move, whose notice waits for the row in its place.
    void HandleOverstep(const VBasicOverstepPtr& overstep, bool provisional);
    // The row of message.replaces shows the message's overstep in its place, or goes without one.
    void ReplaceOverstep(const VKespMessageData& message);
    void AskStartPoint();
    void TakeControlEvents();
    void RemoveRideFolders();
    // At start: evaluates the recovered rides an earlier start did not finish evaluating, then offers the sections
    // that an earlier run of the program left unwritten and writes their ride files.
    void RecoverLeftoverRides();
    // The evaluation of a ride file written from a leftover section, under a cancellable progress window; false when
    // it was cancelled (the file stays without its results and marked, so that the next start evaluates it).
    bool EvaluateRecovered(const std::wstring& rideFile);
    // Writes the ride file of one finalised section (asking nothing; the failure is shown when ask); true when
    // it was written.
    bool SaveSection(const VRideDirectory& directory, std::uint64_t index, bool ask);
    // The log line of a written ride file, naming the parameters that lost frames and, by the section's counts, the
    // frames measured, written and lost; a box shows such a loss.
    void LogWrittenFile(const std::wstring& path, std::uint32_t frames, const std::vector<VShortParameter>& shortened,
                        const std::optional<VSectionFrames>& counts, bool ask);
    void AddEmergencyExit(const VKespRideDescr& chosen);

    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void CloseWindows();
    void OnExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnStartRide(wxCommandEvent& event);
    void OnStopRide(wxCommandEvent& event);
    void OnPause(wxCommandEvent& event);
    void OnExitNow(wxCommandEvent& event);
    void OnExitCancel(wxCommandEvent& event);
    void OnSaveNotices(wxCommandEvent& event);
    void OnRestartRegistration(wxCommandEvent& event);
    void OnProgramSettings(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnConnectDatabase(wxCommandEvent& event);
    // The connection to the current database of the descriptions, as the operator chose it.
    void ConnectChosenDatabase();
    void OnListRightClick(wxListEvent& event);
    void OnImages(wxCommandEvent& event);
    void OnFileSystemEvent(wxFileSystemWatcherEvent& event);
    void OnShowDetails(wxCommandEvent& event);

    // While it lives the config-folder watcher's events reach no window: what a dialog saves is not reloaded.
    class VWatcherDetach
    {
    public:
        explicit VWatcherDetach(VKespMainFrame& frame);
        ~VWatcherDetach();
        VWatcherDetach(const VWatcherDetach&) = delete;
        VWatcherDetach& operator=(const VWatcherDetach&) = delete;

    private:
        VKespMainFrame& frame;
    };

    // Before the ride control, whose rides print into it, so that it goes after them.
    std::unique_ptr<VPrintQueue> printQueue;
    std::unique_ptr<VKespRideControl> rideControl;
    std::shared_ptr<VKespRideDescr> rideDescr;
    // The ride time the window last logged; the ride thread changes the description's own.
    VDateTime shownRideTime;
    wxMenu contextMenu;
    VKespOvrList* contextList = nullptr;
    std::shared_ptr<VFileConfig> settingsSource;
    std::shared_ptr<wxFileConfig> databaseList;
    std::shared_ptr<wxFileSystemWatcher> watcher;
    boost::shared_ptr<VIBDatabase> database;
    // The broadcasts for the control source, each on a thread of its own so that the window never waits on them.
    std::list<std::future<void>> broadcasts;
    wxTimer timer;
    std::unique_ptr<VControlPacketReceiver> commandThread;
    std::wstring noticeFolder;
    std::int64_t noticeCount = 0;
    // The operator answered No to saving the ride at its last stop.
    bool saveDeclined = false;
    // The sections of the ride directory that name no way, told at a stop of this run: the later stops leave them out,
    // their data kept.
    std::set<std::uint64_t> toldWithoutWay;
    // The errors of the running tick, shown together at its end.
    std::vector<std::wstring> tickErrors;
    // The boxes of the ride that are open now.
    int openRideBoxes = 0;
    // A message box of the ride; the ride timer waits until it is closed. Its answer.
    int RideBox(const std::wstring& text, const std::wstring& caption, long style);
    // The operator's answer to a question of the ride. A box that gave neither Yes nor No was cancelled by the end of
    // the program (a signal): no answer, and what it asked about stays as it is.
    enum class VRideAnswer
    {
        Yes,
        No,
        None,
    };
    VRideAnswer RideQuestion(const std::wstring& text);
    VKespLayout layout = VKespLayout::Standard;

    std::array<VKespOvrList*, 4> ovrLists{};
    VKespKmList* kmList = nullptr;
    VKespZazorList* zazorList = nullptr;
    VKespCtrlAreaList* ctrlAreaList = nullptr;
    VLogViewer* logView = nullptr;
    VKespRideInfoPanel* rideInfoPanel = nullptr;
    VKespParamInfoPanel* paramInfoPanel = nullptr;
    VKespAprInfoPanel* aprInfoPanel = nullptr;
    // The speed-limit export window, hidden until F8.
    VKespLimExportDialog* limExportDialog = nullptr;
    // The two large overstep windows, "Отступления" and "Экспресс-оценка".
    VKespOvrsDialog* overstepWindow = nullptr;
    VKespOvrsDialog* expressWindow = nullptr;
    // The ways of the track database with their points, loaded by the start-ride dialog once and kept between rides.
    VTrackObjects trackObjects;
};
