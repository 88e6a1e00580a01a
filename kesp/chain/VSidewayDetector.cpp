/*
 * Holds the latest records in a window of WindowLength and marks all of them when course,
 * curvature and switch marks together show a side way. Put notes the operator's marks, appends the
 * record and has MarkWindow judge the window before the oldest records go out, so that a mark
 * still reaches them. Flush releases the rest without a further test. The list of marks serves the
 * log lines of the destructor and plays no part in the judgement.
 */
#include "kesp/chain/VSidewayDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "kesp/chain/ChainOptions.h"

namespace
{
// Entries of markFlags: the switch mark, then the other marks that go with a switch.
constexpr std::size_t SWITCH_MARK = 3;
constexpr std::size_t FIRST_SWITCH_SIDE_MARK = 6;
constexpr std::size_t LAST_SWITCH_SIDE_MARK = 11;
// The turn of the course (degrees) each way of an S-turn, and the curvature each way of the bends.
constexpr double MIN_TURN = 5.0;
constexpr double MIN_CURV = 60.0;

double Degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

bool HasSwitchMark(const VKespParameter& record)
{
    // Entries 3, 6 and 7 count here as well, though NoteSwitchMarks does not list them: a window
    // can qualify without a line in the log.
    if (record.markFlags[SWITCH_MARK])
        return true;
    for (std::size_t i = FIRST_SWITCH_SIDE_MARK; i <= LAST_SWITCH_SIDE_MARK; ++i)
        if (record.markFlags[i])
            return true;
    return false;
}

const wchar_t* MarkKindText(std::int32_t kind)
{
    switch (kind)
    {
    case 0:
        return L"o_left";
    case 1:
        return L"x_left";
    case 2:
        return L"o_right";
    case 3:
        return L"x_right";
    default:
        return L"unknown";
    }
}
} // namespace

VSidewayDetector::~VSidewayDetector()
{
    for (const VSwitchMark& mark : marks)
        VLogStream(LogLevelError) << MarkKindText(mark.kind) << L", " << mark.coord << L", " << mark.curv;
}

void VSidewayDetector::NoteSwitchMarks(const VKespParameter& record)
{
    // The marks in the order of their kinds 0 to 3.
    constexpr std::size_t entries[] = {10, 8, 11, 9};
    const double curv = DetectOptions().UseCurv() ? record.Slot(PRM_CURV).value : 0.0;
    for (std::int32_t kind = 0; kind < 4; ++kind)
        if (record.markFlags[entries[kind]])
            marks.push_back({kind, record.absCoord, curv});
}

void VSidewayDetector::MarkWindow()
{
    const VKespParameter& oldest = *held.front();
    // The middle is taken by number of records, not by distance: of 401 held records it is
    // held[200]. Put has just appended one, so the window is not empty.
    const VKespParameter& middle = *held[held.size() / 2];
    const VKespParameter& newest = *held.back();
    const double k0 = oldest.Slot(PRM_KURS).value;
    const double km = middle.Slot(PRM_KURS).value;
    const double kn = newest.Slot(PRM_KURS).value;
    const double turnA = Degrees(km - k0);
    const double turnB = Degrees(kn - km);
    // Courses of 0, 0.14 and 0.02 rad give turns of about +8.0° and -6.9°: opposite signs, both
    // above MIN_TURN, so an S-turn. A turn of 0 counts as positive but fails the size test.
    const bool sTurn = (turnA >= 0) != (turnB >= 0) && std::fabs(turnA) > MIN_TURN && std::fabs(turnB) > MIN_TURN;

    bool switchSeen = false;
    bool rightBend = false;
    bool leftBend = false;
    double lowest = k0;
    double highest = k0;
    for (const VKespParameterPtr& record : held)
    {
        switchSeen = switchSeen || HasSwitchMark(*record);
        const double curv = record->Slot(PRM_CURV).value;
        rightBend = rightBend || curv > MIN_CURV;
        leftBend = leftBend || curv < -MIN_CURV;
        const double kurs = record->Slot(PRM_KURS).value;
        lowest = std::min(lowest, kurs);
        highest = std::max(highest, kurs);
    }
    const double spread = Degrees(highest - lowest);
    const bool onSideway = rightBend && leftBend && sTurn && switchSeen && spread != 0;
    if (!onSideway)
        return;
    for (const VKespParameterPtr& record : held)
        record->sideway = 1;
}

void VSidewayDetector::Put(const VKespParameterPtr& record)
{
    NoteSwitchMarks(*record);
    held.push_back(record);
    if (std::fabs(held.back()->absCoord - held.front()->absCoord) > WindowLength)
        MarkWindow();
    // The distance is absolute, so a falling coordinate works too. With records each 0.5 m from 0
    // to 100.5, the one at 0 leaves and the one at 0.5, exactly 100 m away, stays. The newest is
    // at distance 0 from itself and remains held.
    while (!held.empty() && std::fabs(held.front()->absCoord - held.back()->absCoord) > WindowLength)
    {
        Emit(std::move(held.front()));
        held.pop_front();
    }
}
