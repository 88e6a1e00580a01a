// curvestable.csv of the curve parts: one row per curve of the ride's curve marking with the card picture of the
// curve, or, after repair works, one row per curve record of the repair estimate.

#include "uilib/sdmi/VSDMI_Processor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/types/VPicture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/elements/VCurveCard.h"
#include "uilib/sdmi/VSDMI_CSV.h"

namespace
{

const std::wstring CURVE_TABLE = L"curvestable.csv";
// The curve records of the repair estimate: "ctrfpo.curvestable.<record>.<field>".
const std::wstring REPAIR_RECORDS = L"ctrfpo.curvestable";

using VCells = std::vector<std::wstring>;

struct VColumn
{
    const wchar_t* name;
    const wchar_t* description;
};

// The columns of the curve table in the order of its header, each with what info.xml says of it (the table of
// the ride's own curves declares image without a description).
constexpr VColumn COLUMNS[] = {
    {L"Direction", L"Направление"},
    {L"Way", L"Путь"},
    {L"id", L"Номер кривой"},
    {L"image", L"Ссылка на графическое изображение карточки кривой"},
    {L"Rix", L"Ориентация кривой"},
    {L"km_beg", L"Начало кривой, км"},
    {L"m_beg", L"Начало кривой, м"},
    {L"km_end", L"Конец кривой, км"},
    {L"m_end", L"Конец кривой, м"},
    {L"Rmin", L"Радиус мин."},
    {L"Rmax", L"Радиус макс."},
    {L"Ravg", L"Радиус ср."},
    {L"NUCHK", L"Начало кривой по уровню, км"},
    {L"NUCHM", L"Начало кривой по уровню, м"},
    {L"KUCHK", L"Конец кривой по уровню, км"},
    {L"KUCHM", L"Конец кривой по уровню, м"},
    {L"Hmin", L"Уровень мин."},
    {L"Hmax", L"Уровень макс."},
    {L"Havg", L"Уровень ср."},
    {L"otv1_len", L"Отвод 1 длина"},
    {L"otv1_max", L"Отвод 1 макс."},
    {L"otv1_avg", L"Отвод 1 ср."},
    {L"otv2_len", L"Отвод 2 длина"},
    {L"otv2_max", L"Отвод 2 макс."},
    {L"otv2_avg", L"Отвод 2 ср."},
    {L"izn_max", L"Износ макс."},
    {L"izn_s", L"Износ ср."},
    {L"LIz6", L"Износ 6 мм"},
    {L"LIz10", L"Износ 10 мм"},
    {L"LIz15", L"Износ 15 мм"},
    {L"sh_k_min", L"Ширина колеи мин."},
    {L"sh_k_max", L"Ширина колеи макс."},
    {L"sh_k_s", L"Ширина колеи ср."},
    {L"anp_pass", L"Анп пасс."},
    {L"anp_gruz", L"Анп груз."},
    {L"anpp_avg", L"Анп пасс. ср."},
    {L"anpc_avg", L"Анп груз. ср."},
    {L"danp_pass", L"ДАнп пасс."},
    {L"danp_gruz", L"ДАнп груз."},
    {L"Psi", L"Psi"},
    {L"Panp", L"Pанп"},
    {L"Ppl", L"Pпл"},
    {L"Plev", L"Pур"},
    {L"Sanp", L"Степень Pанп"},
    {L"Spl", L"Степень Pпл"},
    {L"Slev", L"Степень Pур"},
    {L"VkrPass", L"Скорость Vкр пасс."},
    {L"VkrCargo", L"Скорость Vкр груз."},
    {L"Vpr", L"Скорость Vпр"},
    {L"Viz", L"Скорость Vиз"},
    {L"VAP", L"V+03"},
    {L"VAM", L"V-03"},
    {L"ElemCnt", L"Кол. элем. кривых"},
    {L"Date", L"Дата поездки"},
    {L"izn_max_unload", L"Износ макс. нн"},
    {L"izn_s_unload", L"Износ ср. нн"},
    {L"izn_min", L""},
    {L"izn_min_unload", L""},
    {L"Vdp", L""},
    {L"Vdpc", L""},
    {L"Pint", L""},
    {L"Pdlt", L""},
    {L"Sdlt", L""},
    {L"Vpz_pass", L""},
    {L"Vpz_gruz", L""},
    {L"HasAdj", L""},
    {L"LIz0", L""},
    {L"file", L""},
    {L"DataType", L""},
};

static_assert(std::size(COLUMNS) == 69);

std::wstring Describe(const std::wstring& name)
{
    const auto found =
        std::find_if(std::begin(COLUMNS), std::end(COLUMNS), [&](const VColumn& c) { return name == c.name; });
    return found == std::end(COLUMNS) ? std::wstring() : found->description;
}

// How a column of the after-repair table is read from its record and written.
enum class VRepairField
{
    Text,
    Integer,
    Whole,       // a double, "%0.0f"
    OneDecimal,  // a double, "%.1f"
    TwoDecimals, // a double, "%.2f"
    Picture,
    RideDate, // not read: the ride's own date
    Empty,    // not read
};

struct VRepairColumn
{
    const wchar_t* name;
    const wchar_t* key;
    VRepairField field;
};

// The after-repair table in the order of its header: from Pint on it differs from the curve table. Every field key
// is the column's name but the way's.
constexpr VRepairColumn REPAIR_COLUMNS[] = {
    {L"Direction", L"Direction", VRepairField::Text},
    {L"Way", L"way", VRepairField::Text},
    {L"id", L"id", VRepairField::Integer},
    {L"image", L"image", VRepairField::Picture},
    {L"Rix", L"Rix", VRepairField::Text},
    {L"km_beg", L"km_beg", VRepairField::Integer},
    {L"m_beg", L"m_beg", VRepairField::Whole},
    {L"km_end", L"km_end", VRepairField::Integer},
    {L"m_end", L"m_end", VRepairField::Whole},
    {L"Rmin", L"Rmin", VRepairField::OneDecimal},
    {L"Rmax", L"Rmax", VRepairField::OneDecimal},
    {L"Ravg", L"Ravg", VRepairField::OneDecimal},
    {L"NUCHK", L"NUCHK", VRepairField::Integer},
    {L"NUCHM", L"NUCHM", VRepairField::Whole},
    {L"KUCHK", L"KUCHK", VRepairField::Integer},
    {L"KUCHM", L"KUCHM", VRepairField::Whole},
    {L"Hmin", L"Hmin", VRepairField::OneDecimal},
    {L"Hmax", L"Hmax", VRepairField::OneDecimal},
    {L"Havg", L"Havg", VRepairField::OneDecimal},
    {L"otv1_len", L"otv1_len", VRepairField::OneDecimal},
    {L"otv1_max", L"otv1_max", VRepairField::OneDecimal},
    {L"otv1_avg", L"otv1_avg", VRepairField::OneDecimal},
    {L"otv2_len", L"otv2_len", VRepairField::OneDecimal},
    {L"otv2_max", L"otv2_max", VRepairField::OneDecimal},
    {L"otv2_avg", L"otv2_avg", VRepairField::OneDecimal},
    {L"izn_max", L"izn_max", VRepairField::OneDecimal},
    {L"izn_s", L"izn_s", VRepairField::OneDecimal},
    {L"LIz6", L"LIz6", VRepairField::OneDecimal},
    {L"LIz10", L"LIz10", VRepairField::OneDecimal},
    {L"LIz15", L"LIz15", VRepairField::OneDecimal},
    {L"sh_k_min", L"sh_k_min", VRepairField::OneDecimal},
    {L"sh_k_max", L"sh_k_max", VRepairField::OneDecimal},
    {L"sh_k_s", L"sh_k_s", VRepairField::OneDecimal},
    {L"anp_pass", L"anp_pass", VRepairField::TwoDecimals},
    {L"anp_gruz", L"anp_gruz", VRepairField::TwoDecimals},
    {L"anpp_avg", L"anpp_avg", VRepairField::TwoDecimals},
    {L"anpc_avg", L"anpc_avg", VRepairField::TwoDecimals},
    {L"danp_pass", L"danp_pass", VRepairField::TwoDecimals},
    {L"danp_gruz", L"danp_gruz", VRepairField::TwoDecimals},
    {L"Psi", L"Psi", VRepairField::TwoDecimals},
    {L"Pint", L"Pint", VRepairField::OneDecimal},
    {L"Panp", L"Panp", VRepairField::TwoDecimals},
    {L"Pdlt", L"Pdlt", VRepairField::OneDecimal},
    {L"Ppl", L"Ppl", VRepairField::OneDecimal},
    {L"Plev", L"Plev", VRepairField::OneDecimal},
    {L"Sanp", L"Sanp", VRepairField::Integer},
    {L"Sdlt", L"Sdlt", VRepairField::Integer},
    {L"Spl", L"Spl", VRepairField::Integer},
    {L"Slev", L"Slev", VRepairField::Integer},
    {L"Vpz_pass", L"Vpz_pass", VRepairField::Integer},
    {L"Vpz_gruz", L"Vpz_gruz", VRepairField::Integer},
    {L"VkrPass", L"VkrPass", VRepairField::Integer},
    {L"VkrCargo", L"VkrCargo", VRepairField::Integer},
    {L"Vpr", L"Vpr", VRepairField::Integer},
    {L"Viz", L"Viz", VRepairField::Integer},
    {L"VAP", L"VAP", VRepairField::Integer},
    {L"VAM", L"VAM", VRepairField::Integer},
    {L"ElemCnt", L"ElemCnt", VRepairField::Integer},
    {L"Date", L"", VRepairField::RideDate},
    {L"izn_max_unload", L"izn_max_unload", VRepairField::OneDecimal},
    {L"izn_s_unload", L"izn_s_unload", VRepairField::OneDecimal},
    {L"izn_min", L"izn_min", VRepairField::OneDecimal},
    {L"izn_min_unload", L"izn_min_unload", VRepairField::OneDecimal},
    {L"Vdp", L"Vdp", VRepairField::Integer},
    {L"Vdpc", L"Vdpc", VRepairField::Integer},
    // The repair program stores an integer flag here; read as text it stays empty, as the receiving side has it.
    {L"HasAdj", L"HasAdj", VRepairField::Text},
    {L"LIz0", L"LIz0", VRepairField::OneDecimal},
    {L"file", L"", VRepairField::Empty},
    {L"DataType", L"", VRepairField::Empty},
};
static_assert(std::size(REPAIR_COLUMNS) == 69);

void WriteLine(VSDMI_CSV& out, const VCells& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i)
        out << cells[i] << (i + 1 < cells.size() ? L";" : L"\n");
}

