/*
 * Builds the HTML report of a repair project, either as a whole page or, for other frames, without
 * page header and footer. Identity lines and the description share one opening paragraph, and the
 * tables follow it, all appended in a fixed order to one wide string stream. The speed table is
 * written even when it gets no rows, whereas the other tables are left out when their lists are
 * empty. Small helpers hold the markup common to the tables, so each start must be matched by an
 * end.
 */
#include "calclib/aprinfo/VRepairProject.h"

#include "baselib/types/Directions.h"

#include <sstream>

namespace
{

// Every table of the page: heading, head row, rows (each ending a line), end.
void WriteTableStart(std::wostringstream& out, const wchar_t* heading, const wchar_t* headRow)
{
    // Both texts go out as markup, unescaped, which is what lets a head row hold line breaks,
    // spanning cells or a second row.
    out << L"<h4>" << heading << L"</h4><table><thead>\n" << headRow << L"</thead><tbody>\n";
}

void WriteTableEnd(std::wostringstream& out)
{
    out << L"</tbody></table>\n\n";
}

// An empty list writes nothing at all, not even the heading, so callers need no test of their own.
void WriteMarksTable(std::wostringstream& out, const wchar_t* heading, const std::vector<VRepairProfileMark>& marks)
{
    if (marks.empty())
        return;
    WriteTableStart(out, heading, L"<tr><th>Координата</th><th>Профиль</th></tr>");
    for (const VRepairProfileMark& mark : marks)
        out << L"<tr><td>" << KmPosText(mark.coord) << L"</td><td>" << mark.profile << L"</td></tr>\n";
    WriteTableEnd(out);
}

} // namespace

// Opens and closes no paragraph: the text ends in a line break, so that ToHtml can set it in the
// middle of its own paragraph.
std::wstring VRepairProject::GetDescription() const
{
    return L"<b>Дата начала/конца ремонта:</b> " + startDate.FormatDotDate() + L" - " + endDate.FormatDotDate() +
           L"<br>\n<b>Границы ремонта:</b> " + FormatWaySection(section) + L"<br>\n<b>Тип ремонта:</b> " +
           HtmlEscape(repairTypeName) + L"<br>\n";
}

std::wstring VRepairProject::ToHtml(VHtmlFrame frame) const
{
    std::wostringstream out;
    // The same test guards the footer at the end; the two must change together, or a page would be
    // left half framed.
    if (frame == VHtmlFrame::Page)
        out << HtmlPageHeader(L"Информация о проектных данных ремонта", L"", VHtmlCharset::Utf8);
    out << L"<p><b>Направление/путь:</b> " << HtmlEscape(dirCode) << L"-" << HtmlEscape(wayCode) << L" ("
        << HtmlEscape(dirName) << L")<br>\n";
    out << GetDescription();
    out << L"<b>Категория пути до/после ремонта:</b> " << HtmlEscape(categoryBeforeName) << L"/"
        << HtmlEscape(categoryAfterName) << L"<br>\n";
    out << L"<b>ID ремонта в базе данных:</b> " << id << L"</p>\n\n";

    WriteTableStart(out, L"Проектные скорости",
                    L"<tr><th>Начало участка</th><th>Конец участка</th><th>Скорости</th></tr>");
    for (const VRepairSpeedSection& piece : speeds)
    {
        // A section rejected here gives no row, so the table may show only its head although
        // speeds is not empty.
        if (!piece.speeds.HasPassFreightSpeed())
            continue;
        out << L"<tr><td>" << KmPosText(piece.section.start) << L"</td><td>" << KmPosText(piece.section.end)
            << L"</td><td>" << piece.speeds.ToLongText() << L"</td></tr>\n";
    }
    WriteTableEnd(out);

    if (!curves.empty())
    {
        // Ten head cells: each row below must write ten cells in this order.
        WriteTableStart(out, L"Проектные кривые",
                        L"<tr><th>Начало участка</th><th>Конец участка</th><th>Первая<br>переходная</th>"
                        L"<th>Вторая<br>переходная</th><th>Возвышение</th><th>Радиус</th><th>Норма ШК</th>"
                        L"<th>Ориентация</th><th>Номер кривой</th><th>Количество радиусов</th></tr>");
        for (const VRepairCurve& curve : curves)
        {
            out << L"<tr><td>" << KmPosText(curve.start) << L"</td>";
            // An end equal to a default-made coordinate is shown as a dash; the cell is still
            // written, or the later columns would shift left.
            if (curve.end == VWayCoord())
                out << L"<td>-</td>";
            else
                out << L"<td>" << KmPosText(curve.end) << L"</td>";
            out << L"<td>" << curve.firstTransition << L"</td><td>" << curve.secondTransition << L"</td>";
            out << L"<td>" << curve.elevation << L"</td><td>" << curve.radius << L"</td><td>" << curve.widthNorm
                << L"</td>";
            out << L"<td>" << SideShortText(curve.side) << L"</td>";
            out << L"<td>" << curve.curveNumber << L"</td><td>" << curve.radiusCount << L"</td></tr>\n";
        }
        WriteTableEnd(out);
    }

    if (!levelNorms.empty())
    {
        WriteTableStart(out, L"Нормы возвышения в прямых",
                        L"<tr><th>Начало участка</th><th>Конец участка</th><th>Норма</th></tr>");
        for (const VRepairLevelNorm& norm : levelNorms)
            out << L"<tr><td>" << KmPosText(norm.start) << L"</td><td>" << KmPosText(norm.end) << L"</td><td>"
                << norm.norm << L"</td></tr>\n";
        WriteTableEnd(out);
    }

    WriteMarksTable(out, L"Опорные метки профиля", referenceMarks);
    WriteMarksTable(out, L"Проектные метки профиля", projectMarks);

    if (!kmEstimates.empty())
    {
        // The head has two rows: four cells span both, and one group covers the three degree
        // cells, which makes seven columns for the seven cells of each row.
        WriteTableStart(out, L"Оценка км",
                        L"<tr><th rowspan=2>Километр</th><th colspan=3>Отступления</th><th rowspan=2>Баллы</th>"
                        L"<th rowspan=2>Оценка ГРК</th><th rowspan=2>Допустимая<br>скорость</th></tr>"
                        L"<tr><th>2 степень</th><th>3 степень</th><th>4 степень</th></tr>");
        for (const VRepairKmEstimate& estimate : kmEstimates)
            out << L"<tr><td>" << estimate.km << L"</td><td> " << estimate.degree2 << L"</td><td>" << estimate.degree3
                << L"</td><td>" << estimate.degree4 << L"</td><td>" << estimate.points << L"</td><td>"
                << estimate.grkEstimate << L"</td><td>" << estimate.permittedSpeed.GetValue() << L"</td></tr>\n";
        WriteTableEnd(out);
    }

    // The paragraph of the header lines is closed above; the tables stand outside any paragraph.
    out << L"\n";
    if (frame == VHtmlFrame::Page)
        out << HtmlPageFooter();
    return out.str();
}
