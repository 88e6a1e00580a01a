#include "brenk/passport/VSrvReporter.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBStatementBatch.h"

#include <exception>
#include <locale>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The longest description and statement text stored: their columns hold 1000.
constexpr std::size_t StoredTextLength = 998;

const wchar_t ExceptionPrefix[] = L"IB error: exception ";

// The code and the text of a database exception "IB error: exception N CODE_NAME text At place": the number
// before the first underscore of the exception's name (its low 16 bits), and the text after the name up to " At ".
std::optional<std::pair<int, std::wstring>> ParseDatabaseException(const std::wstring& text)
{
    const std::wstring prefix = ExceptionPrefix;
    if (text.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const auto blank = text.find(L' ', prefix.size() + 1);
    if (blank == std::wstring::npos)
        return std::nullopt;
    const auto underscore = text.find(L'_', blank);
    if (underscore == std::wstring::npos)
        return std::nullopt;
    const auto number = ParseWholeInt64(text.substr(blank + 1, underscore - blank - 1));
    const auto start = text.find(L' ', underscore);
    if (!number || start == std::wstring::npos)
        return std::nullopt;
    const auto at = text.find(L" At ", start + 1);
    const auto end = at == std::wstring::npos ? text.size() : at;
    return std::pair{static_cast<int>(static_cast<std::int16_t>(*number & 0xFFFF)),
                     text.substr(start + 1, end - start - 1)};
}

std::string Cp1251(const std::wstring& text)
{
    return WStringToCp1251(text);
}

// The places of the way's key and of the description among the insert's values, in the order of its columns.
constexpr std::size_t WayValue = 0;
constexpr std::size_t DescriptionValue = 2;

// The description of a row that goes without its way's key: with the way's codes (direction " - " way).
std::wstring KeylessText(const std::wstring& text, const std::wstring& way)
{
    if (text.find(way) != std::wstring::npos)
        return text.substr(0, StoredTextLength);
    return (L"Путь " + way + L": " + text).substr(0, StoredTextLength);
}
} // namespace

VSrvReporter::VSrvReporter(bool updateMode, std::int32_t importNumber, std::string entity,
                           boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, VWayTable* ways,
                           VSrvRefused* refused)
    : database(database), transaction(transaction), ways(ways), refused(refused), importNumber(importNumber),
      entity(std::move(entity)), updateMode(updateMode)
{
    insert = std::make_unique<VIBStatement>(database, transaction, SrvReportTable);
    insert->AddInt64("adm_way_id", IB_PARAM_NULLABLE);
    insert->AddInt32("import_num", IB_PARAM_REQUIRED);
    insert->AddVarchar("description", IB_PARAM_REQUIRED, 1000);
    insert->AddChar("type_bug", IB_PARAM_REQUIRED, 1);
    insert->AddInt32("code_bug", IB_PARAM_REQUIRED);
    insert->AddVarchar("version_bd", IB_PARAM_REQUIRED, 30);
    insert->AddVarchar("sql_string", IB_PARAM_NULLABLE, 1000);
    insert->AddVarchar("entity", IB_PARAM_NULLABLE, 50);
    insert->AddInt32("km", IB_PARAM_NULLABLE);
    insert->AddInt32("m", IB_PARAM_NULLABLE);
    insert->AddInt64("rowstamp", IB_PARAM_NULLABLE);
    insert->AddInt16("update_mode", IB_PARAM_NULLABLE);
    insert->Init();
    insert->SetParamInt64("adm_way_id", 0, VIBNullFlag::Null);
    insert->SetParamInt32("import_num", importNumber);
    SetEntity(this->entity);
    insert->SetParamInt32("km", 0, VIBNullFlag::Null);
    insert->SetParamInt32("m", 0, VIBNullFlag::Null);
    insert->SetParamInt64("rowstamp", 0, VIBNullFlag::Null);
    insert->SetParamInt16("update_mode", updateMode ? 1 : 0);
    insert->SetParamString("version_bd", std::string());
}

VSrvReporter::~VSrvReporter()
{
    // The rows still held go into the transaction they were written in.
    SendHeld();
}

void VSrvReporter::SetEntity(const std::string& entity)
{
    QueueWaiting();
    this->entity = entity;
    insert->SetParamString("entity", Cp1251(StringToWString(entity)));
}

void VSrvReporter::SetVersion(const std::wstring& version)
{
    try
    {
        QueueWaiting();
        insert->SetParamString("version_bd", Cp1251(version));
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << L"VSrvReporter.SetVersion(): " << error.GetFullText();
    }
}

void VSrvReporter::SetRowPosition(std::int32_t km, std::int32_t m)
{
    rowPosition = VPosition{km, m};
}

std::optional<std::pair<std::int32_t, std::int32_t>> VSrvReporter::RowPosition() const
{
    if (!rowPosition)
        return std::nullopt;
    return std::make_pair(rowPosition->km, rowPosition->m);
}

