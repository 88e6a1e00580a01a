#pragma once

// The parameters of one report template, one row each, the row label its description; a parameter with
// permitted values is edited with a choice of exactly those values. Edits go straight into the template.
// Also the grid cell renderer that draws a push button.

#include <boost/shared_ptr.hpp>

#include <wx/grid.h>

class VIBDatabase;
class VXMLReportBuilder;

class VReportParametersGrid : public wxGrid
{
public:
    VReportParametersGrid(wxWindow* parent, wxWindowID id);

    // A null template is refused with std::runtime_error "Null pointer <file>:<line>".
    void SetTemplate(const boost::shared_ptr<VXMLReportBuilder>& report,
                     const boost::shared_ptr<VIBDatabase>& database);
    const boost::shared_ptr<VXMLReportBuilder>& GetTemplate() const { return shownTemplate; }

private:
    void OnCellChanged(wxGridEvent& event);

    boost::shared_ptr<VXMLReportBuilder> shownTemplate;
    boost::shared_ptr<VIBDatabase> database;

    wxDECLARE_EVENT_TABLE();
};

class wxGridCellButtonRenderer : public wxGridCellRenderer
{
public:
    wxGridCellButtonRenderer(const wxString& label, bool enabled);

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override;
    // The extent of the cell's value, not of the label.
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;

private:
    wxString label;
    bool enabled;
};
