// The curve element, picket and wear-section files of the curve parts: element.csv, picket.csv and
// wearsections.csv, computed from the ride's curve marking, or copied out of the repair estimation tree for the
// part after repair works ("ctrfpo" records).

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurvePicketWear.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"

namespace
{

// How a column of a repair estimation record is read and written.
enum class VStoredKind
{
    Integer, // GetInt, in decimal
    Number,  // GetDouble, in the column's printf format
    Text,    // GetString
    Empty,   // not read
};

// One table of these drives the header line, the description of the file and the reading of repair
// records. The name is also the last part of the key in the repair tree, so renaming a column
// changes which stored value is read.
struct VSdmiColumn
{
    const wchar_t* name;
    VStoredKind stored;
    // Needed for the Number kind, where it is handed to FormatSdmi; the other kinds leave it null
    // and do not use it.
    const char* format = nullptr;
};

using VColumns = std::vector<VSdmiColumn>;

constexpr VStoredKind AS_INT = VStoredKind::Integer;
constexpr VStoredKind AS_NUMBER = VStoredKind::Number;

// element.csv; the stored formats are the repair record's, the ride's own values have their formats at the
// writer.
const VColumns& ElementColumns()
{
    // Built on the first call and kept until the program ends. That lets the file constants below
    // hold a reference to it, even though they are themselves initialized at start-up. The order
    // has to agree with VElementRow::Write, which writes the same 72 fields without consulting
    // this table.
    static const VColumns columns{
        {L"id", AS_INT},
        {L"RBKm", AS_INT},
        {L"RBM", AS_NUMBER, "%0.0f"},
        {L"REKm", AS_INT},
        {L"REM", AS_NUMBER, "%0.0f"},
        {L"HBKm", AS_INT},
        {L"HBM", AS_NUMBER, "%0.0f"},
        {L"HEKm", AS_INT},
        {L"HEM", AS_NUMBER, "%0.0f"},
        {L"RCBKm", AS_INT},
        {L"RCBM", AS_NUMBER, "%0.0f"},
        {L"RCEKm", AS_INT},
        {L"RCEM", AS_NUMBER, "%0.0f"},
        {L"HCBKm", AS_INT},
        {L"HCBM", AS_NUMBER, "%0.0f"},
        {L"HCEKm", AS_INT},
        {L"HCEM", AS_NUMBER, "%0.0f"},
        {L"RLen", AS_NUMBER, "%0.1f"},
        {L"HLen", AS_NUMBER, "%0.1f"},
        {L"RCLen", AS_NUMBER, "%0.1f"},
        {L"HCLen", AS_NUMBER, "%0.1f"},
        {L"Angle", AS_NUMBER, "%0.1f"},
        {L"Rmin", AS_NUMBER, "%0.1f"},
        {L"Ravg", AS_NUMBER, "%0.1f"},
        {L"Rmax", AS_NUMBER, "%0.1f"},
        {L"Rstdv", AS_NUMBER, "%0.1f"},
        {L"Hmin", AS_NUMBER, "%0.1f"},
        {L"Havg", AS_NUMBER, "%0.1f"},
        {L"Hmax", AS_NUMBER, "%0.1f"},
        {L"Hstdv", AS_NUMBER, "%0.2f"},
        {L"Smin", AS_NUMBER, "%0.1f"},
        {L"Savg", AS_NUMBER, "%0.1f"},
        {L"Smax", AS_NUMBER, "%0.1f"},
        {L"Sstdv", AS_NUMBER, "%0.2f"},
        {L"Wmin", AS_NUMBER, "%0.1f"},
        {L"Wavg", AS_NUMBER, "%0.1f"},
        {L"Wmax", AS_NUMBER, "%0.1f"},
        {L"Wstdv", AS_NUMBER, "%0.2f"},
        {L"BHavg1", AS_NUMBER, "%0.1f"},
        {L"BHmax1", AS_NUMBER, "%0.1f"},
        {L"BHlen1", AS_NUMBER, "%0.1f"},
        {L"BHavg2", AS_NUMBER, "%0.1f"},
        {L"BHmax2", AS_NUMBER, "%0.1f"},
        {L"BHlen2", AS_NUMBER, "%0.1f"},
        {L"PHavg1", AS_NUMBER, "%0.1f"},
        {L"PHmax1", AS_NUMBER, "%0.1f"},
        {L"BRlen1", AS_NUMBER, "%0.1f"},
        {L"PHavg2", AS_NUMBER, "%0.1f"},
        {L"PHmax2", AS_NUMBER, "%0.1f"},
        {L"BRlen2", AS_NUMBER, "%0.1f"},
        {L"AnpP", AS_NUMBER, "%0.1f"},
        {L"AnpC", AS_NUMBER, "%0.1f"},
        {L"danp_pass", AS_NUMBER, "%0.2f"},
        {L"danp_gruz", AS_NUMBER, "%0.2f"},
        {L"Ppl", AS_NUMBER, "%0.1f"},
        {L"Plev", AS_NUMBER, "%0.1f"},
        {L"F", VStoredKind::Empty},
        {L"Psi", AS_NUMBER, "%0.1f"},
        {L"ACrdKm", AS_INT},
        {L"ACrdM", AS_NUMBER, "%0.0f"},
        {L"PsiCrdKm", AS_INT},
        {L"PsiCrdM", AS_NUMBER, "%0.0f"},
        {L"Vpz_pass", AS_INT},
        {L"Vpz_gruz", AS_INT},
        {L"Apz", AS_NUMBER, "%0.1f"},
        {L"Vkr", AS_INT},
        {L"VkrC", AS_INT},
        {L"Vpr", AS_INT},
        {L"Viz", AS_INT},
        {L"Vsp", AS_INT},
        {L"Vdp", AS_INT},
        {L"VdpC", AS_INT},
    };
    return columns;
}

const VColumns& PicketColumns()
{
    // The formats here apply to repair records only. The ride's own rows are formatted in
    // WritePickets, where the two wear fields are rounded to whole numbers: a wear of 4.3 is "4.3"
    // from a repair record and "4" from the ride.
    static const VColumns columns{
        {L"id", AS_INT},
        {L"PicketKm", AS_INT},
        {L"PicketNum", AS_INT},
        {L"izn_s", AS_NUMBER, "%.1f"},
        {L"izn_max", AS_NUMBER, "%.1f"},
        {L"Savg", AS_NUMBER, "%.1f"},
        {L"Smax", AS_NUMBER, "%.1f"},
        {L"danp_pass", AS_NUMBER, "%.2f"},
        {L"danp_gruz", AS_NUMBER, "%.2f"},
        {L"VLimP", AS_INT},
        {L"VLimGr", AS_INT},
    };
    return columns;
}

const VColumns& WearSectionColumns()
{
    // Thread is stored as finished text in the repair record, while the ride's rows derive it from
    // the direction of the curve through ThreadNames.
    static const VColumns columns{
        {L"id", AS_INT},
        {L"S_Km", AS_INT},
        {L"S_m", AS_NUMBER, "%.0f"},
        {L"E_Km", AS_INT},
        {L"E_m", AS_NUMBER, "%.0f"},
        {L"Len_section", AS_NUMBER, "%.1f"},
        {L"Wear_max", AS_NUMBER, "%.0f"},
        {L"Porog", AS_NUMBER, "%.0f"},
        {L"Thread", VStoredKind::Text},
    };
    return columns;
}

// One of the files of a curve part as info.xml describes it.
struct VSdmiFile
{
    const wchar_t* name;
    const wchar_t* description;
    const wchar_t* object;
    // Only a reference is held, so the column list must outlive the constant; the function-local
    // statics above do.
    const VColumns& columns;
};

const VSdmiFile ELEMENT_FILE{L"element.csv", L"Данные об элементах кривой", L"element", ElementColumns()};
const VSdmiFile PICKET_FILE{L"picket.csv", L"Попикетная информация по ширине колеи и износу", L"picket",
                            PicketColumns()};
const VSdmiFile WEAR_SECTION_FILE{L"wearsections.csv", L"Участки износа с превышением порога", L"wearsections",
                                  WearSectionColumns()};

// Creates the file in the staging folder with its header line, lets the rows be written, closes it, then stages and
// describes it. A file that cannot be created throws with the shown name and leaves nothing staged.
void WriteStagedFile(VSDMI_Processor& processor, const VSdmiFile& file, const std::wstring& shownName,
                     const std::function<void(VSDMI_CSV&)>& writeRows)
{
    {
        // The inner block ends the life of the stream, so the file is closed before it is staged.
        // An exception from the row writer also leaves the function before the staging, so a
        // half-written file is not listed.
        VSDMI_CSV out(processor.stagingFolder + file.name);
        // The shown name goes only into the error message, which lets the repair variants be told
        // apart although they create a file of the same name.
        CheckSdmiFileCreated(out, shownName);
        // The separator is written between the names, so the header has no trailing ';'. The row
        // writers follow the same rule.
        for (std::size_t i = 0; i < file.columns.size(); ++i)
            out << (i == 0 ? L"" : L";") << file.columns[i].name;
        out << L"\n";
        writeRows(out);
    }
    processor.stagedFiles.push_back(file.name);
    processor.context.AddFile(file.name, file.description, file.object);
    // The context receives the columns from the same table and in the same order as the header
    // line, straight after the file they belong to.
    for (const VSdmiColumn& column : file.columns)
        processor.context.AddColumn(column.name);
}

// The records of the table under "ctrfpo.<table>.", "recCount" of them, each field under "ctrfpo.<table>.<n>.<column>";
// a missing key gives 0 or an empty text.
void WriteStoredRows(std::wostream& out, const VTagTree& tree, const std::wstring& table, const VColumns& columns)
{
    // For the table "element", the first record's RBKm is read from "ctrfpo.element.0.RBKm".
    // Records are numbered from 0 in the tree.
    const std::wstring prefix = L"ctrfpo." + table + L".";
    // A tree without this key counts as having no records, and the file then consists of its
    // header line.
    const std::int64_t count = tree.GetInt(prefix + L"recCount", 0);
    for (std::int64_t n = 0; n < count; ++n)
    {
        const std::wstring record = prefix + std::to_wstring(n) + L".";
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            const VSdmiColumn& column = columns[i];
            const std::wstring key = record + column.name;
            if (i > 0)
                out << L";";
            // The separator is already written at this point, so a column of the Empty kind adds
            // nothing and still keeps its place in the row.
            switch (column.stored)
            {
            case VStoredKind::Integer:
                out << std::to_wstring(tree.GetInt(key, 0));
                break;
            case VStoredKind::Number:
                out << FormatSdmi(column.format, tree.GetDouble(key, 0));
                break;
            case VStoredKind::Text:
                // Free text goes through SdmiCsvText before it enters the row; the numeric kinds
                // are formatted here and need no such step.
                out << SdmiCsvText(tree.GetString(key, L""));
                break;
            case VStoredKind::Empty:
                break;
            }
        }
        out << L"\n";
    }
}

