#pragma once

// The report or export templates of the program's and the user's template folders, grouped and marked with
// check boxes. The user checks the templates to build and selects one to see its parameters; a choice of
// templates can be kept as a session text and restored, and the parameter values of all templates go to and
// from a configuration.

#include "uilib/trees/VTree.h"

#include <boost/shared_ptr.hpp>

#include <wx/imaglist.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

class VXMLReportBuilder;
class wxConfigBase;

class VTreeItemReport : public wxTreeItemData
{
public:
    explicit VTreeItemReport(boost::shared_ptr<VXMLReportBuilder> report) : report(std::move(report)) {}
    boost::shared_ptr<VXMLReportBuilder> report;
    bool checked = false;
};

class VReportTemplateTree : public VTree
{
public:
    // The images of the items.
    enum Image
    {
        GroupCollapsed = 0,
        GroupExpanded = 1,
        GreyPlus = 2,
        Unchecked = 3,
        Checked = 4,
    };

    // For the run-time class information only: no window.
    VReportTemplateTree();
    VReportTemplateTree(wxWindow* parent, wxWindowID id);

    // Lists the templates of both folders (subfolders included) whose filter text holds the filter without
    // regard to case (every template for an empty filter), sorted by group and name.
    void Load(const wxString& firstFolder, const wxString& secondFolder, const wxString& filter, bool protect);

    std::vector<boost::shared_ptr<VXMLReportBuilder>> GetCheckedTemplates() const;
    bool HasCheckedTemplates() const;
    boost::shared_ptr<VXMLReportBuilder> GetCurrentTemplate() const { return currentTemplate; }

    // "name;group;" for each checked template, in tree order.
    std::wstring GetSession() const;
    // Checks the templates a session text names ("package|name;group;..."); true when one was checked.
    bool LoadSession(const std::wstring& session);
    // A template by its name and its group.
    struct VTemplateName
    {
        std::wstring name;
        std::wstring group;
    };
    // Clears every check mark, then checks each named template found under its group and expands that group; a
    // missing group or template is logged as a warning naming the package. True when one was checked.
    bool CheckTemplates(const std::vector<VTemplateName>& names, const std::wstring& package);

    void LoadParameters(wxConfigBase& config);
    void SaveParameters(wxConfigBase& config);

    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

    // Toggles the check mark of a template item.
    void SetChecked(const wxTreeItemId& item, bool checked);

private:
    void AddTemplate(const boost::shared_ptr<VXMLReportBuilder>& report);
    void BuildImages();
    // Every template item, in tree order.
    std::vector<wxTreeItemId> TemplateItems() const;

    void OnSelChanged(wxTreeEvent& event);
    void OnSelChanging(wxTreeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void ToggleGroup(const wxTreeItemId& group);
    void OnItemExpanded(wxTreeEvent& event);
    void OnItemCollapsed(wxTreeEvent& event);

    wxString firstFolder;
    wxString secondFolder;
    std::deque<boost::shared_ptr<VXMLReportBuilder>> templates;
    boost::shared_ptr<VXMLReportBuilder> currentTemplate;
    wxImageList images{13, 13, false};
    std::set<std::wstring> namesSeen;
    std::set<std::wstring> shortNamesSeen;
    // The keys are acting: a group may become the selection.
    bool keysAct = false;

    wxDECLARE_DYNAMIC_CLASS(VReportTemplateTree);
    wxDECLARE_EVENT_TABLE();
};
