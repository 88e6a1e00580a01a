#include "admin/commands/AdminCommands.h"

#include <memory>

#include "admin/commands/PprMachineImport.h"
#include "admin/commands/PprRailProfiles.h"
#include "admin/commands/RaXmlImport.h"
#include "admin/commands/RideCorrections.h"
#include "admin/commands/StatementKinds.h"
#include "baselib/progress/VProgressInterface.h"
#include "uilib/common/VProgressWindow.h"

#include "admin/mainframe/VAdminCommandRegistry.h"

namespace
{
// The PPR imports of the file information dialog show their own progress window.
template <class F>
bool WithPprProgress(const wchar_t* title, F import)
{
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, title, false));
    return import(*progress);
}

VFileInfoCommands FileInfoCommands()
{
    VFileInfoCommands commands;
    commands.correctOversteps = &ApplyOverstepCorrections;
    commands.correctGaps = &LoadRideDataWithProgress;
    commands.importPprData = [](const VFileName& file)
    {
        return WithPprProgress(L"Загрузка данных с машины ППР",
                               [&](VProgressInterface& progress) { return ImportPprData(file, progress); });
    };
    commands.importPprRailProfiles = [](const VFileName& file)
    {
        return WithPprProgress(L"Загрузка диаграмм поперечных сечений рельсов с машины ППР",
                               [&](VProgressInterface& progress) { return ImportPprRailProfiles(file, progress); });
    };
    commands.importRaGaps = &ImportRaGaps;
    commands.importRaSleepers = &ImportRaSleepers;
    commands.importRaBeaconShifts = &ImportRaBeaconShifts;
    return commands;
}
} // namespace

void RegisterAdminCommands()
{
    using F = VAdminMainFrame;
    const struct
    {
        int id;
        VAdminCommandHandler handler;
    } commands[] = {
        // The engineer's road: re-decoding and maximum speed, rides into and out of the database, statements, graphs.
        {F::IdRedecode, &F::OnRedecode},
        {F::IdMaxSpeedByTrackGeometry, &F::OnMaxSpeedByTrackGeometry},
        {F::IdExportToDatabase, &F::OnExportToDatabase},
        {F::IdExportCurvesToDatabase, &F::OnExportCurvesToDatabase},
        {F::IdDeleteRidesFromDatabase, &F::OnDeleteRidesFromDatabase},
        {F::IdDeleteDataPartially, &F::OnDeleteDataPartially},
        {F::IdStatementAprinfo, &F::OnStatementAprinfo},
        {F::IdStatementMeasures, &F::OnStatementMeasures},
        {F::IdStatementSsko, &F::OnStatementMeasures},
        {F::IdStatementCurveMarks, &F::OnStatementCurveMarks},
        {F::IdStatementProfileMarks, &F::OnStatementProfileMarks},
        {F::IdStatementParamStatsCsv, &F::OnStatementParamStats},
        {F::IdStatementParamStatsHtml, &F::OnStatementParamStats},
        {F::IdStatementMarkers, &F::OnStatementMarkers},
        {F::IdStatementOpMarks, &F::OnStatementOpMarks},
        {F::IdStatementZeroLinePlan, &F::OnStatementZeroLines},
        {F::IdStatementZeroLineLevel, &F::OnStatementZeroLines},
        {F::IdShowGraphs, &F::OnShowGraphs},
        // Tools and exports of one file.
        {F::IdExportGpx, &F::OnExportGpx},
        {F::IdExportTrackAxis, &F::OnExportTrackAxis},
        {F::IdExportSdmi, &F::OnExportSdmi},
        {F::IdCsvToInmRezoz, &F::OnCsvToInm},
        {F::IdCsvToInmInfotrans, &F::OnCsvToInm},
        {F::IdCsvToInmTrolley, &F::OnCsvToInm},
        {F::IdCsvToInmVniizht, &F::OnCsvToInm},
        {F::IdShortWaveTest, &F::OnShortWaveTest},
        {F::IdInmInfo, &F::OnInmInfo},
        {F::IdInmToCsv, &F::OnInmToCsv},
        {F::IdBlockReport, &F::OnBlockReport},
        {F::IdRichRepair, &F::OnRichRepair},
        // Радиоавионика, and the hand corrections of one ride.
        {F::IdExportGapsRA, &F::OnExportGapsRA},
        {149, &F::OnImportRaBeaconShifts},
        {148, &F::OnImportRaSleepers},
        {147, &F::OnImportRaGaps},
        {165, &F::OnCorrectOversteps},
        {84, &F::OnCorrectGaps},
        // Files, settings and the ride's own information.
        {22, &F::OnAddFiles},
        {23, &F::OnCopyFilesTo},
        {17, &F::OnComment},
        {43, &F::OnCorrectTrailInfo},
        {20, &F::OnSaveListAs},
        {145, &F::OnLsfFileNames},
        {131, &F::OnOverstepTypes},
        {5, &F::OnDatabaseInfo},
        {7, &F::OnAbout},
        {161, &F::OnDataServer},
        {3, &F::OnShowWorkingFolder},
        {68, &F::OnCalcOptions},
        {86, &F::OnDetectOptions},
        {120, &F::OnReportOptions},
        {121, &F::OnExportOptions},
        // Database commands and the station-way objects.
        {53, &F::OnDeleteFileRidesFromDatabase},
        {77, &F::OnUpdateRidesInDatabase},
        {60, &F::OnDeleteStationCurves},
        {39, &F::OnBindObjects},
        {40, &F::OnCalcProfile},
        {41, &F::OnDeleteProfileResults},
        // Thin ride commands.
        {38, &F::OnCorrectOpMarks},
        {151, &F::OnUnderCarCameras},
        {164, &F::OnImportAvikonImages},
        {119, &F::OnComplexJoints},
        {42, &F::OnRecountFile},
        {139, &F::OnRestoreCourseFromRich},
        {24, &F::OnCopyParameters},
        {58, &F::OnImportInm},
        {0, &F::OnConnectDatabase},
        // Imports of outside measurements.
        {F::IdLoadTrolleyRide, &F::OnLoadTrolleyRide},
        {F::IdLoadTrolleyRideRA, &F::OnLoadTrolleyRideRA},
        {F::IdLoadPprFileCodes, &F::OnLoadPprFileCodes},
        {F::IdLoadAccelerations, &F::OnLoadAccelerations},
        {F::IdCalcXyzFromTrolley, &F::OnCalcXyzFromTrolley},
        {F::IdLoadPprData, &F::OnLoadPprData},
        {F::IdLoadPprRailProfiles, &F::OnLoadPprRailProfiles},
        // The table statements of one ride and the dump of its stored passport.
        {CurveDebugStatementMenu, &F::OnCurveDebugStatement},
        {30, &F::OnAprinfoDump},
    };
    for (const auto& command : commands)
        RegisterAdminCommand(command.id, command.handler);
    for (int id : StatementMenuIds())
        RegisterAdminCommand(id, &F::OnStatement);
    RegisterFileInfoCommands(FileInfoCommands());
}
