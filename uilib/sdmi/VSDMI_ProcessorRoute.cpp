// route.xml of the GRK part: the track objects of the passport over the exported range, group by group, and a
// header with the range's ends, the way and the direction of movement.

#include "baselib/log/WriteLog.h"
#include "uilib/sdmi/VSDMI_Processor.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <libxml/xmlwriter.h>

#include "baselib/log/VProgramLog.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VSwitchTable.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_XmlFile.h"

namespace
{

// Curvature of the passport zero line to the radius code of route.xml; a straight (50000) is 0.
constexpr double RADIUS_FACTOR = 1.4017381553125878;
constexpr long long STRAIGHT_RADIUS = 50000;

const xmlChar* X(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

std::wstring KmText(std::int32_t km)
{
    return FormatSdmi("%i", km);
}

std::wstring MetreText(float m)
{
    return FormatSdmi("%.0f", m);
}

std::wstring CodeText(std::int32_t code)
{
    return FormatSdmi("%d", code);
}

// The elements of route.xml; every text and attribute value goes through the writer's escaping.
class VRouteWriter
{
public:
    VRouteWriter(xmlTextWriterPtr writer, const VAprinfo& aprinfo) : aprinfo(aprinfo), writer(writer) {}

    void Start(const char* name) { xmlTextWriterStartElement(writer, X(name)); }
    void End() { xmlTextWriterEndElement(writer); }
    void Attribute(const char* name, const std::wstring& value)
    {
        xmlTextWriterWriteAttribute(writer, X(name), X(WStringToUtf8(value)));
    }
    void Text(const char* name, const std::wstring& text)
    {
        Start(name);
        xmlTextWriterWriteString(writer, X(WStringToUtf8(text)));
        End();
    }
    // Km_beg, Meter_beg, Km_end, Meter_end of the way section of [begin, end].
    void Range(double begin, double end) { RangeOf(aprinfo.GetWaySection(VRange(begin, end))); }
    void RangeOf(const VWaySection& section)
    {
        Attribute("Km_beg", KmText(section.start.km));
        Attribute("Meter_beg", MetreText(section.start.m));
        Attribute("Km_end", KmText(section.end.km));
        Attribute("Meter_end", MetreText(section.end.m));
    }
    // Km, Meter of the way coordinate.
    void PointOf(const VWayCoord& coord)
    {
        Attribute("Km", KmText(coord.km));
        Attribute("Meter", MetreText(coord.m));
    }
    void Point(double x) { PointOf(aprinfo.GetWayCoord(x)); }

    const VAprinfo& aprinfo;

private:
    xmlTextWriterPtr writer;
};

// One structure of the ISSO group: the point it is given at, its way section and its kind.
struct VStructureItem
{
    VWayCoord point;
    VWaySection section;
    std::wstring type;

    auto Key() const
    {
        return std::make_tuple(point.km, point.m, section.start.km, section.start.m, section.end.km, section.end.m);
    }
};

std::wstring RadiusText(double value)
{
    const long long radius = std::llround(value * RADIUS_FACTOR);
    return radius == STRAIGHT_RADIUS ? L"0" : FormatSdmi("%lld", radius);
}

void WriteRadius(VRouteWriter& w, double a, double b)
{
    w.Start("Radius");
    for (const VAprinfoZLRecord& record : w.aprinfo.GetPassportRichLines(a, b))
    {
        w.Start("RadiusObj");
        w.Range(record.base, record.end);
        w.Attribute("Val1", RadiusText(record.value_base));
        w.Attribute("Val2", RadiusText(record.value_end));
        w.End();
    }
    w.End();
}

void WriteHeights(VRouteWriter& w, double a, double b)
{
    w.Start("Heights");
    for (const VAprinfoZLRecord& record : w.aprinfo.GetPassportLevelLines(a, b))
    {
        w.Start("HeightsObj");
        w.Range(record.base, record.end);
        w.Attribute("Val1", FormatSdmi("%.0f", record.value_base));
        w.Attribute("Val2", FormatSdmi("%.0f", record.value_end));
        w.End();
    }
    w.End();
}

void WriteWidthNorms(VRouteWriter& w, double a, double b)
{
    const std::vector<VAprinfoWidthRecord> norms = w.aprinfo.GetPassportWidthNorms(a, b, VSelectClip::Keep);
    w.Start("NormW");
    for (const VAprinfoWidthRecord& record : norms)
    {
        w.Start("NormWObj");
        w.Range(record.base, record.end);
        w.Attribute("Val1", FormatSdmi("%.0f", record.width_begin));
        w.Attribute("Val2", FormatSdmi("%.0f", record.width_end));
        w.End();
    }
    w.End();
    w.Start("Isn");
    for (const VAprinfoWidthRecord& record : norms)
    {
        w.Start("IsnObj");
        w.Range(record.base, record.end);
        w.Attribute("Val",
                    FormatSdmi("%.2f", record.wear_end > record.wear_begin ? record.wear_end : record.wear_begin));
        w.End();
    }
    w.End();
}

void WriteInsulatedJoints(VRouteWriter& w, double a, double b)
{
    w.Start("IJoints");
    for (const VAprinfoBasicLabel& joint : w.aprinfo.GetInsulatedJoints(a, b))
    {
        w.Start("IJointsObj");
        w.Point(joint.coord);
        w.Attribute("Typ", L"0");
        w.Attribute("Zone", L"");
        w.End();
    }
    w.End();
}

void WriteRichThreads(VRouteWriter& w, double a, double b)
{
    std::vector<VAprinfoIndexRecord> threads = w.aprinfo.GetStraightRichThreads(a, b, VSelectClip::Clip);
    if (threads.empty())
    {
        VAprinfoIndexRecord whole;
        whole.base = a;
        whole.end = b;
        whole.value = 1;
        threads.push_back(whole);
    }
    w.Start("RihtLine");
    for (const VAprinfoIndexRecord& record : threads)
    {
        w.Start("RihtLineObj");
        w.Range(record.base, record.end);
        w.Attribute("Typ", record.value == -1 ? L"1" : L"2");
        w.End();
    }
    w.End();
}

void WriteKilometres(VRouteWriter& w, double a, double b)
{
    w.Start("Nkm");
    for (const VAprinfoKmRecord& km : w.aprinfo.GetKms(a, b, VSelectClip::Keep))
    {
        if (km.IsStandard())
            continue;
        w.Start("NkmObj");
        w.Attribute("Km", KmText(km.km));
        w.Attribute("Meter_beg", MetreText(km.start_m));
        w.Attribute("Meter_end", MetreText(km.start_m + km.len));
        w.End();
    }
    w.End();
}

void WriteStructures(VRouteWriter& w, double a, double b)
{
    const VAprinfo& aprinfo = w.aprinfo;
    std::vector<VStructureItem> items;
    const auto addStructures = [&](const std::vector<VAprinfoIndexRecord>& records, const wchar_t* type)
    {
        for (const VAprinfoIndexRecord& record : records)
            items.push_back({aprinfo.GetWayCoord((record.base + record.end) / 2),
                             aprinfo.GetWaySection(VRange(record.base, record.end)), type});
    };
    addStructures(aprinfo.GetBridges(a, b, VStructureZones::With), L"мост");
    addStructures(aprinfo.GetTunnels(a, b, VStructureZones::With), L"тоннель");
    for (const VAprinfoCrossing& crossing : aprinfo.GetCrossings(a, b))
        items.push_back(
            {aprinfo.GetWayCoord(crossing.coord),
             aprinfo.GetWaySection(VRange(crossing.coord - crossing.len / 2, crossing.coord + crossing.len / 2)),
             L"переезд"});
    std::stable_sort(items.begin(), items.end(),
                     [](const VStructureItem& x, const VStructureItem& y) { return x.Key() < y.Key(); });
    w.Start("ISSO");
    for (const VStructureItem& item : items)
    {
        w.Start("ISSOObj");
        w.PointOf(item.point);
        w.RangeOf(item.section);
        w.Attribute("Typ", item.type);
        w.End();
    }
    w.End();
}

void WriteWayClasses(VRouteWriter& w, double a, double b)
{
    w.Start("Class");
    for (const VAprinfoIndexRecord& record : w.aprinfo.GetWayClasses(a, b))
    {
        w.Start("ClassObj");
        w.Range(record.base, record.end);
        w.Attribute("Class", CodeText(record.value));
        w.Attribute("Categ", CodeText(w.aprinfo.GetWayCategory(record.base, record.end)));
        w.End();
    }
    w.End();
}

void WriteSpeeds(VRouteWriter& w, double a, double b)
{
    // The attribute of each train category that route.xml carries.
    static const std::vector<std::pair<const char*, VSpeedCategory>> categories{
        {"Pass", 0}, {"Cargo", 1}, {"Saps", 4}, {"Lastch", 6}, {"Strzh", 5}, {"Allegro", 7}};
    w.Start("Speeds");
    for (const VAprinfoSpeedRecord& record : w.aprinfo.GetSpeedRecords(a, b, VSelectClip::Keep))
    {
        w.Start("SpeedsObj");
        w.Range(record.base, record.end);
        for (const auto& [name, category] : categories)
            w.Attribute(name, CodeText(record.spd.GetSpeed(category).GetValue()));
        w.End();
    }
    w.End();
}

std::wstring SwitchSideText(const SwitchCardRecord& card)
{
    if (IsDoubleCrossover(card))
        return L"3";
    return card.side == -1 ? L"1" : (card.side == 1 ? L"2" : L"0");
}

// The trailing direction; empty and logged when the passport does not give it.
std::wstring SwitchTrailingText(const VAprinfoSwitchRecord& record, const VWayCoord& point)
{
    if (record.dir == -1)
        return L"1";
    if (record.dir == 1)
        return L"0";
    WriteLog(LogLevelError, L"У стрелки отсутствуют данные о пошерстности (" + KmText(point.km) + L":" +
                                std::to_wstring(std::lround(point.m)) + L")");
    return L"";
}

void WriteSwitches(VRouteWriter& w, double a, double b)
{
    w.Start("Switches");
    for (const VAprinfoSwitchRecord& record : w.aprinfo.GetSwitches(a, b))
    {
        const SwitchCardRecord card = SwitchCardRecord::Init(record);
        const VWayCoord point = w.aprinfo.GetWayCoord(record.o);
        w.Start("SwitchedObj");
        w.PointOf(point);
        w.Attribute("Length", FormatSdmi("%.0f", record.end - record.base));
        w.Attribute("Mark", record.cross_mark);
        w.Attribute("Frog", IsListedFrogMark(card) ? L"1" : L"2");
        w.Attribute("LoR", SwitchSideText(card));
        w.Attribute("Posh", SwitchTrailingText(record, point));
        w.End();
    }
    w.End();
}

// The sleeper code of route.xml by the passport's sleeper kind; 0 for a kind it has none for.
std::int32_t SleeperCode(std::int32_t kind)
{
    switch (kind)
    {
    case 2:
        return 1;
    case 0:
        return 2;
    case 1:
        return 3;
    case -1:
        return 4;
    default:
        return 0;
    }
}

void WriteSleepers(VRouteWriter& w, double a, double b)
{
    w.Start("Sleepers");
    for (const VAprinfoSpalaRecord& record : w.aprinfo.GetSpalaRecords(a, b, VSelectClip::Keep))
    {
        const std::int32_t code = SleeperCode(record.value);
        if (code == 0)
        {
            WriteLog(LogLevelError, L"Неизвестный тип шпал: " + std::to_wstring(record.value));
            continue;
        }
        w.Start("SleepersObj");
        w.Range(record.base, record.end);
        w.Attribute("Typ", CodeText(code));
        w.End();
    }
    w.End();
}

void WriteWeldedRails(VRouteWriter& w, double a, double b)
{
    w.Start("WayType");
    for (const VAprinfoWobRecord& record : w.aprinfo.GetWobLeftRecords(a, b))
    {
        w.Start("WayTypeObj");
        w.Range(record.base, record.end);
        w.Attribute("Typ", L"1");
        w.End();
    }
    w.End();
}

void WriteDivisions(VRouteWriter& w, double a, double b)
{
    w.Start("Admin");
    for (const VAprinfoDivisionRecord& record : w.aprinfo.GetDivisions(a, b, VSelectClip::Keep))
    {
        w.Start("AdminObj");
        w.Range(record.base, record.end);
        w.Attribute("Pdb", record.pdbCode);
        w.Attribute("Pd", record.pdCode);
        w.Attribute("Pchu", record.pchuCode);
        w.Attribute("Pch", record.pchCode);
        w.End();
    }
    w.End();
}

std::wstring MoveText(std::uint8_t direction)
{
    switch (static_cast<std::int8_t>(direction))
    {
    case -1:
        return L"0";
    case 1:
        return L"1";
    default:
        WriteLog(LogLevelError, L"Направление движения не определено!");
        return L"";
    }
}

void WriteHeader(VRouteWriter& w, VDataSet& dataSet, const VRange& range)
{
    const VAprinfo& aprinfo = w.aprinfo;
    w.Start("Header");
    w.Text("ASETNUM", aprinfo.GetEkasuiCode(aprinfo.GetRoadCode(range.Middle())));
    w.Text("Direction", dataSet.GetDirectionCodeText());
    w.Text("Way", dataSet.GetWayName());
    w.Text("Move", MoveText(dataSet.GetMoveDirection()));
    const VWaySection section = aprinfo.GetWaySection(range);
    w.Start("BegCoord");
    w.Attribute("Km", KmText(section.start.km));
    w.Attribute("Meter", FormatSdmi("%.3f", section.start.m));
    w.End();
    w.Start("EndCoord");
    w.Attribute("Km", KmText(section.end.km));
    w.Attribute("Meter", FormatSdmi("%.3f", section.end.m));
    w.End();
    w.End();
}

} // namespace

void VSDMI_Processor::WriteRouteXml()
{
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VRange range = repair.set ? VRange(aprinfo.GetAbsCoord(VWayCoord(repair.startKm, repair.startM)),
                                             aprinfo.GetAbsCoord(VWayCoord(repair.endKm, repair.endM)))
                                    : aprinfo.GetAbsSection(dataSet->GetRideBounds());
    const double a = range.begin;
    const double b = range.end;

    VSDMI_XmlFile file;
    {
        VRouteWriter w(file.Writer(), aprinfo);
        w.Start("Route");
        WriteHeader(w, *dataSet, range);
        w.Start("Objects");
        WriteRadius(w, a, b);
        WriteHeights(w, a, b);
        WriteWidthNorms(w, a, b);
        WriteInsulatedJoints(w, a, b);
        WriteRichThreads(w, a, b);
        WriteKilometres(w, a, b);
        WriteStructures(w, a, b);
        WriteWayClasses(w, a, b);
        WriteSpeeds(w, a, b);
        WriteSwitches(w, a, b);
        WriteSleepers(w, a, b);
        WriteWeldedRails(w, a, b);
        WriteDivisions(w, a, b);
    }
    file.Save(stagingFolder + L"route.xml", L"route.xml");
    stagedFiles.push_back(L"route.xml");
}