std::wstring OneDecimal(double value)
{
    return FormatSdmi("%.1f", value);
}

std::wstring Whole(double value)
{
    return FormatSdmi("%0.0f", value);
}

std::wstring PictureName(std::uint64_t position)
{
    return L"curve_" + std::to_wstring(position) + L".jpg";
}

// The name when the processor staged the picture under it; empty when the picture did not decode or save, so that
// no row names a file the packet lacks.
std::wstring StagePicture(VSDMI_Processor& processor, const VPicture& picture, const std::wstring& name)
{
    const std::size_t staged = processor.stagedFiles.size();
    processor.SavePicture(picture, name);
    return processor.stagedFiles.size() > staged ? name : std::wstring();
}

// The card of the curve at the position of the curve marking, drawn at the developer size and staged as a JPEG
// picture; the picture's name, or empty when there is none.
std::wstring StageCurveCard(VSDMI_Processor& processor, std::uint64_t position)
{
    try
    {
        VCurveCard card(processor.dataSet, PRM_CURVE_MARKS, true, position);
        card.Draw(CURVE_CARD_WIDTH::Instance().GetValue(), CURVE_CARD_HEIGHT::Instance().GetValue());
        std::ostringstream png;
        card.RenderPNG(png);
        const std::string bytes = std::move(png).str();
        if (bytes.empty())
            return {};
        VPicture picture;
        picture.index = static_cast<std::int32_t>(position);
        picture.type = 6;
        picture.time = VDateTime::Now();
        picture.data.assign(bytes.begin(), bytes.end());
        picture.comment = L"image/png";
        return StagePicture(processor, picture, PictureName(position));
    }
    catch (...)
    {
        // A card that cannot be drawn leaves the row without a picture; the table goes on.
        VLogStream(LogLevelError) << L"Отсутствует графическое изображение карточки кривой №"
                                  << std::to_wstring(position);
        return {};
    }
}

