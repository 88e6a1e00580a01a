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
