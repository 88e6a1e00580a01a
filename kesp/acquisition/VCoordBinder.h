#pragma once

// The second stage behind the frame receiver, on the ride-control thread: it turns each released frame into a
// record of the processing chain and gives it its track coordinate. At the start of a route section the
// coordinate is not known yet: the records are held until a binding point is met (a kilometre post, station,
// switch, picket or bridge mark that the settings enable, or the end of the section's length), the operator
// confirms the point when that is asked for, and then every held and every following record is bound by the
// path travelled since the point. The measuring computer's own coordinate can stand in for the binding point
// (the setting SensorCoord). Each record also gets the car orientation from the speed, the one the ride file will
// give the frame when it is re-decoded.
//
// The confirmation is the one exchange with another thread: the binder raises the request and polls for the
// answer; the point it proposes, which the operator may change, lies in a locked value of its own.

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "baselib/types/VWayCoord.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VKespParameter.h"
#include "kesp/acquisition/BasicThread.h"
#include "kesp/acquisition/LockedValue.h"
#include "kesp/acquisition/VKespImportedParameter.h"

class VKespConfig;

// The binding point the binder proposes to the operator.
struct VStartPoint
{
    // The path of the ride at the point, m.
    double path = 0;
    // The absolute coordinate of the point, m; the operator may change it before accepting.
    double absCoord = 0;
    VWayCoord wayCoord;
    // "км столб", "станция", "стрелка", "пикет", "мост" or "начало участка".
    std::wstring kind;
};

// The start-point exchange between the ride-control thread (the binder) and the user-interface thread.
struct VStartPointConfirmation
{
    LockedValue<VStartPoint> point;
    // Raised by the binder when it waits for an answer; the answers are raised by the user interface.
    threads::flag request;
    threads::flag accepted;
    threads::flag rejected;
};

class VCoordBinder
{
public:
    // Operator marks at least this far apart count as two marks, m.
    static constexpr double MarkSpacing = 3.0;
    // The operator-mark bits behind each entry of VKespParameter::markFlags: 0 bridge, 1 passed on, 2 station,
    // 3 switch, 4 picket, 5 kilometre post, 6 to 11 passed on, 12 and 13 the left and right joint-bar pictures.
    static constexpr std::array<std::uint16_t, 14> MarkMasks = {4, 8,   16,  32,   128,  64,     1,
                                                                2, 256, 512, 2048, 1024, 0x8000, 4096};
    enum MarkEntry
    {
        MarkBridge = 0,
        MarkStation = 2,
        MarkSwitch = 3,
        MarkPicket = 4,
        MarkKmPost = 5,
    };

    // The settings, the start-point exchange and the ride control's stop flag outlive the binder.
    VCoordBinder(const VKespConfig& settings, VStartPointConfirmation& confirmation,
                 const threads::flag& stopRequested);

    // Opens a route section whose coordinate comes from a binding point: its a-priori data, its index in the
    // route, the absolute coordinates of its start and end points, the direction code (1 the coordinate grows
    // along the path, -1 it falls), whether to bind at the start coordinate itself and whether to wait for a
    // binding point. The records not handed out yet are bound again by the new section's rules.
    void StartSection(const VAprinfo& aprinfo, std::int64_t index, double start, double end, double dirCode,
                      bool labelMode, bool wait);
    // The same for a section whose coordinate comes from the measuring computer.
    void StartExternal(const VAprinfo& aprinfo, std::int64_t index, bool wait);
    // The path at the binding point, for a section that continues the one before it.
    void SetBindingPath(double path) { bindingPath = path; }

    // One released frame.
    void Put(const VKespImportedParameter& frame);

    // The oldest bound record, taken out; a gap in the frame numbers is logged. Throws on an empty queue.
    VKespParameter TakeRecord();
    std::size_t GetReadyCount() const { return ready.size(); }
    std::size_t GetPendingCount() const { return pending.size(); }
    // The path the held records span, m.
    double GetHeldPath() const { return pending.empty() ? 0.0 : pending.back().wayPassed - pending.front().wayPassed; }
    bool IsWaiting() const { return waiting; }
    // The path of the ride so far, m: every finished section and the current one.
    double GetRidePath() const { return totalPath + lastPath - startPath; }

private:
    struct VMarkDetector
    {
        bool active = false;
        double lastPos = 0;
    };

    // The car orientation of the record from its speed (CarOrientationOfSpeed), as the ride file will give it.
    void GiveOrientation(VKespParameter& record);
    void Bind(VKespParameter record);
    void ApplyMarks(VKespParameter& record);
    // True when the section is bound by this record.
    bool TryBindingPoint(VKespParameter& record);
    double Snap(double x, int kind);
    void Finish(VKespParameter& record) const;
    // Adds the path of the section that a new start closes.
    void CloseSectionPath();
    void Rerun();

    const VKespConfig& settings;
    VStartPointConfirmation& confirmation;
    const threads::flag& stopRequested;

    std::deque<VKespParameter> pending;
    std::deque<VKespParameter> ready;
    bool external = false;
    bool waiting = true;
    double bindingPath = 0;
    double startPath = 0;
    double lastPath = 0;
    double totalPath = 0;
    // Whether a record has begun the ride's path.
    bool pathBegun = false;
    std::uint64_t count = 0;
    std::int64_t sectionIndex = 0;
    std::int64_t lastFrameIndex = 0;
    VAprinfo aprinfo;
    double startCoord = 0;
    double endCoord = 0;
    bool labelMode = false;
    double dirSign = 0;
    double sensorCorrection = 0;
    double sensorStart = 0;
    std::int32_t nextKm = 1;
    // The orientation of the last frame that moved; 0 before the first.
    std::int32_t orientation = 0;
    double firstAbs = 0;
    std::array<VMarkDetector, MarkMasks.size()> markDetectors{};
    VMarkDetector rfidDetector;
};
