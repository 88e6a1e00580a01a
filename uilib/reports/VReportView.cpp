/*
 * Shows the page at an address in a frame and saves or prints it from the tool bar. Saving goes
 * from OnSave, which asks for the path, to SavePage, which takes the page source from the web view
 * rather than from the file behind the address.
 */
#include "uilib/reports/VReportView.h"

#include <wx/artprov.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "uilib/common/ErrorBoxes.h"

VReportView::VReportView(wxWindow* parent, const wxString& address, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxMAXIMIZE),
      address(address)
{
    wxToolBar* tools = CreateToolBar();
    const wxString save = wxString::FromUTF8("Сохранить");
    const wxString print = wxString::FromUTF8("Печать");
    tools->AddTool(ID_SAVE, save, wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, wxSize(22, 22)), save);
    tools->AddTool(ID_PRINT, print, wxArtProvider::GetBitmap(wxART_PRINT, wxART_TOOLBAR, wxSize(22, 22)), print);
    // The tools added above appear only once the bar is realised, so this follows the last
    // AddTool.
    tools->Realize();
    SetStatusBar(new wxStatusBar(this, wxID_ANY));
    webView = wxWebView::New(this, wxID_ANY, address, wxDefaultPosition, wxDefaultSize, wxWebViewBackendDefault, 0);
    Bind(wxEVT_TOOL, &VReportView::OnSave, this, ID_SAVE);
    Bind(wxEVT_TOOL, &VReportView::OnPrint, this, ID_PRINT);
}

wxString VReportView::GetProposedFileName() const
{
    const size_t last = address.find_last_of(wxS("/\\"));
    return last == wxString::npos ? address : address.Mid(last + 1);
}

bool VReportView::SavePage(const wxString& path)
{
    // The buffer may point into the string's own cache: the string must outlive it.
    const wxString page = webView->GetPageSource();
    const wxScopedCharBuffer source = page.utf8_str();
    std::wstring refusal;
    // The length is passed explicitly, so the text is not cut at a zero character.
    if (ReplaceFileContents(platform::ToPath(path.ToStdWstring()), std::string(source.data(), source.length()),
                            &refusal))
        return true;
    // The user is told here, with the reason the write gave, which is why OnSave can ignore the
    // result.
    ShowErrorMessage(L"Не удалось сохранить файл: " + path.ToStdWstring() + L"\n" + refusal, this);
    return false;
}

void VReportView::OnSave(wxCommandEvent&)
{
    wxFileDialog dialog(this, wxString::FromUTF8("Сохранить ведомость"),
                        wxString(VDirectory::Instance().GetReportDir().GetFullName()), GetProposedFileName(),
                        wxString::FromUTF8("Файлы html(*.html)|*.html"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // The chosen folder and name: GTK's chooser gives no path for a name that was set rather than picked.
    if (dialog.ShowModal() == wxID_OK)
        SavePage(wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath());
}

void VReportView::OnPrint(wxCommandEvent&)
{
    webView->Print();
}
