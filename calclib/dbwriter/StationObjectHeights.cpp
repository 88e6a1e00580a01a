/*
 * Fills in missing heights of station objects from the profile of a ride, and counts the marks
 * that link a ride to such objects. Both go from the file name through stw_trail and the operator
 * marks to the objects. Setting heights runs in stages: a short read checks that the ride is
 * registered exactly once, the known heights are loaded as reference marks, and the profile is
 * loaded after them. The new heights are then written in one transaction, and only after its
 * commit are the marks reloaded and the ride file saved.
 */
#include "calclib/dbwriter/StationObjectHeights.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <cmath>
#include <sstream>

namespace
{
// The row only builds the bound value for the single "?" of the statements here; nothing is
// inserted from it.
std::vector<VIBField> NameParameter(const std::wstring& fileName)
{
    VDbRowWriter row;
    row.Assign("names");
    row.AddWideString("filename", fileName);
    return row.GetValues();
}

// The links of the ride's marks to station objects.
const std::string LinkJoins = " from stw_opmark_to_point op "
                              "join stw_opmark o on o.id = op.stw_opmark_id "
                              "join stw_point_to_object pt on pt.id = op.stw_point_to_object_id "
                              "join stw_trail tr on tr.id = o.stw_trail_id "
                              "where tr.filename = ?";

// The failed statement, "\n\n" and the text of the exception (its message or its details).
std::wstring FailureText(const std::string& sql, const std::exception_ptr& error, bool details)
{
    // Rethrowing lets one place sort the exception by its type. The details flag matters only for
    // a VException; a standard exception gives its what() either way.
    try
    {
        std::rethrow_exception(error);
    }
    catch (const VException& exception)
    {
        return StringToWString(sql + "\n\n") + (details ? exception.GetDetails() : std::wstring(exception.what()));
    }
    catch (const std::exception& exception)
    {
        return StringToWString(sql + "\n\n" + exception.what());
    }
    catch (...)
    {
        return L"Неизвестное исключение";
    }
}
} // namespace

std::int64_t CountStationRideData(boost::shared_ptr<VIBDatabase> database, const std::wstring& fileName,
                                  bool onlyWithHeight)
{
    if (!database->IsConnected())
        return -1;
    VIBTransaction transaction;
    database->StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);
    try
    {
        VIBDataHandlerParameter rides;
        database->QueryWithParams(transaction, "select count(id) from stw_trail where filename = ?",
                                  NameParameter(fileName), rides);
        // A ride without a row gives -1, which keeps it apart from a registered ride with no
        // linked marks, whose count is 0.
        if (rides.GetField(0, 0).GetInt() == 0)
            return -1;
        VIBDataHandlerParameter links;
        // LinkJoins ends in its where clause, so a further condition can be appended with "and".
        // The height test adds no parameter, and the same single file name is bound in both cases.
        const std::string sql =
            "select count(o.abscoord)" + LinkJoins + (onlyWithHeight ? " and pt.height is not null" : "");
        database->QueryWithParams(transaction, sql.c_str(), NameParameter(fileName), links);
        guard.Commit();
        return links.GetField(0, 0).GetInt();
    }
    catch (...)
    {
        return -1;
    }
}

std::wstring SetStationObjectHeights(boost::shared_ptr<VIBDatabase> database, const VFileName& file)
{
    const std::wstring name = file.GetName();
    {
        // This block has its own read-only transaction, which is over before the ride file is
        // opened and the writing transaction starts.
        const std::string sql = "select count(id) from stw_trail where filename = ?";
        VIBTransaction transaction;
        database->StartReadOnlyTransaction(transaction);
        VIBTransactionGuard guard(*database, transaction);
        std::int64_t count = 0;
        try
        {
            VIBDataHandlerParameter rides;
            database->QueryWithParams(transaction, sql.c_str(), NameParameter(name), rides);
            count = rides.GetField(0, 0).GetInt();
        }
        catch (...)
        {
            return FailureText(sql, std::current_exception(), false);
        }
        // More than one row is refused as well, because the joins select by file name and would
        // mix the marks of all rows with that name.
        if (count != 1)
            return count == 0 ? L"Запись о файле отсутствует в базе" : L"Запись о файле не уникальна в базе";
        guard.Commit();
    }

    // The ride file is saved at the end with its new reference heights, so it is opened for writing.
    VDataSet ride;
    try
    {
        // An exception from opening is dropped here; the failure is reported through the Load that
        // follows and the ride's last error.
        ride.Open(file.GetFullName(), VFileOpenMode::ReadWrite);
    }
    catch (...)
    {
    }
    if (!ride.Load(PRM_APRINFO))
        return ride.GetLastError();
    VAprinfo& aprinfo = ride.GetAprinfo();
    // This must come before the profile is loaded, since the profile is computed over these known
    // heights.
    if (!aprinfo.LoadStationProfileMarks(*database, name))
        return aprinfo.message;
    if (!ride.Load(PRM_PROFILE))
        return ride.GetLastError();

    const VAbsCoordData& coord = ride.GetAbsCoord();
    const VParameter& profile = ride.GetParameter(PRM_PROFILE);
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);
    // Kept outside the try block and reassigned for each update, so that the failure text names
    // the statement that was running.
    std::string sql = "select o.abscoord, pt.id" + LinkJoins + " and pt.height is null";
    try
    {
        VIBDataHandlerParameter links;
        database->QueryWithParams(transaction, sql.c_str(), NameParameter(name), links);
        // An empty coordinate ends the loop at once; otherwise GetCount() - 1 below would wrap
        // round to a huge unsigned index.
        for (std::size_t i = 0; i < links.GetRowCount() && coord.GetCount() != 0; ++i)
        {
            // The index is held to the last frame: with 100 frames a mark beyond the end of the
            // ride takes frame 99.
            const std::uint64_t index =
                std::min(coord.FindIndex(links.GetField(i, 0).GetDouble(), VClamp::On), coord.GetCount() - 1);
            // The profile may have fewer values than the coordinate; a mark past its end leaves
            // the object without a height.
            if (index >= profile.GetCount())
                continue;
            const float height = profile.GetItem(index);
            // A frame without a profile value gives the object no height: it keeps NULL.
            if (!std::isfinite(height))
            {
                WriteLog(LogLevelWarn, L"Профиль не определен в точке метки " +
                                           std::to_wstring(links.GetField(i, 0).GetDouble()) +
                                           L": высота объекта не задана");
                continue;
            }
            // The classic locale gives a decimal point and no digit grouping, as SQL needs: 12.5
            // and not 12,5, and an id 12345 without a separator.
            std::ostringstream update;
            update.imbue(std::locale::classic());
            update << "update stw_point_to_object set height = " << height
                   << " where id = " << links.GetField(i, 1).GetInt() << ";";
            sql = update.str();
            database->ExecuteSql(transaction, sql.c_str());
        }
        // One commit covers all updates, so a failure at any object leaves none of the new
        // heights.
        guard.Commit();
    }
    catch (...)
    {
        return FailureText(sql, std::current_exception(), true);
    }

    // The marks are read again because the objects updated above now have heights too; the set
    // loaded before the profile lacks them.
    if (!aprinfo.LoadStationProfileMarks(*database, name))
        return aprinfo.message;
    // Marks the reloaded reference heights as changed before the ride is saved.
    ride.MarkChanged(PRM_APRINFO);
    if (!ride.Save(L""))
        return ride.GetLastError();
    return L"";
}
