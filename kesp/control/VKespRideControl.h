#pragma once

// The spine of the on-board program: one long-lived object of the main window that runs one ride at a time on
// its own thread. The window hands it a ride description and starts the ride; the thread then takes the frames
// of the measuring computer (or of a replayed .inm file), binds them to the track coordinate, runs the
// processing chain over them, feeds the coordinate server and the coordinate datagrams, and publishes its state,
// live values and messages. The user interface never calls into the thread: it raises the request flags below
// and reads the published values on its timer; the thread answers on its next pass.
//
// A ride ends when the operator stops it (RequestStop), when a replayed file ends or when the thread fails: the
// thread then finishes its last section, raises decodingFinished (or failed) and returns, and the user interface
// calls StopRide, which joins it and sets the state to RideStopped. The ride directory's finalized sections are
// then written into ride files by the caller.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calclib/detectors/VKespMessageData.h"
#include "calclib/reports/VRideInfoRecord.h"
#include "kesp/acquisition/BasicThread.h"
#include "kesp/acquisition/LockedValue.h"
#include "kesp/acquisition/VCoordBinder.h"
#include "kesp/acquisition/VKespCoordServer.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/chain/VKespLiveValues.h"
#include "kesp/chain/VKespProcessingChain.h"
#include "kesp/chain/VRideDirectory.h"
#include "kesp/control/RideTimer.h"

class VAprinfo;

// The ride states, as `state` holds them.
enum VRideState : int
{
    RideWaitingStart = 0,  // "Ожидание точки старта"
    RideDecoding = 1,      // "Расшифровка"
    RidePaused = 2,        // "Пауза"
    RideWaitingChange = 3, // "Ожидание смены направления"
    RideChanging = 4,      // "Смена направления"
    RideRestarting = 5,    // "Перезапуск регистрации"
    RideFinishing = 6,     // "Завершение расшифровки"
    RideStopped = 7,       // "Останов"
};

// The text of a ride state; empty for a number outside 0 to 7.
std::wstring RideStateName(int state);

// The satellite position of the records at one whole metre of the coordinate; a value is absent when no record
// carried it.
struct VKespPosition
{
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
};

// The whole metre under which positions keeps a coordinate: truncated towards minus infinity; none for a value
// that is no number or lies beyond the 32-bit range.
std::optional<std::int32_t> PositionMetre(double coord);

// How far from the last position recorded the ride control keeps the positions, m: far more than any row of the
// chain lies behind the car (a kilometre's row, a standing car's rows), yet a bound over a shift of 500 km.
inline constexpr std::int32_t PositionsKept = 10000;

class VRideRun;

class VKespRideControl final : public threads::basic_thread
{
    // Before the shared values, so that they outlive the coordinate server.
    std::wstring tempRoot;
    VRideDirectory directory;
    VKespProcessingChain::VShowMessage show;
    VDataIn<VRawData>* printer = nullptr;

public:
    using VShowMessage = VKespProcessingChain::VShowMessage;
    // Asks the operator to confirm the start point the binder found: the point and the a-priori data of the
    // section; the way coordinate the operator settled on, none when the operator rejected the point.
    using VAskStartPoint = std::function<std::optional<VWayCoord>(const VStartPoint& point, const VAprinfo& aprinfo)>;

    // tempRoot: the root of the per-section folders of sheets, workbooks, logs and result pages, cleared of what
    // killed runs left half written in them (as a re-decoding clears the spooler); coordServer:
    // where the coordinate server listens (it is started by its own Start); directory: the ride directory that
    // keeps the sections until their ride files are written, the running process's own unless given; show: the
    // message boxes of the chain, which must reach the user-interface thread as events (none when empty).
    explicit VKespRideControl(std::wstring tempRoot, VCoordServerSettings coordServerSettings = {},
                              std::optional<VRideDirectory> directory = std::nullopt, VShowMessage show = {});
    // Stops a ride that still runs, then the coordinate server.
    ~VKespRideControl();
    VKespRideControl(const VKespRideControl&) = delete;
    VKespRideControl& operator=(const VKespRideControl&) = delete;

