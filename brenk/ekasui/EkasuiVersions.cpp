/*
 * Reads and stamps the versions in srv_ekasui and tests row dates against them. A stored version
 * travels as plain text: GetEkasuiVersion hands it out, PassesStoredVersion and IsAfterHronoDate
 * take it as the threshold, and SetEkasuiVersion writes the new one. Dates are compared as arrays
 * of five numbers made by MinuteOf, so a text that cannot be read as a date is noticed instead of
 * being compared letter by letter. The lookups let database errors through, while the stamping
 * logs them and returns normally.
 */
#include "brenk/ekasui/EkasuiVersions.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/VEkasuiEntityContext.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <array>
#include <optional>

std::optional<std::int64_t> FindEkasuiRoad(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                           const std::wstring& roadCode)
{
    // Checked before the code becomes a text parameter of the connection; a code that does not fit
    // gets the same answer as an unknown road.
    if (!FitsConnectionCodePage(roadCode))
        return std::nullopt;
    // Prepared once for the run's files (VIBKeptStatements).
    return ParseWholeInt64(QueryFirstValueCached(*database, transaction, "select first 1 id from adm_road where code = ?",
                                                 {MakeTextParam(roadCode)}));
}

bool EkasuiVersionedRoadsStay(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::wstring& roadCode)
{
    const std::wstring code = FitsConnectionCodePage(roadCode) ? roadCode : std::wstring();
    // With one versioned road of code 17, a package of 17 gives 1, while one of 28 gives 0, since
    // its stamp would make two roads of one. With two roads or more the answer is 1 for any code,
    // and with no versioned road it is 0. The left join still counts a road id that adm_road
    // lacks.
    return QueryFirstValueCached(*database, transaction,
                                 "select case when count(distinct e.adm_road_id) >= 2 or (count(distinct "
                                 "e.adm_road_id) = 1 and max(r.code) = ?) then 1 else 0 end from srv_ekasui e left "
                                 "join adm_road r on r.id = e.adm_road_id where e.adm_road_id is not null",
                                 {MakeTextParam(code)}) == L"1";
}

std::wstring GetEkasuiVersion(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::wstring& roadCode, const std::wstring& entity)
{
    if (!FitsConnectionCodePage(roadCode))
        return {};
    // A subquery that finds no road yields NULL, which equals no adm_road_id, so an unknown road
    // gives no row.
    return QueryFirstValueCached(*database, transaction,
                                 "select e.ekasui_ver from srv_ekasui e where e.adm_road_id = (select first 1 r.id "
                                 "from adm_road r where r.code = ?) and e.entity = ?",
                                 {MakeTextParam(roadCode), MakeTextParam(entity)});
}

void SetEkasuiVersion(VEkasuiEntityContext& context, VIBTransaction& transaction, const std::wstring& roadCode,
                      const std::wstring& entity, const std::wstring& version)
{
    try
    {
        // The stamp needs the road's id, not its code, so an unknown road ends here before
        // anything is written.
        const auto road = context.Road(transaction, roadCode);
        if (!road)
        {
            VLogStream(LogLevelError) << L"SetEkasuiVersion: в БД ВЕЛТА отсутствует дорога с номером " << roadCode;
            return;
        }
        VIBField roadId;
        // The parameter list below follows the question marks: road id, entity, version. The
        // matching clause takes the first two as the key, so a second import of an entity
        // overwrites its row.
        roadId.Assign(SQL_INT64, &*road, 0);
        // Each file of the run stamps its version: prepared at the first, kept for the others (VIBKeptStatements).
        context.database->ExecuteCachedWithParams(
            transaction,
            "update or insert into srv_ekasui (adm_road_id, entity, ekasui_ver, "
            "import_date) values (?, ?, ?, current_timestamp) matching (adm_road_id, entity)",
            {roadId, MakeTextParam(entity), MakeTextParam(version)}, VFirstExecution::Prepared);
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"SetEkasuiVersion: " + CurrentErrorText(VErrorText::FullText));
    }
}

namespace
{
// Year, month, day, hour and minute.
using VMinute = std::array<int, 5>;

// The whole number of the digits at [at, at + count); none when one is no digit.
std::optional<int> Digits(const std::wstring& text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i)
    {
        // The bound is tested before the character is read, so a text that is too short gives none
        // and is not read past its end.
        if (i >= text.size() || text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        // For "03" the value goes from 0 to 0 and then to 3. The callers ask for at most four
        // digits, so an int cannot overflow.
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

// "YYYY-MM-DD", then "T" or a blank and "HH:MM" (what follows the minute is not read); without the time when it is
// not needed (midnight). None for anything else, an impossible month, day, hour or minute among them.
std::optional<VMinute> MinuteOf(const std::wstring& text, bool timeNeeded)
{
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    // The three numbers are tested first: a day read at 8 and 9 proves at least 10 characters,
    // which makes text[4] and text[7] valid. The day is held to 1 to 31 whatever the month, so
    // "2024-02-31" is accepted.
    if (!year || !month || !day || text[4] != L'-' || text[7] != L'-' || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31)
        return std::nullopt;
    // Only a text of exactly 10 characters counts as a day alone; a longer one must have a
    // readable time even when the time is not needed.
    if (text.size() == 10 && !timeNeeded)
        return VMinute{*year, *month, *day, 0, 0};
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    // Here too the digits come first, since a minute found at 14 and 15 proves that text[10] and
    // text[13] exist.
    if (!hour || !minute || (text[10] != L'T' && text[10] != L' ') || text[13] != L':' || *hour > 23 || *minute > 59)
        return std::nullopt;
    return VMinute{*year, *month, *day, *hour, *minute};
}

// The stored version as a minute; none when there is none to filter by.
std::optional<VMinute> ThresholdOf(const std::wstring& threshold)
{
    if (threshold.size() < 10)
        return std::nullopt;
    return MinuteOf(threshold, false);
}
} // namespace

bool IsAfterHronoDate(const std::wstring& date, const std::wstring& threshold)
{
    const auto stored = ThresholdOf(threshold);
    // Without a usable threshold nothing is filtered, and the row's own date is not even read.
    if (!stored)
        return true;
    const auto minute = MinuteOf(date, true);
    // Arrays compare from the year down to the minute. Against "2024-03-01", read as 2024, 3, 1,
    // 0, 0, a row of "2024-03-01T00:00" passes and one of "2024-02-29T23:59" fails at the month.
    return minute && *minute >= *stored;
}

bool PassesStoredVersion(VSrvReporter& reporter, const std::wstring& date, const std::wstring& threshold,
                         const std::function<void()>& beforeReport)
{
    if (IsAfterHronoDate(date, threshold))
        return true;
    // At this point the threshold is known to be a date, so a row with a readable date is simply
    // older and is left out without a report.
    if (MinuteOf(date, true))
        return false;
    // The default argument is an empty function, and calling one would throw.
    if (beforeReport)
        beforeReport();
    reporter.Report(VSrvKind::Warning, srv_code::InvalidValue,
                    L"Неполная дата изменения записи (HRONODATE): «" + date + L"». Запись не загружена.");
    return false;
}
