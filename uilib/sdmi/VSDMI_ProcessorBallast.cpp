// The files of the spatial-scanning part (the ballast prism shoulder, the header-only ballast, clearance and
// level-crossing files) and the beacon file of the KAPS part.

#include <cmath>
#include <string>
#include <vector>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/signal/VBallast.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{

using VColumns = std::vector<std::wstring>;

// The order is the field order of WriteBallastArmRow: twenty names for twenty fields, with Lat,
// Lon and Alt added by the header and description helpers. A name inserted, removed or moved here
// needs the same change in the row, or values land under the wrong heading.
const VColumns BALAST_WSBP_COLUMNS{L"Direction",   L"Way",    L"km_beg",   L"m_beg", L"km_end",  L"m_end",   L"km_min",
                                   L"m_min",       L"km_avg", L"m_avg",    L"Side",  L"LenWSBP", L"value",   L"norma",
                                   L"nominal_nas", L"degree", L"count_pr", L"Vogr",  L"Radius",  L"SideOutR"};
// Serves the header line and the column description alone; no row writer depends on this order.
const VColumns BALAST_HG_COLUMNS{L"Direction",   L"Way",    L"km_beg", L"m_beg",    L"km_end", L"m_end", L"km_max",
                                 L"m_max",       L"km_avg", L"m_avg",  L"Side",     L"LenHGL", L"value", L"norma",
                                 L"nominal_nas", L"H",      L"degree", L"count_pr", L"Vogr"};
const VColumns BALAST_WBP_COLUMNS{L"Direction", L"Way",   L"km_beg",      L"m_beg",  L"km_end",   L"m_end",
                                  L"km_min",    L"m_min", L"km_avg",      L"m_avg",  L"Side",     L"LenWBP",
                                  L"value",     L"norma", L"nominal_nas", L"degree", L"count_pr", L"Vogr"};
const VColumns BALAST_WS_COLUMNS{L"Direction", L"Way",   L"km_beg",      L"m_beg",  L"km_end",   L"m_end",
                                 L"km_min",    L"m_min", L"km_avg",      L"m_avg",  L"Side",     L"LenWS",
                                 L"value",     L"norma", L"nominal_nas", L"degree", L"count_pr", L"Vogr"};
// Matched field by field by WriteBeaconRows, where Val is the mark's value and Thread the text of
// the rail side.
const VColumns BEACONS_COLUMNS{L"Direction", L"Way", L"km", L"m", L"Val", L"Thread"};
const VColumns NOTGBRPL_COLUMNS{
    L"Direction", L"Way",    L"km_beg",     L"m_beg",       L"km_end",    L"m_end",      L"km_max",      L"m_max",
    L"km_avg",    L"m_avg",  L"value",      L"LenNGb",      L"NameNGb",   L"TypNGb",     L"Side",        L"GrzDist",
    L"VertDist",  L"OsDist", L"NGrzDistPr", L"NVertDistPr", L"NOsDistPr", L"NGrzDistKr", L"NVertDistKr", L"NOsDistKr",
    L"FHKP",      L"NHKP",   L"ImpGBR",     L"Degree",      L"count_pr",  L"Vogr",       L"NeigWay",     L"Radius",
    L"OutIn",     L"Height", L"Leng1",      L"Leng2",       L"Leng3",     L"Leng4",      L"Depart",      L"ZoneNG"};
const VColumns PEREEZD_COLUMNS{L"Direction", L"Way",       L"km",   L"m",    L"MinWN", L"MinHN",
                               L"WCarWay",   L"AngCarWay", L"HNRL", L"HNRR", L"HNRC",  L"RUrGR"};

// The names, each followed by ';', then the position columns and the line end.
void WriteHeaderLine(std::wostream& stream, const VColumns& columns)
{
    // The separator follows the name, so the last column already ends in ';' and Lat can be
    // appended directly. Two columns A and B give "A;B;Lat;Lon;Alt".
    for (const std::wstring& column : columns)
        stream << column << L";";
    stream << L"Lat;Lon;Alt\n";
}

// Closes the written file, stages it and describes it with its columns and the position columns.
void StageAndDescribe(VSDMI_Processor& processor, VSDMI_CSV& stream, const std::wstring& name,
                      const std::wstring& description, const std::wstring& object, const VColumns& columns)
{
    // Closing comes first so that the buffered content is written out before the name enters the
    // list of staged files.
    stream.close();
    processor.stagedFiles.push_back(name);
    // AddColumn takes no file name, so the order of calls is the only link between a column and
    // its file: the file first, then its columns in header order.
    processor.context.AddFile(name, description, object);
    for (const std::wstring& column : columns)
        processor.context.AddColumn(column);
    processor.context.AddLatLonAltColumns();
}

// A file of the part that carries its header line alone.
void WriteHeaderOnlyFile(VSDMI_Processor& processor, const std::wstring& name, const std::wstring& object,
                         const VColumns& columns)
{
    VSDMI_CSV stream(processor.stagingFolder + name);
    // The check stands before the first write. A file that could not be created throws here, so
    // StageAndDescribe is not reached and no absent file is listed.
    CheckSdmiFileCreated(stream, name);
    WriteHeaderLine(stream, columns);
    StageAndDescribe(processor, stream, name, L"", object, columns);
}