// A curve of the marking that the curve files carry, numbered from 1 by its place in the marking.
struct VNumberedCurve
{
    std::int64_t number;
    // Refers to the curve inside the data set's curve list and does not copy it, so a selection
    // must not be used after that list changes.
    const VCurve& curve;
};

// The curves of CURVE_MARKS in their order, without those the curve table left out (silently) and those with
// broken marks or with their middle outside the ride's a-priori range (logged).
std::vector<VNumberedCurve> SelectCurves(const VSDMI_Processor& processor)
{
    std::vector<VNumberedCurve> result;
    VDataSet& dataSet = *processor.dataSet;
    const VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
    {
        // The number is taken before any filtering, so curves that are left out leave gaps. With
        // four curves and the second left out, the files carry 1, 3 and 4.
        const auto number = static_cast<std::int64_t>(i + 1);
        const VCurve& curve = curves.GetItem(i);
        // leftOutCurves holds numbers counted from 1, as computed above, not list indexes. This
        // test comes first so that such a curve causes no log entry even if its marks are broken.
        if (processor.leftOutCurves.contains(number))
            continue;
        // A curve that fails here is not tested against the range any more and so gets one message
        // at most. The selection is repeated for element.csv, picket.csv and wearsections.csv, and
        // its messages are repeated with it.
        if (!curve.CheckMarksConsistent(true))
        {
            WriteLog(LogLevelError, L"Кривая №" + std::to_wstring(number) + L" имеет неверный порядок меток");
            continue;
        }
        if (!curve.IsInAprinfoRange(dataSet))
        {
            WriteLog(LogLevelError, L"Кривая №" + std::to_wstring(number) + L" лежит за пределами границ пути");
            continue;
        }
        result.push_back({number, curve});
    }
    return result;
}

