#include "brenk/ekasui/EkasuiVersions.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <exception>

std::wstring GetEkasuiVersion(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::wstring& roadCode, const std::wstring& entity)
{
    return QueryFirstValue(database, transaction,
                           "select e.ekasui_ver from srv_ekasui e where e.adm_road_id = (select first 1 r.id from "
                           "adm_road r where r.code = ?) and e.entity = ?",
                           {MakeTextParam(roadCode), MakeTextParam(entity)});
}

void SetEkasuiVersion(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                      const std::wstring& roadCode, const std::wstring& entity, const std::wstring& version)
{
    try
    {
        const auto road = ParseWholeInt64(QueryFirstValue(
            database, transaction, "select first 1 id from adm_road where code = ?", {MakeTextParam(roadCode)}));
        if (!road)
        {
            VLogStream(LogLevelError) << L"SetEkasuiVersion: в БД ВЕЛТА отсутствует дорога с номером " << roadCode;
            return;
        }
        VIBField roadId;
        roadId.Assign(SQL_INT64, &*road, 0);
        database->ExecuteSqlWithParams(transaction,
                                       "update or insert into srv_ekasui (adm_road_id, entity, ekasui_ver, "
                                       "import_date) values (?, ?, ?, current_timestamp) matching (adm_road_id, entity)",
                                       {roadId, MakeTextParam(entity), MakeTextParam(version)});
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelError) << L"SetEkasuiVersion: " << error.GetFullText();
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError) << L"SetEkasuiVersion: " << StringToWString(error.what());
    }
}

namespace
{
// The first 16 characters (date, hours and minutes) with a blank between the date and the time.
std::wstring Minute(const std::wstring& text)
{
    std::wstring minute = text.substr(0, 16);
    if (minute.size() > 10)
        minute[10] = L' ';
    return minute;
}
} // namespace

bool IsAfterHronoDate(const std::wstring& date, const std::wstring& threshold)
{
    if (threshold.size() < 10)
        return true;
    // Both sides in one form: a stored VersionDate with its "T" would otherwise sort after every row of its day.
    return Minute(date) >= Minute(threshold);
}

bool PassesStoredVersion(VSrvReporter& reporter, const std::wstring& date, const std::wstring& threshold)
{
    if (IsAfterHronoDate(date, threshold))
        return true;
    if (Minute(date).size() < Minute(threshold).size())
        reporter.Report('W', srv_code::InvalidValue, L"Неполная дата изменения записи (HRONODATE): «" + date +
                                                         L"». Запись не загружена.");
    return false;
}