void VSrvReporter::RestoreRowPosition(const std::optional<std::pair<std::int32_t, std::int32_t>>& position)
{
    rowPosition.reset();
    if (position)
        rowPosition = VPosition{position->first, position->second};
}

void VSrvReporter::HoldRows()
{
    if (held)
        return;
    // A held row refused is told with its values: its line comes after the lines of the rows written meanwhile.
    held = std::make_unique<VIBStatementBatch>(
        *database, transaction,
        VIBStatementBatch::VDoneWithValues(
            [this](std::size_t, const std::exception_ptr& refusal, const std::vector<VIBField>& values)
            {
                if (!refusal)
                    return;
                try
                {
                    std::rethrow_exception(refusal);
                }
                catch (...)
                {
                    Refuse(insert->GetTextWithValues(values));
                }
            }));
    held->Learn(*insert);
}

void VSrvReporter::SendHeld() noexcept
{
    if (!held)
        return;
    try
    {
        // A row alone goes through the prepared insert.
        if (waiting && !queued)
        {
            waiting = false;
            if (waitingWay.id != -1 && WayHeld(waitingWay.id))
            {
                insert->SetParamInt64("adm_way_id", 0, VIBNullFlag::Null);
                insert->SetParamString("description", Cp1251(KeylessText(waitingWay.text, waitingWay.codes)));
            }
            insert->Exec();
            return;
        }
        QueueWaiting();
        queued = false;
        QueueToBatch();
        held->Flush();
    }
    catch (...)
    {
        Refuse();
    }
}

void VSrvReporter::WriteAtOnce() noexcept
{
    SendHeld();
    held.reset();
    waiting = false;
    queued = false;
    queuedRows.clear();
}

void VSrvReporter::Refuse(const std::string& row)
{
    const std::wstring why = CurrentErrorText(VErrorText::FullText);
    if (row.empty())
        WriteLog(LogLevelError, L"VSrvReporter.Report(): " + why);
    else
    {
        VLogStream line(LogLevelError);
        line << L"VSrvReporter.Report(): " << why << L" ";
        line.WriteString(row);
    }
    if (refused == nullptr)
        return;
    if (refused->rows == 0)
        refused->first = why;
    ++refused->rows;
}

void VSrvReporter::QueueWaiting()
{
    if (!std::exchange(waiting, false))
        return;
    queued = true;
    queuedRows.push_back({insert->GetValues(), std::exchange(waitingWay, {})});
    if (blockRows == 0)
        blockRows = held->BlockRows(insert->GetText());
    // A full block goes whole: a row left in the batch would go with its key whatever the transaction notes later.
    if (queuedRows.size() >= blockRows)
    {
        QueueToBatch();
        held->Flush();
    }
}

void VSrvReporter::QueueToBatch()
{
    // A row's way noted held after the row was written would hold the row off as the transaction waits, and its key
    // then refuse it, as it would a row written after the note.
    std::vector<VHeldRow> rows = std::exchange(queuedRows, {});
    for (VHeldRow& row : rows)
    {
        if (row.way.id != -1 && WayHeld(row.way.id))
        {
            row.values[WayValue] = MakeNullTextParam();
            row.values[DescriptionValue] = MakeTextParam(KeylessText(row.way.text, row.way.codes));
        }
        held->Add(insert->GetText(), std::move(row.values));
    }
}

bool VSrvReporter::ReportInfo(const std::wstring& description)
{
    return Report(VSrvKind::Information, srv_code::Information, description);
}

bool VSrvReporter::ReportAtKm(VSrvKind kind, int code, std::int32_t km, std::int32_t m, const std::wstring& description,
                              const std::wstring& directionCode, const std::wstring& wayCode,
                              const std::string& statement, const std::wstring& rowstamp)
{
    return Write(kind, code, VPosition{km, m}, description, directionCode, wayCode, statement, rowstamp);
}

bool VSrvReporter::ReportAtKm(VSrvKind kind, std::int32_t km, std::int32_t m, const std::wstring& description,
                              const std::wstring& directionCode, const std::wstring& wayCode,
                              const std::string& statement, const std::wstring& rowstamp)
{
    return ReportAtKm(kind, srv_code::InsertRefused, km, m, description, directionCode, wayCode, statement, rowstamp);
}

bool VSrvReporter::Report(VSrvKind kind, int code, const std::wstring& description, const std::wstring& directionCode,
                          const std::wstring& wayCode, const std::string& statement, const std::wstring& rowstamp)
{
    // A refused insert carries the row's position; any other row only the one that ReportAtKm gives.
    const auto position = code == srv_code::InsertRefused ? rowPosition : std::nullopt;
    return Write(kind, code, position, description, directionCode, wayCode, statement, rowstamp);
}

