#include "dblib/dbfunc/KmStartChangeRecord.h"

#include "baselib/strlib/CurrentError.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTrace.h"

namespace
{
// The trigger as sql/create.sql makes it (without its comments, which the scripts' runner drops too), made anew in a
// transaction of its own where the database's lacks its guard (new.abs_start IS DISTINCT FROM old.abs_start): one
// request, in the caller's transaction, when nothing is to be done.
constexpr const char* kBringUp =
    "EXECUTE BLOCK AS\n"
    "BEGIN\n"
    "  IF (EXISTS (SELECT 1 FROM rdb$triggers WHERE rdb$trigger_name = 'WC_TPL_NST_KM'\n"
    "      AND rdb$trigger_source NOT CONTAINING 'new.abs_start IS DISTINCT FROM old.abs_start')) THEN\n"
    "    EXECUTE STATEMENT '\n"
    "CREATE OR ALTER TRIGGER wc_tpl_nst_km FOR tpl_nst_km ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS\n"
    "DECLARE VARIABLE way_id BIGINT;\n"
    "BEGIN\n"
    "  IF (UPDATING AND new.abs_start IS DISTINCT FROM old.abs_start\n"
    "      AND new.tpl_nst_km_period_id = old.tpl_nst_km_period_id AND new.km IS NOT DISTINCT FROM old.km\n"
    "      AND new.start_m IS NOT DISTINCT FROM old.start_m AND new.end_m IS NOT DISTINCT FROM old.end_m\n"
    "      AND new.len IS NOT DISTINCT FROM old.len) THEN\n"
    "    EXIT;\n"
    "  SELECT p.adm_way_id FROM tpl_nst_km_period p WHERE p.id = COALESCE(new.tpl_nst_km_period_id, "
    "old.tpl_nst_km_period_id) INTO :way_id;\n"
    "  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN\n"
    "    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)\n"
    "      MATCHING (adm_way_id);\n"
    "END' WITH AUTONOMOUS TRANSACTION;\n"
    "END";
} // namespace

void BringUpKmStartChangeRecord(VIBDatabase& database, VIBTransaction& reading)
{
    try
    {
        database.ExecuteImmediate(reading, kBringUp);
    }
    catch (...)
    {
        DbLog(VDbLogLevel::Warn, L"Триггер WC_TPL_NST_KM не обновлён: " + CurrentExceptionText(VErrorText::FullText));
    }
}
