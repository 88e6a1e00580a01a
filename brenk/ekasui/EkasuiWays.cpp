/*
 * Resolves ways given as a direction code and a way code to their adm_way ids, and creates a
 * missing way or direction on demand. FindStoredEkasuiWay and FindStoredEkasuiWays only look up;
 * AdmWayProcessing also inserts, and the resolver, the period lookup and the two coordinate
 * methods go through it. Names and types for a new direction come from the import context, so they
 * must be filled before a way is asked for. Ways made here are entered in context.ways, which
 * FindCurrentPeriod is given as well. Everything runs in the caller's transaction, and no method
 * commits it.
 */
#include "brenk/ekasui/EkasuiWays.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <algorithm>
#include <exception>

namespace
{
// The way code is matched together with its direction's code, as the same way code can occur under
// several directions.
const char WayQuery[] = "select first 1 w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id "
                        "where d.code = ? and w.code = ?";
const char DirectionQuery[] = "select first 1 id from adm_direction where code = ?";

// An id that the database gave, checked to be a whole number before it goes on.
std::int64_t IdOf(const std::wstring& text, const char* what)
{
    // Text that is no whole number throws, so a bad id never reaches an insert or the map of ways.
    const auto id = ParseWholeInt64(text);
    if (!id)
        throw VSIMPLE_EXCEPTION(L"Не удалось определить " + StringToWString(what), text);
    return *id;
}

// The text of a coordinate failure of no known kind.
const wchar_t UnknownFailure[] = L"неизвестное исключение";
} // namespace

std::optional<std::int32_t> FindStoredEkasuiWay(VIBDatabase& database, VIBTransaction& transaction,
                                                const std::wstring& directionCode, const std::wstring& wayCode)
{
    // An empty code is answered without a query, and so is one that cannot be sent in the
    // connection's code page.
    if (directionCode.empty() || wayCode.empty() || !FitsConnectionCodePage(directionCode) ||
        !FitsConnectionCodePage(wayCode))
        return std::nullopt;
    return ParseWholeInt32(
        QueryFirstValueCached(database, transaction, WayQuery, {MakeTextParam(directionCode), MakeTextParam(wayCode)}));
}

