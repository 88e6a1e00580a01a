#include "uilib/common/LabelledButton.h"

#include <wx/button.h>

namespace
{
// The text as markup that shows it as it stands.
wxString Markup(const wxString& text)
{
    wxString markup;
    for (const wxUniChar ch : text)
        if (ch == '&')
            markup += "&amp;";
        else if (ch == '<')
            markup += "&lt;";
        else if (ch == '>')
            markup += "&gt;";
        else
            markup += ch;
    return markup;
}
} // namespace

wxButton* NewLabelledButton(wxWindow* parent, wxWindowID id, const wxString& label)
{
    auto* button = new wxButton(parent, id, label);
    // The markup is written into the button's own text widget, which a stock item has too; the plain label would
    // be taken for the stock one again.
    button->SetLabelMarkup(Markup(label));
    return button;
}
