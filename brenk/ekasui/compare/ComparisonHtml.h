#pragma once

// The result page of a comparison: the stylesheet ekasui_comparison.xsl of the program's stylesheet folder applied
// to the comparison's XML text, shown in the report preview and, after "Продолжить", saved as a UTF-8 HTML file
// that the user names. The stylesheet runs in the suite's sandbox: the XML is parsed without entity substitution
// and without the network, and the stylesheet may neither write files, make folders nor reach the network.

#include <string>
#include <vector>

class wxWindow;

// The stylesheet's file: ekasui_comparison.xsl in the program's stylesheet folder.
std::wstring ComparisonStylesheetPath();
// The page of the XML text (UTF-8) by the stylesheet file: the transformation's HTML (an empty text for an empty
// XML); a VSimpleException saying why when the stylesheet cannot be read or compiled or the transformation fails.
std::string ComparisonPage(const std::string& xml, const std::wstring& stylesheetPath);
// The page that tells why there is no result: a title and each message, escaped.
std::string ComparisonFailurePage(const std::vector<std::wstring>& messages);
// Replaces the file whole with the page as it is (UTF-8); false, with the log line "Не удалось сохранить результат в
// файл." and the reason (in refusal too when given), when the file cannot be written.
bool SaveComparisonPage(const std::wstring& path, const std::string& page, std::wstring* refusal = nullptr);
// Shows the page of the XML text over the parent and saves it where the user says. A missing stylesheet is the
// message "Файл XSL не найден!" and nothing is shown; a failing one is shown as the failure page, and nothing is
// saved.
void TransformComparisonToHtml(wxWindow* parent, const std::wstring& xml);
// Shows the failure page over the parent (in the log already); nothing is saved.
void ShowComparisonFailure(wxWindow* parent, const std::vector<std::wstring>& messages);
