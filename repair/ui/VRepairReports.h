#pragma once

// The documents the main window makes of a repair or of the database: the page of the repair's project data, the
// report forms of the repair, its parameter graphs, the SDMI export of an evaluated repair and the XML export. The
// frame binds its menu commands here; the boxes and windows these open have the frame for their parent.

#include <boost/shared_ptr.hpp>

class VFileListCtrl;
class VIBDatabase;
class VRepairListCtrl;
class wxCommandEvent;
class wxFileConfig;
class wxWindow;

class VRepairReports
{
public:
    // The settings keep the chosen templates and the SDMI folder, the report parameters those of the report forms.
    VRepairReports(wxWindow& frame, boost::shared_ptr<VIBDatabase> database, VRepairListCtrl& repairs,
                   VFileListCtrl& ridesAfter, wxFileConfig& settings, wxFileConfig& reportParameters);

    void OnRepairProjectReport(wxCommandEvent& event);
    void OnReportForms(wxCommandEvent& event);
    void OnShowGraphs(wxCommandEvent& event);
    void OnExportSdmi(wxCommandEvent& event);
    void OnExportXml(wxCommandEvent& event);

private:
    wxWindow& frame;
    boost::shared_ptr<VIBDatabase> database;
    VRepairListCtrl& repairs;
    VFileListCtrl& ridesAfter;
    wxFileConfig& settings;
    wxFileConfig& reportParameters;
};
