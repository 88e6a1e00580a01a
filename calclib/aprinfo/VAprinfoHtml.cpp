/*
 * Writes the a-priori data as an HTML report: a heading, lines on the way and the data source, an
 * index of links, and then the tables. WriteHtmlReport drives it and sends all output through one
 * writer, which it returns. MakeSections supplies the list of sections, and both the index and the
 * body walk that same list, so each link has a section to go with it. The passport curves are the
 * exception in the body, as their tables are written together.
 */
#include "calclib/aprinfo/VAprinfoHtml.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"

using namespace aprinfo_html;

namespace
{

constexpr const wchar_t* PAGE_TITLE = L"Информация об априорных данных";

void WriteLine(VTextFileWriter& writer, const std::wstring& text)
{
    writer << text;
    writer.WriteLineEnds(1);
}

std::wstring DirectionKindText(std::int32_t kind)
{
    switch (kind)
    {
    case 0:
        return L" [Направление]<br>";
    case 1:
        return L" [Станция]<br>";
    case 2:
        return L" [Парк]<br>";
    default:
        return L" [Не определен]<br>";
    }
}

// The load message, escaped, trimmed, its line breaks (LF, CR LF or CR) as "<br>".
std::wstring MessageHtml(const std::wstring& message)
{
    // Trimming first keeps the line feed that RunAprinfoQuery puts after each error from ending up
    // as an empty line in the report.
    const std::wstring trimmed = Trim(message);
    std::wstring html;
    for (std::size_t i = 0; i < trimmed.size(); ++i)
    {
        const wchar_t ch = trimmed[i];
        if (ch == L'\r' || ch == L'\n')
        {
            // CR LF counts as one break: "a", CR LF, CR LF, "b" gives two "<br>" and not four.
            // Escaping goes character by character so that the inserted tags are not escaped
            // themselves.
            if (ch == L'\r' && i + 1 < trimmed.size() && trimmed[i + 1] == L'\n')
                ++i;
            html += L"<br>";
        }
        else
            html += HtmlEscape(std::wstring(1, ch));
    }
    return html;
}

// A direction takes precedence: the station and park are shown just when dirCode is empty.
void WriteWayLines(VTextFileWriter& writer, const VAprinfo& a)
{
    if (!a.dirCode.empty())
    {
        WriteLine(writer, L"<p><strong>Направление:</strong> " + HtmlEscape(a.dirCode) + L" [" + HtmlEscape(a.dirName) +
                              L"]<br>");
        WriteLine(writer,
                  L"<strong>Тип направления:</strong> " + std::to_wstring(a.dirType) + DirectionKindText(a.dirType));
    }
    else if (!a.stCode.empty())
    {
        WriteLine(writer,
                  L"<p><strong>Станция:</strong> " + HtmlEscape(a.stName) + L" [" + HtmlEscape(a.stCode) + L"]<br>");
        WriteLine(writer, L"<strong>Парк:</strong> " + HtmlEscape(a.parkName) + L"<br>");
    }
    WriteLine(writer, L"<strong>Путь:</strong> " + HtmlEscape(a.wayName) + L" [" + KmPosText(a.section.start) + L" - " +
                          KmPosText(a.section.end) + L"]<br>");
}

void WriteSourceLines(VTextFileWriter& writer, const VAprinfo& a)
{
    WriteLine(writer, L"<strong>Источник данных:</strong> " +
                          (a.mode.empty() ? std::wstring(L"Не указано") : HtmlEscape(a.mode)) + L"<br>");
    WriteLine(writer,
              L"<strong>Дата корректировки паспортных данных:</strong> " +
                  (a.dateComp.IsNull() ? std::wstring(L"Не указано") : a.dateComp.FormatDot(VTimeKind::Seconds)) +
                  L"<br>");
    if (!a.crvPassport.dataSource.empty())
        WriteLine(writer,
                  L"<strong>Источник паспортных кривых:</strong> " + HtmlEscape(a.crvPassport.dataSource) + L"<br>");
    const std::wstring version = a.GetEkasuiVersion();
    if (!version.empty())
        WriteLine(writer, L"<strong>Версия базы ЕКАСУИ:</strong> " + HtmlEscape(version) + L"<br>");
    // The same message is shown as an error or as a warning depending on the error flag, and the
    // line is left out when nothing remains after trimming.
    const std::wstring message = MessageHtml(a.message);
    if (!message.empty())
        WriteLine(writer,
                  (a.error ? L"<strong>Ошибка:</strong> " : L"<strong>Предупреждение:</strong> ") + message + L"<br>");
}

} // namespace

// With VHtmlFrame::Page the result is a whole page; otherwise header and footer are left out and
// the text can be placed inside another page.
VTextFileWriter VAprinfo::WriteHtmlReport(VHtmlFrame frame, VAprinfoLists lists) const
{
    VTextFileWriter writer(VWriterLocale::Current);
    if (frame == VHtmlFrame::Page)
        writer << HtmlPageHeader(PAGE_TITLE, L"", VHtmlCharset::Utf8);

    // A negative id means that there is no repair project. With one, its own fragment replaces the
    // lines on direction, station and way.
    if (repairProject.id >= 0)
    {
        WriteLine(writer, std::wstring(L"<a name=top></a><h3>") + PAGE_TITLE + L" (Оценка ремонта)</h3>");
        writer << repairProject.ToHtml(VHtmlFrame::Fragment);
        // The project's fragment ends after its tables: the source lines open their own paragraph.
        WriteLine(writer, L"<p>");
    }
    else
    {
        WriteLine(writer, std::wstring(L"<a name=top></a><h3>") + PAGE_TITLE + L"</h3>");
        WriteWayLines(writer, *this);
    }
    WriteSourceLines(writer, *this);
    WriteLine(writer, L"</p>");

    const std::vector<VSection> sections = MakeSections(*this, lists);
    for (const VSection& section : sections)
    {
        if (section.present)
            WriteLine(writer, std::wstring(L"<a href=\"#") + section.anchor + L"\">" + section.indexText + L"</a><br>");
    }
    writer.WriteLineEnds(1);

    // Up to three sections are marked passportCurves, but one call writes them all. The first one
    // present triggers it, and the flag keeps the others from repeating the tables.
    bool curvesWritten = false;
    for (const VSection& section : sections)
    {
        if (!section.present)
            continue;
        if (section.passportCurves)
        {
            // The curve set writes its three tables at once, each with its own heading.
            if (!curvesWritten)
            {
                const auto choice = [&](const wchar_t* anchor)
                {
                    // Looks through all the sections, including later ones, because the call needs
                    // to know at once which of the three tables are wanted. A table without a
                    // section counts as not wanted. The anchors are compared as std::wstring, by
                    // their text and not by pointer.
                    for (const VSection& curve : sections)
                    {
                        if (curve.passportCurves && std::wstring(curve.anchor) == anchor)
                            return VHtmlTableChoice{curve.present, anchor};
                    }
                    return VHtmlTableChoice{false, anchor};
                };
                crvPassport.WriteHtmlTables(writer, choice(L"crvpplan"), choice(L"crvplevel"), choice(L"crvpnorm"),
                                            VCurveSetKind::Passport, *this);
                curvesWritten = true;
            }
            continue;
        }
        // Sections with ownHeading write their heading themselves; a second one here would double
        // it.
        if (!section.ownHeading)
            WriteHeading(writer, section.anchor, section.indexText, false);
        section.write(writer);
    }

    if (frame == VHtmlFrame::Page)
        writer << HtmlPageFooter();
    return writer;
}
