/*
 * Runs the SQL of one writer step and turns a failed statement into a logged text.
 * VTableWriterFailure carries that text up to RunTableWriter, which returns it as the step's
 * result. Rows go out at once through Insert or wait in a batch through QueueInsert; Execute and
 * Insert flush the batch first, so the server sees the statements in the order of the calls. The
 * counters are counted by the server from the stored rows, so they are set after the last row.
 */
#include "calclib/dbwriter/VTableWriterFrame.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBDataHandler.h"

#include <algorithm>
#include <cctype>
#include <mutex>

const std::wstring OperationCanceledMarker = L"__OPERATION_CANCELED__";
const std::wstring WrittenWithNoticeMarker = L"__WRITTEN_WITH_NOTICE__";

namespace
{
std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
} // namespace

// Asks the database once for a table's lengths and then answers from the static map. The lock is
// not held during the query, so two threads may both ask for the same table; the later emplace
// finds the key taken and gives back the entry of the first. The returned reference stays valid
// without the lock, since std::map does not move its nodes and no entry is changed or erased here.
const std::map<std::string, std::size_t>& GetTextColumnLengths(VIBDatabase& database, VIBTransaction& transaction,
                                                               const std::string& table)
{
    static std::mutex guard;
    static std::map<std::string, std::map<std::string, std::size_t>> known;
    // The path is part of the key, so tables of one name in two databases keep separate lengths.
    const std::string key = database.GetPath() + "|" + Lower(table);
    {
        std::lock_guard<std::mutex> lock(guard);
        const auto found = known.find(key);
        if (found != known.end())
            return found->second;
    }
    // Firebird stores unquoted names in upper case, so msr_way_marker has to be asked for as
    // MSR_WAY_MARKER.
    std::vector<VIBField> params{MakeTextParam(StringToWString(Upper(table)))};
    VIBDataHandlerParameter result;
    database.QueryWithParams(transaction,
                             "select rf.rdb$field_name, f.rdb$character_length from rdb$relation_fields rf "
                             "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                             "where rf.rdb$relation_name = ? and f.rdb$character_length is not null",
                             params, result);
    std::map<std::string, std::size_t> lengths;
    for (size_t row = 0; row < result.GetRowCount(); ++row)
    {
        // System tables pad names with blanks. The name is trimmed and lowered so that it matches
        // the lower-case column names the writers give to their rows.
        const std::string column =
            Lower(TrimRight(WStringToString(result.GetField(row, 0).GetText(std::locale::classic()))));
        lengths[column] = static_cast<std::size_t>(result.GetField(row, 1).GetInt());
    }
    std::lock_guard<std::mutex> lock(guard);
    return known.emplace(key, std::move(lengths)).first->second;
}

// Searches for fixed wordings anywhere in the message; one match is enough. The texts must stay
// equal to those of the layers that produce them: a reworded message would no longer match and
// would be logged as an error.
bool IsMissingDataText(const std::wstring& loadError)
{
    // The texts of the file layer and of the data set for data that the file does not hold.
    for (const wchar_t* absent : {L"Отсутствует блок данных в файле", L"В файле отсутствует",
                                  L"Необходимый параметр не загружен"})
        if (loadError.find(absent) != std::wstring::npos)
            return true;
    return false;
}

bool LogLoadFailure(const std::wstring& loadError)
{
    const bool failed = !IsMissingDataText(loadError);
    WriteLog(failed ? LogLevelError : LogLevelInfo, loadError);
    return failed;
}

std::wstring LoadFailureResult(const std::wstring& loadError)
{
    return LogLoadFailure(loadError) ? loadError : L"";
}

std::wstring MakeStatementErrorText(VIBDatabase& database, const std::string& sql)
{
    const std::wstring text = StringToWString(sql + "\n\n" + database.GetErrorText());
    WriteLog(LogLevelError, text);
    return text;
}

VTableWriterFrame::VTableWriterFrame(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                     std::int64_t trailId, VProgressInterface* progress)
    : database(std::move(database)), transaction(transaction), trailId(trailId), progress(progress)
{
}

void VTableWriterFrame::Execute(const std::string& sql)
{
    // Flushed outside the try block, so that a refused queued row is reported with its own SQL and
    // not with the text of this statement.
    FlushQueued();
    try
    {
        database->ExecuteImmediate(transaction, sql.c_str());
    }
    catch (...)
    {
        throw VTableWriterFailure{MakeStatementErrorText(*database, sql)};
    }
}

// Deletes in the order in which the tables are given. Table and column names go into the SQL text
// as they are, so they must be names fixed in the code. With an empty countColumn the update of
// msr_trail is left out and dateColumn is not used.
void VTableWriterFrame::Clear(const std::wstring& text, const std::vector<std::string>& tables,
                              const std::string& countColumn, const std::string& dateColumn)
{
    SetMessage(text);
    ProgressSetPosition(progress, 0, 0);
    ProgressUpdate(progress);
    const std::string id = std::to_string(trailId);
    for (const std::string& table : tables)
        Execute("delete from " + table + " where msr_trail_id = " + id + ";");
    if (!countColumn.empty())
        Execute("update msr_trail set " + countColumn + "=0, " + dateColumn + "=NULL where id=" + id + ";");
}

