#include "admin/dialogs/VCommentDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/CurrentError.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

VCommentDialog::VCommentDialog(wxWindow* parent, const std::wstring& fileName)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Комментарий"), wxDefaultPosition, wxSize(460, 330),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      ride(std::make_unique<VDataSet>())
{
    text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК"));
    buttons->Add(okButton, 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 1, wxALL | wxEXPAND, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(sizer);
    CentreOnParent(wxBOTH);

    // A file that cannot be opened, or has no comment, shows an empty text; saving it then reports why.
    try
    {
        if (ride->Open(VFileName(fileName).GetFullName(), VFileOpenMode::ReadWrite) && ride->Load(PRM_COMMENT))
            text->SetValue(wxString(ride->GetComment().text));
    }
    catch (...)
    {
        RethrowUnlessError();
    }
    Bind(wxEVT_BUTTON, &VCommentDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VCommentDialog::OnCancel, this, wxID_CANCEL);
}

VCommentDialog::~VCommentDialog() = default;

void VCommentDialog::OnOK(wxCommandEvent&)
{
    ride->GetComment().text = text->GetValue().ToStdWstring();
    ride->MarkChanged(PRM_COMMENT);
    bool saved = false;
    if (!ShowingErrors(this, [&] { saved = ride->Save(L""); }))
        return;
    if (!saved)
    {
        ShowErrorMessage(
            ride->GetLastError().empty() ? L"Не удалось записать комментарий в файл" : ride->GetLastError(), this);
        return;
    }
    EndModal(wxID_OK);
}

void VCommentDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
