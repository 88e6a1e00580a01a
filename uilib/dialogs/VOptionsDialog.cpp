/*
 * Edits a set of options in a property grid, grouped by section, with export, import and a reset
 * to defaults. The grid owns a working copy of the set: FillOptionsGrid turns the copy into rows,
 * and ReadValues carries the rows back into it by name, since a row is named after its option's
 * key. Import and defaults change only the copy and rebuild the rows. The caller's set changes in
 * Apply alone, after validation, reading and saving, so Cancel drops whatever was not applied.
 */
#include "uilib/dialogs/VOptionsDialog.h"

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "baselib/strlib/Strings.h"
#include "calclib/options/VOptionVar.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"

namespace
{
wxString Wx(const std::wstring& text)
{
    return wxString(text);
}

// Builds the row whose editor fits the option's kind; the grid takes ownership when the row is
// appended. The key given as the name is what ReadValues later looks up.
wxPGProperty* MakeRow(const VOptionVar& var)
{
    const wxString label = Wx(var.GetTitle());
    const wxString name = Wx(var.GetKey());
    const wxString value = Wx(var.GetValue());
    switch (var.GetKind())
    {
    case VOptionKind::Text:
    {
        if (var.GetChoices().empty())
            return new wxStringProperty(label, name, value);
        wxPGChoices choices;
        int selected = wxNOT_FOUND;
        for (std::size_t i = 0; i < var.GetChoices().size(); ++i)
        {
            choices.Add(Wx(var.GetChoices()[i]), static_cast<int>(i));
            // The stored text is turned into a position: with choices "a", "b", "c" and the value
            // "b", selected is 1. A value not in the list leaves selected at wxNOT_FOUND, and no
            // choice is set here.
            if (var.GetChoices()[i] == var.GetValue())
                selected = static_cast<int>(i);
        }
        auto* row = new wxEnumProperty(label, name, choices);
        if (selected != wxNOT_FOUND)
            row->SetChoiceSelection(selected);
        return row;
    }
    case VOptionKind::Folder:
        return new wxDirProperty(label, name, value);
    case VOptionKind::File:
        return new wxFileProperty(label, name, value);
    case VOptionKind::Colour:
        return new wxColourProperty(label, name, wxColour(value));
    }
    // A kind outside the cases gives no row, and FillOptionsGrid passes over it.
    return nullptr;
}

std::wstring ColourText(const wxColour& colour)
{
    // Red 255, green 128, blue 0 give "#FF8000". The casts matter: boost::format would print an
    // unsigned char as a character.
    return boost::str(boost::wformat(L"#%02X%02X%02X") % static_cast<int>(colour.Red()) %
                      static_cast<int>(colour.Green()) % static_cast<int>(colour.Blue()));
}
} // namespace

VOptionsGrid::VOptionsGrid(wxWindow* parent, const VOptionSet& edited)
    : wxPropertyGrid(parent, wxID_ANY, wxDefaultPosition, wxSize(800, 600)), copy(edited)
{
    SetCaptionTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
}

VOptionsGrid::~VOptionsGrid() = default;

bool VOptionsGrid::Validate()
{
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_NORMAL); !it.AtEnd(); ++it)
    {
        const wxPGProperty* row = *it;
        if (row->GetName() != "VPS_EKASUI")
            continue;
        // The text is trimmed just as ReadValues will trim it, so " AB12 " is tested as "AB12".
        if (!IsAlphaNumeric(Trim(row->GetValueAsString().ToStdWstring())))
        {
            VMessageBox(
                wxString::FromUTF8("Идентификатор вагона ЕКАСУИ должен содержать только латинские символы и цифры!"),
                wxString::FromUTF8("Ошибка настройки"), wxOK | wxICON_WARNING, this);
            return false;
        }
    }
    return true;
}

void VOptionsGrid::ReadValues()
{
    // This iteration leaves out the category rows, whose names are sections and not option keys,
    // but includes the rows under collapsed categories.
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_NORMAL); !it.AtEnd(); ++it)
    {
        const wxPGProperty* row = *it;
        VOptionVar& var = copy.GetVar(row->GetName().ToStdWstring());
        if (var.GetKind() == VOptionKind::Colour)
        {
            wxColour colour;
            // A colour is read from the row's value, as its display text may be a colour name and
            // not the #RRGGBB form.
            colour << row->GetValue();
            var.SetValue(ColourText(colour));
        }
        else
            var.SetValue(Trim(row->GetValueAsString().ToStdWstring()));
    }
}

