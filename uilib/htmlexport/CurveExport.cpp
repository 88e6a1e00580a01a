/*
 * Builds one HTML statement about the curves of a ride and saves it. The selector is looked up in
 * a constant table of kinds, and the row found there decides which list is loaded, which
 * parameters must be present, which option lines stand in the header and what writes the table.
 * The export then runs in a fixed order: ride, coordinates, curve list, passport, parameters, page
 * head, table, load messages, footer, save. The page object carries the loaded data, the output
 * stream and the result, so a step that fails ends the export by returning that result. Tables
 * walked curve by curve go through one shared loop, which numbers the curves and leaves out those
 * it cannot show.
 */
#include "uilib/htmlexport/CurveExport.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <set>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/htmlexport/CurveExportFrame.h"
#include "uilib/htmlexport/CurveTables.h"
#include "uilib/htmlexport/CurveWearTables.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The option lines of the header paragraph, in the order they are written.
enum VOptionLine : unsigned
{
    // The values are separate bits, so a kind joins its lines with a bitwise or. The order on the
    // page comes from the order of the tests in WriteOptionLines, not from these values.
    LINE_INSTRUCTION = 1,
    LINE_WEAR_SOURCE = 2,
    LINE_WEAR_ESTIMATE = 4,
    LINE_EXT_WEAR_THRESHOLD = 8,
    LINE_WIDTH_SOURCE = 16,
    LINE_EXPERIMENTAL_ANP = 32,
};

// One kind of curve statement. A kind writes either a table walked curve by curve or a table of its own.
struct VCurveKind
{
    // Matched by value in FindCurveKind, so the position of a kind in the table has no meaning,
    // but the number must be unique because the first match wins.
    int selector = 0;
    const wchar_t* title = L"";
    // The list whose load decides the statement and whose load messages close the page, and the list it walks.
    std::int32_t loadedList = PRM_CURVE_MARKS;
    // Differs from loadedList only for selector 12, which loads the model curves and hands the
    // marking to its table writer.
    std::int32_t curveList = PRM_CURVE_MARKS;
    // The parameters the table cannot do without; 0 for none.
    std::array<std::int32_t, 2> required{};
    // An or of VOptionLine bits; 0 adds no option line to the header.
    unsigned lines = 0;
    const VCurveTable* table = nullptr;
    // Each kind sets exactly one of table and writeTable. The export tests writeTable first and
    // otherwise dereferences table, so a new kind with neither would dereference null.
    void (*writeTable)(VCurvePage& page) = nullptr;
};