// Mark lists and bounds of GetMarkAbsCoord.
constexpr int PLAN = 0;
constexpr int LEVEL = 1;
// The bounds run along the element: entry transition from 0 to 1, circular part from 1 to 2, exit
// transition from 2 to 3.
constexpr int START = 0;
constexpr int CIRCLE_START = 1;
constexpr int CIRCLE_END = 2;
constexpr int END = 3;

// One row of element.csv: element e of a curve, its fields in column order; the values are computed in that
// order, since the curve's caches are shared between them.
class VElementRow
{
public:
    VElementRow(std::wostream& out, VDataSet& dataSet, const VNumberedCurve& numbered, std::int64_t element)
        : out(out), dataSet(dataSet), curve(numbered.curve), e(element), number(numbered.number)
    {
    }

    void Write()
    {
        // The first field has no separator in front of it. Every later field is written through
        // Text or Missing, which put the ';' before the value, so the row ends without one.
        out << number;
        // The nesting gives the order of the columns RB, RE, HB and HE: both plan bounds, then
        // both level bounds, each as a kilometre and a metre.
        for (const int kind : {PLAN, LEVEL})
            for (const int bound : {START, END})
                WayCoord(Coord(kind, bound));
        // The same order for the circular part, filling RCB, RCE, HCB and HCE.
        for (const int kind : {PLAN, LEVEL})
            for (const int bound : {CIRCLE_START, CIRCLE_END})
                WayCoord(Coord(kind, bound));
        // Lengths are differences of absolute coordinates, not of the printed metres, so rounding
        // does not enter. Plan bounds at 1000, 1080, 1400 and 1480 give an RLen of 480.0 and an
        // RCLen of 320.0.
        Number("%.1f", Coord(PLAN, END) - Coord(PLAN, START));
        Number("%.1f", Coord(LEVEL, END) - Coord(LEVEL, START));
        Number("%.1f", Coord(PLAN, CIRCLE_END) - Coord(PLAN, CIRCLE_START));
        Number("%.1f", Coord(LEVEL, CIRCLE_END) - Coord(LEVEL, CIRCLE_START));
        // The angle comes in radians and is written in degrees: 0.5 becomes 28.6.
        Number("%.1f", curve.GetTurnAngle(dataSet, e) * 180.0 / std::numbers::pi);
        Number("%.1f", curve.GetMinRadius(dataSet, e));
        Number("%.1f", curve.GetMeanRadius(dataSet, e));
        Number("%.1f", curve.GetMaxRadius(dataSet, e));
        Number("%.1f", curve.GetRadiusSD(dataSet, e));
        Number("%.1f", curve.GetMinLevel(dataSet, e));
        Number("%.1f", curve.GetMeanLevel(dataSet, e));
        Number("%.1f", curve.GetMaxLevel(dataSet, e));
        Number("%.2f", curve.GetLevelSD(dataSet, e));
        Number("%.1f", curve.GetMinWidth(dataSet, e));
        Number("%.1f", curve.GetMeanWidth(dataSet, e));
        Number("%.1f", curve.GetMaxWidth(dataSet, e));
        Number("%.2f", curve.GetWidthSD(dataSet, e));
        Number("%.1f", curve.GetMinWear(dataSet, e));
        Number("%.1f", curve.GetMeanWear(dataSet, e));
        Number("%.1f", curve.GetMaxWearOnElement(dataSet, e));
        Number("%.2f", curve.GetSKOWear(dataSet, e));
        // When the element's start and the start of its circular part are the same mark, there is
        // no entry transition of its own, and likewise at the exit. The two flags are shared by
        // the level and the curvature ramps.
        const bool hasEntry = Bound(START) != Bound(CIRCLE_START);
        const bool hasExit = Bound(END) != Bound(CIRCLE_END);
        // Transitions are numbered along the curve, so element e lies between transitions e and e
        // + 1. Element 0 has 0 and 1, element 1 has 1 and 2, and the one between them is shared.
        LevelRamp(hasEntry, EntryTransition(), Coord(LEVEL, CIRCLE_START) - Coord(LEVEL, START));
        LevelRamp(hasExit, EntryTransition() + 1, Coord(LEVEL, END) - Coord(LEVEL, CIRCLE_END));
        // The presence flags are the ones used for the level ramps, but the lengths come from the
        // plan marks, so BRlen1 may differ from BHlen1.
        CurvatureRamp(hasEntry, EntryTransition(), Coord(PLAN, CIRCLE_START) - Coord(PLAN, START));
        CurvatureRamp(hasExit, EntryTransition() + 1, Coord(PLAN, END) - Coord(PLAN, CIRCLE_END));
        // Where the series holds no value the positions stay at the element's start.
        double anpPosition = Coord(PLAN, START);
        double psiPosition = anpPosition;
        // This call also sets anpPosition, which is written further down as ACrdKm and ACrdM, so
        // it has to stay ahead of that line. The freight call passes no pointer: the written place
        // is that of the passenger maximum.
        Number("%.1f", curve.GetMaxAnp(dataSet, &anpPosition, PassengerCategory, e));
        Number("%.1f", curve.GetMaxAnp(dataSet, nullptr, FreightCategory, e));
        Number("%.1f", curve.GetMarkAnpDelta(dataSet, PassengerCategory, Bound(START)));
        Number("%.1f", curve.GetMarkAnpDelta(dataSet, FreightCategory, Bound(START)));
        // The two scores take no element and describe the curve as a whole, so they repeat on
        // every row of the same curve.
        Number("%.1f", curve.GetScorePlan(dataSet));
        Number("%.1f", curve.GetScoreLevel(dataSet));
        // Keeps the place of column F, which the repair records leave empty as well.
        Text(L"");
        // Sets psiPosition, so it must precede the two positions that follow it in the row.
        Number("%.1f", curve.GetMaxPsi(dataSet, &psiPosition, PassengerCategory, e));
        WayCoord(anpPosition);
        WayCoord(psiPosition);
        Text(SpeedAreasToText(curve.GetSpeedAreas(dataSet, PassengerCategory, e)));
        Text(SpeedAreasToText(curve.GetSpeedAreas(dataSet, FreightCategory, e)));
        Number("%.1f", curve.GetMinAnpNormMargin(PassengerCategory, e));
        Text(SpeedAreasToText(curve.GetSpeedAreasAnp(dataSet, PassengerCategory, e)));
        Text(SpeedAreasToText(curve.GetSpeedAreasAnp(dataSet, FreightCategory, e)));
        // Ramp and rate-of-change speeds are written for the passenger category alone; unlike Vkr
        // and VkrC, these two columns have no freight counterpart.
        Text(SpeedAreasToText(curve.GetSpeedAreasRamp(dataSet, PassengerCategory, 0, e)));
        Text(SpeedAreasToText(curve.GetSpeedAreasPsi(dataSet, PassengerCategory, e)));
        // Vsp stays empty in the ride's rows, although a repair record supplies it as an integer.
        Text(L"");
        Text(PermittedSpeeds(PassengerCategory));
        Text(PermittedSpeeds(FreightCategory));
        out << L"\n";
    }

private:
    std::size_t Bound(int bound) const { return curve.GetElementBoundIndex(e, bound); }
    double Coord(int kind, int bound) const { return curve.GetMarkAbsCoord(dataSet, kind, bound, e); }
    // The entry transition has the number of the element itself; callers add 1 for the exit.
    std::size_t EntryTransition() const { return static_cast<std::size_t>(e); }

