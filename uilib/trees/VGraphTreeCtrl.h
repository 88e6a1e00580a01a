#pragma once

// The graph descriptions of the program's and the user's graphics folders that offer themselves for one kind
// of view, grouped and sorted; the user picks one and the owner takes its drawing. The tree also carries the
// file operations on the descriptions: new, edit, delete, export and import.

#include "uilib/trees/VTree.h"

#include <wx/imaglist.h>

#include <memory>
#include <set>
#include <string>

class VParameterDrawing;

class VTreeItemGraph : public wxTreeItemData
{
public:
    VTreeItemGraph(std::shared_ptr<VParameterDrawing> drawing, std::wstring file)
        : drawing(std::move(drawing)), file(std::move(file))
    {
    }
    std::shared_ptr<VParameterDrawing> drawing;
    // Full path of the description file.
    std::wstring file;
};

class VGraphTreeCtrl : public VTree
{
public:
    enum Image
    {
        GroupImage = 0,
        ProgramGraphImage = 1,
        UserGraphImage = 2,
    };

    // For the run-time class information only: no window.
    VGraphTreeCtrl();
    // Lists the descriptions whose filter names the word.
    VGraphTreeCtrl(wxWindow* parent, const wxString& filter);

    // Deletes every item and lists the descriptions again.
    void Update() override;
    void LoadDescriptions();
    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;
    // The root for an empty name, else the group of that name, added when missing.
    wxTreeItemId FindOrAddGroup(const wxString& group);

    bool HasSelectedGraph() const;
    // Requires a selected graph (HasSelectedGraph).
    std::shared_ptr<VParameterDrawing> GetSelectedDrawing() const;

    // Both open the graph setup dialog modally, without a parent window, over the user's graphics folder and the
    // tree's filter word; after OK the tree is filled again and the saved graph selected. Edit requires a
    // selected graph.
    void AddGraph();
    void EditGraph();
    // These act on the selected graph.
    void DeleteGraphFile();
    void ExportGraphFile();
    void ImportGraphFile();

private:
    void BuildImages();
    void LoadFolder(const wxString& folder, Image image, bool userFolder);
    void AddDescription(const std::shared_ptr<VParameterDrawing>& drawing, const wxString& file, Image image);
    void AddBroken(const wxString& file);
    void RunSetupDialog(const wxString& file);
    const VTreeItemGraph& SelectedGraph() const;
    void OnSelChanging(wxTreeEvent& event);

    wxImageList images{16, 16, true};
    wxString filter;
    std::set<std::wstring> namesSeen;

    wxDECLARE_DYNAMIC_CLASS(VGraphTreeCtrl);
    wxDECLARE_EVENT_TABLE();
};