const std::vector<VCurveKind>& CurveKinds()
{
    // Built on the first call and never changed afterwards, so the pointers that FindCurveKind
    // returns into it stay valid.
    static const std::vector<VCurveKind> kinds{
        {0,
         L"Кривые",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {},
         LINE_INSTRUCTION | LINE_WEAR_SOURCE | LINE_WIDTH_SOURCE | LINE_EXPERIMENTAL_ANP,
         &CURVE_TABLE},
        {1,
         L"Кривые на станционных путях",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {},
         LINE_INSTRUCTION | LINE_WEAR_SOURCE | LINE_WIDTH_SOURCE,
         &CURVE_TABLE},
        {2,
         L"Попикетный износ на кривых",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {PRM_UNI_WEAR, PRM_UNI_WEAR_UNLOADED},
         LINE_WEAR_SOURCE | LINE_WEAR_ESTIMATE | LINE_WIDTH_SOURCE,
         &PICKET_WEAR_TABLE},
        {3,
         L"Позвеньевой износ на кривых",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {PRM_UNI_WEAR, PRM_UNI_WEAR_UNLOADED},
         LINE_WEAR_SOURCE | LINE_WIDTH_SOURCE,
         &LINK_WEAR_TABLE},
        {4, L"Участки ФПО на кривых", PRM_CURVE_MARKS, PRM_CURVE_MARKS, {}, LINE_INSTRUCTION, &FPO_TABLE},
        {5,
         L"Распределение износа на кривых",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {PRM_UNI_WEAR, PRM_UNI_WEAR_UNLOADED},
         LINE_WEAR_SOURCE,
         &WEAR_DISTRIBUTION_TABLE},
        {6,
         L"Участки износа, превышающие порог",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {},
         LINE_WEAR_SOURCE,
         &WEAR_THRESHOLD_TABLE},
        {7,
         L"Участки износа нерабочей грани упорной нити, превышающие порог",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT},
         LINE_EXT_WEAR_THRESHOLD,
         &OUTER_WEAR_TABLE},
        {8, L"Модельные кривые", PRM_MODEL_CURVES, PRM_MODEL_CURVES, {}, 0, &MODEL_CURVE_TABLE},
        {9, L"Сопряжение кривых", PRM_CURVE_MARKS, PRM_CURVE_MARKS, {}, 0, nullptr, WriteCurveJunctionTable},
        {10, L"Метки кривых", PRM_CURVE_MARKS, PRM_CURVE_MARKS, {}, 0, &CURVE_MARKS_TABLE},
        {11, L"Метки модельных кривых", PRM_MODEL_CURVES, PRM_MODEL_CURVES, {}, 0, &CURVE_MARKS_TABLE},
        {12, L"Прямые", PRM_MODEL_CURVES, PRM_CURVE_MARKS, {}, 0, nullptr, WriteStraightTable},
        {13,
         L"Участки износа с превышением порогов 5/12/15/20 мм",
         PRM_CURVE_MARKS,
         PRM_CURVE_MARKS,
         {},
         LINE_WEAR_SOURCE,
         &WEAR_RANGE_TABLE},
        {14, L"Пикеты с ограничением скорости", PRM_CURVE_MARKS, PRM_CURVE_MARKS, {}, 0, &PICKET_SPEED_LIMIT_TABLE},
    };
    return kinds;
}

const VCurveKind* FindCurveKind(int selector)
{
    for (const VCurveKind& kind : CurveKinds())
        if (kind.selector == selector)
            return &kind;
    // An unknown selector gives null, which the caller must test before it opens anything.
    return nullptr;
}

std::wstring ProgressTitle(int selector)
{
    // Only selectors 8 and 12 have their own window title. The model curve marks, selector 11,
    // also take the general one.
    if (selector == 8)
        return L"Экспорт модельных кривых в таблицу HTML";
    if (selector == 12)
        return L"Экспорт прямых в таблицу HTML";
    return L"Экспорт кривых в таблицу HTML";
}

// A list with a curve of broken marks still loads: the curve is left out with a line in its load messages.
bool LoadCurveList(VHtmlExport& page, std::int32_t code)
{
    VDataSet& data = page.GetData();
    // A failed load is accepted as long as the list itself is flagged as loaded. Testing the
    // result of Load alone would refuse the whole statement because of one bad curve.
    if (data.Load(code) || data.GetCurveList(code).loaded)
        return true;
    return page.Fail(L"Не удалось загрузить разметку кривых");
}

bool LoadRequiredParameters(VHtmlExport& page, const VCurveKind& kind)
{
    // Unused places of the array are 0 and are skipped, so a kind with an empty list loads nothing
    // here. The first parameter that fails stops the loop.
    for (std::int32_t code : kind.required)
        if (code != 0 && !page.LoadRequired(code, L""))
            return false;
    return true;
}

// The load messages as lines of the paragraph under the table; they name curves, never markup.
std::wstring LoadMessagesHtml(const VCurveList& curves)
{
    // Escaping comes before the line breaks are turned into tags; the other way round the inserted
    // tags would be escaped too and appear as text. Two messages parted by one newline come out as
    // two lines with one break tag between them.
    std::wstring text = HtmlEscape(curves.message);
    std::wstring lines;
    for (wchar_t c : text)
        lines += c == L'\n' ? std::wstring(L"<br>") : std::wstring(1, c);
    return lines;
}

// Without a usable database the passport is the ride file's copy; the statement of station ways finds it in the
// database by the ride's file name, the others by the ride's way and date.
bool LoadCurveAprinfo(VHtmlExport& page, int selector, const boost::shared_ptr<VIBDatabase>& database)
{
    // The pointer is tested before IsConnected because it may be empty. Without a connected
    // database selector 1 takes the same path as the other statements.
    if (selector == 1 && database && database->IsConnected())
        return page.LoadAprinfo(VAprinfoSource::StationWay, database);
    return page.LoadAprinfo(VAprinfoSource::FileOrDatabase, database);
}