bool VSrvReporter::Write(VSrvKind kind, int code, const std::optional<VPosition>& position,
                         const std::wstring& description, const std::wstring& directionCode,
                         const std::wstring& wayCode, const std::string& statement, const std::wstring& rowstamp)
{
    if (transaction.handle == 0)
    {
        VLogStream(LogLevelError) << L"VSrvReporter.Report(): транзакция неактивна";
        return false;
    }
    int storedCode = code;
    std::wstring text = description;
    if (code == srv_code::InsertRefused)
    {
        if (const auto parsed = ParseDatabaseException(description))
            std::tie(storedCode, text) = *parsed;
        else if (description.compare(0, std::wstring(ExceptionPrefix).size(), ExceptionPrefix) == 0)
            storedCode = srv_code::InsertRefusedUnparsed;
    }
    try
    {
        QueueWaiting();
        const VIBNullFlag positionFlag = position ? VIBNullFlag::Value : VIBNullFlag::Null;
        insert->SetParamInt32("km", position ? position->km : 0, positionFlag);
        insert->SetParamInt32("m", position ? position->m : 0, positionFlag);
        insert->SetParamChar("type_bug", static_cast<char>(kind));
        insert->SetParamInt32("code_bug", storedCode);
        const std::string sql = Cp1251(StringToWString(statement)).substr(0, StoredTextLength);
        insert->SetParamString("sql_string", sql, sql.empty() ? VIBNullFlag::Null : VIBNullFlag::Value);
        std::int32_t wayId = -1;
        if (!directionCode.empty() && !wayCode.empty())
        {
            if (ways != nullptr)
                wayId = FindWayId(directionCode, wayCode);
            else
                VLogStream(LogLevelError) << L"VSrvReporter.Report(): список направлений-путей не инициализирован!";
        }
        // A way that another program holds (an editor's unsaved delete holds the key's row) would hold the row off
        // as the transaction waits, and its key then refuse it: the row goes without the key, the way's codes in its
        // text, as a row whose way was deleted keeps none.
        if (wayId != -1 && WayHeld(wayId))
        {
            wayId = -1;
            text = KeylessText(text, directionCode + L" - " + wayCode);
        }
        insert->SetParamInt64("adm_way_id", wayId, wayId == -1 ? VIBNullFlag::Null : VIBNullFlag::Value);
        insert->SetParamString("description", Cp1251(text.substr(0, StoredTextLength)));
        const auto stamp = ParseWholeInt64(rowstamp);
        if (!rowstamp.empty() && !stamp)
            VLogStream(LogLevelError) << L"VSrvReporter: ROWSTAMP не является целым числом: " << rowstamp;
        insert->SetParamInt64("rowstamp", stamp.value_or(0), stamp ? VIBNullFlag::Value : VIBNullFlag::Null);
        if (held)
        {
            waiting = true;
            waitingWay = {};
            if (wayId != -1)
                waitingWay = {wayId, std::move(text), directionCode + L" - " + wayCode};
        }
        else
            insert->Exec();
        errorsTold += kind == VSrvKind::Error ? 1 : 0;
        return true;
    }
    catch (...)
    {
        Refuse();
    }
    return false;
}

bool VSrvReporter::WayHeld(std::int32_t wayId)
{
    // The notes go with the transaction's number: a step commit, retained or begun again, leaves none of them.
    if (transaction.begun != heldBegun)
    {
        heldWays.clear();
        heldBegun = transaction.begun;
    }
    if (const std::uint64_t notes = HeldNotesMade(); notes != heldNotesSeen)
    {
        std::erase_if(heldWays, [](const auto& way) { return !way.second; });
        heldNotesSeen = notes;
    }
    const auto [way, asked] = heldWays.try_emplace(wayId, false);
    if (asked)
        way->second = WayNotedHeld(*database, transaction, wayId);
    return way->second;
}

std::int32_t VSrvReporter::FindWayId(const std::wstring& directionCode, const std::wstring& wayCode)
{
    const std::wstring key = directionCode + L" - " + wayCode;
    if (ways != nullptr)
        if (const auto found = ways->find(key); found != ways->end())
            return found->second;
    const char* query = "select first 1 w.id from adm_way w join adm_direction d on w.adm_direction_id = d.id "
                        "where d.code = ? and w.code = ?";
    VIBDataHandlerParameter result;
    try
    {
        database->QueryCachedWithParams(transaction, query, {MakeTextParam(directionCode), MakeTextParam(wayCode)},
                                        result);
    }
    catch (const std::exception& error)
    {
        // A database error goes on to the caller.
        WriteLog(LogLevelError, L"VSrvReporter: не удалось определить AdmWay.Id - ошибка выполнения запроса");
        WriteLog(LogLevelDebug, L"Query: " + StringToWString(query));
        WriteLog(LogLevelDebug, StringToWString(std::string("std::exception: ") + error.what()));
        return -1;
    }
    const auto id = result.GetRowCount() == 0 ? std::nullopt : ParseWholeInt32(ReadText(result, 0, 0));
    if (!id)
    {
        VLogStream(LogLevelError) << L"VSrvReporter: не удалось определить AdmWay.Id";
        return -1;
    }
    if (ways != nullptr)
        (*ways)[key] = *id;
    return *id;
}
