#pragma once

// The free query window "Произвольный запрос": any SQL text typed in its editor runs on the editor's database in the
// main window's shared transaction, a select's rows are shown in a read-only database grid, and the texts run so far
// are kept in a history with "previous" and "next". The window commits nothing: the main window saves or discards
// what a statement changed. Closing the window only hides it.

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VDBGrid;
class VIBDatabase;
struct VIBTransaction;
class wxToolBar;

class VQueryWindow : public wxDialog
{
public:
    enum
    {
        ID_EXECUTE = 5,
        ID_EDITOR = 79,
        ID_PREVIOUS = 80,
        ID_NEXT = 81,
    };

    // The statement editor: a multi-line text whose keys reach the window first (F9 runs the text).
    class VQueryEditor : public wxTextCtrl
    {
    public:
        explicit VQueryEditor(wxWindow* parent);
    };

    // changed: called after a run that leaves the shared transaction holding changes, so that the owner shows the
    // uncommitted state (the main window reloads its root grids). Built hidden; null database or transaction:
    // "Null pointer ...".
    VQueryWindow(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction, wxWindow* parent,
                 std::function<void()> changed = {});

    // The text trimmed, its password literals masked (a CREATE USER or ALTER USER keeps no password here), any
    // equal earlier entry dropped and the text appended as the current entry.
    void AddToHistory(const std::wstring& text);
    const std::vector<std::wstring>& GetHistory() const { return history; }
    std::size_t GetHistoryIndex() const { return historyIndex; }

    VQueryEditor* GetEditor() const { return editor; }
    VDBGrid* GetGrid() const { return grid; }
    wxToolBar* GetTools() const { return tools; }

private:
    void Execute();
    void ShowHistoryEntry();
    void OnExecute(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnEditorKeyDown(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::function<void()> changed;
    wxToolBar* tools = nullptr;
    VQueryEditor* editor = nullptr;
    VDBGrid* grid = nullptr;
    std::vector<std::wstring> history;
    std::size_t historyIndex = 0;
};
