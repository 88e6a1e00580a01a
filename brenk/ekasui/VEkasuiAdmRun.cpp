#include "brenk/ekasui/VEkasuiAdmRun.h"

#include "baselib/strlib/WholeNumbers.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDatabase.h"

VEkasuiAdmRun::VEkasuiAdmRun(VEkasuiImportContext& context, VIBTransaction& transaction)
    : context(context), transaction(transaction),
      reporter(context.updateMode, context.importNumber, "adm", context.database, transaction, &context.ways)
{
}

void VEkasuiAdmRun::CountRow(const std::function<void()>& beforeCommit)
{
    if (!StepCommitDue(commits, context.commitInterval))
        return;
    if (beforeCommit)
        beforeCommit();
    CommitStep(*context.database, transaction, VStepCommitKind::Retaining);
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
    return ParseWholeInt64(rowstamp) ? rowstamp : std::wstring();
}
