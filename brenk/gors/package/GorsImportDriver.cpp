#include "brenk/gors/package/GorsImportDriver.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/gors/package/GorsAdministrationImport.h"
#include "brenk/gors/package/GorsCurvePointImport.h"
#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsKilometreImport.h"
#include "brenk/gors/package/GorsRepairImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/GorsStationImport.h"
#include "brenk/gors/package/GorsStructureImport.h"
#include "brenk/gors/package/GorsSwitchImport.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VEditBaseDialog.h"

#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include <chrono>
#include <limits>
#include <optional>
#include <thread>

namespace
{
// The number of this import: one below the smallest of SRV_REPORT, -1 in an empty table; none when the numbers
// below are used up (SRV_REPORT keeps 16-bit numbers).
std::optional<std::int32_t> NextImportNumber(VIBDatabase& database, VIBTransaction& transaction)
{
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, "select min(import_num) from srv_report", rows);
    const VIBField& smallest = rows.GetField(0, 0);
    if (smallest.IsNull())
        return -1;
    const std::int64_t number = smallest.GetInt() - 1;
    if (number < std::numeric_limits<std::int16_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

std::wstring ModeLine(const VGorsImportContext& context)
{
    switch (context.mode)
    {
    case VGorsImportMode::All: return L"Полный импорт";
    case VGorsImportMode::MainOnly: return L"Частичный импорт (только главные)";
    case VGorsImportMode::StationOnly: return L"Частичный импорт (только станционные)";
    case VGorsImportMode::OneDirection:
        return L"Частичный импорт (" + context.chosenDirectionCode + L" - " + context.chosenWayCode + L")";
    }
    return {};
}

// Commits and starts the transaction again, so that its work is saved and the transaction goes on.
void CommitAndGoOn(VIBDatabase& database, VIBTransaction& transaction)
{
    database.Commit(transaction);
    database.StartTransaction(transaction);
}

// Runs one importer on its worker thread and follows it until it has finished; the thread is joined before this
// returns, whatever happens here meanwhile.
void RunStep(VGorsImportContext& context, const VGorsImporter& importer, VProgressWindow& progress)
{
    progress.SetMessage(0, importer.preparing);
    progress.Update();
    VGorsProgress state;
    std::jthread worker([&context, &state, &importer] { RunGorsImporter(context, state, importer); });
    std::optional<unsigned> shift;
    while (!state.finished)
    {
        std::this_thread::sleep_for(context.pollWait);
        if (state.started)
        {
            const std::int32_t total = state.total;
            if (!shift)
            {
                unsigned halvings = 0;
                std::int32_t range = total;
                for (; range > 1000; range /= 2)
                    ++halvings;
                shift = halvings;
                progress.SetRange(0, static_cast<unsigned>(range));
            }
            const std::int32_t processed = state.processed;
            progress.SetMessage(0, (boost::wformat(L"%s%d%% (%d из %d)") % importer.running %
                                    (static_cast<std::int64_t>(processed) * 100 / std::max(total, 1)) % processed %
                                    total)
                                       .str());
            progress.SetPosition(0, static_cast<unsigned>(processed) >> *shift);
        }
        progress.Update();
    }
    worker.join();
    if (!state.started)
        VLogStream(LogLevelError) << L"Поточная функция импорта остановлена при попытке запуска";
}

// The summary without line breaks, for the audit row.
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\n')
            c = L'\\';
    return text;
}
} // namespace

const std::vector<const VGorsImporter*>& GorsImporters()
{
    static const std::vector<const VGorsImporter*> importers{&GorsDirectionImporter(),
                                                             &GorsWayImporter(),
                                                             &GorsKilometreImporter(),
                                                             &GorsAdministrationImporter(),
                                                             &GorsStructureImporter(),
                                                             &GorsStationImporter(),
                                                             &GorsSwitchImporter(),
                                                             &GorsSpeedImporter(),
                                                             &GorsCrosstieImporter(),
                                                             &GorsLeftSideImporter(),
                                                             &GorsWayCategoryImporter(),
                                                             &GorsRailsBraceImporter(),
                                                             &GorsBoltslotImporter(),
                                                             &GorsLongRailsImporter(),
                                                             &GorsRailsSectionsImporter(),
                                                             &GorsRepairImporter(),
                                                             &GorsCurvePointImporter()};
    return importers;
}

