/*
 * Collects finished kilometres in memory and turns them into three xlsx files through
 * libxlsxwriter. Put reduces a kilometre to one row of ready values and files its oversteps by
 * type code into two lists; no workbook is opened until Write runs the three writers in turn, each
 * inside Guarded. A writer fills a local VWorkbook cell by cell, where a library error becomes an
 * exception, and its last step is Close, without which the file is dropped. The two overstep lists
 * are sorted in place just before they are written, while the kilometre rows keep their order of
 * arrival.
 */
#include "calclib/kmscore/VOverstepReportXLSX.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/situation/VSituation.h"

namespace
{
bool InSet(const VTypeCodeSet& set, const VBasicOverstep& overstep)
{
    return set.contains(static_cast<std::uint32_t>(overstep.GetTypeCode()));
}

std::wstring DefaultNumber(double x)
{
    std::wostringstream text;
    text << x;
    return text.str();
}

// One workbook with one sheet, built in a file beside its path that becomes the workbook only when Close
// succeeds (VFileReplacement): a workbook whose writing fails is not saved, and an earlier one of the same path stays.
// The file beside is made before the workbook is, so the library writes into a file of this save's own.
class VWorkbook
{
public:
    explicit VWorkbook(const std::wstring& path) : path(path), replacement(platform::ToPath(path))
    {
        // The replacement must be usable before the library is called, since the name handed to
        // workbook_new comes from it.
        if (replacement.Failed())
            throw VSIMPLE_EXCEPTION(L"Не удалось создать файл отчёта", replacement.Refusal());
        book = workbook_new(replacement.Beside().c_str());
        if (!book)
            throw VSIMPLE_EXCEPTION(L"Не удалось создать файл отчёта", path);
        sheet = workbook_add_worksheet(book, nullptr);
        if (!sheet)
        {
            // The destructor does not run for an object whose constructor throws, so the open
            // workbook has to be closed here.
            Discard();
            throw VSIMPLE_EXCEPTION(L"Не удалось создать лист отчёта", path);
        }
    }
    VWorkbook(const VWorkbook&) = delete;
    VWorkbook& operator=(const VWorkbook&) = delete;
    // A non-null book here means Close was never reached, as when an exception left a writer
    // halfway through its rows.
    ~VWorkbook()
    {
        if (book)
            Discard();
    }

    // Empty text writes no cell at all. The UTF-8 temporary lives only until the end of the call,
    // which is enough because the library keeps its own copy of the string.
    void Text(std::uint32_t row, std::uint16_t column, const std::wstring& text)
    {
        if (!text.empty())
            Check(worksheet_write_string(sheet, row, column, WStringToUtf8(text).c_str(), nullptr));
    }
    void Number(std::uint32_t row, std::uint16_t column, double value)
    {
        Check(worksheet_write_number(sheet, row, column, value, nullptr));
    }
    void Header(const std::vector<std::wstring>& texts)
    {
        for (std::size_t i = 0; i < texts.size(); ++i)
            Text(0, static_cast<std::uint16_t>(i), texts[i]);
    }
    void Close()
    {
        // workbook_close frees the workbook even when it reports an error. The pointer is
        // therefore cleared before Check can throw; otherwise the destructor would close freed
        // memory. Place comes last, so a failed close never reaches the final path.
        const lxw_error result = workbook_close(book);
        book = nullptr;
        Check(result);
        if (!replacement.Place())
            throw VSIMPLE_EXCEPTION(L"Не удалось записать файл отчёта", replacement.Refusal());
    }

private:
    void Check(lxw_error result) const
    {
        if (result != LXW_NO_ERROR)
            throw VSIMPLE_EXCEPTION(L"Не удалось записать файл отчёта",
                                    path + L": " + Utf8ToWString(lxw_strerror(result)));
    }
    // The unfinished workbook leaves no file: what it wrote goes with the replacement.
    void Discard()
    {
        // Closing is also what releases the library's memory, so it is needed although the output
        // is unwanted. Its result is ignored: the destructor calls this during unwinding, where
        // another exception would end the program.
        workbook_close(book);
        book = nullptr;
    }

