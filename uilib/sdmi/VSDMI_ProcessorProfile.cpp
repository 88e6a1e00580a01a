// The profile part's files: the metre-by-metre profile and plan tapes (tapes.csv), the reduced slopes of the
// picket stretches (grlgprofpk.csv) and the long and short irregularities (LSroug.csv).

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{

// Columns without a description. The titles that the tables give their columns are not part of info.xml.
void AddColumns(VSDMI_ExportContext& context, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names)
        context.AddColumn(name);
}

// Way coordinate of the absolute coordinate: "km;m;".
std::wstring WayCoordFields(const VAprinfo& aprinfo, double coord)
{
    const VWayCoord place = aprinfo.GetWayCoord(coord);
    return FormatSdmi("%d;", place.km) + FormatSdmi("%0.0f;", place.m);
}

// The four marks of the irregularity: the comment "стр.", the kind's bits 24 and 25, the comment "свар.ст.".
std::wstring Signs(const VBasicOverstep& overstep)
{
    const auto sign = [](bool set) { return set ? L'1' : L'-'; };
    const std::uint32_t kind = overstep.GetKind();
    return {sign(overstep.HasComment(L"стр.", false)), sign(((kind >> 24) & 1) != 0), sign(((kind >> 25) & 1) != 0),
            sign(overstep.HasComment(L"свар.ст.", false))};
}

// An excluded irregularity and one whose stretch touches a side track stay out of LSroug.csv.
bool IsLeftOut(const VSDMI_Processor& processor, const VBasicOverstep& overstep)
{
    return overstep.IsExcluded() || processor.TouchesSideway(overstep.GetStart(), overstep.GetEnd());
}

void WriteIrregularityRow(std::wostream& stream, VDataSet& dataSet, const VBasicOverstep& overstep,
                          const std::wstring& side)
{
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    stream << SdmiCsvText(dataSet.GetDirectionCodeText()) << L";" << SdmiCsvText(dataSet.GetWayName()) << L";" << side
           << L";" << WayCoordFields(aprinfo, overstep.GetStart()) << WayCoordFields(aprinfo, overstep.GetCoord())
           << WayCoordFields(aprinfo, overstep.GetEnd()) << FormatSdmi("%0.1f;", overstep.GetLength())
           << SdmiCsvText(overstep.GetTypeText()) << L";" << FormatSdmi("%.1f;", overstep.GetValue()) << Signs(overstep)
           << L";" << (overstep.RestrictsSpeed() ? overstep.GetRestrictionSpeeds().ToText() : std::wstring()) << L";;"
           << FormatLatLonAlt(dataSet.GetGpsAtCoord(overstep.GetStart()), false) << L"\n";
}

// The rows of a list whose oversteps name their own side; a side of none of the threads writes "ERROR".
template <class Oversteps>
void WriteOwnSideRows(std::wostream& stream, const VSDMI_Processor& processor, const Oversteps& oversteps)
{
    for (const VBasicOverstepPtr& overstep : oversteps)
    {
        if (IsLeftOut(processor, *overstep))
            continue;
        WriteIrregularityRow(stream, *processor.dataSet, *overstep, SdmiOverstepSideText(overstep->GetSide()));
    }
}

} // namespace

void VSDMI_Processor::WriteProfileTapes()
{
    const std::wstring name = L"tapes.csv";
    VSDMI_CSV stream(stagingFolder + name);
    CheckSdmiFileCreated(stream, name);
    stream << L"Direction;Way;km;m;Val;DevLinePr;UnevenPr;Slope;Curvature;DevLinePl;DevEnvelope;UnevenPl\n";
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const std::wstring direction = SdmiCsvText(dataSet->GetDirectionCodeText());
    const std::wstring way = SdmiCsvText(dataSet->GetWayName());
    const auto value = [&](std::int32_t code, std::uint64_t i) { return dataSet->GetParameter(code).GetItem(i); };
    // The last pair (km, whole metre) written: one row for each metre of the ride.
    std::optional<std::pair<std::int32_t, long>> written;
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
    {
        if (hasSideways && dataSet->GetSidewayList().IsOnSideway(i))
            continue;
        const VWayCoord place = aprinfo.GetWayCoord(coords.GetItem(i));
        const std::pair<std::int32_t, long> metre{place.km, std::lround(place.m)};
        if (written == metre)
            continue;
        written = metre;
        stream << direction << L";" << way << L";" << place.km << L";" << FormatSdmi("%i;", metre.second)
               << FormatSdmi("%0.2f;", value(PRM_PROFILE, i) / 100.0)
               << FormatSdmi("%0.6f;", value(PRM_DIFF_PROFILE, i) / 1000.0)
               << FormatSdmi("%0.6f;", value(PRM_JAGGY_PROFILE, i) / 1000.0)
               << FormatSdmi("%0.6f;", value(PRM_GRADIENT, i) / 1000.0)
               << FormatSdmi("%0.6f;", value(PRM_CURV, i) / 1000.0)
               << FormatSdmi("%0.6f;", value(PRM_PLAN_OFFSET, i) / 1000.0) << L";"
               << FormatSdmi("%0.6f", value(PRM_JAGGY_PLAN, i) / 1000.0) << L"\n";
    }
    stream.close();
    stagedFiles.push_back(name);
    context.AddFile(name, L"Файл лент профиля пути", L"tapes");
    AddColumns(context, {L"Direction", L"Way", L"Km", L"m"});
    context.AddColumn(L"Val", L"Значение отметки");
    AddColumns(context, {L"DevLinePr", L"UnevenPr", L"Slope", L"Curvature", L"DevLinePl", L"DevEnvelope", L"UnevenPl"});
}

