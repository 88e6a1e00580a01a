/*
 * Handles settings of two life spans: four settings files that belong to an object and close with
 * it, and four option sets that live as singletons and are served by static functions needing no
 * such object.
 */
#include "admin/mainframe/VAdminSettings.h"

#include <wx/fileconf.h>

#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/program/SettingsFile.h"

VAdminSettings::VAdminSettings()
{
    admin = OpenSettingsFile(L".admin");
    databases = OpenSettingsFile(L".databases");
    ApplyServiceAccount(*databases);
    reportParameters = OpenSettingsFile(L".rep_parameters");
    exportParameters = OpenSettingsFile(L".export_parameters");
}

VAdminSettings::~VAdminSettings()
{
    // Reset by hand to fix the order of writing; left to the language, the members would go in
    // reverse, the export parameters first.
    admin.reset();
    databases.reset();
    reportParameters.reset();
    exportParameters.reset();
}

void VAdminSettings::InstallOptionFiles()
{
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VBuildReportOptions>(GetOptionFilePath(L".reportoptions"));
    InstallOptionSingleton<VExportOptions>(GetOptionFilePath(L".exportoptions"));
}

// Loads into the existing instances, so references to them stay valid. The file names must match
// those in InstallOptionFiles.
void VAdminSettings::ReloadOptionFiles()
{
    VCalcOptions::Instance().LoadFile(GetOptionFilePath(L".calcoptions"));
    VDetectOptions::Instance().LoadFile(GetOptionFilePath(L".detectoptions"));
    VBuildReportOptions::Instance().LoadFile(GetOptionFilePath(L".reportoptions"));
    VExportOptions::Instance().LoadFile(GetOptionFilePath(L".exportoptions"));
}
