/*
 * Removes rides, or chosen parts of their data, from the database and reports the outcome as text,
 * empty on success. The single-ride functions hand one statement to DeleteByName, while the
 * functions that take a list hold one transaction over all the files, so a failure at one ride
 * also undoes the rides before it. Partial deletion first turns the chosen kinds into a list of
 * statements and one set of counter resets, then applies both to each ride by its id. Commit comes
 * last on every path; leaving earlier lets the guard roll back.
 */
#include "calclib/dbwriter/RideDeletion.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBTransactionGuard.h"

namespace
{
std::wstring ErrorText(VIBDatabase& database, const std::string& sql)
{
    return StringToWString(sql + "\n\n" + database.GetErrorText());
}

// The row writer serves here only to turn the name into a bound field; no statement is built from
// it, so the table name does not matter to statements on stw_trail. The list has one element,
// matching the single ? of the statements that receive it.
std::vector<VIBField> NameParam(const VFileName& file)
{
    VDbRowWriter key;
    key.Assign("msr_trail");
    key.AddWideString("filename", file.GetName());
    return key.GetValues();
}

// The trim strips blanks around the stored name only, so a stored "a.dat  " matches the bound
// "a.dat"; the bound name is compared as it is.
const char* const kDeleteRide = "delete from msr_trail where trim(filename) = ?;";
const char* const kDeleteStationRide = "delete from stw_trail where trim(filename) = ?;";

struct VKindDeletion
{
    int kind;
    // Statements without a where clause or semicolon: DeleteRideDataPartially appends both. Run as
    // they stand they would empty the whole table, and each table listed needs an msr_trail_id
    // column.
    std::vector<const char*> deletes;
    // Column names in pairs, the count first and its date right after it. The order matters,
    // because the reader sets the first of a pair to 0 and the second to NULL.
    std::vector<const char*> counters;
};

// Maps a data kind code to the tables and msr_trail columns it owns. Built once, on the first
// call. A requested code without an entry is passed over silently, so a new kind must be added
// here to be deletable.
const std::vector<VKindDeletion>& KindDeletions()
{
    static const std::vector<VKindDeletion> table = {
        {0, {"delete from msr_oversteps", "delete from msr_count_oversteps"}, {"otst_count", "otst_date"}},
        {1, {"delete from msr_plan_elem"}, {"crv_count", "crv_date"}},
        {2, {"delete from msr_plan_elem_model"}, {"pasp_count", "pasp_date"}},
        {3, {"delete from msr_sssp_km", "delete from msr_sssp_picket"}, {"stat_count", "stat_date"}},
        {4,
         {"delete from msr_opmark", "delete from msr_nst_km", "delete from msr_spala_marker"},
         {"opmark_count", "opmark_date", "spala_marker_count", "spala_marker_date"}},
        {5, {"delete from msr_zaz", "delete from msr_zaz_magn"}, {"zaz_count", "zaz_date"}},
        {6, {"delete from msr_cutting"}, {"cutting_count", "cutting_date"}},
        {7, {"delete from msr_uklon"}, {"uklon_count", "uklon_date"}},
        {8,
         {"delete from msr_per_kuz", "delete from msr_per_tel"},
         {"per_kuz_count", "per_kuz_date", "per_tel_count", "per_tel_date"}},
        {9, {"delete from msr_profile_elem"}, {"prof_count", "prof_date"}},
        {10, {"delete from msr_jag_plan_profile"}, {"jag_count", "jag_date"}},
        {11, {"delete from msr_pulled_rails"}, {"pulled_count", "pulled_date"}},
        // The rail profile writer's three tables with its counters, so that the data status asks for them again.
        {12,
         {"delete from msr_sections_canting", "delete from msr_ovr_canting", "delete from msr_ppr_stat_picket"},
         {"pr_ngr_count", "pr_ngr_date"}},
        {13, {"delete from msr_way_marker"}, {"marker_count", "marker_date"}},
        {14, {"delete from msr_uskor"}, {}},
        {15, {"delete from msr_jag_uskor"}, {}},
        {16, {"delete from msr_wear_picket"}, {}},
        {17, {"delete from speed_sections"}, {"planspd_count", "planspd_date"}},
        {18, {"delete from msr_railgap"}, {"railgap_count", "railgap_date"}},
        {19, {"delete from msr_impulse_jag", "delete from msr_short_jag"}, {"impulse_count", "impulse_date"}},
        {20,
         {"delete from msr_ballast_prism", "delete from msr_crosstie_box_fill", "delete from msr_equiv_taper"},
         {"ballast_count", "ballast_date"}},
        {21, {"delete from msr_check_sections"}, {"check_count", "check_date"}},
    };
    return table;
}

// One statement with the file name bound, in a transaction of its own.
std::wstring DeleteByName(VIBDatabase& database, const VFileName& file, const std::string& sql)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    // Created right after the start, so every way out before Commit rolls back, including
    // exceptions other than VException, which pass through to the caller.
    VIBTransactionGuard guard(database, transaction);
    try
    {
        database.ExecuteImmediateWithParams(transaction, sql.c_str(), NameParam(file));
    }
    catch (const VException&)
    {
        // The returned text is built before the guard is destroyed, so the error is read before
        // the rollback runs.
        return ErrorText(database, sql);
    }
    // A delete that matches no row is no error in SQL: a ride absent from the database also ends
    // here with an empty text.
    guard.Commit();
    return L"";
}
} // namespace

