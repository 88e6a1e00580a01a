#pragma once

// The page head and foot and the cell openings of the suite's HTML table pages. The functions keep no state
// and never escape their arguments: callers may pass markup.

#include <cstdint>
#include <string>

enum class VHtmlCharset
{
    Windows1251 = 0,
    Utf8 = 1,
};

// A whole page with head and foot, or a fragment to be put into another page.
enum class VHtmlFrame
{
    Fragment,
    Page,
};

enum class VHtmlCellKind
{
    Data,
    Header,
};

// The document type, the head with the content type, the title (when not empty), the style element (the
// given style text, or the suite's default style sheet when it is empty) and the opening of the body.
std::wstring HtmlPageHeader(const std::wstring& title, const std::wstring& style, VHtmlCharset charset);
// "</body>\n</html>\n".
std::wstring HtmlPageFooter();
// "<td" or "<th", the quoted class when not empty, colspan and rowspan when not 0, ">".
std::wstring HtmlCellOpen(VHtmlCellKind kind, std::uint64_t columnSpan, std::uint64_t rowSpan,
                          const std::wstring& className);
std::wstring HtmlTdOpen(const std::wstring& className);
std::wstring HtmlTdOpenSpan(std::uint64_t columnSpan, std::uint64_t rowSpan, const std::wstring& className);
std::wstring HtmlThOpen(const std::wstring& className);
std::wstring HtmlThOpenSpan(std::uint64_t columnSpan, std::uint64_t rowSpan, const std::wstring& className);
// A data cell of the class holding the content.
std::wstring MakeHtmlCell(const std::wstring& className, const std::wstring& content);
// Cells without a class.
std::wstring HtmlTd(const std::wstring& content);
std::wstring HtmlTh(const std::wstring& content);
// The value in fixed notation with exactly that many decimals, a point as the separator and no grouping.
std::wstring HtmlTdNumber(const std::wstring& className, double value, std::int64_t decimals);
std::wstring HtmlTdInteger(const std::wstring& className, std::int64_t value);
// count times "<td>&nbsp;</td>".
std::wstring HtmlEmptyCells(std::uint64_t count);
// "<strong>" and "</strong>" when the flag is set, else empty: a value in bold only when its own condition holds.
std::wstring HtmlStrongOpen(bool flag);
std::wstring HtmlStrongClose(bool flag);
inline std::wstring HtmlTrOpen() { return L"<tr>"; }
inline std::wstring HtmlTrClose() { return L"</tr>"; }
inline std::wstring HtmlTdClose() { return L"</td>"; }
inline std::wstring HtmlThClose() { return L"</th>"; }
inline std::wstring HtmlUlOpen() { return L"<ul>"; }
inline std::wstring HtmlUlClose() { return L"</ul>"; }
inline std::wstring HtmlLiOpen() { return L"<li>"; }
inline std::wstring HtmlLiClose() { return L"</li>"; }
inline std::wstring HtmlNobrOpen() { return L"<nobr>"; }
inline std::wstring HtmlNobrClose() { return L"</nobr>"; }
// The text with & < > " written as character references, for any text that comes from outside the program
// (database, ride file, user) and goes into a page as content or as a quoted attribute value.
std::wstring HtmlEscape(const std::wstring& text);
