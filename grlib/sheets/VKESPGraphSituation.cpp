// The track situation of a kilometre on a sheet: object bands, a-priori events, long rails, subgrade, status
// strips, switches, insulated joints, side-track runs and frame marks.

#include "grlib/sheets/VKESPGraph.h"

#include <boost/format.hpp>

#include <cmath>
#include <sstream>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/params/VOpMark.h"
#include "calclib/situation/VSituation.h"
#include "grlib/sheets/VSheetSituation.h"

namespace
{

const VDetectOptions& Options()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

constexpr double STATUS_STEP = 5;   // m, passport and thread strips
constexpr double SLEEPER_STEP = 20; // m

// The texts of the operator-mark flags that the sheets show.
constexpr std::pair<std::size_t, const wchar_t*> OPERATOR_MARKS[] = {{1, L"м"}, {3, L"в"}, {5, L"п"}, {6, L"к"}};

// Turns a coordinate along the ride into the metre within its kilometre, without decimals; the
// kilometre number is left out.
std::wstring MetreText(const VSituation& situation, double x)
{
    return (boost::wformat(L"%0.0f") % situation.GetWayCoord(x).m).str();
}

// Decides by the kilometre number of the converted coordinate, not by comparing with the
// kilometre's bounds.
bool IsOnKm(const VSituation& situation, double x, std::int32_t km)
{
    return situation.GetWayCoord(x).km == km;
}

// The short form of the speeds is used under instruction 436, the full form otherwise.
std::wstring SpeedsText(const VSpeeds& speeds)
{
    return Options().IsInstruction436() ? speeds.ToShortText() : speeds.ToText();
}

std::wstring DateText(const VDateTime& date)
{
    return (boost::wformat(L"%02i.%02i.%04i") % date.day % date.month % date.year).str();
}

// A band is stored as its start and its unsigned length: 1200 to 1450 becomes a point at 1200 with
// length 250. The callers pass -1 for the left side, 1 for the right and 0 for neither.
void AddBand(VDequeData& band, double start, double end, const std::wstring& text, double value)
{
    band.AddPoint(start, std::fabs(end - start), value, 0, text, 0);
}

// The events of a record's start (with its line) and end (with a line when asked), each only when it lies
// on the kilometre.
template <class R>
void AddRangeEvents(VKESPEventInfoData& events, VDequeData& lines, const VSituation& situation, std::int32_t km,
                    const R& record, const std::wstring& text, bool endLine)
{
    // The two ends are tested separately, so a record that starts before the kilometre and ends
    // after it adds nothing.
    if (IsOnKm(situation, record.base, km))
    {
        events.AddEvent(record.base, MetreText(situation, record.base), text, EVENT_START);
        lines.AddPoint(record.base, 0, 0);
    }
    if (IsOnKm(situation, record.end, km))
    {
        events.AddEvent(record.end, MetreText(situation, record.end), text, EVENT_END);
        if (endLine)
            lines.AddPoint(record.end, 0, 0);
    }
}

} // namespace

