/*
 * Lets the user pick the parts to export for a set of ride files and confirm the car and data
 * sources shown for each. The export button of the outer dialog opens the nested confirmation,
 * whose answer becomes the outer dialog's result. The confirmation reads the car from every file
 * and fills gaps from the detect options. No export runs here: the caller reads the choices
 * through the getters once the dialog has ended. Both dialogs keep only a pointer to the caller's
 * file list, which must outlive them.
 */
#include "admin/dialogs/VSDMI_ExportDialog.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
// The values are positions in PartLabels and so in the check list built from it. Reordering one
// without the other would make the getters report the wrong part.
enum : unsigned
{
    PART_GRK = 0,
    PART_PROFILE = 1,
    PART_KAPS = 2,
    PART_CURVES = 3,
    PART_GRK_FPO = 4,
    PART_CURVES_FPO = 5,
    PART_BALLAST_SCAN = 6,
    PART_RIDE_COMFORT = 7,
    // Sizes the label array and bounds the loops over the parts; it must stay one past the last
    // part.
    PART_COUNT = 8,
};

const char* const PartLabels[PART_COUNT] = {
    "ГРК", "Профиль", "КАПС", "Кривые", "ГРК (ФПО)", "Кривые (ФПО)", "Пространственное сканирование", "Плавность хода"};

// The order must match the texts array that fills a row, and COLUMN_EKASUI must name the column of
// the car code, the fourth here.
const char* const ColumnLabels[] = {"Имя файла",   "Производитель",    "Название ВПС",        "ID вагона",
                                    "Источник ШК", "Источник зазоров", "Источник температуры"};

// The car of a ride as its header add-on names it; the parts it does not name stay empty.
struct VCar
{
    std::wstring name;
    std::wstring ekasuiCode;
    std::wstring vendor;
};

// A data set of its own for every file, so that nothing of one ride's header shows on the row of another. A file
// that cannot be opened or read names no car; the confirmation shows the options' car for it.
VCar ReadCar(const std::wstring& file)
{
    // Declared outside the try block so that a failed read still returns it. The three values are
    // built into a whole car before the assignment, so an exception from one getter leaves all
    // fields empty rather than some of them filled.
    VCar car;
    try
    {
        VDataSet ride;
        // The order matters: the header add-on is loaded only from a file that opened, and the car
        // is read only when both steps succeeded.
        if (ride.OpenWithLosses(file, VFileOpenMode::Read) && ride.Load(PRM_HEADER_ADDON))
            car = {ride.GetCarName(), ride.GetCarEkasuiCode(), ride.GetHeaderAddon().GetVpsVendor()};
    }
    catch (...)
    {
        // Decides which exceptions end here with an empty car; the others go on to the caller.
        RethrowUnlessError();
    }
    return car;
}

wxButton* FlatButton(wxWindow* parent, wxWindowID id, const char* label)
{
    return new wxButton(parent, id, wxString::FromUTF8(label), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
}
} // namespace

VSDMI_ExportDialog::VSettingsConfirmationDialog::VSettingsConfirmationDialog(wxWindow* parent,
                                                                             const std::vector<std::wstring>* files)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Подтвердите настройки экспорта")), files(files)
{
    // Read before any file, so the options must be initialised even when every file names its own
    // car. The three source values come only from here and are the same on every row.
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    const std::wstring optionCar = options.GetVar(L"VPS").GetValue();
    const std::wstring optionEkasui = options.GetVar(L"VPS_EKASUI").GetValue();
    const std::wstring optionVendor = options.GetVar(L"VPS_VENDOR").GetValue();
    const std::wstring widthSource = options.GetVar(L"WIDTH_SOURCE").GetValue();
    const std::wstring zazorSource = options.GetVar(L"ZAZOR_SOURCE").GetValue();
    const std::wstring temperatureSource = options.GetVar(L"TEMPERATURE_SOURCE").GetValue();

    grid = new wxGrid(this, wxID_ANY);
    grid->CreateGrid(static_cast<int>(files->size()), static_cast<int>(std::size(ColumnLabels)),
                     wxGrid::wxGridSelectRows);
    for (int column = 0; column < static_cast<int>(std::size(ColumnLabels)); ++column)
        grid->SetColLabelValue(column, wxString::FromUTF8(ColumnLabels[column]));
    grid->EnableEditing(false);
    grid->EnableDragCell(false);
    grid->EnableDragColMove(false);
    grid->EnableDragColSize(false);
    grid->EnableDragRowSize(false);
    grid->EnableDragGridSize(false);
    grid->SetSelectionBackground(wxColour(211, 211, 211));
    grid->SetSelectionForeground(*wxBLACK);
    grid->SetGridLineColour(wxColour(211, 211, 211));
    grid->SetLabelBackgroundColour(*wxWHITE);
    // Zero widths hide the frame around the current cell, for editable and read-only cells alike,
    // so only the row selection shows.
    grid->SetCellHighlightPenWidth(0);
    grid->SetCellHighlightROPenWidth(0);

    for (std::size_t i = 0; i < files->size(); ++i)
    {
        const std::wstring& file = (*files)[i];
        // Every file is opened here in turn, before the window appears, so a long list delays it.
        VCar car = ReadCar(file);
        // Each field falls back on its own: a file that names a vendor but no code shows its own
        // vendor beside the options' code.
        if (car.name.empty())
            car.name = optionCar;
        if (car.ekasuiCode.empty())
            car.ekasuiCode = optionEkasui;
        if (car.vendor.empty())
            car.vendor = optionVendor;
        const int row = static_cast<int>(i);
        const std::wstring texts[] = {platform::ToWide(platform::ToPath(file).filename()),
                                      car.vendor,
                                      car.name,
                                      car.ekasuiCode,
                                      widthSource,
                                      zazorSource,
                                      temperatureSource};
        for (int column = 0; column < static_cast<int>(std::size(texts)); ++column)
            grid->SetCellValue(row, column, wxString(texts[column]));
        // Checked after the fallback, so a code taken from the options is marked red too. The mark
        // is only a hint; the confirm button stays usable.
        if (!IsAlphaNumeric(car.ekasuiCode))
            grid->SetCellBackgroundColour(row, COLUMN_EKASUI, wxColour(255, 0, 0));
    }
    // Must follow the filling of the cells, since it measures their contents; the button row below
    // then uses the resulting width.
    grid->AutoSize();
    grid->HideRowLabels();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Shifts the buttons by about a third of the grid: a width of 900 gives 290. A width of 24
    // would give -2, which becomes 0.
    buttons->AddSpacer(std::max(0, grid->GetSize().GetWidth() / 3 - 10));
    buttons->Add(FlatButton(this, wxID_YES, "Подтвердить"), 1, wxTOP, 10);
    buttons->AddSpacer(10);
    buttons->Add(FlatButton(this, wxID_CANCEL, "Отмена"), 1, wxTOP, 10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxALL | wxEXPAND, 10);
    sizer->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    SetSizerAndFit(sizer);
    Centre();
    // By default wxDialog closes itself on OK and Cancel but not on Yes, so this button needs its
    // own handler.
    Bind(wxEVT_BUTTON, &VSettingsConfirmationDialog::OnConfirm, this, wxID_YES);
}

