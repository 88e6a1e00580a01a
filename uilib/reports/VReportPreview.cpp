/*
 * Reads the whole stream into one string, gives it to a web view as its page and lays two buttons
 * below. The standard button ids let wxDialog close itself with the matching result, so no
 * handlers are bound here.
 */
#include "uilib/reports/VReportPreview.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/stream.h>
#include <wx/webview.h>

#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/LabelledButton.h"

namespace
{
wxString ReadUtf8(wxInputStream& stream)
{
    // With a null target the stream collects the decoded text in a string of its own.
    wxStringOutputStream text(nullptr, wxConvUTF8);
    stream.Read(text);
    return text.GetString();
}
} // namespace

VReportPreview::VReportPreview(wxWindow* parent, wxInputStream& html, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, GetDefaultDialogSize(2),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    webView = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxSize(1000, 700),
                             wxWebViewBackendDefault, 0);
    webView->SetPage(ReadUtf8(html), wxWebViewDefaultURLStr);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Продолжить")), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the page all the height gained by resizing; the button row keeps its own.
    sizer->Add(webView, 1, wxEXPAND | wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    CentreOnParent(wxBOTH);
}
