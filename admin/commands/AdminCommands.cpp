/*
 * Connects the command classes and import functions of this layer with the interface that calls
 * them, without running a command. Registration hands over factories, which build a command object
 * later from the context of the window that asks for it. The functions of the file information
 * dialog go in as a separate table, where imports that need a progress object are wrapped to get
 * one. AdminMain calls the registration before wxEntry.
 */
#include "admin/commands/AdminCommands.h"

#include <memory>

#include "admin/commands/PprMachineImport.h"
#include "admin/commands/PprRailProfiles.h"
#include "admin/commands/RaXmlImport.h"
#include "admin/commands/RideCorrections.h"
#include "admin/commands/VAdminDatabaseCommands.h"
#include "admin/commands/VAdminDatabaseExportCommands.h"
#include "admin/commands/VAdminFileCommands.h"
#include "admin/commands/VAdminGraphCommands.h"
#include "admin/commands/VAdminImportCommands.h"
#include "admin/commands/VAdminRaCommands.h"
#include "admin/commands/VAdminRedecodeCommands.h"
#include "admin/commands/VAdminRideCommands.h"
#include "admin/commands/VAdminSdmiCommands.h"
#include "admin/commands/VAdminSettingsCommands.h"
#include "admin/commands/VAdminStatementCommands.h"
#include "admin/commands/VAdminStationObjectCommands.h"
#include "admin/commands/VAdminToolCommands.h"
#include "baselib/progress/VProgressInterface.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
// The PPR imports of the file information dialog show their own progress window.
template <class F> bool WithPprProgress(const wchar_t* title, F import)
{
    // The window belongs to this call: the pointer destroys it when the import returns and also
    // when it throws, so it cannot outlive the work.
    const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, title, false));
    return import(*progress);
}

// Functions whose signature already fits are stored directly. The two PPR imports also take a
// progress interface, which the lambdas supply while keeping the file as their one parameter.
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

// Command classes share no common factory of their own, so this makes one from the type alone. The
// class must be constructible from a VAdminCommandContext. The lambda captures nothing, and each
// call makes a new object owned by the caller.
template <class Commands> VAdminCommandsMaker Maker()
{
    return [](const VAdminCommandContext& parts) { return std::make_unique<Commands>(parts); };
}
} // namespace

void RegisterAdminCommands()
{
    // A new command class has to be added to this list, or its maker is not handed over here.
    SetAdminCommandMakers({
        Maker<VAdminFileCommands>(),
        Maker<VAdminSettingsCommands>(),
        Maker<VAdminRideCommands>(),
        Maker<VAdminDatabaseCommands>(),
        Maker<VAdminDatabaseExportCommands>(),
        Maker<VAdminStationObjectCommands>(),
        Maker<VAdminRedecodeCommands>(),
        Maker<VAdminStatementCommands>(),
        Maker<VAdminGraphCommands>(),
        Maker<VAdminToolCommands>(),
        Maker<VAdminSdmiCommands>(),
        Maker<VAdminRaCommands>(),
        Maker<VAdminImportCommands>(),
    });
    RegisterFileInfoCommands(FileInfoCommands());
}
