/*
 * Shows the object points of a way in a report list and hands back the picked row. The rows are
 * read from the database once, at the end of the constructor. From then on the list control itself
 * is the store: TakeSelection reads the name and the heights back from the cell texts, so the two
 * height helpers must stay inverse to each other. The OK button and the activation of a row both
 * end in TakeSelection, which closes the dialog only when both heights could be read.
 */
#include "admin/dialogs/VObjectListDialog.h"

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"

namespace
{
// A height in centimetres as listed: two decimals, "-" for none (0).
std::wstring HeightText(double value)
{
    return value == 0 ? std::wstring(L"-") : boost::str(boost::wformat(L"%.2f") % value);
}

std::wstring Text(const wxString& text)
{
    return text.ToStdWstring();
}

// Undoes HeightText: 12.346 is listed as "12.35" and comes back as 12.35, and "-" comes back as 0.
// A value of 0.001 is not equal to 0, so it is listed as "0.00", which also reads as 0.
float HeightFromText(const std::wstring& text)
{
    return text == L"-" ? 0.0f : static_cast<float>(StringToDouble(text));
}
} // namespace

// In the constructor body "database" names the parameter, which has been moved from. LoadObjects
// is a member and therefore sees the field that now holds the pointer.
VObjectListDialog::VObjectListDialog(wxWindow* parent, const std::wstring&, boost::shared_ptr<VIBDatabase> database,
                                     const std::vector<std::wstring>& excluded, const std::wstring& wayCode,
                                     const std::wstring& parkId)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Объекты"), wxDefaultPosition, wxSize(500, 400),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(std::move(database)), parkId(parkId), wayCode(wayCode), excluded(excluded)
{
    // With single selection, the first selected row that TakeSelection looks for is also the only
    // one.
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list->AppendColumn(wxString::FromUTF8("Объект"), wxLIST_FORMAT_LEFT, 250);
    list->AppendColumn(wxString::FromUTF8("Координата"), wxLIST_FORMAT_LEFT, 150);
    list->AppendColumn(wxString::FromUTF8("Высота (см)"), wxLIST_FORMAT_LEFT, 150);
    list->AppendColumn(wxString::FromUTF8("Высота апр. (см)"), wxLIST_FORMAT_LEFT, 150);
    okButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК"));
    okButton->Enable(false);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(okButton, 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(list, 1, wxALL | wxEXPAND, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxALL | wxEXPAND, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    // Replaces the minimum size set by the fit. IncTo below then raises only a side that came out
    // too small: a fitted 600 x 300 becomes 600 x 400.
    SetMinSize(wxSize(500, 400));
    wxSize size = GetSize();
    size.IncTo(wxSize(500, 400));
    SetSize(size);
    Centre(wxBOTH);

    list->Bind(wxEVT_LIST_ITEM_SELECTED, &VObjectListDialog::OnItemSelected, this);
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, &VObjectListDialog::OnItemDeselected, this);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &VObjectListDialog::OnItemActivated, this);
    // Bound handlers run before the standard wxDialog handling of these buttons. As OnOK does not
    // skip the event, OK cannot close the dialog past the checks in OnOK and TakeSelection.
    Bind(wxEVT_BUTTON, &VObjectListDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VObjectListDialog::OnCancel, this, wxID_CANCEL);
    LoadObjects();
}

