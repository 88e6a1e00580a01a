// The steps of loading a kilometre that the three sheets share: header, title, way markers, the track
// situation's events and bands, rail types, labelled points and the summary.

#include "grlib/sheets/VKESPGraph.h"

#include <boost/format.hpp>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VSituation.h"
#include "grlib/sheets/VSheetSituation.h"
#include "grlib/sheets/VSituationKmHeader.h"

namespace
{

// Gives only the metre part, without decimals. The kilometre is dropped, so the loaders here call
// IsOnKm on the coordinate first.
std::wstring MetreText(const VSituation& situation, double x)
{
    return (boost::wformat(L"%0.0f") % situation.GetWayCoord(x).m).str();
}

// Compares the kilometre number the situation gives for x, not a range of ride coordinates, so an
// event goes to the sheet whose number its way coordinate carries.
bool IsOnKm(const VSituation& situation, double x, std::int32_t km)
{
    return situation.GetWayCoord(x).km == km;
}

} // namespace

// The header's date and time are not set here: BeginKm fills kmDateTime before it calls LoadKm.
void VKESPGraph::LoadKmHeader(const VKESPKmData& km, const std::wstring& instruction)
{
    header->instruction = instruction;
    header->movement = km.GetDirectionSign();
    header->direction = km.GetDirection();
    header->kmText = km.GetPchName();
}

void VKESPGraph::LoadKmTitle(const VKESPKmData& km, const VSituation&)
{
    // The first record alone decides for the whole kilometre; one without records gets the
    // ordinary title. The empty check must come first, as front() on an empty container is
    // undefined.
    const bool sideTrack = !km.records.empty() && km.records.front()->sideway != 0;
    textLinesB->AddLine(sideTrack ? (boost::wformat(L"%s [боковой путь]") % km.GetStationText()).str()
                                  : (boost::wformat(L"%s Км: %d") % km.GetStationText() % km.km).str());
}

void VKESPGraph::LoadKmWayMarkers(const VKESPKmData& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    for (const auto& [x, text] : at.GetWayMarkerBindings())
        if (IsOnKm(situation, x, km.km))
            events->AddEvent(x, MetreText(situation, x), text, EVENT_POINT);
}

void VKESPGraph::LoadKmRailTypes(const VKESPKmData& km, const VSituation& situation)
{
    if (!SHOW_RAILS_TYPE::Instance().GetValue())
        return;
    const VAprinfoKmRecord record = situation.GetKmRecord(km.km);
    for (const VAprinfoRailRecord& rails : situation.GetRailTypes(record.base, record.end))
    {
        const std::wstring text = (boost::wformat(L"Тип рельсов: %s") % rails.descr).str();
        // The two ends are tested separately because a stretch can cross kilometres: one from km
        // 12 to km 14 gives a start event on sheet 12, an end event on sheet 14 and nothing on
        // sheet 13.
        if (IsOnKm(situation, rails.base, km.km))
            events->AddEvent(rails.base, MetreText(situation, rails.base), text, EVENT_START);
        if (IsOnKm(situation, rails.end, km.km))
            events->AddEvent(rails.end, MetreText(situation, rails.end), text, EVENT_END);
    }
}

void VKESPGraph::LoadKmLabelledPoints(const VKESPKmData& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    for (const VJointMessage& point : at.GetJointMessages())
        if (IsOnKm(situation, point.coord, km.km))
            events->AddEvent(point.coord, MetreText(situation, point.coord), point.text, EVENT_POINT);
}

void VKESPGraph::LoadKmSummary(const VKESPKmData& km, const VSituation& situation, int scoreKind)
{
    textLinesA->AddLine(km.GetKmHeaderText(VSituationKmHeader(situation)));
    textLinesA->AddLine(km.GetScoreText(scoreKind));
    // Sorting belongs after the steps that add events: DrawPages sets the origin of each leftover
    // page from the first event in the list.
    events->Sort();
}