// Looks up many ways and their current periods in few queries. The result holds only the ways
// found, and each has one list of period ids for each table, in the order of the tables given.
// Ways that are missing from it, for whatever reason, can still be asked for one by one.
std::map<std::pair<std::wstring, std::wstring>, VStoredEkasuiWay>
FindStoredEkasuiWays(VIBDatabase& database, VIBTransaction& transaction,
                     const std::vector<std::pair<std::wstring, std::wstring>>& ways,
                     const std::vector<const VPeriodTable*>& tables)
{
    // Every chunk has the same text, so that one prepared statement takes them all: the last one repeats its last
    // way. The ways of a chunk come once for each table, with its number and the current periods found there (a
    // way without one there once, with none); without tables once, with neither.
    constexpr std::size_t Chunk = 32;
    // One placeholder stands here and the loop adds 31, so each branch takes 32 way codes after
    // its direction.
    std::string where = "where d.code = ? and w.code in (?";
    for (std::size_t i = 1; i < Chunk; ++i)
        where += ", ?";
    where += ")";
    const std::string joined = "from adm_way w join adm_direction d on d.id = w.adm_direction_id ";
    std::string sql;
    // Each table adds one select, with its index k written into the text as the fourth column, so
    // that a row tells which list its period belongs to. The period's date conditions stand in the
    // join and not in the where clause; there they would drop the ways without a current period.
    for (std::size_t k = 0; k < tables.size(); ++k)
        sql += std::string(k == 0 ? "" : " union all ") + "select w.id, d.code, w.code, " + std::to_string(k) +
               ", a.id " + joined + "left join " + tables[k]->periodTable +
               " a on a.adm_way_id = w.id and a.start_date <= current_date and current_date <= a.end_date" +
               (tables[k]->trainType ? " and a.enu_type_train_id = ?" : "") + " " + where;
    // The two NULL columns keep the row layout the same, so the reading loop below serves both
    // forms.
    if (tables.empty())
        sql = "select w.id, d.code, w.code, null, null " + joined + where;
    // The query takes a single direction, so the ways are grouped by it. Empty codes and those
    // outside the code page are dropped here without a message.
    std::map<std::wstring, std::vector<std::wstring>> byDirection;
    for (const auto& [direction, way] : ways)
        if (!direction.empty() && !way.empty() && FitsConnectionCodePage(direction) && FitsConnectionCodePage(way))
            byDirection[direction].push_back(way);
    // A way asked twice is asked once: in two chunks its periods would come twice, as two current periods.
    for (auto& [direction, codes] : byDirection)
    {
        // unique removes only neighbours that are equal, so the codes must be sorted first.
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    }
    std::map<std::pair<std::wstring, std::wstring>, VStoredEkasuiWay> stored;
    // A direction with 70 ways takes three queries, starting at 0, 32 and 64; the last holds 6
    // ways of its own.
    for (const auto& [direction, codes] : byDirection)
        for (std::size_t first = 0; first < codes.size(); first += Chunk)
        {
            const std::size_t end = std::min(first + Chunk, codes.size());
            std::vector<VIBField> params;
            // The parameters repeat for each select of the union, and max gives one round for the
            // query without tables. Their order must follow the question marks in the text: the
            // train type, where the table has one, stands in the join and so comes before the
            // direction and the way codes.
            for (std::size_t k = 0; k < std::max<std::size_t>(1, tables.size()); ++k)
            {
                if (k < tables.size() && tables[k]->trainType)
                    params.push_back(MakeInt32Param(*tables[k]->trainType));
                params.push_back(MakeTextParam(direction));
                // For 70 ways the last chunk has first = 64 and end = 70: i from 0 to 5 gives
                // codes 64 to 69, and from 6 on min holds the index at 69. The repeats inside the
                // in list add no rows.
                for (std::size_t i = 0; i < Chunk; ++i)
                    params.push_back(MakeTextParam(codes[std::min(first + i, end - 1)]));
            }
            VIBDataHandlerParameter rows;
            database.QueryCachedWithParams(transaction, sql, params, rows);
            // A row with the codes asked stands for the way that they name; one of other codes that the database
            // takes as equal is left to the way's own lookup.
            const auto from = codes.begin() + static_cast<std::ptrdiff_t>(first);
            const auto to = codes.begin() + static_cast<std::ptrdiff_t>(end);
            for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            {
                std::pair<std::wstring, std::wstring> way{ReadText(rows, row, 1), ReadText(rows, row, 2)};
                const auto id = ParseWholeInt32(ReadText(rows, row, 0));
                if (!id || way.first != direction || std::find(from, to, way.second) == to)
                    continue;
                // The same way comes back once per table and period; only its first row creates
                // the entry, and the later ones add to it.
                const auto [found, added] = stored.try_emplace(std::move(way));
                // The lists are sized at once, one per table, so a table without a current period
                // leaves an empty list and not a missing one.
                if (added)
                    found->second = {*id, std::vector<std::vector<std::int64_t>>(tables.size())};
                // Should two adm_way rows share the same codes, the id read first stands and the
                // periods of the other are not mixed in. A NULL in column 3 means no tables were
                // asked, and one in column 4 means no current period.
                if (found->second.id != *id || rows.GetField(row, 3).IsNull() || rows.GetField(row, 4).IsNull())
                    continue;
                // Ids are appended, not replaced, so a list longer than one shows that the way has
                // several current periods in that table.
                found->second.current.at(static_cast<std::size_t>(rows.GetField(row, 3).GetInt()))
                    .push_back(rows.GetField(row, 4).GetInt());
            }
        }
    return stored;
}

