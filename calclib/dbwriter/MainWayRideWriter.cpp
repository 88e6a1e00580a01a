#include "calclib/dbwriter/MainWayRideWriter.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/BodyAccelerationWriters.h"
#include "calclib/dbwriter/ComplexJointsWriter.h"
#include "calclib/dbwriter/CurvesWriter.h"
#include "calclib/dbwriter/GapsWriter.h"
#include "calclib/dbwriter/OperatorMarksWriter.h"
#include "calclib/dbwriter/OverstepsWriter.h"
#include "calclib/dbwriter/PicketWearWriter.h"
#include "calclib/dbwriter/ProfileElementsWriter.h"
#include "calclib/dbwriter/ProjectSpeedWriter.h"
#include "calclib/dbwriter/RailLengthsWriter.h"
#include "calclib/dbwriter/RailProfileWriter.h"
#include "calclib/dbwriter/ResultStepWriters.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/SideTrackExitsWriter.h"
#include "calclib/dbwriter/SlopeChangesWriter.h"
#include "calclib/dbwriter/TrackIrregularityWriters.h"
#include "calclib/dbwriter/WayMarkersWriter.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <chrono>

namespace
{
// The text of an exception that left a table writer or the a-priori loading.
std::wstring ExceptionText(const std::exception_ptr& error, const wchar_t* unknown)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const VException& exception)
    {
        return exception.what() + L" (" + exception.GetDetails() + L")";
    }
    catch (const std::exception& exception)
    {
        return StringToWString(exception.what());
    }
    catch (...)
    {
        return unknown;
    }
}

// Whether the step writes for this choice of data kinds.
bool StepRuns(const VMainWayStep& step, const std::set<int>& kinds)
{
    return (step.kind < 0 || kinds.contains(step.kind)) && step.writer;
}

// The transaction of a step, or of the rest of one whose own transaction has ended. Where nothing will write, it is
// read-only: the server refuses every change in it, and its start and commit together wait for one forced page
// write where those of a read-write transaction wait for two.
void StartStepTransaction(VIBDatabase& database, VIBTransaction& transaction, bool writes)
{
    if (writes)
        database.StartTransaction(transaction);
    else
        database.StartReadOnlyTransaction(transaction);
}

// The savepoint that parts the first step's rows from the ride's registration, which share one transaction.
constexpr const char* kRegisteredSavepoint = "savepoint ride_registered";
constexpr const char* kBackToRegistered = "rollback to savepoint ride_registered";

// Undoes the rows of a step that failed: its tables keep what they held before this run. The first step's
// transaction also holds the registration, which stays: only the rows after the savepoint go, and the transaction
// goes on to its commit. Any other step's transaction holds the step alone and ends; the rest of the step runs in
// a read-only one.
void UndoStep(VIBDatabase& database, VIBTransaction& transaction, bool withRegistration)
{
    if (withRegistration)
    {
        database.ExecuteImmediate(transaction, kBackToRegistered);
        return;
    }
    database.Rollback(transaction);
    StartStepTransaction(database, transaction, false);
}
} // namespace

