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
// The text with & < > " written as character references, for any text that comes from outside the program
// (database, ride file, user) and goes into a page as content or as a quoted attribute value.
std::wstring HtmlEscape(const std::wstring& text);
