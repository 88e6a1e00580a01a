#pragma once

// Where every program of the suite keeps its files: the per-user data tree "Vornek3" in the user's profile
// folder, and the folders that ship beside the programs. Each folder is a VFileName whose name part is the
// folder's own name, so it serves directly as the folder of a file inside it.

#include "baselib/folders/VFileName.h"

class VDirectory
{
public:
    // The process's folders; the per-user ones are created on the first call.
    static const VDirectory& Instance();

    // Builds the layout below the given profile and program folders and creates the per-user folders.
    VDirectory(const VFileName& profileFolder, const VFileName& programDir);
    VDirectory(const VDirectory&) = delete;
    VDirectory& operator=(const VDirectory&) = delete;

    const VFileName& GetRootDir() const { return dataRoot; }
    const VFileName& GetConfigDir() const { return config; }
    const VFileName& GetLogDir() const { return log; }
    const VFileName& GetLogBackupDir() const { return logBackup; }
    const VFileName& GetBackupDir() const { return backup; }
    const VFileName& GetReportDir() const { return report; }
    const VFileName& GetSpoolerDir() const { return spooler; }
    const VFileName& GetRoutesDir() const { return routes; }
    const VFileName& GetTempDir() const { return temp; }
    const VFileName& GetTemplateDir() const { return userTemplate; }
    const VFileName& GetGraphicsDir() const { return userGraphics; }
    const VFileName& GetExportDir() const { return userExport; }
    const VFileName& GetProgramTemplateDir() const { return programTemplate; }
    const VFileName& GetProgramExportDir() const { return programExport; }
    const VFileName& GetProgramGraphicsDir() const { return programGraphics; }
    const VFileName& GetSqlDir() const { return sql; }
    const VFileName& GetEkasuiDir() const { return ekasui; }
    const VFileName& GetEkasuiSdmiDir() const { return ekasuiSdmi; }
    const VFileName& GetXslDir() const { return xsl; }

private:
    // Config, log, logbackup, temp and debug hang from the settings root, the other per-user folders from the
    // data root; both are the same folder.
    VFileName dataRoot;
    VFileName settingsRoot;
    VFileName config;
    VFileName log;
    VFileName logBackup;
    VFileName backup;
    VFileName report;
    VFileName spooler;
    VFileName routes;
    VFileName video;
    VFileName temp;
    VFileName debug;
    VFileName userTemplate;
    VFileName userGraphics;
    VFileName userExport;
    VFileName programFolder;
    VFileName programTemplate;
    VFileName programExport;
    VFileName programGraphics;
    VFileName sql;
    VFileName ekasui;
    VFileName ekasuiSdmi;
    VFileName xsl;
};