// What the rows of balastwsbp.csv are written with.
struct VBallastRowContext
{
    // The struct only borrows. Its members refer to objects that live in or behind the running
    // WriteBalastWsbpCsv call, so it must not be kept beyond that call.
    VSDMI_Processor& processor;
    const VAprinfo& aprinfo;
    std::wostream& stream;
};

// km and metre ("%0.0f") of the absolute coordinate, each followed by ';'.
std::wstring WayCoordText(const VAprinfo& aprinfo, double coord)
{
    // A position of 12 km 345.6 m gives "12;346;". The trailing ';' lets several calls be chained
    // in a row without separators between them.
    const VWayCoord way = aprinfo.GetWayCoord(coord);
    return std::to_wstring(way.km) + L";" + FormatSdmi("%0.0f", way.m) + L";";
}

// The SideOutR field with its separator: the outer rail of the curve, -1 left, 1 right.
std::wstring OuterRailText(const VBallastArmOverstep& overstep)
{
    // The separator is part of each returned text, the one for an undefined thread included. An
    // unexpected value thus costs a logged error and an empty field, while the coordinates after
    // it keep their columns.
    switch (overstep.GetThread())
    {
    case -1:
        return L"лев;";
    case 1:
        return L"пр;";
    default:
        WriteLog(LogLevelError, L"Неопределенная рихтовочная нить у отступления ширины плеча балластной призмы " +
                                    overstep.GetMeterText());
        return L";";
    }
}

void WriteBallastArmRow(const VBallastRowContext& context, const VBallastArmOverstep& overstep,
                        const std::wstring& sideText)
{
    // Both bounds are absolute coordinates and also give the length and the midpoint. From 1200.0
    // to 1230.0, LenWSBP is "30.00" and km_avg with m_avg describe 1215.0.
    const double start = overstep.GetStart();
    const double end = overstep.GetEnd();
    std::wostream& out = context.stream;
    // km_min and m_min come from the overstep's own coordinate, not from its bounds. The double
    // separator after the norm leaves nominal_nas empty.
    out << SdmiCsvText(context.processor.dataSet->GetDirectionCodeText()) << L";"
        << SdmiCsvText(context.processor.dataSet->GetWayName()) << L";" << WayCoordText(context.aprinfo, start)
        << WayCoordText(context.aprinfo, end) << WayCoordText(context.aprinfo, overstep.GetCoord())
        << WayCoordText(context.aprinfo, (start + end) / 2) << sideText << L";" << FormatSdmi("%0.2f", end - start)
        << L";" << FormatSdmi("%0.0f", overstep.GetValue()) << L";" << FormatSdmi("%0.0f", overstep.GetNorma()) << L";;"
        << overstep.GetDegree() << L";" << overstep.GetAmount() << L";";
    // The ';' that ends the field is written outside the condition, so an overstep without a
    // restriction leaves Vogr empty and shifts nothing.
    if (overstep.HasRestriction())
        out << FormatSpeedsForExport(overstep.GetRestrictionSpeeds());
    out << L";";
    // Same pattern as for the speeds: a radius that IsValidRadius rejects leaves the field empty
    // instead of printing an unusable number.
    if (IsValidRadius(overstep.GetBpdRadius()))
        out << FormatSdmi("%0.0f", overstep.GetBpdRadius());
    // The GPS position is taken at the start of the overstep, so Lat, Lon and Alt belong to km_beg
    // and m_beg, not to km_min and m_min.
    out << L";" << OuterRailText(overstep) << FormatLatLonAlt(context.processor.dataSet->GetGpsAtCoord(start), false)
        << L"\n";
}

// The rows of one side's shoulder oversteps (-1 left, 1 right), excluded ones left out. Side tracks stay in:
// the oversteps are not found on them.
void BalastWsbpCSV(const VBallastRowContext& context, const VOverstepList& list, std::int32_t side)
{
    // The text below tells only -1 from the rest, so an undefined side would be labelled as the
    // right one. It is refused before any row is written.
    if (side == 0)
    {
        WriteLog(LogLevelError, L"BalastWsbpCSV: SIDE_UNDEFINED");
        return;
    }
    const std::wstring sideText = side == -1 ? L"слева" : L"справа";
    // The cast is to a reference and throws std::bad_cast for another overstep type, so callers
    // may pass only lists that hold ballast arm oversteps.
    for (const VBasicOverstepPtr& overstep : list.oversteps)
        if (!overstep->IsExcluded())
            WriteBallastArmRow(context, dynamic_cast<const VBallastArmOverstep&>(*overstep), sideText);
}

} // namespace

