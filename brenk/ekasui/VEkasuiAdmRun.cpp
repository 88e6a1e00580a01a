/*
 * Sets up what the parts of one structure import share and the small SQL and text helpers that
 * they call. The audit writer gets the addresses of the context's way table and refusal counter,
 * so it works on the run's own ones and the context must outlive it.
 */
#include "brenk/ekasui/VEkasuiAdmRun.h"

#include "baselib/strlib/WholeNumbers.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/VEkasuiXmlReader.h"

VEkasuiAdmRun::VEkasuiAdmRun(VEkasuiImportContext& context, VIBTransaction& transaction)
    : context(context), transaction(transaction),
      reporter(context.updateMode, context.importNumber, "adm", context.database, transaction, &context.ways,
               &context.auditRefused)
{
}

std::string AdmRoadUnits(int level)
{
    // Indexed by level, which must lie in 0..3. Only adm_distantion holds the road, so each deeper
    // level joins one table more to reach it: level 2 goes from adm_pd over adm_pchu to
    // adm_distantion.
    static const char* const units[] = {
        "select id from adm_distantion where adm_road_id = ?",
        "select u.id from adm_pchu u join adm_distantion d on d.id = u.adm_distantion_id where d.adm_road_id = ?",
        "select p.id from adm_pd p join adm_pchu u on u.id = p.adm_pchu_id join adm_distantion d on d.id = "
        "u.adm_distantion_id where d.adm_road_id = ?",
        "select b.id from adm_pdb b join adm_pd p on p.id = b.adm_pd_id join adm_pchu u on u.id = p.adm_pchu_id "
        "join adm_distantion d on d.id = u.adm_distantion_id where d.adm_road_id = ?"};
    return units[level];
}

void VEkasuiAdmRun::AuditBorder(const VAdmBorder& border, VSrvKind kind, int code, const std::wstring& message,
                                const std::string& sql)
{
    reporter.ReportAtKm(kind, code, border.startKm, border.startM, message, border.direction, border.way, sql);
}

std::wstring AdmAttribute(const VEkasuiXmlReader& reader, const std::wstring& name)
{
    return reader.GetAttribute(name).value_or(AdmMissing);
}

std::wstring AdmStamped(const std::wstring& rowstamp)
{
    return L" (ROWSTAMP: " + rowstamp + L")";
}

std::wstring AdmStoredRowstamp(const std::wstring& rowstamp)
{
    // The text is only tested, not rewritten: "12" comes back as it was read, while AdmMissing is
    // no number and gives an empty text.
    return ParseWholeInt64(rowstamp) ? rowstamp : std::wstring();
}
