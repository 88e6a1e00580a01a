#pragma once

#include "uilib/database/VQueryResultsDialog.h"

class wxCheckBox;

// The rides of a transfer of passport curves into the a-priori curve tables, chosen from a query's rows, with
// the two options of the transfer beside the buttons.
class VAprCurveResultsDialog : public VQueryResultsDialog
{
public:
    VAprCurveResultsDialog(wxWindow* parent, const wxString& title, const VIBDataHandlerParameter& result,
                           const std::wstring& captions);

    // "Удалить существующие кривые перед переносом данных".
    bool GetDeleteExisting() const;
    // "Заполнять норму ШК = 1520мм".
    bool GetFillGaugeNorm() const;

    wxCheckBox* deleteExisting = nullptr;
    wxCheckBox* fillGaugeNorm = nullptr;
};