void VSDMI_ExportDialog::VSettingsConfirmationDialog::OnConfirm(wxCommandEvent&)
{
    EndModal(wxID_YES);
}

VSDMI_ExportDialog::VSDMI_ExportDialog(wxWindow* parent, const std::vector<std::wstring>* files)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Экспорт в ЕКАСУИ СДМИ"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      files(files)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    wxArrayString labels;
    // Appended in array order, which makes a list position equal to its PART_ value.
    for (const char* label : PartLabels)
        labels.Add(wxString::FromUTF8(label));
    parts = new wxCheckListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels);
    encryption = new wxCheckBox(panel, wxID_ANY, wxString::FromUTF8("Использовать шифрование"));
    // Encryption starts switched on, while the parts all start unticked.
    encryption->SetValue(true);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(FlatButton(panel, wxID_OK, "Экспорт"), 1, wxTOP, 10);
    buttons->AddSpacer(10);
    buttons->Add(FlatButton(panel, wxID_CANCEL, "Отмена"), 1, wxTOP, 10);
    buttons->AddSpacer(30);
    buttons->Add(FlatButton(panel, wxID_SELECTALL, "Выбрать все"), 1, wxTOP | wxRIGHT, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(parts, 1, wxALL | wxEXPAND, 10);
    column->Add(encryption, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL, 10);
    column->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    panel->SetSizerAndFit(column);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    Centre();
    // Takes the place of the default OK handling, which would close the dialog without the
    // confirmation.
    Bind(wxEVT_BUTTON, &VSDMI_ExportDialog::OnExport, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VSDMI_ExportDialog::OnSelectAll, this, wxID_SELECTALL);
}

// Like the other getters, this reads the live control: it works after ShowModal has returned, but
// only while the dialog object exists.
bool VSDMI_ExportDialog::IsGrkChecked() const
{
    return parts->IsChecked(PART_GRK);
}

bool VSDMI_ExportDialog::IsProfileChecked() const
{
    return parts->IsChecked(PART_PROFILE);
}

bool VSDMI_ExportDialog::IsKapsChecked() const
{
    return parts->IsChecked(PART_KAPS);
}

bool VSDMI_ExportDialog::IsCurvesChecked() const
{
    return parts->IsChecked(PART_CURVES);
}

bool VSDMI_ExportDialog::IsGrkFpoChecked() const
{
    return parts->IsChecked(PART_GRK_FPO);
}

bool VSDMI_ExportDialog::IsCurvesFpoChecked() const
{
    return parts->IsChecked(PART_CURVES_FPO);
}

bool VSDMI_ExportDialog::IsBallastScanChecked() const
{
    return parts->IsChecked(PART_BALLAST_SCAN);
}

bool VSDMI_ExportDialog::IsRideComfortChecked() const
{
    return parts->IsChecked(PART_RIDE_COMFORT);
}

bool VSDMI_ExportDialog::IsEncryptionChecked() const
{
    return encryption->GetValue();
}

// Looks at the parts alone; the encryption box does not count as a choice.
bool VSDMI_ExportDialog::IsNothingChecked() const
{
    for (unsigned part = 0; part < PART_COUNT; ++part)
        if (parts->IsChecked(part))
            return false;
    return true;
}

void VSDMI_ExportDialog::OnExport(wxCommandEvent&)
{
    VSettingsConfirmationDialog confirmation(this, files);
    // Both outcomes end this dialog: declining the confirmation cancels the export and does not
    // return to the part list.
    EndModal(confirmation.ShowModal() == wxID_YES ? wxID_OK : wxID_CANCEL);
}

void VSDMI_ExportDialog::OnSelectAll(wxCommandEvent&)
{
    // Ticks every part and leaves the encryption box and the dialog as they are; a second press
    // does not untick them.
    for (unsigned part = 0; part < PART_COUNT; ++part)
        parts->Check(part, true);
}
