#pragma once

// The statements of the first selected ride of the active layout ("Сохранить как таблицу"): the save-table dialog
// names the output file, its saver writes the table or page, and the outcome is reported (an error box, or the
// written file opened when asked). The table statements of report kinds 1001 to 1051 go by the menu id of the kind.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminStatementCommands : public VAdminCommands
{
public:
    explicit VAdminStatementCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnStatementAprinfo(wxCommandEvent& event);
    void OnStatementMeasures(wxCommandEvent& event);
    void OnStatementCurveMarks(wxCommandEvent& event);
    void OnStatementProfileMarks(wxCommandEvent& event);
    void OnStatementParamStats(wxCommandEvent& event);
    void OnStatementMarkers(wxCommandEvent& event);
    void OnStatementOpMarks(wxCommandEvent& event);
    void OnStatementZeroLines(wxCommandEvent& event);
    void OnCurveDebugStatement(wxCommandEvent& event);
    void OnAprinfoDump(wxCommandEvent& event);
    void OnStatement(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
