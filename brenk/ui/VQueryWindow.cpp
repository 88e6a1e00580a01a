/*
 * Runs the SQL text of an editor through a read-only grid and keeps the texts in a history. The
 * toolbar button and F9 both end in Execute, which gives the text to the grid, decides whether the
 * grid may keep it for reloads, records it and then tells the owner about open changes. Previous
 * and next only put an earlier text back into the editor; nothing runs until the user asks. The
 * history index always names the entry last run or recalled, and the two buttons are enabled from
 * it.
 */
#include "brenk/ui/VQueryWindow.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ui/QueryWindowIcons.h"
#include "dblib/dblib/ReadOnlyEscapes.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <wx/bitmap.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cwctype>
#include <utility>

namespace
{
// Called while the base class is being initialized, so null pointers are refused before any window
// is created. The parent passes through unchanged.
wxWindow* CheckedParent(wxWindow* parent, const void* database, const void* transaction)
{
    if (database == nullptr || transaction == nullptr)
        NULL_POINTER_ERROR;
    return parent;
}

// The search from the end stops at the first character kept, so a text of blanks alone gives an
// empty string and the two ends never cross. For example, L"  a b \n" becomes L"a b".
std::wstring Trimmed(const std::wstring& text)
{
    const auto space = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    const auto begin = std::find_if_not(text.begin(), text.end(), space);
    const auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), space).base();
    return std::wstring(begin, end);
}

void AddTool(wxToolBar* tools, int id, const wchar_t* label, const wchar_t* help, const char* const* picture)
{
    const wxBitmap bitmap(picture);
    tools->AddTool(id, label, bitmap, bitmap.ConvertToDisabled(), wxITEM_NORMAL, help);
}
} // namespace

VQueryWindow::VQueryEditor::VQueryEditor(wxWindow* parent)
    : wxTextCtrl(parent, ID_EDITOR, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE)
{
}

VQueryWindow::VQueryWindow(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                           wxWindow* parent, std::function<void()> changed)
    : wxDialog(CheckedParent(parent, database.get(), transaction.get()), wxID_ANY, L"Произвольный запрос",
               wxDefaultPosition, GetDefaultDialogSize(2), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      database(std::move(database)), transaction(std::move(transaction)), changed(std::move(changed))
{
    SetMinSize(wxSize(400, 300));
    auto* layout = new wxBoxSizer(wxVERTICAL);
    tools = new wxToolBar(this, wxID_ANY);
    AddTool(tools, ID_EXECUTE, L"Выполнить", L"Выполнить запрос", QUERY_RUN_XPM);
    AddTool(tools, ID_PREVIOUS, L"Предыдущий", L"Предыдущий запрос", QUERY_PREVIOUS_XPM);
    AddTool(tools, ID_NEXT, L"Следующий", L"Следующий запрос", QUERY_NEXT_XPM);
    tools->Realize();
    tools->EnableTool(ID_PREVIOUS, false);
    tools->EnableTool(ID_NEXT, false);
    layout->Add(tools, 0, wxEXPAND);

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_NOBORDER);
    editor = new VQueryEditor(splitter);
    // The members are named with this-> because the parameters of the same names hide them and
    // were already moved from; without it the grid would get null pointers.
    grid = new VDBGrid(this->database, this->transaction, splitter);
    grid->EnableEditing(false);
    splitter->SetMinimumPaneSize(100);
    splitter->SplitHorizontally(editor, grid);
    layout->Add(splitter, 1, wxEXPAND);
    SetSizer(layout);

    Bind(wxEVT_TOOL, &VQueryWindow::OnExecute, this, ID_EXECUTE);
    Bind(wxEVT_TOOL, &VQueryWindow::OnPrevious, this, ID_PREVIOUS);
    Bind(wxEVT_TOOL, &VQueryWindow::OnNext, this, ID_NEXT);
    // Key events do not travel from a control to its parent by themselves, so the editor's handler
    // passes them on. The event keeps the editor's id, which is what the window's own binding
    // below filters by.
    editor->Bind(wxEVT_KEY_DOWN, &VQueryWindow::OnEditorKeyDown, this);
    Bind(wxEVT_KEY_DOWN, &VQueryWindow::OnKeyDown, this, ID_EDITOR);
    CentreOnParent();
}

void VQueryWindow::Execute()
{
    const std::wstring text = editor->GetValue().ToStdWstring();
    grid->SetQueries(text, L"", L"", L"");
    // A select brings its columns even without rows. Without them the text was executed, or refused with its error
    // shown: it must not run again when the grid reloads, as it does on every show and hide. Nor must a block that
    // changes rows as it gives them, whose rows stay shown until then, nor a select that advances a sequence, which
    // each run would advance again.
    const std::string sql = WStringToString(text);
    if (grid->GetNumberCols() == 0)
        grid->SetQueries(L"", L"", L"", L"");
    else if (MayWrite(sql) || EscapesReadOnly(sql))
        grid->ForgetSelect();
    AddToHistory(text);
    // The text just run is now the last entry, so there is nothing after it. After the very first
    // run the index is 0 and "previous" stays disabled too.
    tools->EnableTool(ID_PREVIOUS, historyIndex > 0);
    tools->EnableTool(ID_NEXT, false);
    // The flag belongs to the shared transaction and not to this run, so a plain select can also
    // lead to the call when earlier edits are still open. The callback is optional, and calling an
    // empty one would throw.
    if (transaction->executed && changed)
        changed();
}

void VQueryWindow::AddToHistory(const std::wstring& text)
{
    // Masking comes before the comparison, so statements that differ only in a masked password
    // count as one entry. With A, B, C in the history, running A again gives B, C, A and index 2.
    // The append comes before the index is computed, so size() - 1 cannot wrap.
    const std::wstring entry = MaskSqlSecrets(Trimmed(text));
    history.erase(std::remove(history.begin(), history.end(), entry), history.end());
    history.push_back(entry);
    historyIndex = history.size() - 1;
}

void VQueryWindow::ShowHistoryEntry()
{
    // This replaces what the editor holds, including text that was typed but not run. The index
    // must already be valid; the callers check it first.
    editor->SetValue(history[historyIndex]);
    tools->EnableTool(ID_PREVIOUS, historyIndex > 0);
    tools->EnableTool(ID_NEXT, historyIndex + 1 < history.size());
}

void VQueryWindow::OnExecute(wxCommandEvent&)
{
    Execute();
}

void VQueryWindow::OnPrevious(wxCommandEvent&)
{
    // Covers the empty history too, where the index is 0.
    if (historyIndex == 0 || historyIndex >= history.size())
        return;
    --historyIndex;
    ShowHistoryEntry();
}

void VQueryWindow::OnNext(wxCommandEvent&)
{
    // Written with + 1 on the index because size() - 1 would wrap to a huge number for an empty
    // history.
    if (historyIndex + 1 >= history.size())
        return;
    ++historyIndex;
    ShowHistoryEntry();
}

void VQueryWindow::OnEditorKeyDown(wxKeyEvent& event)
{
    // The window's handling first; the editor still gets every key, so that typing works as usual.
    GetEventHandler()->ProcessEvent(event);
    event.Skip();
}

void VQueryWindow::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F9)
        Execute();
    else
        event.Skip();
}
