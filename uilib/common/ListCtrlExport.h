#pragma once

// A list control saved as a table: its column headings and every row as the control shows it (a virtual list's
// texts included), in a UTF-8 file with a byte-order mark that replaces the file. Texts are escaped in the HTML
// page and quoted in the separated text where they hold the separator, a double quote or a line break.

#include <string>

class wxListCtrl;

enum class VListExportKind : int
{
    SeparatedText = 1,
    Html = 2,
};

// The page "Список файлов в папке" with one table, or separated text with the list separator of the user's
// regional settings (every field followed by it). False, with the reason in refusal when given, when the file cannot
// be written.
bool ExportFileListHtml(const wxListCtrl& list, const std::wstring& path, VListExportKind kind,
                        std::wstring* refusal = nullptr);
