#include "brenk/gors/EkasuiWayIdsCsv.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "brenk/gors/GorsLentTransaction.h"
#include "brenk/gors/package/ImportSummaryBox.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VImportWindowStop.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"

#include <wx/filedlg.h>

#include <array>
#include <cstdint>
#include <deque>
#include <locale>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace
{
const wchar_t LoadTitle[] = L"Загрузка идентификаторов путей ЕКАСУИ (CSV)";
const std::array<const wchar_t*, 4> Header{L"Код дороги", L"Идентификатор главного пути в ЕКАСУИ", L"Код направления",
                                           L"Номер пути"};
const wchar_t FormatError[] = L"Неверный формат кодов путей ЕКАСУИ";
const char RoadQuery[] = "select id, code from adm_road";
// The trailing blanks go as the server's comparison of texts drops them.
const char WayQuery[] = "select w.id, trim(trailing from w.code), trim(trailing from d.code) from adm_way w join"
                        " adm_direction d on d.id = w.adm_direction_id";
const char RowsQuery[] = "select id, adm_way_id, adm_road_id, ekasui_id, bpd_id from adm_ekasui_code order by id";
const char Delete[] = "delete from adm_ekasui_code where id = ?";
const char Update[] = "update adm_ekasui_code set ekasui_id = ? where id = ?";
const char Insert[] = "insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) values (?, ?, ?)";

using VFields = std::vector<std::wstring>;

// The lines of the file, each split at every ";" and its fields trimmed; none when it cannot be opened or read.
std::optional<std::vector<VFields>> ReadLines(const std::wstring& path)
{
    VFileLines in(platform::ToPath(path));
    if (!in.IsOpen())
        return std::nullopt;
    std::vector<VFields> lines;
    std::string bytes;
    while (in.Next(bytes))
    {
        if (lines.empty())
            StripUtf8Bom(bytes);
        const std::wstring line = Utf8ToWString(bytes);
        VFields fields;
        for (std::size_t start = 0;;)
        {
            const std::size_t end = line.find(L';', start);
            fields.push_back(Trim(line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)));
            if (end == std::wstring::npos)
                break;
            start = end + 1;
        }
        lines.push_back(std::move(fields));
    }
    // A read the system refused (a folder, a damaged disk or share) ends the lines early: none of them is taken,
    // for the lines up to it would replace the whole table.
    if (!in.ReadToEnd())
        return std::nullopt;
    return lines;
}

bool IsHeader(const VFields& fields)
{
    if (fields.size() != Header.size())
        return false;
    for (std::size_t i = 0; i < Header.size(); ++i)
        if (fields[i] != Header[i])
            return false;
    return true;
}

// A row of the table: way, road and identifier.
using VEkasuiRow = std::tuple<std::int64_t, std::int64_t, std::wstring>;

// A stored row: its id, its way and road (none without a road), its identifier (none without one), and whether
// the file's rows may take or remove it (none of an EKASUI import, which has a source id).
struct VStoredCode
{
    std::int64_t id = 0;
    std::int64_t way = 0;
    std::optional<std::int64_t> road;
    std::optional<std::wstring> identifier;
    bool own = false;
    bool taken = false;
};

// What becomes of a line's row: it is stored already (kept), a stored row of its way and road takes its
// identifier (update), or it is inserted.
struct VLinePlan
{
    bool kept = false;
    std::optional<std::int64_t> update;
};

class VEkasuiWayIdsImport
{
public:
    VEkasuiWayIdsImport(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                        VProgressInterface* progress)
        : database(*database), transaction(transaction), progress(progress), stop(progress)
    {
    }

    VEkasuiWayIdsResult Run(const std::wstring& path);

private:
    void ReadRoads();
    void ReadWays();
    // The line's row, or none (counted or logged).
    std::optional<VEkasuiRow> Accept(const VFields& fields);
    // The stored rows of the table, oldest first, read before any change.
    std::vector<VStoredCode> ReadStored();
    // Each line's plan; the stored rows that the lines take are marked.
    std::vector<VLinePlan> Plan(std::vector<VStoredCode>& codes) const;
    // The file's own stored rows that no line takes go; the lines that the table lacks come.
    void Replace();
    // The line's row updated into the stored row or inserted; a refusal is logged and counted as failed.
    void Store(const VEkasuiRow& row, const std::optional<std::int64_t>& update);
    // A row done: the program asked to end stops the import at the next one.
    void Step()
    {
        ProgressStep(progress, 0);
        stop.AtRow();
    }

    VIBDatabase& database;
    VIBTransaction& transaction;
    VProgressInterface* progress;
    VImportWindowStop stop;
    std::map<std::wstring, std::int64_t> roads;
    // The ways by their code and their direction's code.
    std::map<std::pair<std::wstring, std::wstring>, std::int64_t> ways;
    std::vector<VEkasuiRow> rows;
    VEkasuiWayIdsResult result;
};

