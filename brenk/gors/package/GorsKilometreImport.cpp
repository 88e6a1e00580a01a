/*
 * Loads the non-standard kilometres of a package into the TPL_NST_KM data table while the trigger
 * TRG_AFTERINS_NON_STD_KM is inactive. Rows are read one by one, filtered by direction, checked
 * for three whole numbers, matched to a period and queued through one prepared insert. Switching
 * the trigger off is committed before the first row, but switching it back on belongs to the same
 * transaction as the rows. An error on the way therefore needs the destructor of
 * VTriggerSwitchedOff, which repeats the activation in a transaction of its own.
 */
#include "brenk/gors/package/GorsKilometreImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <limits>
#include <optional>

// The count of exceptions in flight is kept as a baseline, so the destructor reacts to an error
// raised during this object's life and not to one already unwinding when it was made.
VTriggerSwitchedOff::VTriggerSwitchedOff(VIBDatabase& database, VIBTransaction& transaction, std::string trigger,
                                         std::function<void()> quiesce)
    : database(database), transaction(transaction), trigger(std::move(trigger)), quiesce(std::move(quiesce)),
      exceptionsAtStart(std::uncaught_exceptions())
{
    // The commit makes the switch effective, and with it stores whatever the caller had pending in
    // this transaction. A new transaction is started at once, so the caller goes on with an active
    // one.
    database.ExecuteImmediate(transaction, Statement(false).c_str());
    database.Commit(transaction);
    database.StartTransaction(transaction);
}

VTriggerSwitchedOff::~VTriggerSwitchedOff()
{
    // Restore alone is not enough when an error follows it, since its statement is rolled back
    // with the caller's work. With 0 exceptions at the start and 1 now, the trigger is activated
    // again even though restored is true.
    if (restored && std::uncaught_exceptions() <= exceptionsAtStart)
        return;
    if (quiesce)
        quiesce();
    {
        // Leaving the block without Commit rolls the caller's transaction back, before the ALTER
        // TRIGGER below runs in another one.
        VIBTransactionGuard callerWork(database, transaction);
    }
    try
    {
        VIBTransaction own;
        VIBTransactionGuard exit(database, database.StartTransaction(own));
        database.ExecuteImmediate(own, Statement(true).c_str());
        exit.Commit();
    }
    catch (...)
    {
        // An exception must not leave a destructor, least of all during unwinding, so a failed
        // activation is only logged.
        WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
    }
}

void VTriggerSwitchedOff::Restore()
{
    // Takes effect with the caller's commit. The flag is set after the statement, so if that
    // throws, the destructor still does the work.
    database.ExecuteImmediate(transaction, Statement(true).c_str());
    restored = true;
}

std::string VTriggerSwitchedOff::Statement(bool active) const
{
    return "ALTER TRIGGER " + trigger + (active ? " ACTIVE" : " INACTIVE");
}

namespace
{
void ImportKilometres(VGorsImportRun& run)
{
    VGorsImportContext& context = run.Context();
    // Left by any error, the step on its way to the server ends before the rollback.
    VTriggerSwitchedOff trigger(*context.database, run.Transaction(), "TRG_AFTERINS_NON_STD_KM",
                                [&run] { run.DropStep(); });
    const VPeriodTable table = PeriodTableOf("TPL_NST_KM");
    // Must follow the trigger switch, which ends the run's transaction and starts a new one. The
    // loop leaves len untouched, so it stays null.
    VIBStatement insert(context.database, run.Transaction(), table.dataTable);
    insert.AddInt64("tpl_nst_km_period_id", IB_PARAM_REQUIRED);
    insert.AddInt32("km", IB_PARAM_REQUIRED);
    insert.AddInt32("start_m", IB_PARAM_REQUIRED);
    insert.AddInt32("end_m", IB_PARAM_REQUIRED);
    insert.AddInt32("len", IB_PARAM_NULLABLE);
    insert.Init();
    insert.SetParamNull("len");
    run.SetRowPosition(0, 0);

    while (run.NextRow())
    {
        const std::wstring direction = run.DirectionCode();
        if (!run.KeepsDirection(direction))
            continue;
        const std::wstring way = run.WayCode();
        const std::wstring place = L". Путь " + way + L", направление " + direction;
        // A missing attribute becomes the text NULL, which fails the number check and is reported
        // like any other bad value.
        const std::wstring kmText = run.Attribute(L"KM").value_or(L"NULL");
        // The first value that is not a whole number rejects the row: the log names the way, the audit row
        // carries the way's codes.
        const auto number = [&](const std::wstring& text, const std::wstring& label,
                                const std::wstring& where) -> std::optional<std::int32_t>
        {
            const auto value = ParseWholeInt32(text);
            if (!value)
            {
                VLogStream(LogLevelError) << label << text << where << L". Данный километр не загружен.";
                run.Reporter().Report(VSrvKind::Error, srv_code::InvalidValue, label + text, direction, way);
            }
            return value;
        };
        const auto kmValue = number(kmText, L"Ошибочный номер километра: ", place);
        if (!kmValue)
        {
            // Without a valid kilometre no stretch can be named, so none is passed.
            run.RefuseRow(table, direction, way, std::nullopt);
            continue;
        }
        // A refused row of a kilometre keeps the way's stored rows of that kilometre.
        const VGorsStretch kilometre{*kmValue, 0, *kmValue, std::numeric_limits<double>::max()};
        const std::wstring atKm = place + L", километр №" + kmText;
        const auto start = number(run.Attribute(L"BEGIN_M").value_or(L"NULL"), L"Ошибочный начальный метр: ", atKm);
        if (!start)
        {
            run.RefuseRow(table, direction, way, kilometre);
            continue;
        }
        const auto end = number(run.Attribute(L"END_M").value_or(L"NULL"), L"Ошибочный конечный метр: ", atKm);
        if (!end)
        {
            run.RefuseRow(table, direction, way, kilometre);
            continue;
        }
        // Looked up (and, when asked, cleared) only for a valid row of the way.
        const auto period = run.Period(table, direction, way);
        if (!period)
            continue;
        run.SetRowPosition(*kmValue, *start);
        insert.SetParamInt64("tpl_nst_km_period_id", *period);
        insert.SetParamInt32("km", *kmValue);
        insert.SetParamInt32("start_m", *start);
        insert.SetParamInt32("end_m", *end);
        run.Queue(insert, direction, {});
    }
    // The trigger comes back after the rows of the last step sent.
    run.Settle();
    // Comes before Finish; if Finish throws, the destructor activates the trigger again.
    trigger.Restore();
    run.Finish(L"нестандартных километров");
}

// Whether the row's kilometre and metres pass the checks of ImportKilometres (VGorsImporter::tries).
bool TriesKilometre(const VBpdPackageReader& row)
{
    // Has to name the same attributes that ImportKilometres parses, so a change to the checks
    // there belongs here as well.
    return WholeAttributes(row, {L"KM", L"BEGIN_M", L"END_M"});
}
} // namespace

const VGorsImporter& GorsKilometreImporter()
{
    static const VGorsImporter importer{L"GORS_ImportKm",
                                        L"km",
                                        L"Нестандартные километры",
                                        L"Подготовка к загрузке нестандартных километров...",
                                        L"Импорт нестандартных километров: ",
                                        ImportKilometres,
                                        nullptr,
                                        nullptr,
                                        TriesKilometre};
    return importer;
}