    void Text(const std::wstring& text) { out << L";" << text; }
    void Number(const char* format, double value) { Text(FormatSdmi(format, value)); }
    // The kilometre and the whole metre; a metre that rounds up to the kilometre's end is the next kilometre's
    // start.
    void WayCoord(double absCoord)
    {
        // Used for marks and for the places of maxima. With a kilometre 12 that starts at metre 0
        // and is 1000 long, 999.4 stays "12;999", while 999.7 rounds to 1000, reaches the end and
        // is written as kilometre 13 with that kilometre's starting metre.
        const VAprinfo& aprinfo = dataSet.GetAprinfo();
        VWayCoord way = aprinfo.GetWayCoord(absCoord);
        // The rounding of "%0.0f": to the nearest, halves to even.
        const float metre = std::nearbyint(way.m);
        const VAprinfoKmRecord km = aprinfo.GetKm(way.km);
        // The length is taken by magnitude, so a negative one works too, and a length of 0
        // switches the carry off. The end is counted from start_m, as a kilometre need not begin
        // at metre 0.
        if (km.len != 0 && metre >= km.start_m + std::fabs(km.len))
            way = VWayCoord(way.km + 1, aprinfo.GetKm(way.km + 1).start_m);
        Text(std::to_wstring(way.km));
        Number("%0.0f", way.m);
    }
    // A transition that belongs to the neighbouring element: two empty fields and a zero length.
    void Missing() { out << L";;;0"; }
    // Writes three fields in either case, slope, greatest slope and length, so the columns after
    // it do not move when the transition is absent.
    void LevelRamp(bool present, std::size_t transition, double length)
    {
        if (!present)
            return Missing();
        Number("%.1f", curve.GetLevelRampSlope(dataSet, transition));
        Number("%.1f", curve.GetMaxLevelRampSlope(dataSet, transition));
        Number("%.1f", length);
    }
    // The curvature counterpart of LevelRamp with the same three-field layout. The caller supplies
    // a length measured between plan marks.
    void CurvatureRamp(bool present, std::size_t transition, double length)
    {
        if (!present)
            return Missing();
        Number("%.1f", curve.GetCurvRampSlope(dataSet, transition));
        Number("%.1f", curve.GetMaxCurvRampSlope(dataSet, transition));
        Number("%.1f", length);
    }
    // The lowest of the speeds by acceleration, ramp and its rate of change; a failed merge is logged and leaves the
    // field empty.
    std::wstring PermittedSpeeds(VSpeedCategory category) const
    {
        // Caught here so that a curve whose speeds cannot be merged loses one field. Passed on,
        // the exception would end the whole file and keep it from being staged.
        try
        {
            return SpeedAreasToText(GetCurveSpeedAreas(dataSet, curve, category, e));
        }
        catch (const VException& error)
        {
            WriteLog(LogLevelError, error.GetFullText());
            return L"";
        }
    }