std::wstring OrientationText(int side)
{
    if (side < 0)
        return L"левая";
    return side > 0 ? L"правая" : L"не определено";
}

// The speeds of the category over the curve's outer range, area by area the lowest of Vкр, Vпр and Vиз; empty
// when the three lists do not pair.
std::wstring PermittedSpeedText(VDataSet& data, const VCurve& curve, VSpeedCategory category)
{
    try
    {
        return SpeedAreasToText(GetCurveSpeedAreas(data, curve, category, -1));
    }
    catch (const VException& e)
    {
        VLogStream(LogLevelError) << e.GetFullText();
        return {};
    }
}

// The speed of the first established-speed area of the curve; -1, the column's value for none, when the curve
// has no area of the category.
std::wstring FirstAreaSpeedText(const VCurveSpeedAreas& areas)
{
    return std::to_wstring(areas.empty() ? -1 : areas.front().speed);
}

// "да" when the outer range of the curve before or after it in the list lies within 15 m of its own.
std::wstring NeighbourText(VDataSet& data, const VCurveList& curves, std::uint64_t position)
{
    constexpr double NEAR = 15; // m
    constexpr double FAR = 100; // m
    const VCurve& curve = curves.GetItem(position);
    double distance = FAR;
    if (position > 0)
        distance = std::min(distance, std::fabs(curve.GetMarkAbsCoord(data, 2, 0, -1) -
                                                curves.GetItem(position - 1).GetMarkAbsCoord(data, 2, 3, -1)));
    if (position + 1 < curves.GetCount())
        distance = std::min(distance, std::fabs(curve.GetMarkAbsCoord(data, 2, 3, -1) -
                                                curves.GetItem(position + 1).GetMarkAbsCoord(data, 2, 0, -1)));
    return distance <= NEAR ? L"да" : L"нет";
}