const std::vector<VMainWayStep>& GetMainWaySteps()
{
    static const std::vector<VMainWayStep> steps = {
        {0, L"Занесение отступлений для файла ", WriteOverstepsToDatabase, L"Занесение отступлений: "},
        {1, L"Занесение кривых для файла ", WriteMainWayCurvesToDatabase, L"Занесение кривых: "},
        {2, L"Занесение модельных кривых для файла ", WriteModelCurvesToDatabase, L"Занесение модельных кривых: "},
        {3, L"Занесение статистики для файла ", WriteStatisticsToDatabase, L"Занесение статистики: "},
        {4, L"Занесение меток оператора для файла ", WriteOperatorMarksToDatabase, L"Занесение меток оператора: "},
        {5, L"Занесение зазоров для файла ", WriteGapsToDatabase, L"Занесение зазоров: "},
        {7, L"Занесение макс. изменений уклона для файла ", WriteSlopeChangesToDatabase, L"Занесение макс. изменений уклона: "},
        {9, L"Занесение разметки профиля для файла ", WriteProfileElementsToDatabase, L"Занесение разметки профиля: "},
        {10, L"Занесение неровностей в плане и профиле для файла ", WritePlanProfileJagsToDatabase, L"Занесение неровностей в плане и профиле: "},
        {11, L"Занесение отжатий рельсов для файла ", WritePulledRailsToDatabase, L"Занесение отжатий рельсов: "},
        {12, L"Занесение ППР для файла ", WriteRailProfileToDatabase, L"Занесение полного профиля рельса: "},
        {13, L"Занесение маркеров для файла ", WriteWayMarkersToDatabase, L"Занесение маркеров: "},
        {14, L"Занесение ускорений кузова для файла ", WriteBodyAccelerationsToDatabase, L"Занесение ускорений кузова: "},
        {15, L"Занесение ускорений кузова вызв. неровностями для файла ", WriteJaggyAccelerationsToDatabase,
         L"Занесение ускорений кузова вызванных неровностями: "},
        {16, L"Занесение попикетного износа для файла ", WritePicketWearToDatabase, L"Занесение попикетного износа: "},
        {17, L"Занесение оценки по проектным скоростям для файла ", WriteProjectSpeedEvaluationToDatabase,
         L"Занесение оценки про проектным скоростям: "},
        {6, L"Занесение рубок рельсов для файла ", WriteRailLengthsToDatabase, L"Занесение рубок рельс: "},
        {18, L"Занесение комплексной оценки стыка для файла ", WriteComplexJointsToDatabase, L"Занесение оценки стыка: "},
        {19, L"Занесение импульсных неровностей для файла ", WriteImpulseIrregularitiesToDatabase, L"Занесение импульсных неровностей: "},
        {20, L"Занесение параметров шпал и балласта для файла ", WriteBallastToDatabase, L"Занесение параметров шпал и балласта: "},
        {21, L"Занесение контрольных участков для файла ", WriteCheckSectionsToDatabase, L"Занесение контрольных участков: "},
        {-1, L"Занесение участков боковых путей для файла ", WriteSideTrackExitsToDatabase, L"Занесение съездов на боковые пути: "},
    };
    return steps;
}

