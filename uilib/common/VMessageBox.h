#pragma once

// The message box that follows the colour theme.

#include <wx/string.h>

class wxWindow;

// Shows a modal message dialog (style: the toolkit's message-box buttons and icon; x, y -1 for the default
// position) and returns the identifier of the button that closed it (wxID_OK, wxID_YES, wxID_NO,
// wxID_CANCEL), not the toolkit's message-box answer code.
int VMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent, int x = -1, int y = -1);
