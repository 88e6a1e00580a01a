// The files of the KAPS part: the rail gaps of both threads (s_zazor.csv), the rails and joints of the
// Радиоавионика joint list (rails.csv, railgap.csv), the sleepers (urran_sleepers.csv) and the metre table of rail
// temperatures, gauge difference and speed (urran_wm2.csv).

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/norms/TablelessNorms.h"
#include "calclib/signal/VZazor.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{

// Frames either side of a value that must all be valid for the value to be written: 2 m over a 0.25 m step.
constexpr std::uint64_t CORRUPT_NEIGHBOURHOOD = 8;

// Separators go between the names and the line break after the last one, unlike the data rows that
// end some fields with their own semicolon. An empty list writes nothing, not even a line break.
void WriteHeader(std::wostream& stream, const std::vector<std::wstring>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        stream << names[i] << (i + 1 < names.size() ? L";" : L"\n");
}

// Registers a file and its columns without descriptions. Position columns must not be in the list
// that is passed in: the flag adds them at the end.
void Describe(VSDMI_ExportContext& context, const std::wstring& file, const std::wstring& object,
              const std::wstring& id, const std::vector<std::wstring>& columns, bool position)
{
    context.AddFile(file, object, id);
    for (const std::wstring& column : columns)
        context.AddColumn(column);
    if (position)
        context.AddLatLonAltColumns();
}

// Halves go away from zero, as llround does: 2.5 gives 3 and -2.5 gives -3.
std::wstring RoundedText(double value)
{
    return FormatSdmi("%d", static_cast<long long>(std::llround(value)));
}

// The integer field of the joint record, empty when the record lacks it.
std::wstring MarkInt(const VFeatureMark& mark, const std::wstring& key)
{
    return mark.Has(key) ? FormatSdmi("%d", static_cast<long long>(mark.GetInt(key))) : std::wstring();
}

// Three outcomes: empty when the field is missing, "0" for zero and "1" for any other number. A
// missing field is therefore not reported as "no".
std::wstring MarkFlag(const VFeatureMark& mark, const std::wstring& key)
{
    return mark.Has(key) ? std::wstring(mark.GetInt(key) != 0 ? L"1" : L"0") : std::wstring();
}

// The heading lists the three position columns itself; the description list below leaves them out
// because Describe appends them.
const std::vector<std::wstring> S_ZAZOR_HEADER{L"Direction", L"Way", L"Km",     L"M",   L"sm",  L"thread", L"Norm",
                                               L"Zaz",       L"Tmp", L"spgOgr", L"Img", L"Lat", L"Lon",    L"Alt"};
const std::vector<std::wstring> S_ZAZOR_COLUMNS{L"Direction", L"Way", L"Km",  L"M",      L"sm", L"thread",
                                                L"Norm",      L"Zaz", L"Tmp", L"spdOgr", L"Img"};
// Serves as both heading and description. WriteRailRows fills the first nine columns and leaves
// the six from mark to Plav empty.
const std::vector<std::wstring> RAILS_COLUMNS{L"relsid", L"bgapid", L"egapid", L"left",   L"bkm",
                                              L"bm",     L"ekm",    L"em",     L"length", L"mark",
                                              L"zavod",  L"Mm",     L"yyyy",   L"Rtype",  L"Plav"};
// Holds no position columns: WriteRails appends them to a copy for the heading, and Describe adds
// them to the description. WriteRailGapRow prints its values in this order.
const std::vector<std::wstring> RAILGAP_COLUMNS{
    L"gapid", L"gaptype", L"nakltype", L"temp",    L"left",   L"speedlimit",     L"km",   L"m",       L"stpros",
    L"pros",  L"zazor",   L"vstup",    L"gstup",   L"smatie", L"nakl",           L"bolt", L"viplesk", L"skrepl",
    L"podkl", L"shpal",   L"epur",     L"ballast", L"sneg",   L"diffelasticity", L"pic"};
// The integer fields of a joint record between stpros and sneg, in the column order.
const std::vector<std::wstring> RAILGAP_MIDDLE_FIELDS{L"pros",  L"zazor", L"vstup",   L"gstup",  L"smatie",
                                                      L"nakl",  L"bolt",  L"viplesk", L"skrepl", L"podkl",
                                                      L"shpal", L"epur",  L"ballast"};
const std::vector<std::wstring> SLEEPERS_HEADER{L"Direction",  L"Way",        L"Km",     L"M",      L"sm",
                                                L"Zap_shpal1", L"Zap_shpal2", L"Ball_l", L"Ball_r", L"Zshp"};