// Fills the sheet's series for one kilometre from two sources: the ride's situation for passport
// data, and the kilometre's own copy for curve sides, switches and insulated joints. Those three
// must be read through the copy, because the caller may already be evaluating later kilometres.
void VKESPGraph::LoadKmSituation(const VKESPKmData& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    const VAprinfo& aprinfo = situation.GetAprinfo();
    const VAprinfoKmRecord kmRecord = situation.GetKmRecord(km.km);
    // These bounds are coordinates along the ride, the same scale as the records' base and end.
    const double from = kmRecord.base;
    const double to = kmRecord.end;
    const bool cdi436 = Options().IsInstruction436();

    bridges->Fill(aprinfo, from, to, VStructureValues::All);
    bridgeAreas->Fill(aprinfo, from, to, VStructureValues::NonZero);
    tunnels->Fill(aprinfo, from, to, VStructureValues::All);
    tunnelAreas->Fill(aprinfo, from, to, VStructureValues::NonZero);
    crossings->Fill(aprinfo, from, to);
    chamferedJoints->Fill(aprinfo, from, to);

    // Passport curves: the start of each element's circular part on the kilometre, else its end.
    for (const VAprinfoPlanCurve& curve : situation.GetPassportCurves(from, to))
        for (std::size_t j = 0; j < curve.radius.size() && 2 * j + 2 < curve.label.size(); ++j)
        {
            const VAprinfoPlanRadius& element = curve.radius[j];
            // Element j lies between labels 2j+1 and 2j+2: labels 1 and 2 for the first, 3 and 4
            // for the second. The loop condition stops when the closing label is missing, so two
            // radii with only four labels give one element.
            const double start = curve.label[2 * j + 1].coord;
            const double end = curve.label[2 * j + 2].coord;
            // The level is sampled in the middle of the circular part and shown unsigned in whole
            // units: for 1000 to 1200 it is read at 1100, and -84.6 becomes 85.
            const double level = std::round(std::fabs(situation.GetZeroLineA((start + end) / 2)));
            const std::wstring text = (boost::wformat(L"R:%0.0f H:%0.0f Ш:%0.0f И:%0.0f") % element.radius % level %
                                       element.width % element.wear)
                                          .str();
            // The range excludes its upper bound, so a start exactly at the kilometre's end does
            // not count. An element covering the whole kilometre gets no event.
            if (start >= from && start < to)
                events->AddEvent(start, MetreText(situation, start), text, EVENT_START);
            else if (end >= from && end < to)
                events->AddEvent(end, MetreText(situation, end), text, EVENT_END);
        }

    for (const VAprinfoSpeedRecord& speeds : situation.GetSpeedRecords(from, to))
    {
        const std::wstring text = (boost::wformat(L"Уст. %s") % SpeedsText(speeds.spd)).str();
        AddRangeEvents(*events, *eventLines, situation, km.km, speeds, text, false);
    }

    for (const VAprinfoTempSpeedRecord& speeds : situation.GetTempSpeedRecords(from, to))
    {
        const std::wstring text =
            (boost::wformat(L"Врем. %1% до %2%") % SpeedsText(speeds.spd) % DateText(speeds.time_end)).str();
        // Unlike the curves above, both bounds are included here, so a restriction starting
        // exactly at the kilometre's end is still shown.
        if (speeds.base >= from && speeds.base <= to)
        {
            events->AddEvent(speeds.base, MetreText(situation, speeds.base), text, EVENT_START);
            // The reason is a second event at the same place; it takes the position of the metre
            // text and leaves the main text empty.
            events->AddEvent(speeds.base, speeds.reason_full, std::wstring(), EVENT_POINT);
            eventLines->AddPoint(speeds.base, 0, 0);
        }
        if (speeds.end >= from && speeds.end <= to)
        {
            events->AddEvent(speeds.end, MetreText(situation, speeds.end), text, EVENT_END);
            eventLines->AddPoint(speeds.end, 0, 0);
        }
    }

    for (const VAprinfoPntRecord& point : situation.GetStationPoints(from, to))
        AddRangeEvents(*events, *eventLines, situation, km.km, point, point.name, false);

    // Where IsThere is false, a fixed text saying that the direction has been left replaces the
    // division's own text.
    for (const VAprinfoDivisionRecord& division : aprinfo.GetDivisions(from, to, VSelectClip::Keep))
        AddRangeEvents(*events, *eventLines, situation, km.km, division,
                       division.IsThere() ? division.GetText(L"/") : L"Выход за пределы направления", false);

    // The end date is given as month and year without a leading zero, such as 4.2023. Both ends
    // get a line.
    for (const VAprinfoRepairRecord& repair : situation.GetRepairs(from, to))
        AddRangeEvents(*events, *eventLines, situation, km.km, repair,
                       (boost::wformat(L"%s %d.%d") % repair.type_descr % repair.end_date.month %
                        repair.end_date.year)
                           .str(),
                       true);

    for (const VAprinfoTestrunRecord& run : situation.GetTestruns(from, to))
        AddRangeEvents(*events, *eventLines, situation, km.km, run,
                       (boost::wformat(L"%s %s") % run.GetMachineText() % SpeedsText(run.spd)).str(), true);

    // The thread is chosen by sign, -1 for left and 1 for right, and the band carries the same
    // sign as its value.
    for (const VAprinfoWobRecord& rails : situation.GetWobRecords(from, to, -1))
        AddBand(*longRailsLeft, rails.base, rails.end, rails.num, -1);
    for (const VAprinfoWobRecord& rails : situation.GetWobRecords(from, to, 1))
        AddBand(*longRailsRight, rails.base, rails.end, rails.num, 1);

    for (const VAprinfoObjectDescrRecord& subgrade : situation.GetSubgrades(from, to))
        AddBand(*subgrades, subgrade.base, subgrade.end, std::wstring(), 0);

    const bool cp617 = Options().IsInstructionCP617();
    // The end itself gets no point: a kilometre of 1000 m gives 200 points, the last at 995 m.
    for (double x = from; x < to; x += STATUS_STEP)
    {
        passportStatus->AddPoint(x, situation.IsOutsideReservedIntervals(x) ? 1 : 0, 0);
        // The side comes from the copied situation. Under instruction 436 its sign is turned, so
        // side 1 is plotted as -1.
        const std::int32_t side = at.GetCurveSide(x);
        threadStatus->AddPoint(x, cdi436 ? -side : side, 0);
    }
    for (double x = from; x < to; x += SLEEPER_STEP)
    {
        // The value stays -1 where there is no record at x, which keeps such places apart from
        // kind 0.
        double kind = -1;
        if (aprinfo.HasPchAt(x))
        {
            const std::int32_t spala = aprinfo.GetSpalaType(x);
            // Type 3 is plotted as 0 unless instruction CP617 applies, when it stays 3. Other
            // types pass unchanged.
            kind = (spala == 3 && !cp617) ? 0 : spala;
        }
        sleeperStatus->AddPoint(x, kind, 0);
    }

    LoadKmSwitches(at);

    for (const VAprinfoBasicLabel& joint : at.GetInsulatedJoints())
        insulatedJoints->AddPoint(joint.coord, 0, 0, 0, L"ис", 0);

    // The runs come from the kilometre's own data, so both ends are added without testing whether
    // they lie on it.
    for (const zel::interval<double>& run : km.GetSidewayIntervals(situation))
    {
        events->AddEvent(run.left, MetreText(situation, run.left), L"Боковой путь", EVENT_START);
        events->AddEvent(run.right, MetreText(situation, run.right), L"Боковой путь", EVENT_END);
        eventLines->AddPoint(run.left, 0, 0);
        eventLines->AddPoint(run.right, 0, 0);
        AddBand(*sideTracks, run.left, run.right, std::wstring(), 0);
    }

    // The option is read once, ahead of the loop over all frames.
    const bool showOperatorMarks = Options().GetVar(L"SHOW_OPERATOR_MARKS").IsYes();
    for (const auto& record : km.records)
    {
        // The tag as the binder gives it: once for a tag read over several frames.
        if (record->rfidTag != 0)
            rfidMarks->AddPoint(record->absCoord, 0, 0, 0, std::to_wstring(record->rfidTag), 0);
        // Frames without flags are passed over before the table is searched. A frame with several
        // flags gets a point for each at the same coordinate: flags 1 and 5 give two.
        if (showOperatorMarks && VOpMark::HasAnyFlag(record->opMark.flags))
            for (const auto& [flag, text] : OPERATOR_MARKS)
                if (record->opMark.flags[flag])
                    operatorMarks->AddPoint(record->absCoord, 0, 0, 0, text, 0);
    }

    // The kilometre's end gets a line whether or not an event lies there.
    eventLines->AddPoint(km.GetAbsEnd(), 0, 0);
}