void ReadGorsTables(VGorsImportContext& context)
{
    VIBTransaction reading;
    context.database->StartTransaction(reading);
    VIBTransactionGuard exit(*context.database, reading);
    VIBDataHandlerParameter ways;
    context.database->ExecuteQuery(reading,
                                   "select d.code, w.code, w.id from adm_way w left join adm_direction d on "
                                   "w.adm_direction_id = d.id order by d.code, w.code",
                                   ways);
    for (std::size_t row = 0; row < ways.GetRowCount(); ++row)
        context.ways.emplace(ReadText(ways, row, 0) + L" - " + ReadText(ways, row, 1),
                             static_cast<std::int32_t>(ways.GetField(row, 2).GetInt()));
    VIBDataHandlerParameter directions;
    context.database->ExecuteQuery(reading, "select d.code, d.enu_dir_type_id, d.name from adm_direction d",
                                   directions);
    for (std::size_t row = 0; row < directions.GetRowCount(); ++row)
    {
        const std::wstring code = ReadText(directions, row, 0);
        const VIBField& type = directions.GetField(row, 1);
        context.directionTypes.emplace(code, type.IsNull() ? gors_direction::Other
                                                           : static_cast<std::int32_t>(type.GetInt()));
        context.directionNames.emplace(code, ReadText(directions, row, 2));
    }
}

bool RunGorsImport(wxWindow* parent, VGorsImportContext& context, const std::vector<bool>& checked,
                   const std::function<bool()>& confirmPendingChanges)
{
    VIBTransaction* main = context.mainTransaction.get();
    if (main != nullptr && main->handle != 0 && main->executed && !confirmPendingChanges())
        return false;
    const auto start = std::chrono::steady_clock::now();
    VIBDatabase& database = *context.database;
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard exit(database, transaction);

    const auto number = NextImportNumber(database, transaction);
    if (!number)
    {
        ShowErrorMessage(L"VSrvReporter: Не удалось определить номер импорта.", parent);
        return false;
    }
    context.importNumber = *number;
    auto reporter = std::make_unique<VSrvReporter>(false, context.importNumber, "import_gors", context.database,
                                                   transaction, &context.ways);
    const std::wstring mode = ModeLine(context);
    VLogStream(LogLevelInfo) << mode;
    reporter->ReportInfo(mode);
    StoreDefaultKmLength(context.database, transaction, MakeInt32Param(context.kilometreLength));
    CommitAndGoOn(database, transaction);

    {
        VProgressWindow progress(2, L"Импорт данных из БПД ГОРС", false, parent);
        progress.SetRange(1, static_cast<unsigned>(GorsImporters().size()));
        progress.SetMessage(1, L"Всего:");
        for (std::size_t step = 0; step < GorsImporters().size(); ++step)
        {
            const VGorsImporter& importer = *GorsImporters()[step];
            if (step < checked.size() && checked[step])
                RunStep(context, importer, progress);
            progress.Step(1);
            if (&importer == &GorsWayImporter())
            {
                ShowingErrors(parent, [&context] { ReadGorsTables(context); });
                // The kilometres' absolute starts are computed anew after the administrative structure.
                ShowingErrors(parent, [&] { ClearNstKmAbsStart(context.database, transaction); });
            }
            if (&importer == &GorsKilometreImporter())
            {
                // The statistics of the indices after the kilometres, as the administrator: the connection is
                // closed for it, so the transactions are committed first and begun again after.
                const bool mainOpen = main != nullptr && main->handle != 0;
                if (mainOpen)
                    database.Commit(*main);
                reporter.reset();
                database.Commit(transaction);
                const VApplicationDbAccount account = GetApplicationDbAccount();
                ShowingErrors(parent, [&] { UpdateIndexStatistics(context.database, account.user, account.password); });
                if (mainOpen)
                    database.StartTransaction(*main);
                database.StartTransaction(transaction);
                reporter = std::make_unique<VSrvReporter>(false, context.importNumber, "import", context.database,
                                                          transaction, &context.ways);
            }
            if (&importer == &GorsAdministrationImporter())
                ShowingErrors(parent,
                              [&]
                              {
                                  VIBTransaction recalculation;
                                  database.StartTransaction(recalculation);
                                  VIBTransactionGuard end(database, recalculation);
                                  RecalcNstKmAbsStart(context.database, recalculation);
                                  end.Commit();
                              });
        }
    }

    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    const std::wstring summary =
        context.Summary() + (boost::wformat(L"\nИмпорт выполнен за %02lld:%02lld:%02lld") %
                             static_cast<long long>(seconds / 3600) % static_cast<long long>(seconds / 60 % 60) %
                             static_cast<long long>(seconds % 60))
                                .str();
    VMessageBox(L"Импортировано:\n\n" + summary, L"Результаты импорта", wxOK | wxICON_INFORMATION, parent);
    VLogStream(LogLevelInfo) << L"Импортировано:\n" << summary;
    reporter->ReportInfo(L"Импортировано:\\" + OneLine(summary));
    reporter.reset();
    exit.Commit();
    if (main != nullptr && main->handle != 0)
        CommitAndGoOn(database, *main);
    return true;
}