const std::vector<std::wstring> SLEEPERS_COLUMNS{L"Direction",  L"Way",        L"km",     L"m",      L"sm",
                                                 L"Zap_shpal1", L"Zap_shpal2", L"Ball_l", L"Ball_r", L"Zshp"};
// The four columns from Pir_l to speed must match the order of the parameter codes in
// WriteUrranWm2, which prints them by position.
const std::vector<std::wstring> WM2_HEADER{L"Direction", L"Way",   L"km",  L"m",   L"Pir_l", L"Pir_r",
                                           L"N_shab",    L"speed", L"Lat", L"Lon", L"Alt"};
const std::vector<std::wstring> WM2_COLUMNS{L"Direction", L"Way", L"Km", L"m", L"Pir_l", L"Pir_r", L"N_shab", L"speed"};

} // namespace

// State shared by the two passes of WriteRailRows, one for each thread. It refers to streams that
// belong to WriteRails, so it must not outlive that call.
struct VSDMI_Processor::RailJoints
{
    // A joint of one thread: its frame and its position in RA_RAILGAP (the gap id of both files).
    struct Joint
    {
        std::uint64_t frame;
        // Index in the full joint list, not in the list of one thread. If the second of three
        // joints is left out, the other two keep the ids 0 and 2, and GetItem still finds their
        // records.
        std::size_t gapId;
    };

    VSDMI_CSV& rails;
    VSDMI_CSV& railgap;
    std::vector<Joint> left;
    std::vector<Joint> right;
    // Numbers the rails of both threads, the left ones first; the receiver takes 16 bits.
    std::uint16_t railCounter = 0;
    // The counter ran out: the rails after the last number are not written.
    bool railCounterFull = false;

    // Only -1 selects the left thread; every other value gives the right one, so callers pass -1
    // or 1.
    const std::vector<Joint>& Of(std::int32_t side) const { return side == -1 ? left : right; }
};

// The side selects the threads: -1 left, 1 right, 0 both, with the left rows first. The file is
// written, staged and described even when no gap is found; it then holds just the heading.
void VSDMI_Processor::WriteSZazor(std::int32_t side)
{
    const std::wstring name = L"s_zazor.csv";
    VSDMI_CSV file(stagingFolder + name);
    CheckSdmiFileCreated(file, name);
    WriteHeader(file, S_ZAZOR_HEADER);

    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const std::wstring direction = SdmiCsvText(dataSet->GetDirectionCodeText());
    const std::wstring way = SdmiCsvText(dataSet->GetWayName());
    // Writes the rows of one thread. The temperature is optional: when its parameter is not loaded
    // the column stays empty and the gap is still written.
    const auto writeThread =
        [&](std::int32_t gapCode, std::int32_t temperatureCode, const wchar_t* thread, const wchar_t* skippedText)
    {
        const VZazorList& gaps = dataSet->GetZazorList(gapCode);
        const bool hasTemperature = dataSet->IsLoaded(temperatureCode);
        if (gaps.GetCount() == 0)
            WriteLog(LogLevelWarn, L"В файле C4F отсутствует параметр " + GetParameterDisplayName(gapCode));
        std::uint64_t skipped = 0;
        for (std::uint64_t k = 0; k < gaps.GetCount(); ++k)
        {
            const VZazor& gap = gaps.GetItem(k);
            // Only corrupt gaps enter the counter for the log; those dropped on a sideway are not
            // counted.
            if (gap.corrupt != 0)
            {
                ++skipped;
                continue;
            }
            const auto frame = static_cast<std::uint64_t>(gap.index);
            if (hasSideways && dataSet->GetSidewayList().IsOnSideway(frame))
                continue;
            const double x = coords.GetItem(frame);
            const VWayCoord place = aprinfo.GetWayCoord(x);
            const VSpeeds speeds = aprinfo.GetSpeeds(x);
            std::wstring temperature;
            if (hasTemperature)
            {
                const VParameter& values = dataSet->GetParameter(temperatureCode);
                // The temperature parameter can hold fewer frames than the ride, so the frame is
                // checked against its own count before reading.
                if (frame < values.GetCount())
                    temperature = FormatSdmi("%0.1f", values.GetItem(frame));
            }
            // The norm depends on the speeds set at the gap's coordinate, the same ones printed
            // further on in the row. The two semicolons after the speeds leave Img empty.
            file << direction << L";" << way << L";" << place.km << L";" << FormatSdmi("%0.0f", place.m) << L";"
                 << FormatSdmi("%0.0f", (place.m - std::floor(place.m)) * 100) << L";" << thread << L";"
                 << FormatSdmi("%0.0f", GetZazorNorm(speeds)) << L";" << FormatSdmi("%0.0f", gap.GetValue()) << L";"
                 << temperature << L";" << speeds.ToShortText() << L";;"
                 << FormatLatLonAlt(dataSet->GetGpsFlags(frame), false) << L"\n";
        }
        WriteLog(LogLevelDebug, skippedText + std::to_wstring(skipped) + L" из " + std::to_wstring(gaps.GetCount()));
    };
    if (side == -1 || side == 0)
        writeThread(gapSourceLeft, temperatureSourceLeft, L"Левая", L"Пропущено левых зазоров ");
    if (side == 0 || side == 1)
        writeThread(gapSourceRight, temperatureSourceRight, L"Правая", L"Пропущено правых зазоров ");
    file.close();
    stagedFiles.push_back(name);
    Describe(context, name, L"Зазоры рельсовых стыков", L"s_zazor", S_ZAZOR_COLUMNS, true);
}

