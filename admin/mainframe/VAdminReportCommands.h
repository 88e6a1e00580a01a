#pragma once

// The report forms and the ЕКАСУИ exports of the main window over the rides selected in the main database list and
// the track section chosen in the direction tree. The user's choices of templates and their parameter values are
// kept in the settings files the window owns.

#include <functional>

#include <boost/shared_ptr.hpp>

#include "admin/mainframe/VAdminCommandRegistry.h"

class VDirectionTree;
class VIBDatabase;
class VTrailListCtrl;
class wxFileConfig;
class wxWindow;

// The settings files of the commands: the chosen templates in the workstation's settings, the parameter values of
// reports and of exports in files of their own.
struct VReportSettings
{
    wxFileConfig& admin;
    wxFileConfig& reportParameters;
    wxFileConfig& exportParameters;
};

class VAdminReportCommands : public VAdminCommands
{
public:
    // The window is the parent of the dialogs and previews; the selection is taken into the lists through
    // updateSelection before the first template is built.
    VAdminReportCommands(wxWindow& frame, const boost::shared_ptr<VIBDatabase>& database,
                         const VReportSettings& settings, const VTrailListCtrl& rides, const VDirectionTree& directions,
                         std::function<void()> updateSelection);

    void Register(VAdminCommandRegistry& registry) override;

    // The chosen report templates built and opened or shown.
    void ReportForms();
    // The chosen export templates built over the whole selection, written and uploaded.
    void ExportEkasui();
    // The chosen export templates built once per kilometre part of the selection and uploaded.
    void ExportEkasuiByKm();

private:
    wxWindow& frame;
    const boost::shared_ptr<VIBDatabase>& database;
    VReportSettings settings;
    const VTrailListCtrl& rides;
    const VDirectionTree& directions;
    std::function<void()> updateSelection;
};
