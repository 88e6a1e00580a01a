/*
 * Fills two modal dialogs and reads the user's choice back from their controls. The first copies
 * the captioned columns of a query result into a list with its rows selected, keeps a count of the
 * selection below it and turns the selection into flags in result order. The second sets a
 * template tree beside a parameters grid: selecting a template shows its parameters, while the
 * check marks decide which templates are run. Its session and configuration calls go straight to
 * the tree.
 */
#include "uilib/database/VQueryResultsDialog.h"

#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/trees/VReportParametersGrid.h"
#include "uilib/trees/VReportTemplateTree.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include <locale>

VQueryResultsDialog::VQueryResultsDialog(wxWindow* parent, const wxString& title, const VIBDataHandlerParameter& result,
                                         const std::wstring& captions)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, GetDefaultDialogSize(0),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      rowCount(result.GetRowCount())
{
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    const auto names = ParseDelimitedString(captions);
    bool rowsMade = false;
    // Column names are read from the fields of row 0, so for an empty result no field is asked for
    // and the list stays without columns.
    for (size_t column = 0; column < result.GetColumnCount() && rowCount > 0; ++column)
    {
        const auto caption = names.find(result.GetField(0, column).GetName());
        if (caption == names.end())
            continue;
        // The list index parts from the result index once a column is skipped: with result columns
        // A, B, C and captions for B and C only, B becomes 0 and C becomes 1.
        const int shown = list->AppendColumn(caption->second);
        list->SetColumnWidth(shown, wxLIST_AUTOSIZE_USEHEADER);
        for (size_t row = 0; row < rowCount; ++row)
        {
            const wxString text = result.GetField(row, column).GetText(std::locale::classic());
            // A cell can be set only in a row that exists. The first shown column therefore
            // inserts the rows with its own text, and the later columns fill cells of those rows.
            if (!rowsMade)
            {
                const long item = list->InsertItem(static_cast<long>(row), text);
                list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            }
            else
                list->SetItem(static_cast<long>(row), shown, text);
        }
        rowsMade = true;
    }
    status = new wxStaticText(this, wxID_ANY, wxString::Format(L"Выбрано %zu из %zu", rowCount, rowCount));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(NewLabelledButton(this, wxID_OK, L"Ok"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(list, 1, wxEXPAND | wxALL, 5);
    top->Add(status, 0, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    Layout();
    Centre();
    SetMinSize(GetSize());

    // Bound after the filling, so the selections made there do not reach the handler, which writes
    // to the status line that is created only after the rows.
    list->Bind(wxEVT_LIST_ITEM_SELECTED, &VQueryResultsDialog::OnSelectionChanged, this);
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, &VQueryResultsDialog::OnSelectionChanged, this);
}

// Flag n belongs to result row n because the rows are inserted in result order; sorting the list
// would give the flags to the wrong rows.
std::vector<bool> VQueryResultsDialog::GetSelection() const
{
    std::vector<bool> selection(static_cast<size_t>(list->GetItemCount()));
    for (long row = 0; row < list->GetItemCount(); ++row)
        selection[static_cast<size_t>(row)] = list->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
    return selection;
}

void VQueryResultsDialog::OnSelectionChanged(wxListEvent& event)
{
    status->SetLabel(wxString::Format(L"Выбрано %d из %d", list->GetSelectedItemCount(), list->GetItemCount()));
    event.Skip();
}

VReportSelectDialog::VReportSelectDialog(wxWindow* parent, const wxString& title, const wxString& programFolder,
                                         const wxString& userFolder, const boost::shared_ptr<VIBDatabase>& database,
                                         const wxString& filter, bool protect)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, GetDefaultDialogSize(1),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(database)
{
    SetMinSize(wxSize(640, 480));
    splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
    // Two panes of 250 fit into the dialog's minimum width of 640.
    splitter->SetMinimumPaneSize(250);
    tree = new VReportTemplateTree(splitter, wxID_ANY);
    grid = new VReportParametersGrid(splitter, wxID_ANY);
    splitter->SplitVertically(tree, grid);
    splitter->SetSashGravity(0.5);
    // Loaded before the selection event is bound below, so a selection made during loading does
    // not fill the grid.
    tree->Load(programFolder, userFolder, filter, protect);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* run = NewLabelledButton(this, wxID_OK, L"Выполнить");
    run->Disable();
    buttons->Add(run, 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Закрыть"), 0, wxALL, 5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(splitter, 1, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    Layout();
    Centre();

    // The event reaches the dialog after the tree's own handler has made the selected template current.
    Bind(wxEVT_TREE_SEL_CHANGED, &VReportSelectDialog::OnTemplateSelected, this, tree->GetId());
    Bind(wxEVT_UPDATE_UI, &VReportSelectDialog::OnUpdateRun, this, wxID_OK);
}

// With no current template the grid keeps what it showed before.
void VReportSelectDialog::OnTemplateSelected(wxTreeEvent&)
{
    const boost::shared_ptr<VXMLReportBuilder> current = tree->GetCurrentTemplate();
    if (!current)
        return;
    // A template whose parameters cannot be read is told here: nothing may leave the event loop.
    ShowingErrors(this, [&] { grid->SetTemplate(current, database); });
}

// Depends on the check marks and not on the selection: a template can be selected just to see its
// parameters.
void VReportSelectDialog::OnUpdateRun(wxUpdateUIEvent& event)
{
    event.Enable(tree->HasCheckedTemplates());
}

std::vector<boost::shared_ptr<VXMLReportBuilder>> VReportSelectDialog::GetSelection() const
{
    return tree->GetCheckedTemplates();
}

void VReportSelectDialog::SelectReport(const std::wstring& session)
{
    tree->LoadSession(session);
}

std::wstring VReportSelectDialog::GetSession() const
{
    return tree->GetSession();
}

void VReportSelectDialog::LoadParameters(wxConfigBase& config)
{
    tree->LoadParameters(config);
}

void VReportSelectDialog::SaveParameters(wxConfigBase& config)
{
    tree->SaveParameters(config);
}