// Sorts the usable joints by thread first, then writes both files together, because each rail row
// refers to its two joints by the ids used in railgap.csv.
void VSDMI_Processor::WriteRails()
{
    const VFeatureMarkList& marks = dataSet->GetRaRailgapList();
    std::vector<RailJoints::Joint> left;
    std::vector<RailJoints::Joint> right;
    const std::uint64_t frames = dataSet->GetAbsCoord().GetCount();
    for (std::size_t k = 0; k < marks.GetCount(); ++k)
    {
        const VFeatureMark& mark = marks.GetItem(k);
        // An imported record keeps its frame as the import found it: one without a place in the ride is left out.
        if (mark.index < 0 || static_cast<std::uint64_t>(mark.index) >= frames)
        {
            WriteLog(LogLevelError,
                     L"СДМИ: стык Радиоавионики за пределами проезда, кадр " + std::to_wstring(mark.index));
            continue;
        }
        const auto frame = static_cast<std::uint64_t>(mark.index);
        // Joints on a sideway are dropped here, before rails are formed, so the joints on either
        // side of a dropped one become neighbours and bound one rail.
        if (hasSideways && dataSet->GetSidewayList().IsOnSideway(frame))
            continue;
        (mark.IsLeft() ? left : right).push_back({frame, k});
    }

    const std::wstring railsName = L"rails.csv";
    const std::wstring railgapName = L"railgap.csv";
    VSDMI_CSV rails(stagingFolder + railsName);
    CheckSdmiFileCreated(rails, railsName);
    VSDMI_CSV railgap(stagingFolder + railgapName);
    CheckSdmiFileCreated(railgap, railgapName);
    WriteHeader(rails, RAILS_COLUMNS);
    std::vector<std::wstring> railgapHeader = RAILGAP_COLUMNS;
    railgapHeader.insert(railgapHeader.end(), {L"Lat", L"Lon", L"Alt"});
    WriteHeader(railgap, railgapHeader);

    // The two lists are moved in, so the local ones must not be used after this line.
    RailJoints joints{rails, railgap, std::move(left), std::move(right)};
    // The left thread has to go first: the right one continues the same counter, which keeps rail
    // numbers unique across both threads.
    WriteRailRows(joints, -1);
    WriteRailRows(joints, 1);
    rails.close();
    railgap.close();
    stagedFiles.push_back(railsName);
    stagedFiles.push_back(railgapName);
    Describe(context, railsName, L"Файл информации по рельсам", L"rails", RAILS_COLUMNS, false);
    Describe(context, railgapName, L"Файл информации по стыкам", L"railgap", RAILGAP_COLUMNS, true);
}

