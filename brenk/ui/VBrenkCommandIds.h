#pragma once

#include <wx/defs.h>

// The command ids of the main window's menus and tool bar; the window and its command parts are bound by them.
struct VBrenkCommandIds
{
    enum
    {
        IdConnectDatabase = wxID_HIGHEST + 1,
        IdCreateDatabase,
        IdCreateDatabaseFromBackup,
        IdDisconnectDatabase,
        IdExportXml,
        IdImportXml,
        IdSaveChanges,
        IdCancelChanges,
        IdDatabaseInfo,
        IdDatabaseSettings,
        IdExit,
        IdMainWays,
        IdStationWays,
        IdObjectPages,
        IdShowAllObjectPages,
        IdHideAllObjectPages,
        IdJournal,
        IdReportForms,
        IdShowQueryWindow,
        IdRunSqlFile,
        IdFillAprCurves,
        IdUpdateAprCurveWear,
        IdTransferAprCurvesToZeroLinePoints,
        IdConvertGorsAdminSections,
        IdConvertGorsXml,
        IdImportGorsCsv,
        IdImportEkasuiWayIdsCsv,
        IdImportEkasui,
        IdImportEkasuiZip,
        IdCompareWithEkasui,
        IdImportGorsPackage,
        IdBackupDatabase,
        IdRestoreDatabase,
        IdCheckDatabase,
        IdRepairDatabase,
        IdFirebirdFileInfo,
        IdUpdateIndexStatistics,
        IdRecalcNstKmCache,
        IdClearNstKmCache,
        IdReportFormSettings,
        IdAbout,
        // One check item per object page, in the order of ObjectPageDefinitions.
        IdFirstObjectPage,
        IdLastObjectPage = IdFirstObjectPage + 39,
    };
};