void LoadPlanOrLog(VDataSet& data)
{
    // A missing plan does not stop the statement: the error goes to the program log and the export
    // continues.
    if (!data.Load(PRM_PLAN))
        VProgramLog::Instance().Write(VLogRecord(data.GetLastError(), LogLevelError));
}

const std::wstring& DetectOption(const wchar_t* key)
{
    return VDetectOptions::Instance().GetVar(key).GetValue();
}

void WriteOptionLines(VTextFileWriter& out, VDataSet& data, unsigned lines, float experimentalAnp)
{
    // Each line starts with a break tag because it continues the header paragraph, which
    // ExportCurvesHtml closes after this call.
    if (lines & LINE_INSTRUCTION)
        out << L"<br><strong>Инструкция:</strong> " << HtmlEscape(DetectOption(L"INSTRUCTION")) << L'\n';
    if (lines & LINE_WEAR_SOURCE)
        out << L"<br><strong>Источник износов:</strong> " << HtmlEscape(DetectOption(L"WEAR_SOURCE")) << L'\n';
    if (lines & LINE_WEAR_ESTIMATE)
        out << L"<br><strong>Оценка износов:</strong> " << HtmlEscape(DetectOption(L"INSTRUCTION")) << L'\n';
    if (lines & LINE_EXT_WEAR_THRESHOLD)
        out << L"<br><strong>Порог износа нерабочей грани:</strong> "
            << OptionValueToInt(VCalcOptions::Instance().GetVar(L"EXT_WEAR_THRESHOLD")) << L" мм" << L'\n';
    if (lines & LINE_WIDTH_SOURCE)
        out << L"<br><strong>Источник ШК:</strong> " << HtmlEscape(DetectOption(L"WIDTH_SOURCE")) << L" ("
            << HtmlEscape(GetParameterDisplayName(GetWidthSourceCode(data))) << L")" << L'\n';
    // The line needs both the bit and a value above 0. The stream is in fixed notation, so
    // precision 6 means six decimals: 0.75 is written as 0.750000.
    if ((lines & LINE_EXPERIMENTAL_ANP) && experimentalAnp > 0)
        out << L"<br><strong>Экспериментальная Vкр расчитана для порога Анп:</strong> " << std::setprecision(6)
            << experimentalAnp << L'\n';
}

std::vector<VSpeedCategory> PageCategories(const VCurveList& curves)
{
    // The set removes repeats and sorts: curves with categories 1, 3 and 1, 2 give 1, 2, 3. Curves
    // without speeds add nothing.
    std::set<VSpeedCategory> categories;
    for (const VCurve& curve : curves.GetRecords())
        for (const auto& [category, speed] : curve.GetSpeeds().GetEntries())
            categories.insert(category);
    return {categories.begin(), categories.end()};
}

VCurveEntry MakeEntry(const VCurve& curve, std::size_t number, int selector)
{
    // The entry refers to the curve and does not own it, so the list must outlive the entry. The
    // two spans keep their default of 1 until they are set below.
    VCurveEntry entry{curve, number, curve.GetRadiusCount(), curve.GetSpeeds()};
    // Only these two selectors use the table with one sub-row per train category. The minimum of 1
    // keeps a valid span for a curve without speeds.
    if (selector == 0 || selector == 1)
        entry.rowSpan = std::max<std::size_t>(entry.speeds.GetEntries().size(), 1);
    // The added 1 is the row of the whole curve. With two circular parts and three categories,
    // rowSpan is 3 and blockSpan is (2 + 1) × 3 = 9.
    entry.blockSpan = (entry.radiusCount + 1) * entry.rowSpan;
    return entry;
}

