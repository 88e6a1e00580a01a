#pragma once

// The settings commands of the main window: each option set edited in its dialog over the window.

#include <string>

#include "admin/mainframe/VAdminCommandRegistry.h"

class VOptionSet;

class VAdminSettingsCommands : public VAdminCommands
{
public:
    explicit VAdminSettingsCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnCalcOptions(wxCommandEvent& event);
    void OnDetectOptions(wxCommandEvent& event);
    void OnReportOptions(wxCommandEvent& event);
    void OnExportOptions(wxCommandEvent& event);
    // The option set in its dialog.
    void EditOptions(VOptionSet& options, const std::wstring& title);

    const VAdminCommandContext parts;
};