    // The output, the data set and the curve are borrowed; a row object is meant to be created,
    // written once and dropped within one statement.
    std::wostream& out;
    VDataSet& dataSet;
    const VCurve& curve;
    // Counted from 0 within the curve, unlike the curve number, which counts from 1.
    const std::int64_t e;
    const std::int64_t number;
};

// The rail names by the curve's direction: the bearing thread first.
std::pair<std::wstring, std::wstring> ThreadNames(const VCurve& curve)
{
    // A negative side makes the right rail the bearing one. Zero is not treated separately and
    // takes the same branch as a positive side.
    if (curve.GetSide() < 0)
        return {L"Правая", L"Левая"};
    return {L"Левая", L"Правая"};
}

void WriteWearStretches(std::wostream& out, VDataSet& dataSet, const VNumberedCurve& numbered, std::int32_t code,
                        const std::wstring& thread)
{
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    // A curve without stretches for this wear parameter adds no rows and no log entry.
    for (const VExtWearStretch& stretch : numbered.curve.GetExtWearStats(dataSet, code, true))
    {
        const VWayCoord start = aprinfo.GetWayCoord(stretch.start);
        const VWayCoord end = aprinfo.GetWayCoord(stretch.end);
        // The fields follow WearSectionColumns. The length is taken from the absolute coordinates
        // before rounding: 1500.2 to 1512.9 gives "12.7", whatever the printed metres suggest.
        out << numbered.number << L";" << start.km << L";" << FormatSdmi("%0.0f", start.m) << L";" << end.km << L";"
            << FormatSdmi("%0.0f", end.m) << L";" << FormatSdmi("%.1f", stretch.end - stretch.start) << L";"
            << FormatSdmi("%0.0f", stretch.maxWear) << L";" << FormatSdmi("%0.0f", stretch.threshold) << L";" << thread
            << L"\n";
    }
}

