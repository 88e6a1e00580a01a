/*
 * Lets the user pick one graph description from a tree and manage the description files beside it.
 * The buttons hold no logic of their own: each command handler forwards to the tree, run through
 * ShowingErrors, and the tree alone knows the selection. The same selection test drives both the
 * enabling of the buttons and the acceptance of the choice, so the dialog ends with wxID_OK only
 * while a graph is selected. The caller then fetches it with GetSelectedGraph before destroying
 * the dialog.
 */
#include "uilib/dialogs/VGraphSelectDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/trees/VGraphTreeCtrl.h"

VGraphSelectDialog::VGraphSelectDialog(wxWindow* parent, const std::wstring&, const std::wstring& kind,
                                       const std::wstring& graphName, const std::wstring& groupName)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Графики"), wxDefaultPosition, GetDefaultDialogSize(1),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    tree = new VGraphTreeCtrl(this, wxString(kind));
    tree->SetMinSize(wxSize(400, 200));
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The array order is the order of the buttons from top to bottom. The ids pair each button
    // with its Bind below, so a new command needs an entry in both places.
    const std::pair<int, const char*> commands[] = {{ID_ADD, "Добавить"},
                                                    {ID_IMPORT, "Импорт"},
                                                    {ID_EXPORT, "Экспорт"},
                                                    {ID_CHANGE, "Изменить"},
                                                    {ID_DELETE, "Удалить"}};
    for (const auto& [id, label] : commands)
        column->Add(new wxButton(this, id, wxString::FromUTF8(label)), 0, wxALL | wxEXPAND, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 gives the tree the extra room when the dialog is resized; the command column
    // keeps its width.
    row->Add(tree, 1, wxALL | wxEXPAND, 5);
    row->Add(column);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(NewLabelledButton(this, wxID_OK, wxString::FromUTF8("Открыть")), 0, wxALL, 5);
    bottom->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxALL | wxEXPAND, 5);
    sizer->Add(bottom, 0, wxALIGN_RIGHT);
    SetSizer(sizer);
    CentreOnParent(wxBOTH);
    // The tree takes the group before the name, the reverse of the constructor's parameters; both
    // are wide strings, so a swap would compile unnoticed.
    tree->FindAndSelect(wxString(groupName), wxString(graphName));

    Bind(wxEVT_BUTTON, &VGraphSelectDialog::OnAdd, this, ID_ADD);
    Bind(wxEVT_BUTTON, &VGraphSelectDialog::OnImport, this, ID_IMPORT);
    Bind(wxEVT_BUTTON, &VGraphSelectDialog::OnExport, this, ID_EXPORT);
    Bind(wxEVT_BUTTON, &VGraphSelectDialog::OnChange, this, ID_CHANGE);
    Bind(wxEVT_BUTTON, &VGraphSelectDialog::OnDelete, this, ID_DELETE);
    Bind(wxEVT_BUTTON, &VGraphSelectDialog::OnOpen, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VGraphSelectDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_UPDATE_UI, &VGraphSelectDialog::OnUpdateUI, this);
}

VGraphSelectDialog::~VGraphSelectDialog() = default;

std::shared_ptr<VParameterDrawing> VGraphSelectDialog::GetSelectedGraph() const
{
    return tree->GetSelectedDrawing();
}

void VGraphSelectDialog::OnAdd(wxCommandEvent&)
{
    ShowingErrors(this, [this] { tree->AddGraph(); });
}

void VGraphSelectDialog::OnImport(wxCommandEvent&)
{
    ShowingErrors(this, [this] { tree->ImportGraphFile(); });
}

void VGraphSelectDialog::OnExport(wxCommandEvent&)
{
    ShowingErrors(this, [this] { tree->ExportGraphFile(); });
}

void VGraphSelectDialog::OnChange(wxCommandEvent&)
{
    ShowingErrors(this, [this] { tree->EditGraph(); });
}

void VGraphSelectDialog::OnDelete(wxCommandEvent&)
{
    ShowingErrors(this, [this] { tree->DeleteGraphFile(); });
}

void VGraphSelectDialog::OnOpen(wxCommandEvent&)
{
    // Enabled only with a chosen graph; a click that comes before the update of the buttons still needs one.
    if (tree->HasSelectedGraph())
        EndModal(wxID_OK);
}

void VGraphSelectDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Bound without an id, so it receives the update events of the dialog's other windows too. Those
// that need no graph go on through Skip, which leaves adding and importing possible with nothing
// selected.
void VGraphSelectDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (id == ID_EXPORT || id == 4 || id == ID_CHANGE || id == ID_DELETE || id == wxID_OK)
        event.Enable(tree->HasSelectedGraph());
    else
        event.Skip();
}