void VEkasuiWayIdsImport::ReadRoads()
{
    VIBDataHandlerParameter found;
    try
    {
        database.QueryWithParams(transaction, RoadQuery, {}, found);
    }
    catch (const VException& error)
    {
        // Without the road codes no line could be loaded: the table stays as it is.
        throw VSimpleException(L"Ошибка БД: " + StringToWString(RoadQuery), error.GetDetails());
    }
    for (std::size_t row = 0; row < found.GetRowCount(); ++row)
        roads.emplace(ReadText(found, row, 1), found.GetField(row, 0).GetInt());
}

void VEkasuiWayIdsImport::ReadWays()
{
    VIBDataHandlerParameter found;
    try
    {
        database.QueryWithParams(transaction, WayQuery, {}, found);
    }
    catch (const VException& error)
    {
        // Without the ways no line could be loaded: the table stays as it is.
        throw VSimpleException(L"Ошибка БД: " + StringToWString(WayQuery), error.GetDetails());
    }
    for (std::size_t row = 0; row < found.GetRowCount(); ++row)
        ways.emplace(std::pair(ReadText(found, row, 1), ReadText(found, row, 2)),
                     found.GetField(row, 0).GetInt());
}

std::optional<VEkasuiRow> VEkasuiWayIdsImport::Accept(const VFields& fields)
{
    const auto road = roads.find(fields[0]);
    if (road == roads.end())
    {
        ++result.missingRoad;
        return std::nullopt;
    }
    // An identifier that the connection's code page cannot hold is refused with its line.
    if (const std::wstring refusal = OutsideCodePageText("adm_ekasui_code", "ekasui_id", fields[1]); !refusal.empty())
    {
        ++result.failed;
        VLogStream(LogLevelError) << refusal;
        return std::nullopt;
    }
    // A direction or way code with a character that the page lacks names no stored way.
    if (!FitsConnectionCodePage(fields[2]) || !FitsConnectionCodePage(fields[3]))
    {
        ++result.missingWay;
        return std::nullopt;
    }
    const auto way = ways.find(std::pair(fields[3], fields[2]));
    if (way == ways.end())
    {
        ++result.missingWay;
        return std::nullopt;
    }
    return VEkasuiRow{way->second, road->second, fields[1]};
}

std::vector<VStoredCode> VEkasuiWayIdsImport::ReadStored()
{
    VIBDataHandlerParameter found;
    database.QueryWithParams(transaction, RowsQuery, {}, found);
    std::vector<VStoredCode> codes;
    for (std::size_t row = 0; row < found.GetRowCount(); ++row)
    {
        VStoredCode code;
        code.id = found.GetField(row, 0).GetInt();
        code.way = found.GetField(row, 1).GetInt();
        if (const VIBField& road = found.GetField(row, 2); !road.IsNull())
            code.road = road.GetInt();
        if (!found.GetField(row, 3).IsNull())
            code.identifier = ReadText(found, row, 3);
        code.own = found.GetField(row, 4).IsNull();
        codes.push_back(std::move(code));
    }
    return codes;
}

std::vector<VLinePlan> VEkasuiWayIdsImport::Plan(std::vector<VStoredCode>& codes) const
{
    std::vector<VLinePlan> plans(rows.size());
    // First the stored rows that a line gives again, whoever made them, each for the first line of its row that
    // no row before took.
    std::map<VEkasuiRow, std::deque<std::size_t>> linesOfRow;
    for (std::size_t line = 0; line < rows.size(); ++line)
        linesOfRow[rows[line]].push_back(line);
    for (VStoredCode& code : codes)
    {
        if (!code.road || !code.identifier)
            continue;
        const auto lines = linesOfRow.find(VEkasuiRow{code.way, *code.road, *code.identifier});
        if (lines == linesOfRow.end() || lines->second.empty())
            continue;
        code.taken = plans[lines->second.front()].kept = true;
        lines->second.pop_front();
    }
    // Then a line's way of its road takes the identifier in the oldest row of the file's own left, keeping the
    // row's id and what refers to it.
    std::map<std::pair<std::int64_t, std::int64_t>, std::deque<VStoredCode*>> ownOfWay;
    for (VStoredCode& code : codes)
        if (!code.taken && code.own && code.road)
            ownOfWay[{code.way, *code.road}].push_back(&code);
    for (std::size_t line = 0; line < rows.size(); ++line)
    {
        if (plans[line].kept)
            continue;
        const auto own = ownOfWay.find({std::get<0>(rows[line]), std::get<1>(rows[line])});
        if (own == ownOfWay.end() || own->second.empty())
            continue;
        own->second.front()->taken = true;
        plans[line].update = own->second.front()->id;
        own->second.pop_front();
    }
    return plans;
}

