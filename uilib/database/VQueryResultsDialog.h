#pragma once

// The dialogs through which report and export commands ask what to produce: the rows of a query result, all
// selected, of which the user deselects those not wanted (VQueryResultsDialog); and the report or export
// templates to run with their parameters (VReportSelectDialog).

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include <string>
#include <vector>

class VIBDatabase;
class VIBDataHandlerParameter;
class VReportParametersGrid;
class VReportTemplateTree;
class VXMLReportBuilder;
class wxConfigBase;
class wxListCtrl;
class wxListEvent;
class wxSplitterWindow;
class wxStaticText;
class wxTreeEvent;
class wxUpdateUIEvent;

class VQueryResultsDialog : public wxDialog
{
public:
    // captions: "COLUMN=Caption;COLUMN=Caption"; only the result's columns named there are shown, in result
    // order.
    VQueryResultsDialog(wxWindow* parent, const wxString& title, const VIBDataHandlerParameter& result,
                        const std::wstring& captions);

    // One flag per row of the result, true for a selected row.
    std::vector<bool> GetSelection() const;

    wxListCtrl* GetList() const { return list; }
    wxStaticText* GetStatus() const { return status; }

    void OnSelectionChanged(wxListEvent& event);

private:
    wxListCtrl* list = nullptr;
    wxStaticText* status = nullptr;
    size_t rowCount = 0;
};

class VReportSelectDialog : public wxDialog
{
public:
    // The folders, the filter and the protect flag go to the template tree; the connection to the grid.
    VReportSelectDialog(wxWindow* parent, const wxString& title, const wxString& programFolder,
                        const wxString& userFolder, const boost::shared_ptr<VIBDatabase>& database,
                        const wxString& filter, bool protect);

    std::vector<boost::shared_ptr<VXMLReportBuilder>> GetSelection() const;
    void SelectReport(const std::wstring& session);
    std::wstring GetSession() const;
    void LoadParameters(wxConfigBase& config);
    void SaveParameters(wxConfigBase& config);

    VReportTemplateTree* GetTree() const { return tree; }
    VReportParametersGrid* GetGrid() const { return grid; }

private:
    void OnTemplateSelected(wxTreeEvent& event);
    void OnUpdateRun(wxUpdateUIEvent& event);

    wxSplitterWindow* splitter = nullptr;
    VReportTemplateTree* tree = nullptr;
    VReportParametersGrid* grid = nullptr;
    boost::shared_ptr<VIBDatabase> database;
};
