// The ride-comfort part's files: the car-body accelerations as binary section files ikar_<km>_<n>_0.dat with
// their index ikarinfo.csv, and the comfort deviations ikar_ldeviation.csv.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_InfoTable.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{

// Shared by the entries of the binary section files and by their index file, so both appear under
// the same description.
const std::wstring IKAR_DATA_DESCRIPTION = L"Файл данных по плавности хода";

// One 16-byte record of a data file: eight signed 16-bit fields, most significant byte first.
using VIkarRecord = std::array<std::int16_t, 8>;

void WriteRecord(std::ofstream& file, const VIkarRecord& record)
{
    // The record is gathered in memory and written in one call. Eight fields of two bytes make 16
    // bytes, so the record of the k-th frame of a section, counted from 0, starts at byte 16 * k.
    std::string bytes;
    for (const std::int16_t field : record)
        PutSdmiDataField(bytes, field);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Longitudinal, lateral and vertical acceleration (× 100), the reserved field, the three spreads over 100 m (× 100)
// and the car speed (× 10) of frame i; a field of a corrupt point has no value.
VIkarRecord MakeRecord(const std::shared_ptr<VDataSet>& dataSet, std::uint64_t i)
{
    // Corruption is looked up per parameter, so one bad channel blanks only its own fields and the
    // rest of the record stays usable.
    const auto field = [&](std::int32_t code, double value, double scale)
    { return dataSet->GetParameter(code).IsCorrupt(i) ? SDMI_NO_VALUE : SdmiDataField(value, scale); };
    const auto acceleration = [&](std::int32_t code)
    { return field(code, dataSet->GetParameter(code).GetItem(i), 100); };
    // The spread is blanked by the corrupt flag of frame i itself, the same test as for the
    // acceleration.
    const auto spread = [&](std::int32_t code)
    { return field(code, VSDMI_Processor::GetParameterSpread(dataSet, code, i), 100); };
    // The order of the initializers is the layout of the record in the file. The fourth place is
    // held by SDMI_NO_VALUE so that the spreads start at byte 8. A speed of 72.5 is stored as 725,
    // an acceleration of 0.35 as 35.
    return {acceleration(PRM_USK_LINEAR), acceleration(PRM_USK_HOR),
            acceleration(PRM_USK_VERT),   SDMI_NO_VALUE,
            spread(PRM_USK_LINEAR),       spread(PRM_USK_HOR),
            spread(PRM_USK_VERT),         field(PRM_SPEED, dataSet->GetParameter(PRM_SPEED).GetItem(i), 10)};
}

// The columns without descriptions, then Lat, Lon and Alt with theirs.
void AddCsvColumns(VSDMI_ExportContext& context, std::initializer_list<const wchar_t*> names)
{
    // Call this right after AddFile: the columns carry no file name of their own.
    for (const wchar_t* name : names)
        context.AddColumn(name);
    context.AddLatLonAltColumns();
}

} // namespace