// Each pair of neighbouring joints bounds one rail, so 5 joints give 4 rail rows and 5 joint rows.
// With fewer than two joints there is no rail, and nothing is written for the thread in either
// file.
void VSDMI_Processor::WriteRailRows(RailJoints& joints, std::int32_t side)
{
    const std::vector<RailJoints::Joint>& list = joints.Of(side);
    if (list.size() < 2)
        return;
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const std::wstring direction = SdmiCsvText(dataSet->GetDirectionCodeText());
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
    {
        // Tested before a row is written. With 10 joints and the numbers gone at i = 4, rails 4 to
        // 8 remain and the log reports 5. The flag outlives the pass, so the right thread stops at
        // once if the left one used up the numbers.
        if (joints.railCounterFull)
        {
            WriteLog(LogLevelError,
                     L"СДМИ: номера рельсов исчерпаны, не выгружено рельсов: " + std::to_wstring(list.size() - 1 - i));
            return;
        }
        const double begin = coords.GetItem(list[i].frame);
        const double end = coords.GetItem(list[i + 1].frame);
        const VWayCoord a = aprinfo.GetWayCoord(begin);
        const VWayCoord b = aprinfo.GetWayCoord(end);
        // The rail id is the direction code followed by the counter padded to six digits, so rail
        // 42 ends in 000042. The length is an absolute difference and stays positive even where
        // the coordinate falls along the list.
        joints.rails << direction << FormatSdmi("%06d", joints.railCounter) << L";" << list[i].gapId << L";"
                     << list[i + 1].gapId << L";" << (side == -1 ? L"1" : L"0") << L";" << a.km << L";"
                     << FormatSdmi("%0.0f", a.m) << L";" << b.km << L";" << FormatSdmi("%0.0f", b.m) << L";"
                     << FormatSdmi("%0.0f", std::fabs(end - begin)) << L";;;;;;\n";
        // The number 65535 is still used for a rail. Incrementing past it would wrap to 0 and
        // repeat ids, so the flag is raised instead.
        if (joints.railCounter == std::numeric_limits<std::uint16_t>::max())
            joints.railCounterFull = true;
        else
            ++joints.railCounter;
        // The first rail writes both of its joints, each later one only its end joint, since its
        // start was the end of the rail before. That way no joint is repeated in railgap.csv.
        if (i == 0)
            WriteRailGapRow(joints, side, 0);
        WriteRailGapRow(joints, side, i + 1);
    }
}

void VSDMI_Processor::WriteRailGapRow(RailJoints& joints, std::int32_t side, std::size_t position)
{
    // Takes the position within the thread's list; at() throws if it is out of range. The joint's
    // id then leads to the full record.
    const RailJoints::Joint& joint = joints.Of(side).at(position);
    const VFeatureMark& mark = dataSet->GetRaRailgapList().GetItem(joint.gapId);
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const double x = dataSet->GetAbsCoord().GetItem(joint.frame);
    const VWayCoord place = aprinfo.GetWayCoord(x);
    std::wostream& out = joints.railgap;
    out << joint.gapId << L";" << MarkInt(mark, L"gaptype") << L";" << MarkInt(mark, L"nakltype") << L";"
        << MarkInt(mark, L"temp") << L";" << (side == -1 ? L"1" : L"0") << L";" << aprinfo.GetSpeeds(x).ToShortText()
        << L";" << place.km << L";" << FormatSdmi("%0.0f", place.m) << L";"
        << (mark.Has(L"stpros") ? SdmiCsvText(mark.GetText(L"stpros")) : std::wstring()) << L";";
    // The loop fills thirteen columns in list order, so the field list must stay in step with
    // RAILGAP_COLUMNS. A field the record lacks still gets its separator.
    for (const std::wstring& field : RAILGAP_MIDDLE_FIELDS)
        out << MarkInt(mark, field) << L";";
    // The pic column is left empty by the double semicolon before the coordinates.
    out << MarkFlag(mark, L"sneg") << L";" << MarkInt(mark, L"diffelasticity") << L";;"
        << FormatLatLonAlt(dataSet->GetGpsFlags(joint.frame), false) << L"\n";
}

void VSDMI_Processor::WriteUrranSleepers()
{
    const std::wstring name = L"urran_sleepers.csv";
    VSDMI_CSV file(stagingFolder + name);
    CheckSdmiFileCreated(file, name);
    WriteHeader(file, SLEEPERS_HEADER);
    const std::vector<VSleeperRecord>& sleepers = dataSet->GetSleeperList().records;
    // An empty list is only logged; the file is still staged with its heading.
    if (sleepers.empty())
        WriteLog(LogLevelWarn, L"В файле C4F отсутствуют шпалы");
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const std::wstring direction = SdmiCsvText(dataSet->GetDirectionCodeText());
    const std::wstring way = SdmiCsvText(dataSet->GetWayName());
    for (const VSleeperRecord& sleeper : sleepers)
    {
        // A sleeper holds a coordinate instead of a frame, so the frame is looked up for the
        // sideway test, with clamping on. The printed kilometre and metre come from the sleeper's
        // own way coordinate.
        if (hasSideways && dataSet->GetSidewayList().IsOnSideway(coords.FindIndex(sleeper.coord, VClamp::On)))
            continue;
        const double m = sleeper.wayCoord.m;
        file << direction << L";" << way << L";" << sleeper.wayCoord.km << L";" << RoundedText(m) << L";"
             << RoundedText((m - std::trunc(m)) * 100) << L";" << RoundedText(RoundHalfUp(sleeper.Zap_shpal1)) << L";"
             << RoundedText(RoundHalfUp(sleeper.Zap_shpal2)) << L";" << RoundedText(sleeper.Ball_l) << L";"
             << RoundedText(sleeper.Ball_r) << L";" << FormatSdmi("%.1f", sleeper.GetZshp()) << L"\n";
    }
    file.close();
    stagedFiles.push_back(name);
    Describe(context, name, L"Шпалы в пути", L"urran_sleepers", SLEEPERS_COLUMNS, false);
}

