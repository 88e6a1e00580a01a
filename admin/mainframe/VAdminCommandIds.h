#pragma once

// The window ids of the main window's toolbar controls and lists, and the command ids of its menus that the window
// and its commands name.

struct VAdminCommandIds
{
    enum
    {
        IdTimeLimit = 8,
        IdDateFrom = 9,
        IdDateTo = 10,
        IdFileList = 73,
        IdTrailList = 74,
        IdStationList = 75,
        IdStationTrailList = 76,

        IdMainWays = 2,
        IdStationWays = 4,
        IdExit = 6,
        IdToggleLog = 11,
        IdToggleTrailList = 12,
        IdToggleNoParks = 13,
        IdWideScreenLayout = 115,
        IdShowFileInfo = 16,
        IdRefreshList = 18,
        IdRereadFolder = 19,
        IdDeleteFiles = 25,
        IdFileOperations = 21,
        IdSaveAsTable = 28,
        IdPostProcessing = 36,
        IdStationCurves = 62,
        IdFileVerificationReport = 67,
        IdFileQuality = 66,
        IdDeleteUserData = 97,
        IdSwapParameters = 100,
        IdUpdateStartCoordinates = 99,
        IdStoreOrUpdateTrail = 79,
        IdShowTrailInfo = 55,
        IdUpdateTrailInBase = 65,
        IdUpdateTrailListInBase = 80,
        IdReportForms = 71,
        IdExportEkasui = 122,
        IdExportEkasuiByKm = 123,
        IdVerifyDocument = 72,

        // Tools and exports of one file.
        IdExportGpx = 104,
        IdExportTrackAxis = 114,
        IdCsvToInmRezoz = 124,
        IdCsvToInmInfotrans = 125,
        IdCsvToInmTrolley = 126,
        IdCsvToInmVniizht = 127,
        IdShortWaveTest = 146,
        IdInmInfo = 135,
        IdInmToCsv = 136,
        IdBlockReport = 108,
        IdRichRepair = 134,

        // Imports of outside measurements.
        IdLoadTrolleyRide = 26,
        IdLoadTrolleyRideRA = 27,
        IdLoadPprFileCodes = 44,
        IdLoadAccelerations = 128,
        IdCalcXyzFromTrolley = 138,
        IdLoadPprData = 143,
        IdLoadPprRailProfiles = 144,

        // Радиоавионика: the export of the PPR rail gaps.
        IdExportGapsRA = 150,
        // The export of the selected ride files to ЕКАСУИ СДМИ.
        IdExportSdmi = 129,

        // The engineer's road of commands: re-decoding and maximum speed, rides into and out of the database,
        // statements of a ride, graph windows.
        IdShowGraphs = 37,
        IdRedecode = 85,
        IdMaxSpeedByTrackGeometry = 137,
        IdExportToDatabase = 52,
        IdExportCurvesToDatabase = 59,
        IdDeleteRidesFromDatabase = 56,
        IdDeleteDataPartially = 87,
        IdStatementAprinfo = 29,
        IdStatementMeasures = 31,
        IdStatementSsko = 32,
        IdStatementCurveMarks = 33,
        IdStatementProfileMarks = 34,
        IdStatementParamStatsCsv = 35,
        IdStatementParamStatsHtml = 140,
        IdStatementMarkers = 83,
        IdStatementOpMarks = 88,
        IdStatementZeroLinePlan = 152,
        IdStatementZeroLineLevel = 153,
    };
};