void VSDMI_Processor::WriteGrlgprofpk()
{
    const std::wstring name = L"grlgprofpk.csv";
    VSDMI_CSV stream(stagingFolder + name);
    CheckSdmiFileCreated(stream, name);
    stream << L"Direction;Way;km;m;Val;Slope\n";
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VSlopeList& slopes = dataSet->GetSlopeList(PRM_PROFILE_SLOPE_PK);
    for (const VSlope& slope : slopes.GetRecords())
    {
        if (hasSideways && dataSet->GetSidewayList().IsOnSideway(coords.FindIndex(slope.startX, VClamp::On)))
            continue;
        // The mark in cm, the gradient in per mille with one decimal.
        stream << SdmiCsvText(dataSet->GetDirectionCodeText()) << L";" << SdmiCsvText(dataSet->GetWayName()) << L";"
               << WayCoordFields(aprinfo, slope.startX) << FormatSdmi("%0.2f;", slope.startHeight / 100)
               << slope.GetGradient() << L"\n";
    }
    stream.close();
    stagedFiles.push_back(name);
    context.AddFile(name, L"Файл приведенных уклонов на пикетных отрезках", L"grlgprofpk");
    AddColumns(context, {L"Direction", L"Way", L"Km", L"m", L"Val", L"Slope"});
}

void VSDMI_Processor::WriteIrregularityRows(std::wostream& stream, const VOverstepList& list, std::int32_t side)
{
    const std::wstring sideText = SdmiSideText(side);
    for (const VBasicOverstepPtr& overstep : list.oversteps)
    {
        if (IsLeftOut(*this, *overstep))
            continue;
        if (overstep->GetSide() != side)
            WriteLog(LogLevelError, L"Сторона отступления не соответует стороне списка отступлений!");
        WriteIrregularityRow(stream, *dataSet, *overstep, sideText);
    }
}

void VSDMI_Processor::WriteLSroug()
{
    const std::wstring name = L"LSroug.csv";
    VSDMI_CSV stream(stagingFolder + name);
    CheckSdmiFileCreated(stream, name);
    stream << L"Direction;Way;LSSide;Km_beg;M_beg;Km_c;M_c;Km_end;M_end;Lsr;SrType;SrValue;SrPriznak;Vogr;pAnp;"
              L"Lat;Lon;Alt\n";
    if (dataSet->IsLoaded(PRM_JAGGY_PROFILE_OVERSTEP))
        WriteOwnSideRows(stream, *this, dataSet->GetProfileOverstepList(PRM_JAGGY_PROFILE_OVERSTEP).oversteps);
    if (dataSet->IsLoaded(PRM_JAGGY_PLAN_OVERSTEP))
        WriteOwnSideRows(stream, *this, dataSet->GetOversteps().Get(PRM_JAGGY_PLAN_OVERSTEP).oversteps);
    // The impulse irregularities of the bases 0.2, 0.7 and 1.5 m, left then right; those of 1.0 m stay out.
    const std::pair<std::int32_t, std::int32_t> impulseLists[]{
        {PRM_IMPULSE_LEFT_OVERSTEP02, -1}, {PRM_IMPULSE_RIGHT_OVERSTEP02, 1}, {PRM_IMPULSE_LEFT_OVERSTEP07, -1},
        {PRM_IMPULSE_RIGHT_OVERSTEP07, 1}, {PRM_IMPULSE_LEFT_OVERSTEP15, -1}, {PRM_IMPULSE_RIGHT_OVERSTEP15, 1}};
    for (const auto& [code, side] : impulseLists)
        if (dataSet->IsLoaded(code))
            WriteIrregularityRows(stream, dataSet->GetOversteps().Get(code), side);
    stream.close();
    stagedFiles.push_back(name);
    context.AddFile(name, L"Длинные и короткие неровности", L"LSroug");
    AddColumns(context, {L"Direction", L"Way", L"LSSide", L"Km_beg", L"M_beg", L"Km_c", L"M_c", L"Km_end", L"M_end",
                         L"Lsr", L"SrType", L"SrValue", L"SrPriznak", L"Vogr", L"pAnp"});
    context.AddLatLonAltColumns();
}