    // Stores the description, zeroes the published figures and starts the ride thread: true once its setup has
    // succeeded, false when it failed (the reason is in the program log).
    bool StartRide(std::shared_ptr<VKespRideDescr> description);
    // Joins the ride thread (asking it to stop first), resets every flag and sets the state to RideStopped; also
    // when no ride runs or the thread ended by itself.
    void StopRide();
    // Asks the thread to finish the ride by itself: it closes the last section and raises decodingFinished.
    void RequestStop();
    // Changes the option sets that the chain reads: at once while no ride runs, else on the ride thread between
    // two of its passes, where no stage reads them; what a ride that ended has not applied, StopRide applies.
    // The changes apply in the order given.
    void ChangeOptions(std::function<void()> change);
    // Stores the section of an emergency exit for the thread, which appends it to the route; a second call before
    // the thread took the first replaces it.
    void PrepareEmergencyExit(const VRideSection& section);
    // Called by the user interface's timer: when the binder asks for a confirmation, asks the operator through
    // the function and gives the binder the answer; does nothing otherwise.
    void ConfirmStartPoint(const VAskStartPoint& ask);
    // The position recorded at the coordinate's whole metre; all absent when none was.
    VKespPosition GetPosition(double coord) const;

    // The input that takes the printed pages of the graph sheets of the rides started after this call, on the ride
    // thread (none: nothing is printed); it must outlive them. Called only while no ride runs.
    void SetPrinter(VDataIn<VRawData>* input) { printer = input; }

    const std::wstring& GetTempRoot() const { return tempRoot; }
    // Where the ride's sections wait for their ride files.
    const VRideDirectory& GetDirectory() const { return directory; }

    // --- Request and notification flags.
    // Raised by the thread at the end of the ride; the user interface then calls StopRide.
    threads::flag decodingFinished;
    // The first raise pauses the ride, the next one continues it.
    threads::flag pauseToggle;
    // An emergency-exit section waits in exitTarget.
    threads::flag exitPrepared;
    // Restart the registration: a new section on the same way.
    threads::flag restartRequest;
    // Perform the pending change of direction or way at once.
    threads::flag exitNow;
    // Cancel the pending change of direction or the emergency exit.
    threads::flag exitCancel;
    // Write the notifications now.
    threads::flag saveNotifications;
    // Raised by the thread while a change of direction or way is pending.
    threads::flag waitingChange;
    // The pending change is an emergency exit, not the planned next section.
    threads::flag unscheduledExit;
    // The process-wide settings must be copied again into the ride description.
    threads::flag settingsChanged;

    // --- Values shared with the user interface.
    // The ride's description; the thread keeps one copy of the pointer for the whole ride. Its route and its ride
    // time are changed only under routeMutex.
    LockedValue<std::shared_ptr<VKespRideDescr>> rideDescr;
    // Guards the route of the description, which the ride thread changes at an emergency exit, a cancel or a
    // restart and the user interface edits while the ride is paused, and the ride time, which the thread takes
    // from the measuring computer's clock.
    mutable std::mutex routeMutex;
    // The start-point exchange with the coordinate binder: the proposed point, the request and the answers.
    VStartPointConfirmation confirmation;
    // Whole metre of the coordinate to the satellite position of the ride's records, those within PositionsKept of
    // the last record that carried one: what is asked for is the place of a row, which the chain gives behind the car.
    LockedValue<std::map<std::int32_t, VKespPosition>> positions;
    // Every message of the ride in order; the user interface takes them out under the lock.
    LockedValue<std::deque<VKespMessageData>> messages;
    PublishedValue<VKespLiveValues> liveValues;
    PublishedValue<VRideInfoRecord> rideInfo;
    LockedValue<int> state{RideStopped};
    // File sources: the share of the coordinate range decoded, percent.
    LockedValue<float> decodedPercent{0};
    // Metres travelled in this ride, all sections.
    LockedValue<double> distance{0};
    // -1 or 1: the sign of the change of the bound coordinate between the last two records.
    LockedValue<int> coordDirection{0};
    // -1, 0 or 1: the sign of the speed of the last record.
    LockedValue<int> travelDirection{0};
    // The receiver's link state.
    LockedValue<int> linkState{0};
    // Frames waiting in the collector.
    LockedValue<int> queueLength{0};
    LockedValue<VRideSection> exitTarget;
    // Set when a new section began; the user interface saves the finished one and sets it back.
    LockedValue<bool> sectionChanged{false};
    // Why the last start was refused (failed raised before the ride began), in the operator's words: without the source
    // place that the log line keeps; empty when it was not.
    LockedValue<std::wstring> startRefusal;
    RideTimer rideTimer;
    // Declared last so that it goes first.
    VKespCoordServer coordServer;

private:
    // The ride that Run carries out reaches the private members.
    friend class VRideRun;
    void Run();
    // A start that failed: the reason kept for the user interface, what the start made removed, failed raised.
    void RefuseStart(VRideRun& ride, const std::wstring& reason);
    // Lowers every request and notification flag and forgets a waiting emergency exit.
    void ResetFlags();
    // Runs the option changes handed over, on the thread that calls it; when there are any, after beforeChanges.
    void ApplyOptionChanges(const std::function<void()>& beforeChanges = {});
    LockedValue<std::vector<std::function<void()>>> optionChanges;
};