void WriteCurves(VHtmlExport& page, VCurvePage& context, const VCurveTable& table, int selector)
{
    table.writeHeader(context);
    context.out << L'\n';
    const std::size_t count = context.curves.GetCount();
    page.SetRowCount(static_cast<unsigned>(count));
    for (std::size_t i = 0; i < count; ++i)
    {
        // The number is the position in the list, so when curves are left out the page shows gaps
        // instead of renumbering the rest.
        const std::size_t number = i + 1;
        page.SetMessage(L"Экспорт кривой кривой " + std::to_wstring(number) + L" из " + std::to_wstring(count));
        // The step is made before the checks below, so curves that are left out still count and
        // the progress reaches the row count set above.
        page.StepRow();
        const VCurveEntry entry = MakeEntry(context.curves.GetItem(i), number, selector);
        // The row writers index plan and level marks together and rely on this check. A curve that
        // fails it is logged and skipped, and the walk goes on.
        if (!entry.curve.CheckMarksConsistent(true))
        {
            VLogStream(LogLevelError) << L"Кривая №" << number << L" имеет неверный порядок меток";
            continue;
        }
        // Asked before the body tag is written, so a curve that is left out leaves no empty table
        // body behind.
        if (table.keepCurve && !table.keepCurve(context, entry))
            continue;
        context.out << L"<tbody>";
        table.writeRows(context, entry);
        context.out << L"</tbody>" << L'\n' << L'\n';
    }
}
} // namespace

std::wstring ExportCurvesHtml(int selector, const VFileName& ride, const VFileName& report,
                              const boost::shared_ptr<VIBDatabase>& database)
{
    const VCurveKind* kind = FindCurveKind(selector);
    // Returned before the page object exists, so a wrong selector opens no ride and writes no
    // report.
    if (kind == nullptr)
        return L"Ошибочный или неподдерживаемый тип отчета " + std::to_wstring(selector);
    const float experimentalAnp = static_cast<float>(EXPERIMENTAL_ANP::Instance().GetValue());
    VHtmlExport page(ProgressTitle(selector), 1, L"Подготовка данных");
    // The steps run from left to right and stop at the first failure, whose message GetResult
    // hands to the caller.
    if (!page.Open(ride) || !page.LoadAbsCoord() || !LoadCurveList(page, kind->loadedList))
        return page.GetResult();
    VDataSet& data = page.GetData();
    // Taken as text right after the list is loaded, but written only below the table.
    const std::wstring loadMessages = LoadMessagesHtml(data.GetCurveList(kind->loadedList));
    // The combined wear takes the loaded rail of each frame from the passport curves: it loads after the passport.
    if (!LoadCurveAprinfo(page, selector, database) || !LoadRequiredParameters(page, *kind))
        return page.GetResult();
    if (selector == 0 || selector == 12)
        LoadPlanOrLog(data);
    // PrepareStraights reports through its own string, which is returned directly; at this point
    // nothing has been written or saved.
    if (selector == 12)
        if (const std::wstring failure = PrepareStraights(data); !failure.empty())
            return failure;

    VTextFileWriter& out = page.GetPage();
    // Fixed notation makes every later setprecision count decimals instead of significant digits;
    // the number cells of the tables depend on it.
    out << std::fixed;
    page.WriteHead(kind->title);
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::LineEnd);
    WriteOptionLines(out, data, kind->lines, experimentalAnp);
    out << L"</p>" << L'\n' << L'\n' << L"<table>" << L'\n';

    const VCurveList& curves = data.GetCurveList(kind->curveList);
    VLogStream(LogLevelDebug) << L"Загружено " << curves.GetCount() << L" кривых";
    VCurvePage context{data, out, curves, PageCategories(curves)};
    // Only selector 0 has this bit. Selector 1 shares CURVE_TABLE but keeps the default of 0, so
    // its page has no experimental speed column.
    if (kind->lines & LINE_EXPERIMENTAL_ANP)
        context.experimentalAnp = experimentalAnp;
    // A writer of its own produces header, bodies and rows itself and bypasses the curve loop,
    // with its consistency check and progress steps.
    if (kind->writeTable != nullptr)
        kind->writeTable(context);
    else
        WriteCurves(page, context, *kind->table, selector);

    out << L"</table>" << L'\n' << L'\n';
    if (!loadMessages.empty())
        out << L"<p>" << loadMessages << L"</p>" << L'\n';
    page.WriteFooter();
    // The outcome of saving is not tested here; it reaches the caller through GetResult.
    page.Save(report);
    return page.GetResult();
}
