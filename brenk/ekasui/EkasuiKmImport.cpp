#include "brenk/ekasui/EkasuiKmImport.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

namespace
{
// The trigger that keeps the cached kilometre starts, off while a full import rewrites the kilometres.
class VTriggerOff : public VEkasuiFullImportScope
{
public:
    VTriggerOff(VIBDatabase& database, VIBTransaction& transaction) : database(database), transaction(transaction) {}

    // The switch is committed at once, with what the run wrote so far; the run goes on in a new transaction.
    void SwitchOff()
    {
        database.ExecuteImmediate(transaction, "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE");
        database.Commit(transaction);
        database.StartTransaction(transaction);
    }

    // On again with the rows: the final commit takes the switch-on along.
    void End() override
    {
        database.ExecuteImmediate(transaction, "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE");
        ended = true;
    }

    // A run broken off (before its switch-on, or in its final commit) has left its transaction open: its work is
    // rolled back first, so that none of it is committed and the switch meets no pending change of the table; then
    // the trigger goes on again in a transaction of its own.
    ~VTriggerOff() override
    {
        if (ended && transaction.handle == 0)
            return;
        {
            VIBTransactionGuard brokenRun(database, transaction);
        }
        try
        {
            VIBTransaction own;
            VIBTransactionGuard exit(database, database.StartTransaction(own));
            database.ExecuteImmediate(own, "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE");
            exit.Commit();
        }
        catch (...)
        {
            WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
        }
    }

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    bool ended = false;
};

std::unique_ptr<VEkasuiFullImportScope> SwitchTriggerOff(VEkasuiEntityContext& context, VIBTransaction& transaction)
{
    // Made before the switch, so that a switch that fails half-way is undone too.
    auto scope = std::make_unique<VTriggerOff>(*context.database, transaction);
    scope->SwitchOff();
    return scope;
}
} // namespace

const VEkasuiEntity& KmEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e;
        e.file = L"KM.xml";
        e.root = L"KM_result";
        e.row = L"km";
        e.entity = L"km";
        e.caption = L"Нестандартные километры";
        e.countNoun = L"нестандартных километров";
        e.periodHead = L"Не удалось определить период километров пути ";
        e.periodTail = L"Километры этого пути не загружены.";
        e.table = "TPL_NST_KM";
        e.columns = {Number("km", L"KM", L"Ошибочный номер километра: "),
                     Number("len", L"LENGTH", L"Ошибочная длина километра: "),
                     Number("start_m", L"BEGIN_M", L"Ошибочный начальный метр: "),
                     Number("end_m", L"END_M", L"Ошибочный конечный метр: ")};
        e.idAttribute = L"KMID";
        e.rowstampPrefix = L"KM: ";
        e.positionKm = L"KM";
        e.positionM = L"BEGIN_M";
        e.fullImportScope = SwitchTriggerOff;
        e.kmStarts = true;
        // A rejected value: the audit row holds it alone, the log line says which kilometre is not loaded.
        e.wayAfterRejectedValue = true;
        e.rejectedNumber = L"KM";
        e.rejectedTail = L"Данный километр не загружен.";
        return e;
    }();
    return entity;
}

const VEkasuiImporter KmImporter{0,
                                 L"ImportKm",
                                 L"km",
                                 L"Подготовка к загрузке нестандартных километров...",
                                 {L"Импорт нестандартных километров: "},
                                 false,
                                 [](VEkasuiImportContext& context, VIBTransaction& transaction)
                                 { ImportEkasuiEntity(context, transaction, KmEntity()); },
                                 nullptr,
                                 EntityFileMissing(KmEntity)};
