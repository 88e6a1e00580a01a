/*
 * Builds three framed groups of check boxes from one table, KindBoxes, and keeps a pointer to each
 * box in an array indexed by kind code. The table also holds the settings key of each kind, so the
 * same rows drive layout, loading and saving. The constructor creates the boxes first and only
 * then sets their state, either clearing them or reading the settings file. Taking the selection
 * is also what writes the settings in the remembered mode, so a caller should do it only after the
 * dialog was accepted.
 */
#include "uilib/dialogs/VDataExportDialog.h"

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/program/VSettingsFile.h"

namespace
{
// One row per check box. The group is 1-based and picks the frame, the code is the index into the
// boxes array, and the key names the entry in the settings file.
struct VKindBox
{
    int group;
    const char* label;
    VDataExportKind code;
    const wchar_t* key;
};

// In display order.
constexpr VKindBox KindBoxes[] = {
    {1, "Отступления", 0, L"Oversteps"},
    {1, "Статистика", 3, L"Statistics"},
    {1, "Попикетный износ", 16, L"Wear"},
    {1, "Метки оператора, метки шпал", 4, L"Marks"},
    {1, "Зазоры", 5, L"Zaz"},
    {1, "Длины рельсов", 6, L"RailLen"},
    {1, "Максимальные изменения уклона", 7, L"Uklon"},
    {1, "Перекосы на базе кузова и тележки", 8, L"Perekos"},
    {1, "Контрольные участки", 21, L"CheckSections"},
    {1, "Полный профиль рельса", 12, L"PPR"},
    {1, "Ускорения кузова", 14, L"Uskor"},
    {1, "Ускорения вызванные неровностями", 15, L"UskorJaggy"},
    {2, "Кривые", 1, L"Curves"},
    {2, "Паспортные кривые", 2, L"ModelCurves"},
    {2, "Разметка профиля", 9, L"Profile"},
    {2, "Комплексная оценка стыка", 18, L"Joints"},
    {2, "Параметры шпал, балласта, конусности", 20, L"SpalaBallast"},
    {3, "Отклонения в плане и профиле", 10, L"Jaggy"},
    {3, "Отжатия рельсов", 11, L"DiffWidth"},
    {3, "Оценка по планируемым скоростям", 17, L"PlanSpd"},
    {3, "Маркеры", 13, L"WayMarkers"},
    {3, "Неровности на поверхности катания", 19, L"Impulse"},
};
// This checks the number of rows only. The codes must also be distinct and run from 0 to 21,
// because a code without a row would leave a null pointer in boxes that SetAll and GetSelection
// dereference.
static_assert(std::size(KindBoxes) == VDataExportDialog::KindCount);

// The codes in the order the file holds their keys.
constexpr VDataExportKind FileOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 17, 19, 20, 21};
// Every code must appear here once, or its box would not be saved. The order is not purely
// ascending: 18 comes before 17.
static_assert(std::size(FileOrder) == VDataExportDialog::KindCount);

// Linear search by code. The first row is the fallback for a code the table does not hold; the
// codes in FileOrder all have a row.
const VKindBox& ByCode(VDataExportKind code)
{
    for (const VKindBox& box : KindBoxes)
        if (box.code == code)
            return box;
    return KindBoxes[0];
}

const char* const GroupTitles[] = {" Данные не требующие обработки проезда ", " Данные требующие обработки проезда ",
                                   " Данные требующие размеченных кривых или профиля "};

std::unique_ptr<wxFileConfig> OpenSettings()
{
    return std::make_unique<VSettingsFile>(DataExportSettingsPath());
}
} // namespace

std::wstring DataExportSettingsPath()
{
    return VFileName(VDirectory::Instance().GetConfigDir(), L".admin_dataexport").GetFullName();
}

VDataExportDialog::VDataExportDialog(wxWindow* parent, const std::wstring& title, bool noSettings)
    : wxDialog(parent, wxID_ANY, wxString(title), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      noSettings(noSettings)
{
    wxStaticBoxSizer* groups[3];
    for (int i = 0; i < 3; ++i)
        groups[i] = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(GroupTitles[i]));
    for (const VKindBox& kind : KindBoxes)
    {
        // Group 2, for example, goes to groups[1]. The box is a child of the frame's static box,
        // not of the dialog, as the static box sizer expects.
        wxStaticBoxSizer* group = groups[kind.group - 1];
        auto* box = new wxCheckBox(group->GetStaticBox(), wxID_ANY, wxString::FromUTF8(kind.label));
        group->Add(box, 0, wxALL, 1);
        // Stored by code, not by display position: the third row has code 16 and lands in
        // boxes[16].
        boxes[static_cast<std::size_t>(kind.code)] = box;
    }
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(groups[1], 0, wxALL | wxEXPAND, 1);
    right->Add(groups[2], 0, wxALL | wxEXPAND, 1);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(groups[0], 0, wxALL | wxEXPAND, 1);
    row->Add(right, 0, wxALL | wxEXPAND, 1);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, "OK"), 0, wxALL, 1);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 1);
    buttons->Add(new wxButton(this, ID_CLEAR_ALL, wxString::FromUTF8("Снять всё")), 0, wxALL, 1);
    buttons->Add(new wxButton(this, ID_SELECT_ALL, wxString::FromUTF8("Выбрать всё")), 0, wxALL, 1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row);
    sizer->Add(buttons, 0, wxALL, 1);
    SetSizerAndFit(sizer);
    CentreOnParent(wxBOTH);

    if (noSettings)
        SetAll(false);
    else
        LoadSettings();
    ApplyWindowTheme(this);
    Bind(wxEVT_BUTTON, &VDataExportDialog::OnSelectAll, this, ID_SELECT_ALL);
    Bind(wxEVT_BUTTON, &VDataExportDialog::OnClearAll, this, ID_CLEAR_ALL);
}

VDataExportDialog::~VDataExportDialog() = default;

std::set<VDataExportKind> VDataExportDialog::GetSelection()
{
    std::set<VDataExportKind> selection;
    for (std::size_t code = 0; code < KindCount; ++code)
        if (boxes[code]->IsChecked())
            selection.insert(static_cast<VDataExportKind>(code));
    // Nothing is written when the dialog is cancelled, since only this call saves.
    if (!noSettings)
        SaveSettings();
    return selection;
}

void VDataExportDialog::SetAll(bool ticked)
{
    for (wxCheckBox* box : boxes)
        box->SetValue(ticked);
}

void VDataExportDialog::LoadSettings()
{
    const auto settings = OpenSettings();
    // A key missing from the file reads as ticked.
    for (const VKindBox& kind : KindBoxes)
        boxes[static_cast<std::size_t>(kind.code)]->SetValue(settings->ReadBool(wxString(kind.key), true));
}

void VDataExportDialog::SaveSettings()
{
    const auto settings = OpenSettings();
    for (VDataExportKind code : FileOrder)
        settings->Write(wxString(ByCode(code).key), boxes[static_cast<std::size_t>(code)]->IsChecked());
    settings->Flush();
}

void VDataExportDialog::OnSelectAll(wxCommandEvent&)
{
    SetAll(true);
}

void VDataExportDialog::OnClearAll(wxCommandEvent&)
{
    SetAll(false);
}
