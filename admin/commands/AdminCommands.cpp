#include "admin/commands/AdminCommands.h"

#include "admin/mainframe/VAdminCommandRegistry.h"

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
        {F::IdCsvToInmRezoz, &F::OnCsvToInm},
        {F::IdCsvToInmInfotrans, &F::OnCsvToInm},
        {F::IdCsvToInmTrolley, &F::OnCsvToInm},
        {F::IdCsvToInmVniizht, &F::OnCsvToInm},
        {F::IdShortWaveTest, &F::OnShortWaveTest},
        {F::IdInmInfo, &F::OnInmInfo},
        {F::IdInmToCsv, &F::OnInmToCsv},
        {F::IdBlockReport, &F::OnBlockReport},
        {F::IdRichRepair, &F::OnRichRepair},
        // Радиоавионика.
        {F::IdExportGapsRA, &F::OnExportGapsRA},
        // Imports of outside measurements.
        {F::IdLoadTrolleyRide, &F::OnLoadTrolleyRide},
        {F::IdLoadTrolleyRideRA, &F::OnLoadTrolleyRideRA},
        {F::IdLoadPprFileCodes, &F::OnLoadPprFileCodes},
        {F::IdLoadAccelerations, &F::OnLoadAccelerations},
        {F::IdCalcXyzFromTrolley, &F::OnCalcXyzFromTrolley},
        {F::IdLoadPprData, &F::OnLoadPprData},
    };
    for (const auto& command : commands)
        RegisterAdminCommand(command.id, command.handler);
}