// Both ends must be found among the ride's frames, because the maxima and means are taken over
// that frame range. If either is missing, the row is left out as a whole and the remaining
// deviations go on.
void VSDMI_Processor::WriteComfortDeviationRow(std::wostream& stream, const ComfortDeviation& deviation)
{
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const auto frameOf = [&](double coord, const wchar_t* missing) -> std::optional<std::uint64_t>
    {
        // The lookup runs without clamping, so a coordinate that matches no frame is reported as
        // BAD_INDEX instead of being moved to the nearest end and yielding statistics of the wrong
        // stretch.
        const std::uint64_t frame = coords.FindIndex(coord, VClamp::Off);
        if (frame != BAD_INDEX)
            return frame;
        GetProgramLog().Write(VLogRecord(missing, LogLevelError));
        GetProgramLog().Write(VLogRecord(L"AbsCoord: " + FormatSdmi("%.2f", coord), LogLevelDebug));
        return std::nullopt;
    };
    const std::optional<std::uint64_t> first = frameOf(deviation.start, L"Не удалось найти индекс начального кадра");
    if (!first)
        return;
    // Reached only when the start was found, so a dropped row logs one error with its coordinate,
    // not two.
    const std::optional<std::uint64_t> last = frameOf(deviation.end, L"Не удалось найти индекс конечного кадра");
    if (!last)
        return;
    VParameter& lateral = dataSet->GetParameter(PRM_USK_HOR);
    VParameter& vertical = dataSet->GetParameter(PRM_USK_VERT);
    VParameter& speed = dataSet->GetParameter(PRM_SPEED);
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VWayCoord start = aprinfo.GetWayCoord(deviation.start);
    const VWayCoord end = aprinfo.GetWayCoord(deviation.end);
    // deviation.kind brings its own ';', so "Pde;" fills Dv and the literal after it puts 0 in
    // NeedCheck and leaves Corr and Prim empty. The lone separators after the length and before
    // "СТО" keep Stp and Vorg empty. The sign of the mean speed is dropped: -80 is written as 80.
    stream << SdmiCsvText(dataSet->GetDirectionCodeText()) << L";" << SdmiCsvText(dataSet->GetWayName()) << L";"
           << FormatSdmi("%.2f;", deviation.length) << L";" << FormatSdmi("%.6f;", deviation.value)
           << FormatSdmi("%.6f;", lateral.GetMaxAbs(*first, *last))
           << FormatSdmi("%.6f;", lateral.GetMeanAbs(*first, *last))
           << FormatSdmi("%.6f;", vertical.GetMaxAbs(*first, *last))
           << FormatSdmi("%.6f;", vertical.GetMeanAbs(*first, *last)) << L";СТО;" << deviation.kind << L"0;;;"
           << start.km << L";" << FormatSdmi("%.0f;", start.m) << end.km << L";" << FormatSdmi("%.0f;", end.m)
           << FormatSdmi("%.0f;", std::fabs(speed.GetMean(*first, *last)))
           << FormatLatLonAlt(dataSet->GetGpsAtCoord(deviation.position), false) << L"\n";
}

void VSDMI_Processor::WriteIkarDeviations()
{
    const std::wstring name = L"ikar_ldeviation.csv";
    VSDMI_CSV stream(stagingFolder + name);
    CheckSdmiFileCreated(stream, name);
    // The same twenty names are listed again for the context at the end of this method; the two
    // lists and the row must change together.
    stream << L"Direction;Way;Leng;Stp;Val;Ugr_max;Ugr_avg;Uvr_max;Uvr_avg;Vorg;Typ;Dv;NeedCheck;Corr;Prim;s_km;s_m;"
              L"e_km;e_m;spd;Lat;Lon;Alt\n";

    for (const VBasicOverstepPtr& o : dataSet->GetOversteps().Get(PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS).oversteps)
        WriteComfortDeviationRow(stream,
                                 {o->GetLength(), o->GetValue(), L"Pde;", o->GetStart(), o->GetEnd(), o->GetCoord()});

    // The transitions of each curve (the even elements between consecutive plan marks) whose comfort value
    // passes 1 %.
    if (dataSet->IsLoaded(PRM_CURVE_MARKS))
    {
        const VAbsCoordData& coords = dataSet->GetAbsCoord();
        const VCurveList& curves = dataSet->GetCurveList(PRM_CURVE_MARKS);
        for (std::uint64_t c = 0; c < curves.GetCount(); ++c)
        {
            const VCurve& curve = curves.GetItem(c);
            const VCurveMarks& marks = curve.GetPlanMarks();
            // A curve with fewer than two marks has no transition, and an empty list would make
            // marks.size() - 1 wrap around below.
            if (marks.size() < 2)
                continue;
            const auto at = [&](std::size_t k) { return coords.GetItem(marks[k].index); };
            // The middle of the whole curve is the GPS position for the rows of its transitions.
            // Marks at 1000, 1080, 1400 and 1480 give 1240 for both 1000 to 1080 and 1400 to 1480.
            const double middle = (at(0) + at(marks.size() - 1)) / 2;
            // The step of two skips the circular parts: with four marks, j takes 0 and 2. The
            // bound j + 1 keeps the end mark inside the list.
            for (std::size_t j = 0; j + 1 < marks.size(); j += 2)
            {
                const double comfort = curve.GetComfortIndex(*dataSet, j);
                // A comparison with NaN is false, so the second test is needed for an incomputable
                // value to get a row. A value of exactly 1 gets none.
                if (comfort > 1 || std::isnan(comfort))
                    WriteComfortDeviationRow(stream, {at(j + 1) - at(j), comfort, L"Pct;", at(j), at(j + 1), middle});
            }
        }
    }

    stream.close();
    stagedFiles.push_back(name);
    context.AddFile(name, L"Файл отступлений по плавности хода", L"ikar_ldeviation");
    AddCsvColumns(context, {L"Direction", L"Way",     L"Leng", L"Stp",  L"Val", L"Ugr_max",   L"Ugr_avg",
                            L"Uvr_max",   L"Uvr_avg", L"Vorg", L"Typ",  L"Dv",  L"NeedCheck", L"Corr",
                            L"Prim",      L"s_km",    L"s_m",  L"e_km", L"e_m", L"spd"});
}