// The 69 fields of the row of a curve that passed the checks, in header order. The card is drawn and staged here.
VCells CurveCells(VSDMI_Processor& processor, const VCurveList& curves, std::uint64_t position,
                  const std::wstring& date)
{
    VDataSet& data = *processor.dataSet;
    const VCurve& curve = curves.GetItem(position);
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::size_t last = curve.GetLevelMarks().size() - 1;
    const std::size_t lastRamp = curve.GetRadiusCount();
    const auto levelMarkCoord = [&](std::size_t k) { return coords.GetItem(curve.GetLevelMark(k).index); };
    const VWayCoord start = aprinfo.GetWayCoord(curve.GetMarkAbsCoord(data, 0, 0, -1));
    const VWayCoord end = aprinfo.GetWayCoord(curve.GetMarkAbsCoord(data, 0, 3, -1));
    const VWayCoord levelStart = aprinfo.GetWayCoord(curve.GetMarkAbsCoord(data, 1, 0, -1));
    const VWayCoord levelEnd = aprinfo.GetWayCoord(curve.GetMarkAbsCoord(data, 1, 3, -1));
    // The braces run their fields in order: the card is staged before any later picture.
    return {
        SdmiCsvText(data.GetDirectionCodeText()),
        SdmiCsvText(data.GetWayName()),
        std::to_wstring(position + 1),
        StageCurveCard(processor, position),
        OrientationText(curve.GetSide()),
        std::to_wstring(start.km),
        Whole(start.m),
        std::to_wstring(end.km),
        Whole(end.m),
        OneDecimal(curve.GetMinRadius(data, -1)),
        OneDecimal(curve.GetMaxRadius(data, -1)),
        OneDecimal(curve.GetMeanRadius(data, -1)),
        std::to_wstring(levelStart.km),
        Whole(levelStart.m),
        std::to_wstring(levelEnd.km),
        Whole(levelEnd.m),
        OneDecimal(curve.GetMinLevel(data, -1)),
        OneDecimal(curve.GetMaxLevel(data, -1)),
        OneDecimal(curve.GetMeanLevel(data, -1)),
        OneDecimal(levelMarkCoord(1) - levelMarkCoord(0)),
        OneDecimal(curve.GetMaxLevelRampSlope(data, 0)),
        OneDecimal(curve.GetLevelRampSlope(data, 0)),
        OneDecimal(levelMarkCoord(last) - levelMarkCoord(last - 1)),
        OneDecimal(curve.GetMaxLevelRampSlope(data, lastRamp)),
        OneDecimal(curve.GetLevelRampSlope(data, lastRamp)),
        OneDecimal(curve.GetMaxWearOnElement(data, -1)),
        OneDecimal(curve.GetMeanWear(data, -1)),
        OneDecimal(curve.GetWearLenAbove(data, 6, -1)),
        OneDecimal(curve.GetWearLenAbove(data, 10, -1)),
        OneDecimal(curve.GetWearLenAbove(data, 15, -1)),
        OneDecimal(curve.GetMinWidth(data, -1)),
        OneDecimal(curve.GetMaxWidth(data, -1)),
        OneDecimal(curve.GetMeanWidth(data, -1)),
        OneDecimal(curve.GetMaxAnp(data, nullptr, PassengerCategory, -1)),
        OneDecimal(curve.GetMaxAnp(data, nullptr, FreightCategory, -1)),
        OneDecimal(curve.GetMeanAnp(data, PassengerCategory, -1)),
        OneDecimal(curve.GetMeanAnp(data, FreightCategory, -1)),
        OneDecimal(curve.GetMarkAnpDelta(data, PassengerCategory, 0)),
        OneDecimal(curve.GetMarkAnpDelta(data, FreightCategory, 0)),
        OneDecimal(curve.GetMaxPsi(data, nullptr, PassengerCategory, -1)),
        OneDecimal(curve.GetScoreAnp(data)),
        OneDecimal(curve.GetScorePlan(data)),
        OneDecimal(curve.GetScoreLevel(data)),
        std::to_wstring(curve.GetDegreeAnp(data)),
        std::to_wstring(curve.GetDegreePlan(data)),
        std::to_wstring(curve.GetDegreeLevel(data)),
        SpeedAreasToText(curve.GetSpeedAreasAnp(data, PassengerCategory, -1)),
        SpeedAreasToText(curve.GetSpeedAreasAnp(data, FreightCategory, -1)),
        SpeedAreasToText(curve.GetSpeedAreasRamp(data, PassengerCategory, 0, -1)),
        SpeedAreasToText(curve.GetSpeedAreasPsi(data, PassengerCategory, -1)),
        std::to_wstring(curve.GetMaxSpeedByLevel(data, -1)),
        std::to_wstring(curve.GetMinSpeedByLevel(data, -1)),
        std::to_wstring(curve.GetRadiusCount()),
        date,
        OneDecimal(curve.GetMaxWearUnloaded(data, -1)),
        OneDecimal(curve.GetMeanWearUnloaded(data, -1)),
        OneDecimal(curve.GetMinWear(data, -1)),
        OneDecimal(curve.GetMinWearUnloaded(data, -1)),
        PermittedSpeedText(data, curve, PassengerCategory),
        PermittedSpeedText(data, curve, FreightCategory),
        OneDecimal(curve.GetEstimate(data)),
        OneDecimal(curve.GetScoreCoord(data)),
        std::to_wstring(curve.GetDegreeCoord(data)),
        FirstAreaSpeedText(curve.GetSpeedAreas(data, PassengerCategory, -1)),
        FirstAreaSpeedText(curve.GetSpeedAreas(data, FreightCategory, -1)),
        NeighbourText(data, curves, position),
        OneDecimal(curve.GetUnloadedWearLength(data, 1, -1)),
        L"",
        L"",
    };
}