std::wstring DeleteRideRecord(boost::shared_ptr<VIBDatabase> database, const VFileName& file)
{
    WriteLog(LogLevelDebug, L"Удаление проезда " + file.GetName());
    return DeleteByName(*database, file, kDeleteRide);
}

std::wstring DeleteStationRideRecord(boost::shared_ptr<VIBDatabase> database, const VFileName& file)
{
    WriteLog(LogLevelDebug, L"Удаление станционного проезда " + file.GetName());
    return DeleteByName(*database, file, kDeleteStationRide);
}

std::wstring DeleteStationCurvesOfRide(boost::shared_ptr<VIBDatabase> database, const VFileName& file)
{
    WriteLog(LogLevelDebug, L"Удаление кривых на станции для проезда " + file.GetName());
    // The station ride's own row stays. The subquery is compared with =, so it must give at most
    // one id; with no such ride it gives NULL and nothing is deleted.
    return DeleteByName(*database, file,
                        "delete from stw_plan_elem where stw_trail_id = "
                        "(select id from stw_trail where filename = ?);");
}

std::wstring DeleteRidesFromDatabase(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                     VProgressInterface* progress)
{
    WriteLog(LogLevelDebug, L"Удаление " + CountedText(files.size(), {L"проезда", L"проездов", L"проездов"}));
    ProgressSetRange(progress, 0, static_cast<unsigned>(files.size()));
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::wstring name = files[i].GetName();
        WriteLog(LogLevelDebug, L"Удаление проезда " + name);
        ProgressSetMessage(
            progress, 0, L"Поездка " + std::to_wstring(i + 1) + L" из " + std::to_wstring(files.size()) + L": " + name);
        ProgressUpdate(progress);
        try
        {
            database->ExecuteImmediateWithParams(transaction, kDeleteRide, NameParam(files[i]));
        }
        catch (const VException&)
        {
            // Leaves the loop and the transaction at once: if the third of five files fails, the
            // first two deletions are undone and the last two are not tried.
            return ErrorText(*database, kDeleteRide);
        }
        ProgressStep(progress, 0);
    }
    ProgressSetMessage(progress, 0, L"Подтверждение транзакции");
    guard.Commit();
    return L"";
}

std::wstring DeleteRideDataPartially(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                     const std::set<int>& kinds, VProgressInterface* progress)
{
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);
    // Filled once and reused for each ride, since the resets depend only on the kinds; the ride
    // enters through the where text alone.
    VDbRowWriter row;
    row.Assign("msr_trail");
    ProgressSetRange(progress, 0, static_cast<unsigned>(files.size()));
    ProgressSetMessage(progress, 0, L"Подготовка данных");
    std::vector<std::string> statements;
    for (const VKindDeletion& kind : KindDeletions())
    {
        if (!kinds.contains(kind.kind))
            continue;
        statements.insert(statements.end(), kind.deletes.begin(), kind.deletes.end());
        // Steps through the pairs: kind 8 has four names, so i takes 0 and 2 and resets per_kuz
        // and per_tel.
        for (size_t i = 0; i + 1 < kind.counters.size(); i += 2)
        {
            row.AddInt(kind.counters[i], 0);
            // NULL rather than an old date: IsDateNewer treats an empty database date as older
            // than any file date that is set.
            row.AddExpression(kind.counters[i + 1], "NULL");
        }
    }
    ProgressSetRange(progress, 1, static_cast<unsigned>(statements.size()));
    // Declared outside the try block so that the handler can report the statement that was
    // running.
    std::string sql;
    try
    {
        for (const VFileName& file : files)
        {
            ProgressSetMessage(progress, 0, file.GetName());
            ProgressSetMessage(progress, 1, L"Удаление данных");
            ProgressUpdate(progress);
            const std::int64_t id = FindRideTrailId(database, transaction, file);
            if (id < 0)
            {
                // The lookup ran inside FindRideTrailId, so its text is set here by hand for the
                // handler's report.
                sql = "select id from msr_trail where filename = ?;";
                throw VSimpleException(L"Не удалось найти запись о поездке", file.GetName());
            }
            for (const std::string& statement : statements)
            {
                // The id is an integer read from the database, so it can be joined into the text,
                // as in "delete from msr_uklon where msr_trail_id = 57;".
                sql = statement + " where msr_trail_id = " + std::to_string(id) + ";";
                database->ExecuteImmediate(transaction, sql.c_str());
                ProgressStep(progress, 1);
            }
            ProgressSetMessage(progress, 1, L"Обновление информации о поездке");
            // Kinds 14, 15 and 16 have no counters. When only these are chosen the row is empty,
            // and an update without columns would not be valid SQL.
            if (!row.IsEmpty())
            {
                sql = row.BuildUpdate("id = " + std::to_string(id));
                database->ExecuteSqlWithParams(transaction, sql.c_str(), row.GetValues());
            }
            ProgressStep(progress, 0);
        }
    }
    catch (...)
    {
        // Statements without bound values report their failures as standard errors: both end the deletion.
        const std::wstring text = ErrorText(*database, sql);
        WriteLog(LogLevelError, text);
        return text;
    }
    ProgressSetMessage(progress, 0, L"Подтверждение транзакции");
    guard.Commit();
    ProgressSetMessage(progress, 0, L"Завершение");
    return L"";
}