void VTableWriterFrame::Insert(VDbRowWriter& row)
{
    FlushQueued();
    std::string sql;
    try
    {
        row.LimitTexts(GetTextColumnLengths(*database, transaction, row.GetTable()));
        sql = row.BuildInsert();
        database->ExecuteCachedWithParams(transaction, sql, row.GetValues());
    }
    catch (...)
    {
        // An empty sql means that the failure came before the text was built, for example while
        // the column lengths were read; the text is then built here for the message.
        throw VTableWriterFailure{MakeStatementErrorText(*database, sql.empty() ? row.BuildInsert() : sql)};
    }
}

void VTableWriterFrame::QueueInsert(VDbRowWriter& row)
{
    std::string sql;
    try
    {
        row.LimitTexts(GetTextColumnLengths(*database, transaction, row.GetTable()));
        sql = row.BuildInsert();
        // The batch is made once and serves all later rows. Its callback holds this, so the frame
        // must stay where it is once a row has been queued.
        if (!queue)
            queue = std::make_unique<VIBNotedBatch<std::string>>(
                *database, transaction,
                [this](std::string& text, const std::exception_ptr& refused)
                {
                    // The rows after a refused one of its block still run alone; the step's transaction goes
                    // with the failure, so only the first refusal is told.
                    if (refused && !refusal)
                        refusal = MakeStatementErrorText(*database, text);
                });
        // Add may run rows queued earlier, so the callback can report a refusal that belongs to
        // another row. The statement text is passed a second time as the row's note, which is how
        // the callback knows the SQL of the refused row.
        queue->Add(sql, row.GetValues(), sql);
    }
    catch (...)
    {
        throw VTableWriterFailure{MakeStatementErrorText(*database, sql.empty() ? row.BuildInsert() : sql)};
    }
    // Stands after the catch block on purpose: inside the try, the failure would be caught and
    // logged again under the text of the current row.
    ThrowRefusal();
}

void VTableWriterFrame::FlushQueued()
{
    if (!queue)
        return;
    queue->Flush();
    ThrowRefusal();
}

void VTableWriterFrame::ThrowRefusal()
{
    // The refusal is not cleared, so every later Execute, Insert or QueueInsert of this frame
    // fails as well.
    if (refusal)
        throw VTableWriterFailure{*refusal};
}

void VTableWriterFrame::SetCounter(const std::string& countColumn, const std::string& dateColumn,
                                   const std::string& table)
{
    SetCounterOfTables(countColumn, dateColumn, {table});
}

void VTableWriterFrame::SetCounterOfTables(const std::string& countColumn, const std::string& dateColumn,
                                           const std::vector<std::string>& tables)
{
    // The sub-selects are joined inside the one pair of parentheses SetCounterBySelect puts around them.
    std::string sum;
    // For trail 7 and tables a and b, sum becomes: select count(id) from a where msr_trail_id=7) +
    // (select count(id) from b where msr_trail_id=7. With the outer parentheses added later, this
    // is a sum of two sub-selects. At least one table must be given.
    for (const std::string& table : tables)
        sum += (sum.empty() ? "" : ") + (") + std::string("select count(id) from ") + table +
               " where msr_trail_id=" + std::to_string(trailId);
    SetCounterBySelect(countColumn, dateColumn, sum);
}

void VTableWriterFrame::SetCounterBySelect(const std::string& countColumn, const std::string& dateColumn,
                                           const std::string& countSelect)
{
    // Execute flushes the queue first, so rows still waiting there are part of the count.
    Execute("update msr_trail set " + countColumn + " = (" + countSelect + "), " + dateColumn + " = '" +
            FormatSqlDateTime(VDateTime::Now()) + "' where id=" + std::to_string(trailId) + ";");
}

void VTableWriterFrame::SetMessage(const std::wstring& text)
{
    ProgressSetMessage(progress, 0, text);
    ProgressUpdate(progress);
}

void VTableWriterFrame::SetRange(std::uint64_t count)
{
    // The progress display takes unsigned values. A larger count is held at 0xFFFFFFFF, because a
    // plain cast would wrap 4294967296 to 0.
    ProgressSetRange(progress, 0, static_cast<unsigned>(std::min<std::uint64_t>(count, 0xFFFFFFFFu)));
}

void VTableWriterFrame::SetPosition(std::uint64_t index)
{
    ProgressSetPosition(progress, 0, static_cast<unsigned>(std::min<std::uint64_t>(index, 0xFFFFFFFFu)));
    ProgressUpdate(progress);
}

bool VTableWriterFrame::IsCancelled()
{
    return ProgressIsCancelled(progress);
}

// Only VTableWriterFailure becomes a result; any other exception passes on to the caller.
std::wstring RunTableWriter(const std::function<std::wstring()>& body)
{
    try
    {
        return body();
    }
    catch (const VTableWriterFailure& failure)
    {
        return failure.text;
    }
}
