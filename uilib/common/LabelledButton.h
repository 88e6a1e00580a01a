#pragma once

// Buttons that show the text they are given. For a stock identifier (wxID_CANCEL, wxID_OK, ...) whose text is the
// toolkit's own label of it in the user's language ("Отмена" for wxID_CANCEL in a Russian session), GTK draws its
// stock item instead, with GTK's wording ("Отменить"); these buttons keep the stock identifier, which the dialogs'
// Escape, close box and default handling rely on, and show the text as given.

#include <wx/string.h>
#include <wx/defs.h>

class wxButton;
class wxWindow;

wxButton* NewLabelledButton(wxWindow* parent, wxWindowID id, const wxString& label);