// Hands out the tree held by the data set without copying it; the repair variants of the writers
// read from it.
const VTagTree& RepairTree(const VSDMI_Processor& processor)
{
    return processor.dataSet->GetRepairEstimation().tree;
}

} // namespace

// One row is written per element of each selected curve, so a curve made of three radii gives
// three rows with the same id.
void VSDMI_Processor::WriteElementCsv()
{
    WriteStagedFile(*this, ELEMENT_FILE, L"element.csv",
                    [this](VSDMI_CSV& out)
                    {
                        for (const VNumberedCurve& curve : SelectCurves(*this))
                            for (std::size_t e = 0; e < curve.curve.GetRadiusCount(); ++e)
                                VElementRow(out, *dataSet, curve, static_cast<std::int64_t>(e)).Write();
                    });
}

// Writes under the same file name as WriteElementCsv, but reads finished values from the repair
// tree, so neither the curve marking nor SelectCurves takes part.
void VSDMI_Processor::WriteElementCsvFpo()
{
    WriteStagedFile(*this, ELEMENT_FILE, L"element.csv (ФПО)",
                    [this](VSDMI_CSV& out) { WriteStoredRows(out, RepairTree(*this), L"element", ElementColumns()); });
}

void VSDMI_Processor::WritePickets()
{
    WriteStagedFile(*this, PICKET_FILE, L"picket.csv",
                    [this](VSDMI_CSV& out)
                    {
                        for (const VNumberedCurve& numbered : SelectCurves(*this))
                        {
                            const VCurve& curve = numbered.curve;
                            // Both deltas are taken at mark 1 and computed once per curve, so they
                            // repeat on each of its picket rows. WriteElementCsv takes its deltas
                            // at the start mark of the element instead.
                            const double passenger = curve.GetMarkAnpDelta(*dataSet, PassengerCategory, 1);
                            const double freight = curve.GetMarkAnpDelta(*dataSet, FreightCategory, 1);
                            // The field order has to agree with PicketColumns. Pickets of a curve
                            // share its id and are told apart by kilometre and picket number.
                            for (const VCurvePicketWear& p : curve.GetPicketWearStats(*dataSet))
                                out << numbered.number << L";" << p.picket.km << L";" << p.picket.pk << L";"
                                    << FormatSdmi("%0.0f", p.loaded.mean) << L";" << FormatSdmi("%0.0f", p.loaded.max)
                                    << L";" << FormatSdmi("%.1f", p.widthMean) << L";" << FormatSdmi("%.1f", p.widthMax)
                                    << L";" << FormatSdmi("%.2f", passenger) << L";" << FormatSdmi("%.2f", freight)
                                    << L";" << p.wearSpeeds.GetSpeed(PassengerCategory).GetValue() << L";"
                                    << p.wearSpeeds.GetSpeed(FreightCategory).GetValue() << L"\n";
                        }
                    });
}