// Finds the way or makes it, and its direction first where that is missing too. On success wayId
// holds the id as decimal text; on false it is empty. A refusal is logged except where a row just
// inserted cannot be read back, which returns false with no message of its own here.
bool AdmWayProcessing(VEkasuiImportContext& context, VIBTransaction& transaction, std::wstring& wayId,
                      const std::wstring& directionCode, const std::wstring& wayCode)
{
    // Cleared before any check, so an id left from an earlier call cannot be taken for this way's.
    wayId.clear();
    if (directionCode.empty())
    {
        VLogStream(LogLevelError) << L"AdmWayProcessing(): пустое направление";
        return false;
    }
    if (wayCode.empty())
    {
        VLogStream(LogLevelError) << L"AdmWayProcessing(): пустой путь";
        return false;
    }
    // A code with a character that the connection's code page lacks names no stored way, and none is made of it.
    if (!FitsConnectionCodePage(directionCode) || !FitsConnectionCodePage(wayCode))
    {
        VLogStream(LogLevelError) << L"AdmWayProcessing(): знак вне кодовой страницы 1251 в коде пути " << directionCode
                                  << L" - " << wayCode;
        return false;
    }
    try
    {
        if (const auto stored = FindStoredEkasuiWay(*context.database, transaction, directionCode, wayCode))
            wayId = std::to_wstring(*stored);
    }
    catch (const std::exception& error)
    {
        // A database error goes on to the caller.
        WriteLog(LogLevelError, L"Ошибка при обработке пути " + directionCode + L"-" + wayCode);
        WriteLog(LogLevelDebug, StringToWString(error.what()));
        return false;
    }
    // A way already stored returns here without being entered in context.ways; GetCurrentPeriodId
    // does that itself.
    if (!wayId.empty())
        return true;

    std::wstring directionId =
        QueryFirstValueCached(*context.database, transaction, DirectionQuery, {MakeTextParam(directionCode)});
    if (directionId.empty())
    {
        const auto name = context.directionNames.find(directionCode);
        // A direction is made only with a name known from the context, so an unknown code leaves
        // the database unchanged.
        if (name == context.directionNames.end() || name->second.empty())
        {
            VLogStream(LogLevelError) << L"ADM_DIRECTION.CODE " << directionCode
                                      << L" не существует. Создать невозможно - нет имени в ЕКАСУИ.";
            return false;
        }
        if (!FitsConnectionCodePage(name->second))
        {
            VLogStream(LogLevelError) << L"ADM_DIRECTION.CODE " << directionCode
                                      << L" не существует. Создать невозможно - имя в ЕКАСУИ со знаком вне кодовой "
                                         L"страницы 1251: "
                                      << name->second;
            return false;
        }
        const auto type = context.directionTypes.find(directionCode);
        // A direction that another program made meanwhile is read again.
        InsertUnlessMadeMeanwhile(
            *context.database, transaction, {"adm_direction", {"code"}},
            [&]
            {
                context.database->ExecuteCachedWithParams(
                    transaction, "insert into adm_direction (code, name, enu_dir_type_id) values (?, ?, ?)",
                    {MakeTextParam(directionCode), MakeTextParam(name->second),
                     MakeInt32Param(type == context.directionTypes.end() ? -1 : type->second)},
                    VFirstExecution::Prepared);
            },
            L"Направление " + directionCode);
        // The insert returns no id, so the direction is read back by its code, whether this run or
        // another program made it.
        directionId =
            QueryFirstValueCached(*context.database, transaction, DirectionQuery, {MakeTextParam(directionCode)});
        if (directionId.empty())
            return false;
        VLogStream(LogLevelDebug) << L"Создано новое направление: id = '" << directionId << L"', code ='"
                                  << directionCode << L"', name ='" << name->second << L"'.";
    }
    // The id came as text and is bound as a 64-bit number in the insert of the way.
    const std::int64_t direction = IdOf(directionId, "направление");
    InsertUnlessMadeMeanwhile(
        *context.database, transaction, {"adm_way", {"adm_direction_id", "code"}},
        [&]
        {
            context.database->ExecuteCachedWithParams(
                transaction, "insert into adm_way (code, adm_direction_id) values (?, ?)",
                {MakeTextParam(wayCode), MakeInt64Param(direction)}, VFirstExecution::Prepared);
        },
        L"Путь " + directionCode + L" - " + wayCode);
    const auto made = FindStoredEkasuiWay(*context.database, transaction, directionCode, wayCode);
    // The way that another program made is this one's once this transaction sees it.
    if (!made)
        return false;
    wayId = std::to_wstring(*made);
    // The key is the direction code, a blank, a hyphen, a blank and the way code.
    // GetCurrentPeriodId builds the same text, so the two must be changed together.
    context.ways.emplace(directionCode + L" - " + wayCode, *made);
    return true;
}

// The context is captured by reference and must outlive the returned function. Each call may
// insert a way or a direction in the transaction that it is given.
VEkasuiWayResolver CreatingWayResolver(VEkasuiImportContext& context)
{
    return [&context](VIBTransaction& work, const std::wstring& direction,
                      const std::wstring& way) -> std::optional<std::int32_t>
    {
        std::wstring id;
        if (!AdmWayProcessing(context, work, id, direction, way))
            return std::nullopt;
        return ParseWholeInt32(id);
    };
}