void VObjectListDialog::LoadObjects()
{
    list->DeleteAllItems();
    if (!database)
        return;
    // The coordinate is composed in SQL, where a null km or m makes the whole text null. The left
    // join keeps points whose object has no type.
    std::string query = "select ";
    query.append(DisplayNameSql)
        .append(", cast(p.km as varchar(8)) || ' км ' || cast(p.m as varchar(8)) || ' м', p.height, "
                "p.height_apr from stw_point_to_object p "
                "join stw_object o on o.id = p.stw_object_id "
                "left join enu_object_type t on t.id = o.enu_object_type_id "
                "join stw_way w on w.id = p.stw_way_id "
                "where w.code = ? and w.stw_park_id = ?");
    // The order must follow the markers in the text: way code, park, then one value for each
    // exclusion key.
    std::vector<VIBField> params{MakeTextParam(wayCode), MakeTextParam(parkId)};
    // Skipped without keys, because "not in ()" is not valid SQL. The compared text must be built
    // like the caller's keys: the display name "T 5" on way 2 gives "T 5 2". The coalesce calls in
    // DisplayNameSql keep it from becoming null, which would drop an object without a name from
    // the result.
    if (!excluded.empty())
    {
        // Only the number of markers depends on the keys; the keys themselves are bound.
        query.append(" and ").append(DisplayNameSql).append(" || ' ' || w.code not in (");
        // Three keys give "?, ?, ?" and, with the way and the park, five parameters.
        for (std::size_t i = 0; i < excluded.size(); ++i)
        {
            query += i == 0 ? "?" : ", ?";
            params.push_back(MakeTextParam(excluded[i]));
        }
        query += ")";
    }
    VIBDataHandlerParameter rows;
    // A failed load is shown and rolled back; the list stays empty and the user can only cancel.
    const bool loaded = ShowingErrors(this,
                                      [&]
                                      {
                                          VIBTransaction transaction;
                                          database->StartReadOnlyTransaction(transaction);
                                          const VIBTransactionGuard exit(*database, transaction);
                                          database->QueryWithParams(transaction, query.c_str(), params, rows);
                                      });
    if (!loaded)
        return;
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
    {
        const std::wstring coord = ReadText(rows, i, 1);
        const long item = list->InsertItem(list->GetItemCount(), wxString(ReadText(rows, i, 0)));
        list->SetItem(item, COLUMN_COORD, wxString(coord.empty() ? std::wstring(L"-") : coord));
        list->SetItem(item, COLUMN_HEIGHT, wxString(HeightText(ReadDouble(rows, i, 2))));
        list->SetItem(item, COLUMN_HEIGHT_APR, wxString(HeightText(ReadDouble(rows, i, 3))));
    }
}

// Returns silently when nothing is selected, so a caller that wants to tell the user has to check
// beforehand, as OnOK does.
void VObjectListDialog::TakeSelection()
{
    const long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item == -1)
        return;
    // Both heights are read into locals first, so a text that cannot be converted leaves the
    // result fields untouched instead of half set.
    float takenHeight = 0;
    float takenAprHeight = 0;
    const bool read = ShowingErrors(this,
                                    [&]
                                    {
                                        takenHeight = HeightFromText(Text(list->GetItemText(item, COLUMN_HEIGHT)));
                                        takenAprHeight =
                                            HeightFromText(Text(list->GetItemText(item, COLUMN_HEIGHT_APR)));
                                    });
    if (!read)
        return;
    height = takenHeight;
    aprHeight = takenAprHeight;
    objectName = Text(list->GetItemText(item, COLUMN_OBJECT));
    EndModal(wxID_OK);
}

void VObjectListDialog::OnItemSelected(wxListEvent&)
{
    okButton->Enable(true);
}

void VObjectListDialog::OnItemDeselected(wxListEvent&)
{
    okButton->Enable(false);
}

void VObjectListDialog::OnItemActivated(wxListEvent&)
{
    TakeSelection();
}

void VObjectListDialog::OnOK(wxCommandEvent&)
{
    // The button follows the selection events, but the state of the list decides here; without
    // this check TakeSelection would do nothing and the user would get no answer.
    if (list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == -1)
    {
        VMessageBox(wxString::FromUTF8("Необходимо выбрать объект для привязки"), wxString::FromUTF8("Ошибка"),
                    wxOK | wxCENTRE, this);
        return;
    }
    TakeSelection();
}

void VObjectListDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
