/*
 * Fills a one-column grid from a report template and writes each finished edit back to it.
 * SetTemplate rebuilds the rows in parameter order, so a row number doubles as the parameter index
 * that OnCellChanged hands back. The template is shared with the caller, who therefore sees an
 * edit at once. The button renderer is independent of the grid class and only paints a label over
 * a native button.
 */
#include "uilib/trees/VReportParametersGrid.h"

#include "baselib/strlib/VException.h"
#include "calclib/reports/VXMLReportBuilder.h"

#include <wx/dc.h>
#include <wx/renderer.h>

wxBEGIN_EVENT_TABLE(VReportParametersGrid, wxGrid) EVT_GRID_CELL_CHANGED(VReportParametersGrid::OnCellChanged)
    wxEND_EVENT_TABLE()

        VReportParametersGrid::VReportParametersGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS)
{
    CreateGrid(0, 1, wxGridSelectCells);
    SetColMinimalWidth(0, 150);
    SetColSize(0, 150);
    SetColLabelSize(0);
    SetMargins(20, 20);
}

void VReportParametersGrid::SetTemplate(const boost::shared_ptr<VXMLReportBuilder>& report,
                                        const boost::shared_ptr<VIBDatabase>& connection)
{
    // Closing the editor stores its text and raises the cell change event, so this must come
    // before shownTemplate is replaced; otherwise the edit would land in the new template.
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
    if (!report)
        NULL_POINTER_ERROR;
    shownTemplate = report;
    database = connection;
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    AppendRows(static_cast<int>(report->GetParameterCount()));
    for (size_t index = 0; index < report->GetParameterCount(); ++index)
    {
        const int row = static_cast<int>(index);
        SetRowLabelValue(row, report->GetParameterDescription(index));
        const std::vector<std::wstring> values = report->GetAvailableValues(index, database);
        if (values.empty())
            SetCellEditor(row, 0, new wxGridCellTextEditor());
        else
        {
            wxArrayString choices;
            for (const std::wstring& value : values)
                choices.Add(value);
            // The false forbids free text. The grid takes over the editor, so it is not deleted
            // here.
            SetCellEditor(row, 0, new wxGridCellChoiceEditor(choices, false));
        }
        // Setting a value from code raises no cell change event, so filling the grid does not
        // write to the template.
        SetCellValue(row, 0, report->GetParameterValue(index));
    }
    SetRowLabelSize(wxGRID_AUTOSIZE);
}

void VReportParametersGrid::OnCellChanged(wxGridEvent& event)
{
    if (shownTemplate)
        shownTemplate->SetParameterValueAt(static_cast<size_t>(event.GetRow()),
                                           GetCellValue(event.GetRow(), 0).ToStdWstring());
}

wxGridCellButtonRenderer::wxGridCellButtonRenderer(const wxString& label, bool enabled) : label(label), enabled(enabled)
{
}

void wxGridCellButtonRenderer::Draw(wxGrid& grid, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int row, int col, bool)
{
    if (enabled)
    {
        dc.SetTextForeground(*wxBLACK);
        wxRendererNative::Get().DrawPushButton(&grid, dc, rect, wxCONTROL_CURRENT);
    }
    else
    {
        wxRendererNative::Get().DrawPushButton(&grid, dc, rect, wxCONTROL_DISABLED);
        dc.SetTextForeground(*wxLIGHT_GREY);
    }
    dc.SetFont(grid.GetFont());
    // Centres the label by estimate, at 6 pixels a character: 10 characters in a column 150 wide
    // start at 75 - 30 = 45.
    dc.DrawText(label, rect.x + grid.GetColSize(col) / 2 - 3 * static_cast<int>(label.length()),
                rect.y + grid.GetRowSize(row) / 2 - 5);
}

wxGridCellRenderer* wxGridCellButtonRenderer::Clone() const
{
    return new wxGridCellButtonRenderer(label, enabled);
}

wxSize wxGridCellButtonRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    dc.SetFont(attr.GetFont());
    return dc.GetTextExtent(grid.GetCellValue(row, col));
}
