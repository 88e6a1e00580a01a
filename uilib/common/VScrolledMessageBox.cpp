#include "uilib/common/VScrolledMessageBox.h"

#include <algorithm>

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// The share of the display's work area that a box may take, in each direction.
constexpr double SCREEN_SHARE = 0.8;

wxRect WorkArea(const wxWindow* parent)
{
    const int index = parent != nullptr ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    return wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? 0 : index)).GetClientArea();
}

// The size of the message in the normal font, px.
wxSize MessageExtent(const wxString& message)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetMultiLineTextExtent(message);
}

// A message whose lines alone take more than half of the screen's height leaves no room for the toolkit's box
// around it.
bool FitsTheScreen(const wxString& message, const wxWindow* parent)
{
    return MessageExtent(message).GetHeight() <= WorkArea(parent).GetHeight() / 2;
}

int BoxAnswer(int id)
{
    switch (id)
    {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    default:
        return wxCANCEL;
    }
}
} // namespace

VScrolledMessageDialog::VScrolledMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                                               long style)
    : wxMessageDialogBase(parent, message, caption, style)
{
    Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    const int first = message.Find('\n');
    const int last = message.Find('\n', true);
    const bool framed = first != wxNOT_FOUND && last > first;
    const int margin = FromDIP(10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (framed)
    {
        head = new wxStaticText(this, wxID_ANY, message.Left(static_cast<std::size_t>(first)));
        sizer->Add(head, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
    }
    const wxString body =
        framed ? message.Mid(static_cast<std::size_t>(first) + 1, static_cast<std::size_t>(last - first - 1)) : message;
    text = new wxTextCtrl(this, wxID_ANY, body, wxDefaultPosition, wxDefaultSize,
                          wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    sizer->Add(text, 1, wxEXPAND | wxALL, margin);
    if (framed)
    {
        tail = new wxStaticText(this, wxID_ANY, message.Mid(static_cast<std::size_t>(last) + 1));
        sizer->Add(tail, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    }
    const long buttons = style & (wxOK | wxYES_NO | wxCANCEL);
    sizer->Add(CreateStdDialogButtonSizer(buttons != 0 ? buttons : wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM,
               margin);
    SetSizer(sizer);
    // As large as the message asks, within the share of the screen: the text between scrolls, the rest stays in view.
    const wxRect area = WorkArea(parent);
    const wxSize wanted = MessageExtent(message) + sizer->GetMinSize() + wxSize(4 * margin, 4 * margin);
    const wxSize size(std::min(wanted.GetWidth(), static_cast<int>(area.GetWidth() * SCREEN_SHARE)),
                      std::min(wanted.GetHeight(), static_cast<int>(area.GetHeight() * SCREEN_SHARE)));
    SetMinSize(wxSize(std::min(size.GetWidth(), sizer->GetMinSize().GetWidth()),
                      std::min(size.GetHeight(), sizer->GetMinSize().GetHeight())));
    SetSize(size);
    SetPosition(area.GetPosition() + (area.GetSize() - size) / 2);
    // A first or last line wider than the box (a long path) is wrapped to it, so that none of it is cut.
    const int lineWidth = GetClientSize().GetWidth() - 2 * margin;
    for (wxStaticText* line : {head, tail})
        if (line != nullptr && line->GetBestSize().GetWidth() > lineWidth)
            line->Wrap(lineWidth);
    Layout();
    if (wxWindow* affirmative = FindWindow(buttons & wxYES_NO ? wxID_YES : wxID_OK))
        affirmative->SetFocus();
}

int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    if (FitsTheScreen(message, parent))
        return wxMessageBox(message, caption, style, parent);
    VScrolledMessageDialog dialog(parent, message, caption, style);
    return BoxAnswer(dialog.ShowModal());
}