// Gives the id of the way's one current period in the table. The lookup runs first and the way is
// resolved only when it is unknown, so AdmWayProcessing is not called for ways that are already
// entered.
bool GetCurrentPeriodId(VEkasuiImportContext& context, VIBTransaction& transaction, std::wstring& periodId,
                        const std::wstring& directionCode, const std::wstring& wayCode, const VPeriodTable& table)
{
    periodId.clear();
    VPeriodLookup lookup =
        FindCurrentPeriod(*context.database, transaction, context.ways, table, directionCode, wayCode);
    if (lookup.answer == VPeriodAnswer::WayUnknown)
    {
        std::wstring wayId;
        if (!AdmWayProcessing(context, transaction, wayId, directionCode, wayCode))
            return false;
        // A way that the database had already is entered too, so that its period can be made.
        context.ways.emplace(directionCode + L" - " + wayCode, static_cast<std::int32_t>(IdOf(wayId, "путь")));
        // Asked a second time now that the way is in the map; there is no third attempt.
        lookup = FindCurrentPeriod(*context.database, transaction, context.ways, table, directionCode, wayCode);
    }
    // With several current periods none is chosen: the conflict is logged, periodId stays empty
    // and the answer is false.
    if (lookup.answer == VPeriodAnswer::Conflict)
        VLogStream(LogLevelError) << L"Путь " << wayCode << L" направления " << directionCode
                                  << L" имеет несколько текущих периодов в таблице "
                                  << StringToWString(table.periodTable);
    if (lookup.answer != VPeriodAnswer::Found)
        return false;
    periodId = std::to_wstring(lookup.id);
    return true;
}

// Goes from the start half the length along the way's absolute coordinate and converts the result
// back. Unlike GetMirrorCoord it reports failure by throwing, for a way that cannot be resolved as
// well as for a failed conversion.
VWayCoord GetSectionMiddleCoord(VEkasuiImportContext& context, VIBTransaction& transaction, std::int32_t length,
                                const std::wstring& directionCode, const std::wstring& wayCode,
                                const VWayCoord& start, const VWayCoord& end)
{
    std::wstring wayId;
    if (!AdmWayProcessing(context, transaction, wayId, directionCode, wayCode))
        throw VSimpleException(L"AdmWayProcessing error", L"ERROR");
    const double startAbs = GetAbsCoordFast(context.database, transaction, wayId, start);
    // The value is not used, but the call still converts the end, so an exception for it leaves
    // the method just as one for the start does.
    GetAbsCoordFast(context.database, transaction, wayId, end);
    // The length is a whole number and so is its half: a length of 25 moves 12 from the start.
    return GetRealCoordFast(context.database, transaction, wayId, startAbs + length / 2);
}

// Reflects the first coordinate over the second along the way. The reflection is done on absolute
// coordinates, because kilometre and metre pairs cannot simply be subtracted. A failed conversion
// is logged and answered with UndefinedWayCoord, so callers must test for that value.
VWayCoord GetMirrorCoord(VEkasuiImportContext& context, VIBTransaction& transaction,
                         const std::wstring& directionCode, const std::wstring& wayCode, const VWayCoord& first,
                         const VWayCoord& second)
{
    std::wstring wayId;
    AdmWayProcessing(context, transaction, wayId, directionCode, wayCode);
    double a = 0;
    double b = 0;
    try
    {
        a = GetAbsCoordFast(context.database, transaction, wayId, first);
        b = GetAbsCoordFast(context.database, transaction, wayId, second);
    }
    catch (...)
    {
        VLogStream(LogLevelError) << L"Невозможно получить симметричную координату для " << KmPosText(first)
                                  << L" относительно " << KmPosText(second) << L" на пути " << wayCode
                                  << L" направления " << directionCode;
        WriteLog(LogLevelError, CurrentExceptionText(VErrorText::FullText, UnknownFailure));
        return UndefinedWayCoord;
    }
    // A point that lies on the centre has no distinct mirror point, so it is answered as undefined
    // and nothing is logged.
    if (a == b)
        return UndefinedWayCoord;
    try
    {
        // With a = 1200 and b = 1500 the mirror is 1800, as far beyond b as a lies before it. The
        // result can fall outside the way, so this conversion has its own handler.
        return GetRealCoordFast(context.database, transaction, wayId, 2 * b - a);
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"GetMirrorCoord: " + CurrentExceptionText(VErrorText::FullText, UnknownFailure));
    }
    return UndefinedWayCoord;
}