// Uses the column table for reading as well as for the header, so the number formats are those of
// the table and not the ones in WritePickets.
void VSDMI_Processor::WritePicketsFpo()
{
    WriteStagedFile(*this, PICKET_FILE, L"picket.csv (ФПО)",
                    [this](VSDMI_CSV& out) { WriteStoredRows(out, RepairTree(*this), L"picket", PicketColumns()); });
}

void VSDMI_Processor::WriteWearSections()
{
    WriteStagedFile(*this, WEAR_SECTION_FILE, L"wearsections.csv",
                    [this](VSDMI_CSV& out)
                    {
                        for (const VNumberedCurve& numbered : SelectCurves(*this))
                        {
                            // The names are worked out per curve, because the bearing rail changes
                            // sides with the direction of the curve.
                            const auto [bearing, other] = ThreadNames(numbered.curve);
                            // The order of the pair matters: the first name goes with PRM_UNI_WEAR
                            // and the second with PRM_UNI_WEAR_UNLOADED. Swapping them would
                            // attribute each rail's wear to the other one.
                            WriteWearStretches(out, *dataSet, numbered, PRM_UNI_WEAR, bearing);
                            WriteWearStretches(out, *dataSet, numbered, PRM_UNI_WEAR_UNLOADED, other);
                        }
                    });
}

void VSDMI_Processor::WriteWearSectionsFpo()
{
    // The detail text is spelled as the receiving side knows it.
    WriteStagedFile(*this, WEAR_SECTION_FILE, L"wearsecions.csv (ФПО)",
                    [this](VSDMI_CSV& out)
                    { WriteStoredRows(out, RepairTree(*this), L"wearsections", WearSectionColumns()); });
}