// The argument selects the sides: -1 left, 1 right, 0 both, with the left rows first. Any other
// value passes neither test and leaves a file with its header line alone, which is still staged.
void VSDMI_Processor::WriteBalastWsbpCsv(std::int32_t sides)
{
    const std::wstring name = L"balastwsbp.csv";
    VSDMI_CSV stream(stagingFolder + name);
    CheckSdmiFileCreated(stream, name);
    WriteHeaderLine(stream, BALAST_WSBP_COLUMNS);
    const VBallastRowContext rows{*this, dataSet->GetAprinfo(), stream};
    // An empty list is worth a warning, not a failure: the header is already written and the file
    // is staged below even if neither side adds a row.
    const auto writeSide = [&](std::int32_t side, std::int32_t code, const wchar_t* missing)
    {
        const VOverstepList& list = dataSet->GetOversteps().Get(code);
        if (list.GetCount() == 0)
            WriteLog(LogLevelWarn, missing);
        else
            BalastWsbpCSV(rows, list, side);
    };
    if (sides == -1 || sides == 0)
        writeSide(-1, PRM_BALLAST_ARM_LEFT_OVERSTEPS,
                  L"В файле C4F отсутствуют отступления ширины плеча балластной призмы слева");
    if (sides == 0 || sides == 1)
        writeSide(1, PRM_BALLAST_ARM_RIGHT_OVERSTEPS,
                  L"В файле C4F отсутствуют отступления ширины плеча балластной призмы справа");
    StageAndDescribe(*this, stream, name, L"Нарушения ширины плеча балластной призмы", L"balastwsbp",
                     BALAST_WSBP_COLUMNS);
}

void VSDMI_Processor::WriteBalastHgCsv()
{
    WriteHeaderOnlyFile(*this, L"balasthg.csv", L"balasthg", BALAST_HG_COLUMNS);
}

void VSDMI_Processor::WriteBalastWbpCsv()
{
    WriteHeaderOnlyFile(*this, L"balastwbp.csv", L"balastwbp", BALAST_WBP_COLUMNS);
}

void VSDMI_Processor::WriteBalastWsCsv()
{
    WriteHeaderOnlyFile(*this, L"balastws.csv", L"balastws", BALAST_WS_COLUMNS);
}

void VSDMI_Processor::WriteNotgbrpl()
{
    WriteHeaderOnlyFile(*this, L"notgbrpl.csv", L"notgbrpl", NOTGBRPL_COLUMNS);
}

void VSDMI_Processor::WritePereezd()
{
    WriteHeaderOnlyFile(*this, L"pereezd.csv", L"pereezd", PEREEZD_COLUMNS);
}

void VSDMI_Processor::WriteBeaconsCsv()
{
    const std::wstring name = L"beacons.csv";
    VSDMI_CSV stream(stagingFolder + name);
    CheckSdmiFileCreated(stream, name);
    WriteHeaderLine(stream, BEACONS_COLUMNS);
    // A channel that is not loaded and one that is loaded but empty are treated alike: a warning
    // is logged and the other channel is still written.
    const auto writeChannel = [&](std::int32_t code, std::int32_t thread, const wchar_t* missing)
    {
        const VUgonList& marks = dataSet->GetUgonList(code);
        if (dataSet->IsLoaded(code) && marks.GetCount() != 0)
            WriteBeaconRows(stream, marks, thread);
        else
            WriteLog(LogLevelWarn, missing);
    };
    // The channels are written one after the other, not merged by position, so the rows of the
    // left thread precede those of the right one.
    writeChannel(PRM_BEACONS_LEFT, -1, L"В файле C4F отсутствуют сдвижки маячных меток (левый канал)");
    writeChannel(PRM_BEACONS_RIGHT, 1, L"В файле C4F отсутствуют сдвижки маячных меток (правый канал)");
    StageAndDescribe(*this, stream, name, L"Подвижки рельсовых плетей", L"beacons", BEACONS_COLUMNS);
}

void VSDMI_Processor::WriteBeaconRows(std::wostream& stream, const VUgonList& marks, std::int32_t thread)
{
    const std::wstring threadText = SdmiSideText(thread);
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    for (const VUgon& mark : marks.GetRecords())
    {
        // The stored form keeps marks whatever their frame: one beyond the ride has no place to write.
        if (mark.index >= coords.GetCount())
        {
            WriteLog(LogLevelError, L"СДМИ: маячная метка за пределами проезда, кадр " + std::to_wstring(mark.index));
            continue;
        }
        // Marks on side tracks are dropped without a log entry. hasSideways is tested first, so
        // the sideway list is not asked for when the flag is off.
        if (hasSideways && dataSet->GetSidewayList().IsOnSideway(mark.index))
            continue;
        // mark.index is a frame number and serves the coordinate, the side-track test and the GPS
        // lookup alike, which is why the range check has to come before them.
        const VWayCoord way = aprinfo.GetWayCoord(coords.GetItem(mark.index));
        // std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3, whereas
        // the "%0.0f" of the ballast rows gives 2 and -2.
        stream << SdmiCsvText(dataSet->GetDirectionCodeText()) << L";" << SdmiCsvText(dataSet->GetWayName()) << L";"
               << way.km << L";" << std::lround(way.m) << L";" << std::lround(mark.value) << L";" << threadText << L";"
               << FormatLatLonAlt(dataSet->GetGpsFlags(mark.index), false) << L"\n";
    }
}
