#pragma once

// "Комментарий": the free-text comment of a ride file, read and edited. "ОК" writes it into the file and ends the
// dialog with wxID_OK only when that succeeded (a failed write shows its error and keeps the dialog open);
// "Отмена" leaves the file as it was.

#include <memory>
#include <string>

#include <wx/dialog.h>

class VDataSet;
class wxButton;
class wxTextCtrl;

class VCommentDialog : public wxDialog
{
public:
    // A file that does not open, or has no comment, shows an empty text.
    VCommentDialog(wxWindow* parent, const std::wstring& fileName);
    ~VCommentDialog() override;

    wxTextCtrl* GetText() const { return text; }
    wxButton* GetOkButton() const { return okButton; }

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::unique_ptr<VDataSet> ride;
    wxTextCtrl* text = nullptr;
    wxButton* okButton = nullptr;
};
