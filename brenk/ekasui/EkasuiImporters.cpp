
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiAdmImport.h"
#include "brenk/ekasui/EkasuiCheckSectionImport.h"
#include "brenk/ekasui/EkasuiCurveImport.h"
#include "brenk/ekasui/EkasuiCurvePointImport.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiImporters.h"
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
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <exception>

namespace
{
// Ends the transaction that the work left open, rolling it back.
void RollBack(VEkasuiImportContext& context, VIBTransaction& transaction, const VEkasuiImporter& importer)
{
    if (transaction.handle == 0)
        return;
    try
    {
        context.database->Rollback(transaction);
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << importer.name << L": " << error.GetFullText();
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError) << importer.name << L": " << StringToWString(error.what());
    }
}

// The importer broken off: its work rolled back, the error logged, written as an audit row in a transaction of its
// own and told in the summary.
void Break(VEkasuiImportContext& context, VIBTransaction& transaction, const VEkasuiImporter& importer,
           const std::wstring& error)
{
    const std::wstring message = L"Импорт прерван ошибкой: " + error;
    VLogStream(LogLevelError) << importer.name << L": " << message;
    RollBack(context, transaction, importer);
    try
    {
        // Rolled back by its scope when the audit writer cannot be made.
        VIBTransaction own;
        VIBTransactionGuard exit(*context.database, context.database->StartTransaction(own));
        VSrvReporter reporter(context.updateMode, context.importNumber, WStringToString(importer.entity),
                              context.database, own, &context.ways);
        reporter.Report(VSrvKind::Error, srv_code::ImportBroken, message);
        exit.Commit();
    }
    catch (const VException& failure)
    {
        VLogStream(LogLevelError) << importer.name << L": " << failure.GetFullText();
    }
    catch (const std::exception& failure)
    {
        VLogStream(LogLevelError) << importer.name << L": " << StringToWString(failure.what());
    }
    context.AppendSummary(EkasuiEntityTitles().at(importer.slot) + L": " + message);
}
} // namespace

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

const std::wstring& ProgressPrefix(const VEkasuiImporter& importer, std::uint8_t phase)
{
    static const std::wstring none;
    if (importer.progress.empty())
        return none;
    return phase + 1u < importer.progress.size() ? importer.progress[phase] : importer.progress.back();
}

void RunEkasuiImporter(std::stop_token stop, VEkasuiImportContext& context, const VEkasuiImporter& importer) noexcept
{
    context.SetRunning(true);
    struct VRunningFlag
    {
        VEkasuiImportContext& context;
        ~VRunningFlag() { context.SetRunning(false); }
    } running{context};
    try
    {
        if (!context.WaitForGo(stop))
            return;
        VIBTransaction transaction;
        try
        {
            VLogStream(LogLevelDebug) << L">>>" << importer.name << L"()";
            context.database->StartTransaction(transaction);
            importer.run(context, transaction);
            RollBack(context, transaction, importer);
        }
        catch (const VException& error)
        {
            Break(context, transaction, importer, error.GetFullText());
        }
        catch (const std::exception& error)
        {
            Break(context, transaction, importer, StringToWString(error.what()));
        }
        catch (...)
        {
            Break(context, transaction, importer, L"Неизвестное исключение");
        }
    }
    catch (...)
    {
        // The report of the error failed itself (no memory): the flag still goes down.
    }
}