VCells Header()
{
    VCells names;
    for (const VColumn& column : COLUMNS)
        names.emplace_back(column.name);
    return names;
}

VCells RepairHeader()
{
    VCells names;
    for (const VRepairColumn& column : REPAIR_COLUMNS)
        names.emplace_back(column.name);
    return names;
}

// The picture of the record, staged as curve_<record>.jpg; empty, with a log line, for a record without one.
std::wstring StageRepairPicture(VSDMI_Processor& processor, const VPicture& picture, std::uint64_t record)
{
    if (picture.data.empty())
    {
        VLogStream(LogLevelError) << L"Отсутствует графическое изображение карточки кривой ФПО №"
                                  << std::to_wstring(record);
        return {};
    }
    return StagePicture(processor, picture, PictureName(record));
}

std::wstring RepairCell(VSDMI_Processor& processor, const VTagTree& tree, std::uint64_t record,
                        const VRepairColumn& column, const std::wstring& date)
{
    const std::wstring key = MakeIndexedKey(REPAIR_RECORDS, record, column.key);
    switch (column.field)
    {
    case VRepairField::Text:
        return SdmiCsvText(tree.GetString(key, L""));
    case VRepairField::Integer:
        return std::to_wstring(tree.GetInt(key, 0));
    case VRepairField::Whole:
        return Whole(tree.GetDouble(key, 0));
    case VRepairField::OneDecimal:
        return OneDecimal(tree.GetDouble(key, 0));
    case VRepairField::TwoDecimals:
        return FormatSdmi("%.2f", tree.GetDouble(key, 0));
    case VRepairField::Picture:
        return StageRepairPicture(processor, tree.GetPicture(key), record);
    case VRepairField::RideDate:
        return date;
    case VRepairField::Empty:
        break;
    }
    return {};
}

} // namespace