void FillOptionsGrid(VOptionsGrid& grid)
{
    // Frozen during the rebuild, so that the grid repaints at Thaw and not for each row.
    grid.Freeze();
    grid.Clear();
    const VOptionSet& options = grid.GetCopy();
    for (std::size_t i = 0; i < options.GetVarCount(); ++i)
    {
        const VOptionVar& var = options.GetVarAt(i);
        // Rows go under the category appended last, so a section's options stay together as the set declares them.
        if (grid.GetPropertyByName(Wx(var.GetSection())) == nullptr)
            grid.Append(new wxPropertyCategory(Wx(var.GetSection()), Wx(var.GetSection())));
        if (wxPGProperty* row = MakeRow(var))
            grid.Append(row);
    }
    grid.CollapseAll();
    grid.Thaw();
}

VOptionsDialog::VOptionsDialog(wxWindow* parent, const std::wstring& title, VOptionSet& edited)
    : wxDialog(parent, wxID_ANY, Wx(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      edited(edited)
{
    grid = new VOptionsGrid(this, edited);
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxButton(this, ID_EXPORT, wxString::FromUTF8("Экспорт")), 0, wxALL | wxEXPAND, 5);
    side->Add(new wxButton(this, ID_IMPORT, wxString::FromUTF8("Импорт")), 0, wxALL | wxEXPAND, 5);
    side->Add(new wxButton(this, ID_DEFAULTS, wxString::FromUTF8("По умолчанию")), 0, wxALL | wxEXPAND, 5);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 5);
    top->Add(side, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_APPLY, wxString::FromUTF8("Применить")), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Сохранить")), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Centre();
    FillOptionsGrid(*grid);

    // Cancel has no handler here: wxDialog itself closes with wxID_CANCEL. Values applied earlier
    // stay applied.
    Bind(wxEVT_BUTTON, &VOptionsDialog::OnApply, this, wxID_APPLY);
    Bind(wxEVT_BUTTON, &VOptionsDialog::OnSave, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VOptionsDialog::OnExport, this, ID_EXPORT);
    Bind(wxEVT_BUTTON, &VOptionsDialog::OnImport, this, ID_IMPORT);
    Bind(wxEVT_BUTTON, &VOptionsDialog::OnDefaults, this, ID_DEFAULTS);
}

VOptionsDialog::~VOptionsDialog() = default;

bool VOptionsDialog::Apply()
{
    // A refused value stops here, before the copy, the file or the caller's set is touched.
    if (!grid->Validate())
        return false;
    grid->ReadValues();
    // The file first: the set takes the values only once they are stored, so that a failed write changes nothing. The
    // copy's own save writes only what was edited, over the file as it is now: another program's changes stay.
    if (!edited.GetFileName().empty() && !ShowingErrors(this, [this] { grid->GetCopy().Save(); }))
        return false;
    // A set without a file name skips the save above and takes the values in memory only.
    edited = grid->GetCopy();
    return true;
}

void VOptionsDialog::OnApply(wxCommandEvent&)
{
    Apply();
}

void VOptionsDialog::OnSave(wxCommandEvent&)
{
    // A failed check or write keeps the dialog open, with the entries still in the grid.
    if (Apply())
        EndModal(wxID_OK);
}

// An empty result means the user cancelled, and both callers then do nothing.
std::wstring VOptionsDialog::ChooseFile(long style)
{
    wxFileDialog chooser(this, wxString::FromUTF8("Открыть файл..."), wxEmptyString, wxEmptyString,
                         wxString::FromUTF8("Все файлы(*.*)|*.*"), style);
    return chooser.ShowModal() == wxID_OK ? ChosenFilePath(chooser).ToStdWstring() : std::wstring();
}

void VOptionsDialog::OnExport(wxCommandEvent&)
{
    const std::wstring path = ChooseFile(wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
        return;
    // The rows are first read into the copy, so the exported file gets what is on screen, applied
    // or not.
    grid->ReadValues();
    ShowingErrors(this, [&] { grid->GetCopy().Save(path); });
}

void VOptionsDialog::OnImport(wxCommandEvent&)
{
    const std::wstring path = ChooseFile(wxFD_OPEN);
    if (path.empty())
        return;
    grid->GetCopy().Load(path);
    // The rows must be rebuilt after the load, or the next ReadValues would put the old row texts
    // back over the loaded values.
    FillOptionsGrid(*grid);
}

void VOptionsDialog::OnDefaults(wxCommandEvent&)
{
    // Resets the working copy only: edits not yet applied are lost from the grid, but the file and
    // the caller's set stay as they are until Apply.
    grid->GetCopy().ResetToDefaults();
    FillOptionsGrid(*grid);
}