// Stores each switch of the kilometre's copy in kmSwitches and derives its lines, events and bands
// from the stored record. A switch with a correction goes to the B series, one without to the A
// series.
void VKESPGraph::LoadKmSwitches(const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    const bool developer = DEVELOPER_MODE::Instance().GetValue();
    for (const SwitchCardRecord& card : at.GetSwitches())
    {
        const SwitchCardRecord& kept = kmSwitches.emplace_back(card);
        const double correction = kept.GetCorrection();
        const bool corrected = correction != 0;
        (corrected ? switchesB : switchesA)->AddSwitch(kept);
        (corrected ? switchSectionsB : switchSectionsA)->AddSwitch(kept);

        const zel::interval<double> extent = kept.GetWorkingRange();
        eventLines->AddPoint(extent.left, 0, 0);
        eventLines->AddPoint(extent.right, 0, 0);
        // This is the switch point with the correction applied, so the events stand at the
        // corrected place.
        const double o = kept.GetCorrectedPoint(SWITCH_POINT_KIND);
        events->AddEvent(o, MetreText(situation, o),
                         (boost::wformat(L"Стр. %1% %2%") % kept.num % kept.cross_mark).str(), EVENT_POINT);
        // A corrected switch gets a second event at the same point, which states the shift in
        // metres.
        if (corrected)
        {
            // Default stream formatting drops trailing zeros, so a shift of 2.50 appears as 2.5.
            std::wostringstream metres;
            metres << correction;
            events->AddEvent(o, MetreText(situation, o),
                             (boost::wformat(L"Положение стрелки %1% (%2% м)") % kept.num % metres.str()).str(),
                             EVENT_POINT);
        }

        // The side bands cover the extended range, while the event lines above mark the ends of
        // the working range.
        const zel::interval<double> section = kept.GetExtendedRange();
        const std::int32_t side = situation.GetSwitchSideCorrection(kept);
        const std::int32_t direction = kept.GetDirection();
        // Side 0 puts the band on both sides. Otherwise the product decides: side 1 with direction
        // 1, or -1 with -1, gives left; side 1 with direction -1 gives right.
        if (side == 0 || side * direction == 1)
            AddBand(*sideRangesLeft, section.left, section.right, kept.num, -1);
        if (side == 0 || side * direction == -1)
            AddBand(*sideRangesRight, section.left, section.right, kept.num, 1);

        if (developer)
        {
            // Only the front and rear ends follow this choice; the point and the frog stay in the
            // A series. Side 0 counts as not right.
            const bool rightSide = side == 1;
            switchPointsA->AddPoint(o, 0, 0, 0, L"о", 0);
            switchPointsA->AddPoint(kept.GetCorrectedPoint(SWITCH_FROG_KIND), 0, 0, 0, L"x", 0);
            (rightSide ? switchPointsB : switchPointsA)
                ->AddPoint(kept.GetCorrectedFrontEnd(), 0, 0, 0, L"j", 0);
            (rightSide ? switchPointsB : switchPointsA)->AddPoint(kept.GetCorrectedRearEnd(), 0, 0, 0, L"t", 0);
            const zel::interval<double> span = kept.GetPointSpan();
            AddBand(*axisRanges, span.left, span.right, kept.num, 0);
        }
    }
}