// Writes one row per metre, although several frames fall into it. The values are those of the
// first frame that reaches the metre, not an average over it.
void VSDMI_Processor::WriteUrranWm2()
{
    const std::wstring name = L"urran_wm2.csv";
    VSDMI_CSV file(stagingFolder + name);
    CheckSdmiFileCreated(file, name);
    WriteHeader(file, WM2_HEADER);
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    const std::wstring direction = SdmiCsvText(dataSet->GetDirectionCodeText());
    const std::wstring way = SdmiCsvText(dataSet->GetWayName());
    const std::vector<std::int32_t> codes{temperatureSourceLeft, temperatureSourceRight, PRM_DIFF_WIDTH, PRM_SPEED};
    std::vector<bool> loaded;
    // Asked once for each code before the loop; loaded[k] belongs to codes[k], so the two lists
    // must keep the same order.
    for (const std::int32_t code : codes)
        loaded.push_back(dataSet->IsLoaded(code));
    // Needed because kilometre 0, metre 0 is a possible first place: without the flag it would
    // equal the initial values and be skipped.
    bool written = false;
    std::int32_t lastKm = 0;
    long lastMetre = 0;
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
    {
        if (hasSideways && dataSet->GetSidewayList().IsOnSideway(i))
            continue;
        const VWayCoord place = aprinfo.GetWayCoord(coords.GetItem(i));
        const long metre = std::lround(place.m);
        // Compares with the last written row only. Frames at metres 99.5, 99.75, 100.0 and 100.25
        // all round to 100, so the first gives the row and the other three are passed over.
        if (written && place.km == lastKm && metre == lastMetre)
            continue;
        written = true;
        lastKm = place.km;
        lastMetre = metre;
        file << direction << L";" << way << L";" << place.km << L";" << FormatSdmi("%i", metre) << L";";
        for (std::size_t k = 0; k < codes.size(); ++k)
            WriteCsvValue(file, codes[k], i, 1, false, loaded[k]);
        file << FormatLatLonAlt(dataSet->GetGpsFlags(i), false) << L"\n";
    }
    file.close();
    stagedFiles.push_back(name);
    Describe(context, name, L"Основные параметры для расчёта КАПС", L"urran_wm2", WM2_COLUMNS, true);
}

// Writes one cell and its separator. The cell stays empty when the parameter is not loaded, has no
// such frame, or has a corrupt value nearby. The caller tells whether it is loaded, which saves
// asking for every frame.
void VSDMI_Processor::WriteCsvValue(std::wostream& stream, std::int32_t code, std::uint64_t frame,
                                    std::int32_t decimals, bool last, bool loaded)
{
    if (loaded)
    {
        const VParameter& parameter = dataSet->GetParameter(code);
        const std::uint64_t n = parameter.GetCount();
        if (frame < n)
        {
            // The window is cut at both ends of the data. Frame 100 checks 92 to 108; frame 3
            // checks 0 to 11, as an unsigned subtraction would wrap there. With 105 values the
            // upper end for frame 100 is 104.
            const std::uint64_t a = frame > CORRUPT_NEIGHBOURHOOD ? frame - CORRUPT_NEIGHBOURHOOD : 0;
            const std::uint64_t b = std::min(frame + CORRUPT_NEIGHBOURHOOD, n - 1);
            const std::string format = "%0." + std::to_string(decimals) + "f";
            // A single corrupt value in the window blanks the cell, even if the value at the frame
            // itself is valid.
            if (parameter.GetCorruptCount(a, b) == 0)
                stream << FormatSdmi(format.c_str(), parameter.GetItem(frame));
        }
    }
    // Written in every case, so an empty value does not shift the columns after it.
    stream << (last ? L"\n" : L";");
}

// The result of each call is deliberately dropped, so it has no influence on whether the remaining
// codes are processed.
void VSDMI_Processor::UnloadParameters(const std::vector<std::int32_t>& codes)
{
    for (const std::int32_t code : codes)
        static_cast<void>(dataSet->UnloadParameter(code));
}
