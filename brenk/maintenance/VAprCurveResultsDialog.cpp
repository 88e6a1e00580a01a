/*
 * Puts two check boxes in front of the OK and Cancel buttons of the query results dialog by
 * refilling its last sizer row, and reads them straight from the controls, so the getters need a
 * dialog that still exists.
 */
#include "brenk/maintenance/VAprCurveResultsDialog.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

VAprCurveResultsDialog::VAprCurveResultsDialog(wxWindow* parent, const wxString& title,
                                               const VIBDataHandlerParameter& result, const std::wstring& captions)
    : VQueryResultsDialog(parent, title, result, captions)
{
    // The bottom row of the base dialog holds its buttons: it is refilled, the buttons kept.
    wxSizer* bottom = GetSizer()->GetItem(GetSizer()->GetItemCount() - 1)->GetSizer();
    // False leaves the windows alive as children of the dialog, so FindWindow below can still find
    // both buttons by id and add them again.
    bottom->Clear(false);
    deleteExisting = new wxCheckBox(this, wxID_ANY, L"Удалить существующие кривые перед переносом данных");
    fillGaugeNorm = new wxCheckBox(this, wxID_ANY, L"Заполнять норму ШК = 1520мм");
    auto* options = new wxBoxSizer(wxVERTICAL);
    options->Add(deleteExisting, 0, wxALL, 5);
    options->Add(fillGaugeNorm, 0, wxALL, 5);
    bottom->Add(options, 1, wxEXPAND);
    bottom->Add(FindWindow(wxID_OK), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bottom->Add(FindWindow(wxID_CANCEL), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    Fit();
}

bool VAprCurveResultsDialog::GetDeleteExisting() const
{
    return deleteExisting->GetValue();
}

bool VAprCurveResultsDialog::GetFillGaugeNorm() const
{
    return fillGaugeNorm->GetValue();
}
