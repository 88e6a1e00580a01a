/*
 * Turns the XML text of a comparison into an HTML page, shows it in a modal preview and writes it
 * to a file the user picks. TransformComparisonToHtml drives the path: it converts the text to
 * UTF-8, has ComparisonPage apply the stylesheet, and gives the same bytes first to the preview
 * and then to SaveComparisonPage. A VException on the way to the page leads to the failure page
 * instead and ends the run before saving. Nothing is kept between calls.
 */
#include "brenk/ekasui/compare/ComparisonHtml.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/HtmlPage.h"
#include "calclib/reports/ReportDocument.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/reports/VReportPreview.h"

#include <wx/filedlg.h>
#include <wx/mstream.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

std::wstring ComparisonStylesheetPath()
{
    return VFileName(VDirectory::Instance().GetXslDir(), L"ekasui_comparison.xsl").GetFullName();
}

std::string ComparisonPage(const std::string& xml, const std::wstring& stylesheetPath)
{
    // Empty XML means no differences and is returned before the stylesheet is read, so the caller
    // gets a page of zero bytes.
    if (xml.empty())
        return xml;
    const auto stylesheet = ReadWholeFile(platform::ToPath(stylesheetPath));
    if (!stylesheet)
        throw VSimpleException(L"Не удалось прочитать файл XSL", stylesheetPath);
    try
    {
        return TransformToUtf8Html(xml, *stylesheet, stylesheetPath);
    }
    catch (const std::runtime_error& error)
    {
        // The handler in TransformComparisonToHtml takes only VException, so the error of the
        // transformation is rethrown as one, with its text as the detail.
        throw VSimpleException(L"Ошибка преобразования результата сравнения (XSL)", StringToWString(error.what()));
    }
}

std::string ComparisonFailurePage(const std::vector<std::wstring>& messages)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Сравнение не выполнено</title>"
                       "</head><body><h2>Сравнение не выполнено</h2>\n";
    // Messages can carry paths and exception texts, so markup characters in them must not reach
    // the page raw.
    for (const std::wstring& message : messages)
        page += "<p>" + WStringToUtf8(HtmlEscape(message)) + "</p>\n";
    return page + "</body></html>\n";
}

void ShowComparisonFailure(wxWindow* parent, const std::vector<std::wstring>& messages)
{
    const std::string page = ComparisonFailurePage(messages);
    // The stream reads straight from the page's buffer without copying it, so the page must stay
    // alive and unchanged until the preview has closed.
    wxMemoryInputStream stream(page.data(), page.size());
    VReportPreview preview(parent, stream, L"Сравнение не выполнено");
    preview.ShowModal();
}

bool SaveComparisonPage(const std::wstring& path, const std::string& page, std::wstring* refusal)
{
    std::wstring reason;
    if (ReplaceFileContents(platform::ToPath(path), page, &reason))
        return true;
    VLogStream(LogLevelError) << L"Не удалось сохранить результат в файл. " << reason;
    // The caller's text is written only on failure; after a success it keeps its old value.
    if (refusal)
        *refusal = reason;
    return false;
}

void TransformComparisonToHtml(wxWindow* parent, const std::wstring& xml)
{
    const std::wstring stylesheet = ComparisonStylesheetPath();
    // A missing file is handled before any work with a message box. A file that exists but cannot
    // be read gets past this test and ends on the failure page through ComparisonPage.
    if (!std::filesystem::exists(platform::ToPath(stylesheet)))
    {
        VMessageBox(L"Файл XSL не найден!", L"Ошибка", wxOK | wxICON_ERROR, parent);
        VLogStream(LogLevelError) << L"Файл XSL не найден! " << stylesheet;
        return;
    }
    std::string page;
    try
    {
        page = ComparisonPage(WStringToUtf8(xml), stylesheet);
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << error.GetFullText();
        ShowComparisonFailure(parent, {error.GetFullText()});
        return;
    }
    wxMemoryInputStream stream(page.data(), page.size());
    VReportPreview preview(parent, stream, L"Результат сравнения");
    if (preview.ShowModal() != wxID_OK)
        return;
    wxFileDialog chooser(parent, L"Сохранить результат сравнения в HTML", wxEmptyString, L"velta_ekasui.htm",
                         L"Файлы HTM (*.htm)|*.htm|Все файлы (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    std::wstring refusal;
    // The bytes saved are those just previewed; the stylesheet is not run a second time.
    if (!SaveComparisonPage(ChosenFilePath(chooser).ToStdWstring(), page, &refusal))
        VMessageBox(L"Не удалось сохранить результат в файл.\n" + refusal, L"Ошибка", wxOK | wxICON_ERROR, parent);
}
