/*
 * Builds the pieces of an HTML page as wide strings, which the caller joins in order: header,
 * content, then the footer that closes the body the header opened. Cells with a class or spans get
 * their opening tag from one shared function, and number cells are then completed by MakeHtmlCell.
 * No state is kept between calls. Titles, class names and cell contents go in as given, so plain
 * text that may hold markup characters has to pass through HtmlEscape first.
 */
#include "baselib/tagtree/HtmlPage.h"

#include <locale>
#include <sstream>

namespace
{

// A page given its own style gets none of these rules, so classes such as left or selected then
// need rules in that style.
constexpr const wchar_t* DefaultStyleRules[] = {
    L"body { font-family: tahoma, sans-serif; font-size: 10pt; color: black; background: white }",
    L"table { font-family: tahoma, sans-serif; font-size: 10pt; border-top: solid thin; border-left: solid thin; "
    L"border-collapse: collapse; min-width: 60% }",
    L"thead { border-bottom: solid thin }",
    L"th, td { font-family: tahoma, sans-serif; font-size: 10pt }",
    L"th { border-right: solid thin; border-bottom: solid thin }",
    L"td { border-right: solid thin; text-align: right }",
    L"tbody { border-bottom: solid thin }",
    L"tr { border-bottom: solid thin }",
    L"tr.dashed { border-bottom: dashed thin }",
    L"tr.clean { border-top: none; border-bottom: none }",
    L"tr.selected td, td.selected { background: silver }",
    L"tr.bad td, tr.bad th { background: pink }",
    L"td.left, th.left { text-align: left }",
    L"td.center { text-align: center }",
    L"ul { list-style-type: circle; list-style-position: outside }",
};

} // namespace

std::wstring HtmlPageHeader(const std::wstring& title, const std::wstring& style, VHtmlCharset charset)
{
    std::wstring text = L"<!DOCTYPE html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    // This only declares the charset: the text returned is still wide, and whoever writes it out
    // must encode it to match.
    text += charset == VHtmlCharset::Utf8 ? L"utf-8" : L"windows-1251";
    text += L"\">\n";
    if (!title.empty())
        text += L"<title>" + title + L"</title>\n";
    text += L"\n<style>\n";
    if (style.empty())
        for (const wchar_t* rule : DefaultStyleRules)
            text += std::wstring(rule) + L"\n";
    else
        text += style;
    text += L"</style>\n</head>\n\n<body>\n";
    return text;
}

std::wstring HtmlPageFooter()
{
    return L"</body>\n</html>\n";
}

// A span of 0 leaves its attribute out, and so does an empty class name. For example, a data cell
// with spans 2 and 0 and class left opens as <td class="left" colspan=2>.
std::wstring HtmlCellOpen(VHtmlCellKind kind, std::uint64_t columnSpan, std::uint64_t rowSpan,
                          const std::wstring& className)
{
    std::wstring text = kind == VHtmlCellKind::Header ? L"<th" : L"<td";
    if (!className.empty())
        text += L" class=\"" + className + L"\"";
    if (columnSpan != 0)
        text += L" colspan=" + std::to_wstring(columnSpan);
    if (rowSpan != 0)
        text += L" rowspan=" + std::to_wstring(rowSpan);
    return text + L">";
}

std::wstring HtmlTdOpen(const std::wstring& className)
{
    return HtmlCellOpen(VHtmlCellKind::Data, 0, 0, className);
}

std::wstring HtmlTdOpenSpan(std::uint64_t columnSpan, std::uint64_t rowSpan, const std::wstring& className)
{
    return HtmlCellOpen(VHtmlCellKind::Data, columnSpan, rowSpan, className);
}

std::wstring HtmlThOpen(const std::wstring& className)
{
    return HtmlCellOpen(VHtmlCellKind::Header, 0, 0, className);
}

std::wstring HtmlThOpenSpan(std::uint64_t columnSpan, std::uint64_t rowSpan, const std::wstring& className)
{
    return HtmlCellOpen(VHtmlCellKind::Header, columnSpan, rowSpan, className);
}

std::wstring MakeHtmlCell(const std::wstring& className, const std::wstring& content)
{
    return HtmlTdOpen(className) + content + HtmlTdClose();
}

std::wstring HtmlTd(const std::wstring& content)
{
    return L"<td>" + content + L"</td>";
}

std::wstring HtmlTh(const std::wstring& content)
{
    return L"<th>" + content + L"</th>";
}

std::wstring HtmlTdNumber(const std::wstring& className, double value, std::int64_t decimals)
{
    std::wostringstream text;
    // The classic locale keeps the decimal point and leaves digits ungrouped whatever the global
    // locale is: 1234.5 with 2 decimals gives 1234.50.
    text.imbue(std::locale::classic());
    text.setf(std::ios::fixed, std::ios::floatfield);
    text.precision(static_cast<std::streamsize>(decimals));
    text << value;
    return MakeHtmlCell(className, text.str());
}

std::wstring HtmlTdInteger(const std::wstring& className, std::int64_t value)
{
    return MakeHtmlCell(className, std::to_wstring(value));
}

std::wstring HtmlEmptyCells(std::uint64_t count)
{
    std::wstring text;
    for (std::uint64_t i = 0; i < count; ++i)
        text += L"<td>&nbsp;</td>";
    return text;
}

// Pass the same flag to HtmlStrongClose, or the tags will not pair.
std::wstring HtmlStrongOpen(bool flag)
{
    return flag ? L"<strong>" : L"";
}

std::wstring HtmlStrongClose(bool flag)
{
    return flag ? L"</strong>" : L"";
}

// One pass over the source means the ampersands it adds are not escaped again: a<b becomes a&lt;b.
// Escaping that result a second time would give a&amp;lt;b, so escape once. The apostrophe is left
// alone, so an attribute holding the result needs double quotes.
std::wstring HtmlEscape(const std::wstring& text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t ch : text)
    {
        switch (ch)
        {
        case L'&':
            escaped += L"&amp;";
            break;
        case L'<':
            escaped += L"&lt;";
            break;
        case L'>':
            escaped += L"&gt;";
            break;
        case L'"':
            escaped += L"&quot;";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}
