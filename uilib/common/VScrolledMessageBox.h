#pragma once

// A message box that fits the screen however long its message: a message taller than the screen allows (a list of
// some dozens of lines) keeps its first line above and its last line below a scrolled read-only text of the lines
// between, over the buttons, the whole box on the display, so that what the message is about and how it ended are
// in view with its buttons; a shorter message has the toolkit's own box. Either is a message dialog, with its
// message and style.

#include <wx/msgdlg.h>
#include <wx/stattext.h>

class wxTextCtrl;

class VScrolledMessageDialog : public wxMessageDialogBase
{
public:
    // style: the buttons of a message box (wxOK, wxYES_NO, wxCANCEL) and its icon.
    VScrolledMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style);

    // The lines between the first and the last; the first and the last stand in the head and the tail.
    wxTextCtrl* GetText() const { return text; }
    wxWindow* GetHead() const { return head; }
    wxWindow* GetTail() const { return tail; }

private:
    wxTextCtrl* text = nullptr;
    wxStaticText* head = nullptr;
    wxStaticText* tail = nullptr;
};

// Shows the message modally in the box that fits it and returns the answer as wxMessageBox gives it (wxOK, wxYES,
// wxNO, wxCANCEL).
int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent = nullptr);