    std::wstring path;
    // Members are destroyed after the destructor's body has run, so the library has closed its
    // file before the replacement goes.
    VFileReplacement replacement;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
};

// Ascending by coordinate whatever the direction of the ride. std::sort is not stable, so
// oversteps at one coordinate may come out in either order. The pointers are dereferenced
// unchecked, which holds because Put has already dereferenced each one it stores.
void SortByCoord(std::deque<VBasicOverstepPtr>& oversteps)
{
    std::sort(oversteps.begin(), oversteps.end(),
              [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
}

// Gives kilometre and whole metre parted by a semicolon: km 12 and m 345.6 become "12;346".
std::wstring WayCoordText(const VSituation& situation, double x)
{
    const VWayCoord way = situation.GetWayCoord(x);
    return std::to_wstring(way.km) + L";" + std::to_wstring(static_cast<long long>(std::round(way.m)));
}

// Runs one write; a failure is logged, added to the errors and the next write goes on.
template <class Write> void Guarded(const wchar_t* what, std::wstring& errors, Write write)
{
    std::wstring error;
    try
    {
        write();
        return;
    }
    catch (...)
    {
        // The text is taken inside the handler, while the exception is still the current one;
        // logging and joining follow outside it.
        error = std::wstring(what) + L": " + CurrentExceptionText(VErrorText::Text, L"неизвестная ошибка");
    }
    VLogStream(LogLevelError) << error;
    errors += (errors.empty() ? L"" : L"\n") + error;
}
} // namespace

// The set is built once, at the first call, and lives until the program ends, so callers may hold
// the reference. The two functions below work the same way.
const VTypeCodeSet& ReportOverstepKinds()
{
    static const VTypeCodeSet set = TypeCodeSetOf(REPORTED_TYPES_436);
    return set;
}

const VTypeCodeSet& ControlOverstepKinds()
{
    static const VTypeCodeSet set = TypeCodeSetOf(CONTROL_SECTION_TYPES);
    return set;
}

const VTypeCodeSet& DeviationPercentKinds()
{
    static const VTypeCodeSet set = TypeCodeSetOf(CONTROL_SKO_TYPES);
    return set;
}

VOverstepReportXLSX::VOverstepReportXLSX(const std::wstring& folder, const std::wstring& baseName)
    : folder(folder), baseName(FileNamePart(baseName))
{
}

// The error text that Write returns is lost on this path, so failures show up only in the log.
VOverstepReportXLSX::~VOverstepReportXLSX()
{
    if (!written)
        Write();
}

std::wstring VOverstepReportXLSX::Write()
{
    // Set before the writing starts, so a workbook that failed is not tried again by the
    // destructor.
    written = true;
    std::wstring errors;
    Guarded(L"Отчёт об отступлениях", errors, [this] { WriteOverstepsWorkbook(); });
    Guarded(L"Отчёт по контрольным участкам", errors, [this] { WriteControlWorkbook(); });
    Guarded(L"Отчёт по километрам", errors, [this] { WriteKmWorkbook(); });
    return errors;
}

// Base name "ride" and kind "km" give "ride_km.xlsx" in the folder.
std::wstring VOverstepReportXLSX::GetPath(const std::wstring& kind) const
{
    return VFileName(folder, baseName + L"_" + kind + L".xlsx").GetFullName();
}

void VOverstepReportXLSX::Put(const VKESPKmDataPtr& km)
{
    if (!km)
        NULL_POINTER_ERROR;
    // The row's figures and texts are fixed now, whereas the oversteps are kept as pointers and
    // read only when the workbooks are written.
    VKmReportRow row;
    row.km = km->km;
    row.checkedLength = km->GetCheckedLength(VSituation::Instance());
    const double weight = km->GetWeightLength();
    // A zero weight length gives 0 instead of a division by zero. A checked length of 500 against
    // a weight of 1500 gives 0.333.
    row.checkedFraction = weight > 0 ? RoundToDigits(row.checkedLength / weight, 3) : 0;
    row.mainScore = km->GetPenaltySum(MainTypeCodes());
    row.curveScore = km->GetPenaltySum(CurveTypeCodes());
    row.extraScore = km->GetPenaltySum(ExtraTypeCodes());
    row.speeds = km->speeds.ToShortText();
    row.restrictions = km->GetRestrictionSpeedsOfKinds(ReportOverstepKinds()).ToShortText();
    row.rating = GetRatingLetter(km->GetKmRating());
    row.comment = km->GetRestrictionText(ReportOverstepKinds());
    rows.push_back(std::move(row));
    for (const VBasicOverstepPtr& o : km->oversteps)
    {
        // An excluded overstep is still listed when its reason is one of these two texts. The
        // match is on the exact wording, so a reason reworded where it is set would silently drop
        // its rows from the report.
        const bool reportable = !o->IsExcluded() || o->GetExclusionReason() == L"Не оценивается" ||
                                o->GetExclusionReason() == L"Близкое к предельному";
        if (reportable && InSet(ReportOverstepKinds(), *o))
            reportOversteps.push_back(o);
        // Exclusion is not looked at here, and the test does not depend on the one above, so an
        // overstep whose type is in both sets enters both lists.
        if (InSet(ControlOverstepKinds(), *o))
            controlOversteps.push_back(o);
    }
}

void VOverstepReportXLSX::WriteOverstepsWorkbook()
{
    SortByCoord(reportOversteps);
    const bool instruction436 = VDetectOptions::Instance().IsInstruction436();
    // A speed category gets columns only if at least one listed overstep has a speed for it, so
    // the width of the sheet varies from ride to ride.
    std::vector<VSpeedCategory> shown;
    for (VSpeedCategory category : AllSpeedCategories)
    {
        if (category == EmptyFreightCategory && instruction436)
            continue;
        if (std::any_of(reportOversteps.begin(), reportOversteps.end(),
                        [category](const VBasicOverstepPtr& o) { return o->GetSpeeds().HasSpeed(category); }))
            shown.push_back(category);
    }
    VWorkbook book(GetPath(L"oversteps"));
    std::vector<std::wstring> header{L"Код дороги",
                                     L"Код направления",
                                     L"Специализация линии",
                                     L"Класс пути",
                                     L"Дистанция",
                                     L"Дата проверки",
                                     L"№ ПС",
                                     L"№ Пути",
                                     L"Км",
                                     L"м",
                                     L"Тип",
                                     L"Норма",
                                     L"Величина",
                                     L"Длина",
                                     L"Степень",
                                     L"Балл"};
    // The header and the rows both walk shown in the same order, speeds first and restrictions
    // after, and must stay in step. With two categories shown, speeds take columns 16 and 17,
    // restrictions 18 and 19, and the radius moves to 20.
    for (VSpeedCategory category : shown)
        header.push_back(L"Скор. " + SpeedCategoryText(category));
    for (VSpeedCategory category : shown)
        header.push_back(L"Огр. " + SpeedCategoryText(category));
    for (const wchar_t* text : {L"Радиус", L"Уровень", L"Стрелка", L"Комментарий"})
        header.push_back(text);
    book.Header(header);
    std::uint32_t row = 1;
    for (const VBasicOverstepPtr& o : reportOversteps)
    {
        // The road code is not among the situation texts an overstep keeps: the ride's a-priori data give it.
        book.Text(row, 0, VSituation::CheckInstance(VSituation::Instance()).GetAprinfo().GetRoadCode(o->GetCoord()));
        book.Text(row, 1, o->GetDirectionCode());
        book.Text(row, 3, o->GetWayClassText());
        book.Text(row, 4, o->GetPchNum());
        book.Text(row, 5, o->GetTimeText());
        book.Text(row, 6, o->GetCarNumber());
        book.Text(row, 7, o->GetWayName());
        book.Text(row, 8, o->GetKmText());
        book.Text(row, 9, o->GetMeterText());
        book.Text(row, 10, o->GetTypeText());
        book.Number(row, 11, o->GetNorma());
        book.Number(row, 12, o->GetValue());
        book.Number(row, 13, o->GetLength());
        book.Text(row, 14, o->GetDegreeText());
        book.Number(row, 15, o->GetPenalty());
        // The fixed columns end at 15; from here the position is counted, because it depends on
        // how many categories are shown.
        std::uint16_t column = 16;
        for (VSpeedCategory category : shown)
            book.Text(row, column++, o->GetSpeedText(category));
        for (VSpeedCategory category : shown)
            book.Text(row, column++, o->GetRestrictionText(category));
        book.Text(row, column++, o->GetBpdRadiusText());
        book.Text(row, column++, o->GetBpdLevelText());
        book.Text(row, column++, o->GetOnSwitchText());
        book.Text(row, column++, o->GetNoteText());
        ++row;
    }
    book.Close();
}

void VOverstepReportXLSX::WriteControlWorkbook()
{
    SortByCoord(controlOversteps);
    VWorkbook book(GetPath(L"control"));
    book.Header(
        {L"№", L"Начало км;м", L"Конец км;м", L"Параметр", L"Величина факт/пасп", L"Разница", L"Результат контроля"});
    std::uint32_t row = 1;
    for (const VBasicOverstepPtr& o : controlOversteps)
    {
        const VSituation& situation = VSituation::CheckInstance(VSituation::Instance());
        const double value = o->GetValue();
        const double norm = o->GetNorma();
        // The header fills row 0, so the sheet row doubles as the running number, starting at 1.
        book.Number(row, 0, row);
        // On a ride of falling coordinates the start may exceed the end; min and max put the
        // smaller coordinate first in either case.
        book.Text(row, 1, WayCoordText(situation, std::min(o->GetStart(), o->GetEnd())));
        book.Text(row, 2, WayCoordText(situation, std::max(o->GetStart(), o->GetEnd())));
        book.Text(row, 3, GetOverstepTypeShortName(static_cast<VOverstepTypeCode>(o->GetTypeCode())));
        book.Text(row, 4, DefaultNumber(value) + L"/" + DefaultNumber(norm));
        // Types outside the percent set show the signed difference, value minus norm. The others
        // show the deviation as a share of the norm, rounded to a whole percent: norm 8 and value
        // 9 give 12.5, written as "13%". With a norm of 0 the cell stays blank, as there is
        // nothing to divide by.
        if (!InSet(DeviationPercentKinds(), *o))
            book.Text(row, 5, DefaultNumber(value - norm));
        else if (norm != 0)
            book.Text(row, 5,
                      std::to_wstring(static_cast<long long>(std::floor(std::fabs(norm - value) * 100 / norm + 0.5))) +
                          L"%");
        book.Text(row, 6, o->GetCommentText());
        ++row;
    }
    book.Close();
}

// Needs no situation or sorting: whatever the sheet shows was computed in Put. With no kilometres
// gathered, the workbook is still saved with its header alone.
void VOverstepReportXLSX::WriteKmWorkbook()
{
    VWorkbook book(GetPath(L"km"));
    book.Header({L"№ км", L"Пров. км", L"Длина", L"Баллы (ГРК)", L"Баллы (крив.)", L"Баллы (доп.)", L"Скорости",
                 L"Ограничения", L"Оценка", L"Комментарий"});
    std::uint32_t index = 1;
    for (const VKmReportRow& row : rows)
    {
        book.Number(index, 0, row.km);
        book.Number(index, 1, row.checkedFraction);
        book.Number(index, 2, row.checkedLength);
        book.Number(index, 3, row.mainScore);
        book.Number(index, 4, row.curveScore);
        book.Number(index, 5, row.extraScore);
        book.Text(index, 6, row.speeds);
        book.Text(index, 7, row.restrictions);
        book.Text(index, 8, row.rating);
        book.Text(index, 9, row.comment);
        ++index;
    }
    book.Close();
}
