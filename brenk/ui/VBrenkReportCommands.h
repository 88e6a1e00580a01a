#pragma once

// The main window's commands on reports and exports: the XML export through the templates, the report forms of
// the database and the settings of the report forms.

#include <wx/event.h>

class VBrenkSession;
class VBrenkSettings;
class wxWindow;

class VBrenkReportCommands : public wxEvtHandler
{
public:
    VBrenkReportCommands(wxWindow& parent, const VBrenkSession& session, VBrenkSettings& settings);

    void OnExportXml(wxCommandEvent& event);
    void OnReportForms(wxCommandEvent& event);
    void OnReportFormSettings(wxCommandEvent& event);

private:
    wxWindow& parent;
    const VBrenkSession& session;
    VBrenkSettings& settings;
};