void VSDMI_Processor::WriteCurveTable()
{
    VSDMI_CSV out(stagingFolder + CURVE_TABLE);
    CheckSdmiFileCreated(out, CURVE_TABLE);
    WriteLine(out, Header());
    const VCurveList& curves = dataSet->GetCurveList(PRM_CURVE_MARKS);
    const std::wstring date = dataSet->GetRideDate().FormatDotDate();
    for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
    {
        const VCurve& curve = curves.GetItem(i);
        const auto number = static_cast<std::int64_t>(i + 1);
        // A curve on an exit to a side track leaves every file of the part, silently.
        if (TouchesSideway(curve.GetMarkAbsCoord(*dataSet, 0, 0, -1), curve.GetMarkAbsCoord(*dataSet, 0, 3, -1)) ||
            curve.IsOnSideway(*dataSet, dataSet->GetSidewayList()))
        {
            leftOutCurves.insert(number);
            continue;
        }
        if (!curve.CheckMarksConsistent(true))
        {
            VLogStream(LogLevelError) << L"Кривая №" << std::to_wstring(number) << L" имеет неверный порядок меток";
            continue;
        }
        if (!curve.IsInAprinfoRange(*dataSet))
        {
            VLogStream(LogLevelError) << L"Кривая №" << std::to_wstring(number) << L" лежит за пределами границ пути";
            continue;
        }
        WriteLine(out, CurveCells(*this, curves, i, date));
    }
    out.close();
    stagedFiles.push_back(CURVE_TABLE);

    // The picture column is declared after file, and without a description.
    context.AddFile(CURVE_TABLE, L"Информация о кривой", L"curvestable");
    for (const VColumn& column : COLUMNS)
        if (std::wstring(column.name) != L"image" && std::wstring(column.name) != L"DataType")
            context.AddColumn(column.name, column.description);
    context.AddColumn(L"image");
    context.AddColumn(L"DataType");
}

void VSDMI_Processor::WriteCurveTableFpo()
{
    VSDMI_CSV out(stagingFolder + CURVE_TABLE);
    CheckSdmiFileCreated(out, CURVE_TABLE + L" (ФПО)");
    WriteLine(out, RepairHeader());
    const VTagTree& tree = dataSet->GetRepairEstimation().tree;
    const std::wstring date = dataSet->GetRideDate().FormatDotDate();
    // Every stored record is a row, in record order, as the repair program computed it.
    const std::int64_t count = tree.GetInt(REPAIR_RECORDS + L".recCount", 0);
    for (std::int64_t i = 0; i < count; ++i)
    {
        VCells cells;
        for (const VRepairColumn& column : REPAIR_COLUMNS)
            cells.push_back(RepairCell(*this, tree, static_cast<std::uint64_t>(i), column, date));
        WriteLine(out, cells);
    }
    out.close();
    stagedFiles.push_back(CURVE_TABLE);

    context.AddFile(CURVE_TABLE, L"Информация о кривой", L"curvestable");
    for (const VRepairColumn& column : REPAIR_COLUMNS)
        context.AddColumn(column.name, Describe(column.name));
}
