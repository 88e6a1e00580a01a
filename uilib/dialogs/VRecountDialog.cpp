/*
 * Collects corrections as text and hands them to RecountRide, which works on the ride held by the
 * dialog. The constructor opens the ride first, because its correctable parameters fill codes, and
 * codes sets the number of grid rows. Row i of the grid and codes[i] stay paired from then on, and
 * OnSave relies on this to put the right code beside each offset and scale. A failed attempt,
 * whether it ends in an exception or in a false result, is followed by Reopen, while the typed
 * values stay in the controls for the next try.
 */
#include "uilib/dialogs/VRecountDialog.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "baselib/progress/VProgressInterface.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RecountRide.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/drawing/VScreenBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
constexpr int DialogWidth = 480;
constexpr int DialogHeight = 640;
constexpr int ValueWidth = 100;
constexpr int NameColumnWidth = 240;

constexpr wxWindowID ShiftId = 1007;
constexpr wxWindowID StretchId = 1008;
constexpr wxWindowID SysCoordId = 1009;
} // namespace

VRecountDialog::VRecountDialog(wxWindow* parent, const std::wstring& fileName)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Пересчёт файла с поправками"), wxDefaultPosition,
               wxSize(DialogWidth, DialogHeight), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      fileName(fileName), ride(std::make_unique<VDataSet>())
{
    SetMinSize(wxSize(DialogWidth, DialogHeight));
    // The progress window is owned by this pointer and goes away when the constructor ends, also
    // when Open throws.
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, fileName, false));
    progress->SetMessage(0, L"Подготовка файла");
    ride->Open(fileName, VFileOpenMode::Read);
    for (const VRecountRow& row : RecountRows(*ride))
        codes.push_back(row.code);
    // Has to follow the loop above: the grid is created with codes.size() rows, and the ride is
    // asked whether it has a system coordinate.
    BuildControls();
    progress->SetMessage(0, L"Загрузка параметров [" + std::to_wstring(codes.size()) + L"]");
    progress->SetRange(0, static_cast<unsigned>(codes.size()));
    progress->SetPosition(0, 0);
    for (std::size_t row = 0; row < codes.size(); ++row)
    {
        grid->SetCellValue(static_cast<int>(row), COLUMN_NAME, wxString(GetParameterDisplayName(codes[row])));
        grid->SetReadOnly(static_cast<int>(row), COLUMN_NAME);
        // An offset of 0 and a factor of 1 are the neutral pair, so a row the user leaves alone
        // asks for no change.
        grid->SetCellValue(static_cast<int>(row), COLUMN_OFFSET, "0");
        grid->SetCellValue(static_cast<int>(row), COLUMN_SCALE, "1");
        progress->Step(0);
    }
    // These handlers run before the standard ones of wxDialog and do not skip the event, so the
    // save button cannot close the window by itself when saving fails.
    Bind(wxEVT_BUTTON, &VRecountDialog::OnSave, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VRecountDialog::OnCancel, this, wxID_CANCEL);
}

// Defined here, where VDataSet is a complete type, as the unique_ptr to it needs for deletion.
VRecountDialog::~VRecountDialog() = default;

void VRecountDialog::BuildControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    coordinateBox = new VScreenBox(this, L"Координаты", 1);
    // The order of these three calls gives the values their positions and must match VALUE_SHIFT,
    // VALUE_STRETCH and VALUE_SYSCOORD (0, 1, 2).
    coordinateBox->AddTextValue(L"Сдвиг координат (м)", ValueWidth, ShiftId, false);
    coordinateBox->AddTextValue(L"Растяжение (сжатие) (м/км)", ValueWidth, StretchId, false);
    coordinateBox->AddTextValue(L"Системная координата (сдвиг)", ValueWidth, SysCoordId, false);
    coordinateBox->ApplySizer();
    for (std::size_t value : {VALUE_SHIFT, VALUE_STRETCH, VALUE_SYSCOORD})
        coordinateBox->SetValue(value, L"0");
    // Without this block there is nothing to shift; the disabled field still holds "0", which
    // OnSave passes on like the others.
    if (!ride->HasBlock(PRM_RA_SYSCOORD))
        coordinateBox->EnableValue(VALUE_SYSCOORD, false);
    sizer->Add(coordinateBox, 0, wxALL | wxEXPAND, 10);

    auto* parameters = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Параметры"));
    grid = new wxGrid(parameters->GetStaticBox(), wxID_ANY);
    grid->CreateGrid(static_cast<int>(codes.size()), 3);
    grid->SetColLabelValue(COLUMN_NAME, wxString::FromUTF8("Параметр"));
    grid->SetColLabelValue(COLUMN_OFFSET, wxString::FromUTF8("Смещение"));
    grid->SetColLabelValue(COLUMN_SCALE, wxString::FromUTF8("Масштаб"));
    grid->SetColSize(COLUMN_NAME, NameColumnWidth);
    grid->HideRowLabels();
    parameters->Add(grid, 1, wxEXPAND);
    sizer->Add(parameters, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    saveButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Сохранить"));
    cancelButton = NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена"));
    buttons->Add(saveButton, 0, wxALL, 10);
    buttons->Add(cancelButton, 0, wxALL, 10);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);

    SetSizer(sizer);
    Layout();
    Centre();
}

void VRecountDialog::OnSave(wxCommandEvent&)
{
    // A cell still being edited counts with the text typed into it.
    grid->SaveEditControlValue();
    // The texts go on as typed; turning them into numbers is left to RecountRide, so a bad one
    // surfaces there as an error.
    VRecountCorrections corrections;
    corrections.shift = coordinateBox->GetValueText(VALUE_SHIFT);
    corrections.stretch = coordinateBox->GetValueText(VALUE_STRETCH);
    corrections.sysCoord = coordinateBox->GetValueText(VALUE_SYSCOORD);
    for (std::size_t row = 0; row < codes.size(); ++row)
        corrections.rows.push_back({codes[row], grid->GetCellValue(static_cast<int>(row), COLUMN_OFFSET).ToStdWstring(),
                                    grid->GetCellValue(static_cast<int>(row), COLUMN_SCALE).ToStdWstring()});

    bool saved = false;
    // Two kinds of failure are told apart: an exception, which ShowingErrors reports and answers
    // with false, and a plain false in saved, whose reason the ride keeps.
    if (!ShowingErrors(this, [&] { saved = RecountRide(*ride, corrections); }))
    {
        // The values are converted before anything changes; an error after that (from the file layer) may have
        // left changes in memory.
        ShowingErrors(this, [this] { Reopen(); });
        return;
    }
    if (!saved)
    {
        // The message must come before Reopen, which replaces the ride that holds the error text.
        VMessageBox(wxString(ride->GetLastError()), wxString::FromUTF8("Ошибка"), wxOK | wxICON_ERROR, this);
        ShowingErrors(this, [this] { Reopen(); });
        return;
    }
    // The file is closed before the dialog ends, so the caller gets wxID_OK with the file already
    // released by this ride.
    ride->CloseFile();
    EndModal(wxID_OK);
}

void VRecountDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void VRecountDialog::Reopen()
{
    // The old data set is destroyed before the file is opened again. Without the fresh read a
    // shift of 5 m that failed to save would stay in memory, and the next attempt would make it 10
    // m.
    ride.reset();
    ride = std::make_unique<VDataSet>();
    ride->Open(fileName, VFileOpenMode::Read);
}
