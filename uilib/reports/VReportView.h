#pragma once

// The built-in report viewer: a saved report page in the web view, with "Сохранить" (the page source written as
// UTF-8, the character set the suite's pages declare) and "Печать" (the engine's print dialog) on the tool bar.
// The window opens maximised and lives until the user closes it.

#include <string>

#include <wx/frame.h>

class wxWebView;

class VReportView : public wxFrame
{
public:
    enum
    {
        ID_SAVE = 10001,
        ID_PRINT = 10002,
    };

    // The address is "file://" and the report's full path.
    VReportView(wxWindow* parent, const wxString& address, const wxString& title);

    wxWebView* GetWebView() const { return webView; }
    // The shown file's own name: the address after its last separator.
    wxString GetProposedFileName() const;
    // Writes the page source as UTF-8 without a byte-order mark; a file that cannot be written is shown as
    // "Не удалось сохранить файл: <path>" and false.
    bool SavePage(const wxString& path);

private:
    // Asks for the file in the report folder, proposing the shown file's name.
    void OnSave(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);

    wxWebView* webView = nullptr;
    wxString address;
};
