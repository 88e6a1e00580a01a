
/*
 * Holds the table of EKASUI importers with the titles of their slots, and runs one importer on the
 * worker thread of the import. A run first ties the context to its progress counter and stop
 * token, waits for the go, then hands the importer a fresh transaction. An error leaves as an
 * audit row in a second transaction or as a line of the summary, not as an exception. The context
 * is shared by the runs, so one must have ended before the next begins.
 */
#include "brenk/ekasui/EkasuiImporters.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiAdmImport.h"
#include "brenk/ekasui/EkasuiCheckSectionImport.h"
#include "brenk/ekasui/EkasuiCurveImport.h"
#include "brenk/ekasui/EkasuiCurvePointImport.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiKmImport.h"
#include "brenk/ekasui/EkasuiLineClassImport.h"
#include "brenk/ekasui/EkasuiNormaLevelImport.h"
#include "brenk/ekasui/EkasuiParkImport.h"
#include "brenk/ekasui/EkasuiRailTypeImport.h"
#include "brenk/ekasui/EkasuiRfidImport.h"
#include "brenk/ekasui/EkasuiSpeedRepairImporters.h"
#include "brenk/ekasui/EkasuiStationBoundaryImport.h"
#include "brenk/ekasui/EkasuiSwitchImport.h"
#include "brenk/ekasui/EkasuiWayCategoryImport.h"
#include "brenk/ekasui/EkasuiWayObjectImporters.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

// Indexed from zero by an importer's slot: slot 0 gives "Нестандартные километры", slot 24
// "Кривые". A title put in the middle shifts the slots of all after it.
const std::vector<std::wstring>& EkasuiEntityTitles()
{
    static const std::vector<std::wstring> titles{
        L"Нестандартные километры", L"Административная структура", L"Искусственные сооружения", L"Станции",
        L"Стрелки", L"Уравнительные приборы", L"Скорости", L"Тип шпал", L"Контрольные участки",
        L"Временные ограничения", L"Участки с левой рихтовочной нитью", L"Деформация земляного полотна",
        L"Изолирующие стыковые зазоры", L"Категория пути", L"Тип скреплений", L"Диаметр отверстий в рельсах",
        L"Бесстыковой путь", L"Тип рельсов", L"Ремонты", L"RFID-метки", L"ГНСС", L"Точки излома кривых",
        L"Класс пути", L"Идентификаторы путей ЕКАСУИ", L"Кривые", L"Класс линии", L"Парки"};
    return titles;
}

// 28 records stand against 27 titles, so a position in this list must not be taken for a slot; the
// slot is read from the record itself.
const std::vector<VEkasuiImporter>& EkasuiImporters()
{
    // The importers add their records here, in the order of their slots.
    static const std::vector<VEkasuiImporter> importers{
        KmImporter,
        AdmImporter,
        StructureImporter,
        StationBoundaryImporter,
        SwitchImporter,
        ChamferedJointImporter,
        SpeedImporter,
        CrosstieImporter,
        CheckSectionImporter,
        TempSpeedImporter,
        LeftSideImporter,
        SubgradeImporter,
        InsulatedJointImporter,
        WayCategoryImporter,
        RailsBraceImporter,
        BoltslotImporter,
        LongRailImporter,
        RailsSectionsImporter,
        RepairImporter,
        RfidImporter,
        GnssImporter,
        CurvePointImporter,
        NormaLevelImporter,
        WayClassImporter,
        EkasuiCodeImporter,
        CurveImporter,
        LineClassImporter,
        ParkImporter,
    };
    return importers;
}

void RunEkasuiImporter(std::stop_token stop, VEkasuiImportContext& context, VImportCounter& progress,
                       const VEkasuiImporter& importer) noexcept
{
    context.UseProgress(&progress);
    context.UseStop(stop);
    context.SetRunning(true);
    // Its destructor undoes the three settings above on every way out, including a refused go.
    // Finish comes last, so that the context no longer points to the counter or holds the token
    // once the end is announced.
    struct VRunningFlag
    {
        VEkasuiImportContext& context;
        VImportCounter& progress;
        ~VRunningFlag()
        {
            context.UseProgress(nullptr);
            context.UseStop({});
            context.SetRunning(false);
            progress.Finish();
        }
    } running{context, progress};
    GuardImportWork(
        importer.name,
        [&]
        {
            // Without the go the work ends before any transaction is started.
            if (!context.WaitForGo(stop))
                return;
            VLogStream(LogLevelDebug) << L">>>" << importer.name << L"()";
            VIBTransaction transaction;
            context.database->StartTransaction(transaction);
            // What the work left open, or broke off, is rolled back.
            VIBTransactionGuard open(*context.database, transaction);
            // Nothing here commits after the run: the importer has to commit what is to stay.
            importer.run(context, transaction);
        },
        [&](const std::wstring& message)
        {
            // In a transaction of its own, rolled back by its scope when the audit writer cannot be made.
            VIBTransaction own;
            // The work's transaction was closed when its lambda was left, so the message needs
            // another one, and the row stays only through the commit below.
            VIBTransactionGuard exit(*context.database, context.database->StartTransaction(own));
            VSrvReporter reporter(context.updateMode, context.importNumber, WStringToString(importer.entity),
                                  context.database, own, &context.ways, &context.auditRefused);
            reporter.Report(VSrvKind::Error, srv_code::ImportBroken, message);
            exit.Commit();
        },
        [&](const std::wstring& message)
        { context.AppendSummary(EkasuiEntityTitles().at(importer.slot) + L": " + message); });
}