void VEkasuiWayIdsImport::Replace()
{
    std::vector<VStoredCode> codes = ReadStored();
    const std::vector<VLinePlan> plans = Plan(codes);
    // The file's own rows that no line takes go; the rows of an EKASUI import are that import's to replace.
    std::vector<std::int64_t> stale;
    for (const VStoredCode& code : codes)
        if (code.own && !code.taken)
            stale.push_back(code.id);
    ProgressSetPosition(progress, 0, 0);
    ProgressSetRange(progress, 0, static_cast<unsigned>(stale.size() + rows.size()));
    for (const std::int64_t id : stale)
    {
        try
        {
            database.ExecuteCachedWithParams(transaction, Delete, {MakeInt64Param(id)}, VFirstExecution::Prepared);
        }
        catch (const VException& error)
        {
            // The old rows must go before the new ones come; the caller takes back what went so far.
            throw VSimpleException(L"Ошибка БД: " + StringToWString(Delete) + L" [id = " + std::to_wstring(id) + L"]",
                                   error.GetDetails());
        }
        ++result.removed;
        Step();
    }
    for (std::size_t line = 0; line < rows.size(); ++line)
    {
        if (plans[line].kept)
            ++result.loaded;
        else
            Store(rows[line], plans[line].update);
        Step();
    }
}

void VEkasuiWayIdsImport::Store(const VEkasuiRow& row, const std::optional<std::int64_t>& update)
{
    const auto& [way, road, id] = row;
    try
    {
        if (update)
            database.ExecuteCachedWithParams(transaction, Update, {MakeTextParam(id), MakeInt64Param(*update)},
                                             VFirstExecution::Prepared);
        else
            database.ExecuteCachedWithParams(transaction, Insert,
                                             {MakeInt64Param(way), MakeInt64Param(road), MakeTextParam(id)},
                                             VFirstExecution::Prepared);
        ++(update ? result.updated : result.inserted);
        ++result.loaded;
    }
    catch (const VException& error)
    {
        ++result.failed;
        VLogStream log(LogLevelError);
        if (update)
            log << StringToWString(Update) << L" [ekasui_id = " << id << L", id = " << *update << L"]";
        else
            log << StringToWString(Insert) << L" [adm_way_id = " << way << L", adm_road_id = " << road
                << L", ekasui_id = " << id << L"]";
        log << L"\n\n" << error.GetDetails();
    }
}

VEkasuiWayIdsResult VEkasuiWayIdsImport::Run(const std::wstring& path)
{
    ProgressSetMessage(progress, 0, L"Подготовка данных");
    const auto lines = ReadLines(path);
    if (!lines)
        throw VSimpleException(L"Не удалось прочитать файл: " + path, std::wstring());
    if (lines->size() < 2)
        throw VSimpleException(L"Таблица кодов путей ЕКАСУИ пуста", path);
    if (!IsHeader(lines->front()))
        throw VSimpleException(FormatError, path);
    ProgressSetMessage(progress, 0, L"Подготовка запросов");
    ReadRoads();
    ReadWays();
    result.dataLines = lines->size() - 1;
    for (std::size_t line = 1; line < lines->size(); ++line)
    {
        stop.AtRow();
        const VFields& fields = (*lines)[line];
        if (fields.size() == 1 && fields.front().empty())
            continue;
        if (fields.size() != Header.size())
        {
            VLogStream(LogLevelError) << FormatError << L": строка " << line;
            continue;
        }
        if (auto row = Accept(fields))
            rows.push_back(std::move(*row));
    }
    ProgressSetMessage(progress, 0, L"Импорт данных");
    Replace();
    ProgressSetMessage(progress, 0, L"Завершение");
    VLogStream(LogLevelInfo) << L"Из " << result.dataLines << L" записей пропущено (отсутствующая дорога) "
                             << result.missingRoad << L", пропущено (отсутствующий путь) " << result.missingWay
                             << L", ошибка при занесении " << result.failed << L", добавлено " << result.loaded;
    return result;
}
} // namespace

VEkasuiWayIdsResult ImportEkasuiWayIdsCsv(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                          const std::wstring& path, VProgressInterface* progress)
{
    return VEkasuiWayIdsImport(database, transaction, progress).Run(path);
}

void ImportEkasuiWayIdsFromCsvFile(wxWindow* parent, const std::wstring& path,
                                   const boost::shared_ptr<VIBDatabase>& database,
                                   const std::shared_ptr<VIBTransaction>& transaction,
                                   const std::function<bool()>& confirmPendingChanges)
{
    ShowingErrors(parent,
                  [&]
                  {
                      if (!database || !transaction)
                          NULL_POINTER_ERROR;
                      try
                      {
                          RunInLentTransaction(*database, *transaction, confirmPendingChanges,
                                               [&]
                                               {
                                                   VProgressWindow progress(1, LoadTitle, false, parent);
                                                   ImportEkasuiWayIdsCsv(database, *transaction, path, &progress);
                                               });
                      }
                      catch (const VImportStopped&)
                      {
                          TellImportStopped(LoadTitle, parent);
                      }
                  });
}

void ImportEkasuiWayIdsFromCsv(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                               const std::shared_ptr<VIBTransaction>& transaction,
                               const std::function<bool()>& confirmPendingChanges)
{
    wxFileDialog chooser(parent, L"Выберите файл CSV", wxEmptyString, wxEmptyString, L"Файл CSV (*.csv)|*.csv",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    ImportEkasuiWayIdsFromCsvFile(parent, chooser.GetPath().ToStdWstring(), database, transaction,
                                  confirmPendingChanges);
}
