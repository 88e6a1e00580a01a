#pragma once

// "Графики": the graph description to open over the selected rides, chosen in the tree of the program's and the
// user's descriptions for one kind of ride ("main", "station" or empty), with the tree's operations on the
// description files (add, import, export, change, delete). "Открыть" needs a chosen graph.

#include <memory>
#include <string>

#include <wx/dialog.h>

class VGraphTreeCtrl;
class VParameterDrawing;
class wxUpdateUIEvent;

class VGraphSelectDialog : public wxDialog
{
public:
    enum : int
    {
        ID_ADD = 1,
        ID_IMPORT = 2,
        ID_EXPORT = 3,
        ID_CHANGE = 5,
        ID_DELETE = 6,
    };

    // The graph of the group and name given (the one chosen last time) starts selected when the tree lists it.
    // The graphics folder is the callers' own: the tree finds its folders itself.
    VGraphSelectDialog(wxWindow* parent, const std::wstring& graphicsFolder, const std::wstring& kind,
                       const std::wstring& graphName, const std::wstring& groupName);
    ~VGraphSelectDialog() override;

    // Requires a selected graph: after wxID_OK there is one.
    std::shared_ptr<VParameterDrawing> GetSelectedGraph() const;
    VGraphTreeCtrl* GetTree() const { return tree; }

private:
    void OnAdd(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnChange(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    VGraphTreeCtrl* tree = nullptr;
};