std::wstring WriteMainWayRideToDatabase(const VFileName& file, boost::shared_ptr<VIBDatabase> database,
                                        VProgressInterface* progress, bool update, const std::set<int>& kinds,
                                        bool& written, std::wstring* notices)
{
    written = false;
    if (ProgressIsCancelled(progress))
        return OperationCanceledMarker;
    const std::wstring name = file.GetName();
    WriteLog(LogLevelDebug, L"Занесение данных главных путей для файла " + name);
    const auto start = std::chrono::steady_clock::now();
    ProgressSetPosition(progress, 0, 0);
    ProgressSetMessage(progress, 0, L"Проверка уникальности поездки");

    VIBTransaction transaction;
    database->StartTransaction(transaction);
    // Each step's transaction reuses the object: the scope rolls back whichever is open when the run ends
    // before its final commit.
    VIBTransactionGuard guard(*database, transaction);

    WriteLog(LogLevelInfo,
             (update ? L"Обновление измерительных данных: " : L"Занесение измерительных данных: ") + name);
    ProgressSetMessage(progress, 0, L"Подготовка данных");
    auto ride = std::make_shared<VDataSet>();
    bool opened = false;
    try
    {
        opened = ride->Open(file.GetFullName(), VFileOpenMode::Read);
    }
    catch (...)
    {
        opened = false;
    }
    if (!opened && !ride->IsOpen())
    {
        WriteLog(LogLevelError, L"Не удалось открыть файл");
        return L"Не удалось открыть файл";
    }
    if (!ride->Load(PRM_ABS_COORD))
        WriteLog(LogLevelError, ride->GetLastError());
    if (!ride->Load(PRM_HISTORY))
        WriteLog(LogLevelWarn, ride->GetLastError());
    if (!ride->Load(PRM_SIDEWAYS))
        WriteLog(LogLevelWarn, ride->GetLastError());

    ProgressSetMessage(progress, 0, update ? L"Обновление информации о поездке" : L"Занесение информации о поездке");
    const std::wstring registration = RegisterRideInDatabase(database, transaction, ride);
    if (!registration.empty())
    {
        WriteLog(LogLevelError, (update ? L"Обновление файла " : L"Занесение файла ") + name + L" не удалось");
        return registration;
    }
    const std::int64_t trailId = FindRideTrailId(database, transaction, VFileName(ride->GetFileName()));
    WriteLog(LogLevelDebug, L"Файл " + name + L": trail_id = " + std::to_wstring(trailId));
    // Without its row no step has anywhere to write: a failed lookup has also ended the transaction.
    if (trailId <= 0)
    {
        const std::wstring text = trailId == 0 ? L"Не найдена запись о поездке " + name
                                               : L"Не удалось найти запись о поездке " + name + L": " +
                                                     StringToWString(database->GetErrorText());
        WriteLog(LogLevelError, text);
        return text;
    }

    if (!kinds.empty())
    {
        ProgressSetMessage(progress, 0, L"Подготовка априорной информации");
        std::wstring failure;
        try
        {
            VAprinfo& aprinfo = ride->GetAprinfo();
            if (!aprinfo.LoadDirectionWay(*database, ride->GetDirectionCodeText(), ride->GetWayName(),
                                          ride->GetRideBounds(), ride->GetRideDate()))
                failure = aprinfo.message.empty() ? L"Не загружена априорная информация" : aprinfo.message;
        }
        catch (...)
        {
            failure = ExceptionText(std::current_exception(), L"Неизвестное исключение");
        }
        if (!failure.empty())
        {
            WriteLog(LogLevelError, failure);
            return failure;
        }
    }
    ProgressSetMessage(progress, 0, L"Подготовка данных");
    ride->Load(PRM_CORRUPT);
    ride->Load(PRM_SITUATION);
    ProgressStep(progress, 1);

    std::wstring errors;
    bool failed = false;
    const std::vector<VMainWayStep>& steps = GetMainWaySteps();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const VMainWayStep& step = steps[i];
        const bool withRegistration = i == 0;
        if (StepRuns(step, kinds))
        {
            WriteLog(LogLevelDebug, step.logText + name);
            if (withRegistration)
                database->ExecuteImmediate(transaction, kRegisteredSavepoint);
            std::wstring result;
            try
            {
                result = step.writer(database, transaction, ride, trailId, progress);
            }
            catch (...)
            {
                result = ExceptionText(std::current_exception(), L"неизвестное исключение");
            }
            if (result == OperationCanceledMarker)
            {
                ProgressSetMessage(progress, 0, L"Откат измерений");
                return i < 7 ? OperationCanceledMarker : L"Операция прервана";
            }
            // A notice tells of a step that stored its rows: an information line, no error of the ride.
            if (IsWrittenWithNotice(result))
            {
                const std::wstring notice = step.errorPrefix + result.substr(WrittenWithNoticeMarker.size());
                WriteLog(LogLevelInfo, notice);
                if (notices != nullptr)
                    *notices += notice + L"\n\n";
            }
            else if (!result.empty())
            {
                UndoStep(*database, transaction, withRegistration);
                errors += step.errorPrefix + result + L"\n\n";
                failed = true;
            }
        }
        if (i + 1 < steps.size())
        {
            // Committed past the scope, which stays armed for the next step's transaction. A step that is not
            // chosen still has a transaction of its own, which stays empty.
            database->Commit(transaction);
            StartStepTransaction(*database, transaction, StepRuns(steps[i + 1], kinds));
            ProgressStep(progress, 1);
        }
    }
    ProgressStep(progress, 1);
    ProgressSetPosition(progress, 0, 0);
    WriteLog(LogLevelDebug, L"Подтверждение информации для файла " + name);
    ProgressSetMessage(progress, 0, L"Подтверждение информации");
    try
    {
        guard.Commit();
    }
    catch (...)
    {
        errors += StringToWString(database->GetErrorText());
        failed = true;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    {
        VLogStream line(errors.empty() ? LogLevelInfo : LogLevelError);
        line << (update ? L"Обновление измерительных данных " : L"Занесение файла ") << name
             << (errors.empty() ? L" успешно завершено [" : L" завершено с ошибками [") << seconds << L" сек]";
    }
    ProgressStep(progress, 1);
    written = !failed;
    return errors;
}
