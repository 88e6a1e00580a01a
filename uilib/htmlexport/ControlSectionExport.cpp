/*
 * Writes one table row per check section of a ride: its bounds, the parameter, the norm, the
 * measured value, the deviation and a verdict. The passport must load before the rows, as it turns
 * the section bounds into way positions; unless it and the overstep list both load, the export
 * ends with a message. How the deviation is expressed depends on the type code of the overstep: a
 * ratio, a percentage or a plain difference.
 */
#include "uilib/htmlexport/ControlSectionExport.h"

#include <cmath>
#include <optional>

#include "baselib/folders/VFileName.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/overstep/VControlSectionOverstep.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/params/SharedConstants.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
const wchar_t* const TITLE = L"Контрольные участки";

// The mean inclination of the left and the right rail: small ratios, shown as "1/N".
bool IsRatioType(int typeCode)
{
    return typeCode == 10051 || typeCode == 10052;
}

// Fills exactly three cells on each path, to match the norm, value and deviation headings.
void WriteNormValueDeviation(VTextFileWriter& page, const VBasicOverstep& overstep)
{
    const int type = overstep.GetTypeCode();
    const double norm = overstep.GetNorma();
    const double value = overstep.GetValue();
    if (IsRatioType(type))
    {
        // The deviation is the ratio of the difference, not the difference of the denominators: a
        // norm of 0.05 (1/20) and a value of 0.04 (1/25) deviate by 0.01, that is 1/100 and not
        // 1/5.
        page << HtmlTd(RatioText(norm)) << HtmlTd(RatioText(value)) << HtmlTd(RatioText(std::fabs(value - norm)));
        return;
    }
    page << L"<td>" << norm << L"</td><td>" << value << L"</td>";
    // Types outside CONTROL_SKO_TYPES show the distance from the norm without its sign, in the
    // parameter's own unit: 1520 against 1524 and 1528 against 1524 both give 4.
    if (!CONTROL_SKO_TYPES.contains(type))
    {
        page << L"<td>" << std::fabs(value - norm) << L"</td>";
        return;
    }
    // A norm of 0 has no percentage to give.
    const std::optional<double> percent = PercentDifference(norm, value);
    if (percent)
        page << L"<td>" << *percent << L"%</td>";
    else
        page << HtmlEmptyCells(1);
}

// The last cell stays empty for a section within its norm, so that just the failing ones carry
// bold text.
void WriteRow(VTextFileWriter& page, const VAprinfo& aprinfo, const VControlSectionOverstep& overstep)
{
    page << HtmlTrOpen() << L"<td>" << aprinfo.GetWayCoord(overstep.GetStart()) << L"</td><td>"
         << aprinfo.GetWayCoord(overstep.GetEnd()) << L"</td>";
    page << HtmlTdOpen(L"left") << GetOverstepTypeShortName(overstep.GetTypeCode()) << HtmlTdClose();
    WriteNormValueDeviation(page, overstep);
    if (overstep.IsWithinNorm())
        page << HtmlEmptyCells(1);
    else
        page << HtmlTdOpen(L"left") << HtmlStrongOpen(true) << overstep.GetNormStatusText() << HtmlStrongClose(true)
             << HtmlTdClose();
    page << HtmlTrClose();
    page.WriteLineEnds(1);
}
} // namespace

std::wstring ExportControlSectionsHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт контрольных участков в таблицу HTML", 1, L"Подготовка файла");
    // Either failure ends the export: unlike a statement that merely logs a missing passport, this
    // one is not written without it.
    if (!statement.Open(ride) || !statement.LoadAprinfo(VAprinfoSource::DatabaseOnly, database))
        return statement.GetResult();
    statement.SetMessage(L"Подготовка данных");
    if (!statement.LoadRequired(PRM_CONTROL_SECTION_OVERSTEP, L""))
        return statement.GetResult();

    VDataSet& data = statement.GetData();
    VTextFileWriter& page = statement.GetPage();
    statement.WriteHead(TITLE);
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::BreakParagraph);
    page << L"<table><thead>";
    page.WriteLineEnds(1);
    page << L"<tr><th>Начало</th><th>Конец</th><th>Параметр</th><th>Норма</th><th>Значение</th><th>Отклонение</th>"
            L"<th>Результат</th></tr>";
    page.WriteLineEnds(1);
    page << L"</thead><tbody>";
    page.WriteLineEnds(1);
    // The list holds pointers to the base overstep, while the verdict used by WriteRow belongs to
    // the derived type, hence the cast in the loop. Rows keep the order of the list.
    const VOverstepList& oversteps = data.GetOversteps().controlSection;
    for (std::size_t i = 0; i < oversteps.GetCount(); ++i)
    {
        // The list holds nothing but check-section values.
        if (const auto* overstep = dynamic_cast<const VControlSectionOverstep*>(oversteps.GetItem(i).get()))
            WriteRow(page, data.GetAprinfo(), *overstep);
    }
    return statement.CloseTableAndSave(report);
}
