#pragma once

// The settings files of the workstation: its own ".admin", the database descriptions ".databases" (the service
// account of the server applied from them), and the parameter values of the report forms and of the exports; and
// the four option files of the calculation, the decoding, the report forms and the exports.

#include <memory>

class wxFileConfig;

class VAdminSettings
{
public:
    // Opens the settings files of the user's settings folder.
    VAdminSettings();
    // Writes them back, the workstation's own first.
    ~VAdminSettings();
    VAdminSettings(const VAdminSettings&) = delete;
    VAdminSettings& operator=(const VAdminSettings&) = delete;

    // The option sets read from their files, once for the program.
    static void InstallOptionFiles();
    // The option sets read again from their files, changed on disk.
    static void ReloadOptionFiles();

    wxFileConfig& GetAdmin() { return *admin; }
    wxFileConfig& GetDatabases() { return *databases; }
    wxFileConfig& GetReportParameters() { return *reportParameters; }
    wxFileConfig& GetExportParameters() { return *exportParameters; }

private:
    std::unique_ptr<wxFileConfig> admin;
    std::unique_ptr<wxFileConfig> databases;
    std::unique_ptr<wxFileConfig> reportParameters;
    std::unique_ptr<wxFileConfig> exportParameters;
};