void VSDMI_Processor::WriteIkarData()
{
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const std::uint64_t count = dataSet->GetFrameCount();
    VSDMI_InfoTable info;
    info.OpenIkarInfo(stagingFolder, SdmiCsvText(dataSet->GetDirectionCodeText()), SdmiCsvText(dataSet->GetWayName()),
                      coords.GetMeanStep());
    const VParameter& speed = dataSet->GetParameter(PRM_SPEED);
    // Null stands for a ride without side tracks, and the loop tests it before each use.
    const VSidewayList* sideways = hasSideways ? &dataSet->GetSidewayList() : nullptr;

    TapeinfoDat file;
    std::wstring fileName;
    // Counts the sections over the whole ride and is not reset per kilometre, so names stay
    // distinct when a kilometre comes up again. Kilometres 5 and 6 give ikar_5_0_0.dat and
    // ikar_6_1_0.dat.
    std::int32_t section = 0;
    // Empty until the first frame is done, which makes that frame open a section whatever its
    // kilometre.
    std::optional<std::int32_t> previousKm;
    // Does nothing before the first section. Otherwise the file is closed before its name is
    // staged, and before the same stream object is opened again.
    const auto closeSection = [&]
    {
        if (!file.is_open())
            return;
        file.close();
        stagedFiles.push_back(fileName);
    };
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const VWayCoord place = aprinfo.GetWayCoord(coords.GetItem(i));
        // A section begins where the kilometre grows; kilometres that fall stay in the section.
        if (!previousKm || place.km > *previousKm)
        {
            closeSection();
            fileName = FormatSdmi("ikar_%d_", place.km) + FormatSdmi("%d_0.dat", section);
            file.open(WStringToString(stagingFolder + fileName), std::ios::binary | std::ios::trunc);
            CheckSdmiFileCreated(file, fileName);
            // The place is turned back into an absolute coordinate and looked up with clamping;
            // the frame found supplies the speed of the index row, while the GPS data come from
            // frame i.
            const std::uint64_t start = coords.FindIndex(aprinfo.GetAbsCoord(place), VClamp::On);
            info.WriteIkarInfoRow(fileName, place, std::fabs(speed.GetItem(start)), dataSet->GetGpsFlags(i));
            context.AddFileBlockEntry(place.km, fileName, IKAR_DATA_DESCRIPTION, L"dat", L"Данные");
            ++section;
        }
        // Updated on falls too, so the comparison is with the previous frame and not with the
        // highest kilometre so far. The sequence 5, 6, 5, 6 opens sections at 5, at the first 6
        // and at the second 6.
        previousKm = place.km;
        // Frames on a side track still get a record, filled with the no-value mark. Skipping them
        // would break the tie between a record's place in the file and its frame.
        if (sideways != nullptr && sideways->IsOnSideway(i))
        {
            VIkarRecord none;
            none.fill(SDMI_NO_VALUE);
            WriteRecord(file, none);
        }
        else
            WriteRecord(file, MakeRecord(dataSet, i));
    }
    // The loop closes a section only when the next one begins, so the last one is closed and
    // staged here. A ride without frames stages no data file.
    closeSection();

    stagedFiles.push_back(L"ikarinfo.csv");
    context.AddFile(L"ikarinfo.csv", IKAR_DATA_DESCRIPTION, L"ikarinfo");
    AddCsvColumns(context, {L"Direction", L"Way", L"num", L"Km", L"m", L"sm", L"deltaT", L"Spd_n", L"nextnum", L"ndat",
                            L"fname"});
}
