/*
 * Rewrites the curves of a station ride that is already registered. Inside one transaction the
 * ride's row is looked up by file name, its old plan elements are deleted, the ride file is
 * opened, the way's a priori data is loaded, and the curves are written anew. Only a full pass
 * reaches the commit, so until then a failure keeps the old elements. The public function owns the
 * transaction and its guard and turns each exception into the returned text, while the inner one
 * does the steps.
 */
#include "calclib/dbwriter/StationWayDataWriter.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/CurvesWriter.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "calclib/dbwriter/VTableWriterFrame.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"

namespace
{
// A statement of the lookup that failed; its text ends the run.
struct VStatementFailure
{
    // The type has no standard base, so it needs its own handler; in the general one this text
    // would be lost.
    std::wstring text;
};

std::wstring Run(const VFileName& file, VIBDatabase& database, const boost::shared_ptr<VIBDatabase>& shared,
                 VIBTransaction& transaction, VIBTransactionGuard& guard, VProgressInterface* progress)
{
    // Runs one statement and, when it throws, passes on its SQL with the database's error text.
    // The SQL is given separately from the body because it serves only for that message.
    const auto statement = [&](const std::string& sql, const std::function<void()>& body)
    {
        try
        {
            body();
        }
        catch (...)
        {
            throw VStatementFailure{StringToWString(sql + "\n\n" + database.GetErrorText())};
        }
    };

    const std::string find = "select filename, id from stw_trail where filename = ?";
    VIBDataHandlerParameter rows;
    statement(find,
              [&]
              {
                  // The row is built only to bind the file name to the "?" of the query.
                  VDbRowWriter key;
                  key.Assign("stw_trail");
                  key.AddWideString("filename", file.GetName());
                  database.QueryWithParams(transaction, find.c_str(), key.GetValues(), rows);
              });
    if (rows.GetRowCount() == 0)
        return L"Необходимо занести поездку в базу";
    // Field 1 is the id, the second column of the select; field 0 is the file name.
    const std::int64_t trailId = rows.GetField(0, 1).GetInt();
    const std::string id = std::to_string(trailId);

    const std::string count = "select count(id) from stw_plan_elem where stw_trail_id = " + id + ";";
    VIBDataHandlerParameter counted;
    statement(count, [&] { database.ExecuteQuery(transaction, count.c_str(), counted); });
    // The delete and its progress message are left out when the ride has no plan elements, as on
    // its first run.
    if (counted.GetRowCount() != 0 && counted.GetField(0, 0).GetInt() >= 1)
    {
        ProgressSetMessage(progress, 0, L"Удаление занесенных кривых");
        ProgressUpdate(progress);
        // The row found above by the file's name.
        const std::string remove = "delete from stw_plan_elem where stw_trail_id = " + id + ";";
        // The deletion shares the transaction with the new curves, so the old elements are gone
        // for good only if the new ones are committed.
        statement(remove, [&] { database.ExecuteImmediate(transaction, remove.c_str()); });
    }

    ProgressSetMessage(progress, 0, L"Подготовка данных");
    ProgressUpdate(progress);
    auto ride = std::make_shared<VDataSet>();
    try
    {
        // The exception is dropped; whether the file is open is tested right after.
        ride->Open(file.GetFullName(), VFileOpenMode::Read);
    }
    catch (...)
    {
    }
    if (!ride->IsOpen())
    {
        WriteLog(LogLevelError, L"Не удалось открыть файл");
        return L"Не удалось открыть файл";
    }

    ProgressSetMessage(progress, 0, L"Получение априорной информации из базы");
    ProgressUpdate(progress);
    VAprinfo& aprinfo = ride->GetAprinfo();
    // The fallback text keeps a failure without a message from being returned as an empty result.
    if (!aprinfo.LoadStationWay(database, ride->GetDirectionName(), ride->GetStationCodeText(), ride->GetStretchName(),
                                ride->GetWayName(), file.GetName()))
        return aprinfo.message.empty() ? L"Не загружена априорная информация" : aprinfo.message;

    // A cancel or a failed curve write leaves the old plan elements: the scope rolls the deletion back.
    const std::wstring result = WriteCurvesToDatabase(shared, transaction, ride, trailId, progress, 1, 1);
    // A text that is not empty is not always a failure: a result that carries only a notice counts
    // as written. It goes on to the commit and is still returned, so the caller can show it.
    if (!result.empty() && !IsWrittenWithNotice(result))
    {
        ProgressSetMessage(progress, 0, L"Откат измерений");
        return result;
    }
    ProgressSetMessage(progress, 0, L"Подтверждение транзакции");
    guard.Commit();
    ProgressUpdate(progress);
    return result;
}
} // namespace

std::wstring WriteStationWayDataToDatabase(const VFileName& file, boost::shared_ptr<VIBDatabase> database,
                                           VProgressInterface* progress)
{
    // Tested before the transaction starts, so a run that is already cancelled does not touch the
    // database.
    if (ProgressIsCancelled(progress))
        return OperationCanceledMarker;
    WriteLog(LogLevelDebug, L"Занесение данных станционных путей для файла " + file.GetName());
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    // Every way out before the commit leaves nothing of the run.
    VIBTransactionGuard guard(*database, transaction);
    std::wstring result;
    // Stays true for results that the inner function returns and for failed statements, which are
    // not logged here. The handlers for other exceptions clear it, and their text goes to the log
    // below.
    bool logged = true;
    try
    {
        // The commit happens inside this call, so an exception from it also becomes result text.
        result = Run(file, *database, database, transaction, guard, progress);
    }
    catch (const VStatementFailure& failure)
    {
        result = failure.text;
    }
    catch (const VException& exception)
    {
        // Joins the message and the details in one text, as "message (details)".
        result = exception.what() + L" (" + exception.GetDetails() + L")";
        logged = false;
    }
    catch (const std::exception& exception)
    {
        result = StringToWString(exception.what());
        logged = false;
    }
    catch (...)
    {
        result = L"Неизвестное исключение";
        logged = false;
    }
    if (!logged)
        WriteLog(LogLevelError, result);
    return result;
}
