#pragma once

// The modal preview of an HTML text (an export's HTML before the upload, the result of a passport comparison):
// the page in the web view above the buttons "Продолжить" (wxID_OK) and "Отмена" (wxID_CANCEL; also the close
// box and Escape).

#include <wx/dialog.h>

class wxInputStream;
class wxWebView;

class VReportPreview : public wxDialog
{
public:
    // The stream holds the page as UTF-8 and is read to its end here; the caller keeps it.
    VReportPreview(wxWindow* parent, wxInputStream& html, const wxString& title);

    wxWebView* GetWebView() const { return webView; }

private:
    wxWebView* webView = nullptr;
};
