#include "admin/dialogs/VImportCartTrailDialog.h"

#include <stdexcept>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

namespace
{
const char* const WaysQuery = "select w.code, c.start_km st_km, c.start_m st_m, c.end_km end_km, c.end_m end_m "
                              "from get_way_coord_dp c join adm_way w on c.adm_way_id = w.id "
                              "join adm_direction d on w.adm_direction_id = d.id where d.code = ?";

std::wstring EntryText(const VWaySectionItem& item)
{
    return KmRangeText(item.wayCode, item.start, item.end);
}

void AddRow(wxSizer* grid, wxWindow* parent, const char* label, wxWindow* control)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 0, wxALL | wxEXPAND, 5);
    grid->Add(control, 0, wxALL | wxEXPAND, 5);
}
} // namespace

VImportCartTrailDialog::VImportCartTrailDialog(wxWindow* parent, boost::shared_ptr<VIBDatabase> database,
                                               const VWaySectionItem& initial, bool invertRow)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Загрузка проезда тележки"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(std::move(database))
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    directionBox =
        new wxComboBox(this, ID_DIRECTION, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    AddRow(grid, this, "Направление", directionBox);
    LoadDirections();
    directionBox->SetValue(wxString(initial.directionCode));
    wayBox = new wxComboBox(this, ID_WAY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    AddRow(grid, this, "Путь", wayBox);
    LoadWays();
    wayBox->SetValue(wxString(EntryText(initial)));
    if (invertRow)
    {
        invertBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
        AddRow(grid, this, "Инвертировать координаты", invertBox);
    }
    filePicker = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, wxFileSelectorPromptStr,
                                      wxString::FromUTF8("Файлы csv(*.csv)|*.csv"), wxDefaultPosition, wxSize(400, -1),
                                      wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL | wxFLP_SMALL);
    AddRow(grid, this, "Файл проезда", filePicker);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Продолжить")), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Centre();

    Bind(wxEVT_COMBOBOX, &VImportCartTrailDialog::OnDirectionChanged, this, ID_DIRECTION);
    Bind(wxEVT_UPDATE_UI, &VImportCartTrailDialog::OnUpdateUI, this);
}

bool VImportCartTrailDialog::HasSelectedWay() const
{
    const int selection = wayBox->GetSelection();
    return selection != wxNOT_FOUND && static_cast<std::size_t>(selection) < ways.size();
}

const VWaySectionItem& VImportCartTrailDialog::GetSelectedWay() const
{
    if (!HasSelectedWay())
        throw std::out_of_range("no way is selected");
    return ways[static_cast<std::size_t>(wayBox->GetSelection())];
}

std::wstring VImportCartTrailDialog::GetFilePath() const
{
    return filePicker->GetPath().ToStdWstring();
}

bool VImportCartTrailDialog::IsInvertCoordinates() const
{
    return invertBox != nullptr && invertBox->GetValue();
}

void VImportCartTrailDialog::LoadDirections()
{
    directionBox->Clear();
    for (const std::wstring& code : SelectStrings(database, L"select code from adm_direction"))
        directionBox->Append(wxString(code));
    if (!directionBox->IsListEmpty())
        directionBox->SetSelection(0);
}

void VImportCartTrailDialog::LoadWays()
{
    ways.clear();
    wayBox->Clear();
    const std::wstring direction = directionBox->GetStringSelection().ToStdWstring();
    VIBTransaction transaction;
    database->StartReadOnlyTransaction(transaction);
    const VIBTransactionGuard exit(*database, transaction);
    VIBDataHandlerParameter rows;
    database->QueryWithParams(transaction, WaysQuery, {MakeTextParam(direction)}, rows);
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
    {
        VWaySectionItem item{direction, ReadText(rows, i, 0),
                             VWayCoord(ReadInt(rows, i, 1), static_cast<float>(ReadDouble(rows, i, 2))),
                             VWayCoord(ReadInt(rows, i, 3), static_cast<float>(ReadDouble(rows, i, 4)))};
        wayBox->Append(wxString(EntryText(item)));
        ways.push_back(std::move(item));
    }
    if (!wayBox->IsListEmpty())
        wayBox->SetSelection(0);
}

void VImportCartTrailDialog::OnDirectionChanged(wxCommandEvent&)
{
    // Shown here, as the box's own event has no caller to take the error; the way box stays as far as it got.
    ShowingErrors(this, [this] { LoadWays(); });
}

void VImportCartTrailDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    if (event.GetId() != wxID_OK)
        return;
    event.Enable(HasSelectedWay() && !filePicker->GetPath().empty());
}
