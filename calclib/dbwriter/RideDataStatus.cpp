/*
 * Decides which kinds of results of a ride have to be written to the database again, by comparing
 * the times of the file's blocks with the dates stored for the ride. An unregistered ride needs
 * all kinds. Otherwise GetDataKindsToUpdate reads the dates in a read-only transaction, fills in
 * missing ones from the result tables, and stores these repairs through WriteRepair in a second
 * transaction. The filled-in dates also enter the comparison that follows. A kind is chosen when
 * the blocks it needs are present and one of its blocks is newer than the stored date.
 */
#include "calclib/dbwriter/RideDataStatus.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>

namespace
{
// A msr_trail date column, the table whose latest date_comp fills it when it is empty, and its counter with the
// sub-select that counts the rows (both end with the trail id).
struct VCounterRepair
{
    // Also serves as the key under which the date is kept in the map of database dates.
    const char* dateColumn;
    // Incomplete SQL: the trail id is appended directly, so the text has to end with the open
    // comparison.
    const char* latestDate;
    const char* countColumn;
    const char* count;
};

// The order is binding: entry i is read from field i + 2 of the msr_trail query below. A new entry
// needs its column at the same place in that query, and the fixed field numbers behind the block,
// 18 and 19, move with it. The curve counts join the plan elements because the trail id is found
// there.
const VCounterRepair kRepairs[] = {
    {"otst_date", "select max(date_comp) from msr_oversteps where msr_trail_id=", "otst_count",
     "select count(id) from msr_oversteps where msr_trail_id="},
    {"crv_date", "select max(date_comp) from msr_plan_elem where msr_trail_id = ", "crv_count",
     "select count(msr_curve.id) from msr_curve inner join msr_plan_elem "
     "on msr_curve.msr_plan_elem_id=msr_plan_elem.id where msr_plan_elem.msr_trail_id="},
    {"pasp_date", "select max(date_comp) from msr_plan_elem_model where msr_trail_id = ", "pasp_count",
     "select count(msr_curve_model.id) from msr_curve_model inner join msr_plan_elem_model "
     "on msr_curve_model.msr_plan_elem_model_id=msr_plan_elem_model.id where msr_plan_elem_model.msr_trail_id="},
    {"stat_date", "select max(date_comp) from msr_sssp_km where msr_trail_id = ", "stat_count",
     "select count(id) from msr_sssp_km where msr_trail_id="},
    {"zaz_date", "select max(date_comp) from msr_zaz where msr_trail_id=", "zaz_count",
     "select count(id) from msr_zaz where msr_trail_id="},
    {"prof_date", "select max(date_comp) from msr_profile_elem where msr_trail_id=", "prof_count",
     "select count(id) from msr_profile_elem where msr_trail_id="},
    {"planspd_date", "select max(date_comp) from speed_sections where msr_trail_id=", "planspd_count",
     "select count(id) from speed_sections where msr_trail_id="},
    {"jag_date", "select max(date_comp) from msr_jag_plan_profile where msr_trail_id = ", "jag_count",
     "select count(id) from msr_jag_plan_profile where msr_trail_id="},
    {"opmark_date", "select max(date_comp) from msr_opmark where msr_trail_id = ", "opmark_count",
     "select count(id) from msr_opmark where msr_trail_id="},
    {"spala_marker_date", "select max(date_comp) from msr_spala_marker where msr_trail_id = ", "spala_marker_count",
     "select count(id) from msr_spala_marker where msr_trail_id="},
    {"per_kuz_date", "select max(date_comp) from msr_per_kuz where msr_trail_id = ", "per_kuz_count",
     "select count(id) from msr_per_kuz where msr_trail_id="},
    {"per_tel_date", "select max(date_comp) from msr_per_tel where msr_trail_id = ", "per_tel_count",
     "select count(id) from msr_per_tel where msr_trail_id="},
    {"uklon_date", "select max(date_comp) from msr_uklon where msr_trail_id = ", "uklon_count",
     "select count(id) from msr_uklon where msr_trail_id="},
    {"pulled_date", "select max(date_comp) from msr_pulled_rails where msr_trail_id = ", "pulled_count",
     "select count(id) from msr_pulled_rails where msr_trail_id="},
    {"pr_ngr_date", "select max(date_comp) from msr_ovr_canting where msr_trail_id = ", "pr_ngr_count",
     "select count(id) from msr_ovr_canting where msr_trail_id="},
    {"marker_date", "select max(date_comp) from msr_way_marker where msr_trail_id = ", "marker_count",
     "select count(id) from msr_way_marker where msr_trail_id="},
};

// The blocks whose times are read from the file. A code that is tested further down but not listed
// here would have no date in the map and would be treated as an absent block.
const std::int32_t kFileCodes[] = {
    PRM_ABS_COORD,
    PRM_CORRUPT_BLOCK,
    PRM_HAND_CORRUPT_BLOCK,
    PRM_OVRS3,
    PRM_CURVE_MARKS,
    PRM_CURV,
    PRM_LEVEL,
    PRM_KURS,
    PRM_WIDTH,
    PRM_PPR_WIDTH,
    PRM_WIDTH_FRONT,
    PRM_WIDTH_BACK,
    PRM_WEAR_LEFT,
    PRM_WEAR_RIGHT,
    PRM_PPR_IZN_LEFT,
    PRM_PPR_IZN_RIGHT,
    PRM_PIT_LEFT,
    PRM_PIT_RIGHT,
    PRM_RICH_LEFT,
    PRM_RICH_RIGHT,
    PRM_MODEL_CURVES,
    PRM_OP_MARKS,
    PRM_RFID,
    PRM_ZAZOR_LEFT,
    PRM_ZAZOR_RIGHT,
    PRM_MAG_ZAZOR,
    PRM_TEMP_LEFT,
    PRM_TEMP_RIGHT,
    PRM_PROF_MARKS,
    PRM_GRADIENT,
    PRM_DIST_SHORT,
    PRM_DIST_LONG,
    PRM_PPR_POD_LEFT,
    PRM_PPR_POD_RIGHT,
    PRM_PPR_NAK_LEFT,
    PRM_PPR_NAK_RIGHT,
    PRM_PPR_IZN_INT_LEFT,
    PRM_PPR_IZN_INT_RIGHT,
    PRM_PPR_IZN_EXT_LEFT,
    PRM_PPR_IZN_EXT_RIGHT,
    PRM_PPR_IZN_VERT_LEFT,
    PRM_PPR_IZN_VERT_RIGHT,
    PRM_USK_VERT,
    PRM_USK_HOR,
    PRM_SPEED,
    PRM_RAIL_LEN_LEFT,
    PRM_RAIL_LEN_RIGHT,
    PRM_COMPLEX_JOINTS,
    PRM_JOINT_DEFECTS,
    PRM_NER_SHORT_LEFT,
    PRM_NER_SHORT_RIGHT,
    PRM_NER_MID_LEFT,
    PRM_NER_MID_RIGHT,
    PRM_NER_LONG_LEFT,
    PRM_NER_LONG_RIGHT,
    PRM_SHNL02,
    PRM_SHNR02,
    PRM_SHNL07,
    PRM_SHNR07,
    PRM_SHNL15,
    PRM_SHNR15,
    PRM_BALLAST_ARM_LEFT,
    PRM_BALLAST_ARM_RIGHT,
    PRM_SLEEPER_BOX_DEPTH_LEFT,
    PRM_SLEEPER_BOX_DEPTH_RIGHT,
    PRM_EQUIVALENT_CONICITY,
};

// A NULL column becomes a default date, which the callers recognise with IsNull as not there.
VDateTime FieldDate(const VIBField& field)
{
    return field.IsNull() ? VDateTime() : VDateTime::FromTm(field.ToDateTime());
}

// The queries ask for a maximum, and SQL returns one row holding NULL when the table has no rows
// for the ride. That case is resolved by FieldDate; the row count covers a result without any row.
VDateTime LatestDate(VIBDatabase& database, VIBTransaction& transaction, const std::string& sql)
{
    VIBDataHandlerParameter result;
    database.ExecuteQuery(transaction, sql.c_str(), result);
    return result.GetRowCount() == 0 ? VDateTime() : FieldDate(result.GetField(0, 0));
}
// Writes the repaired dates and counters of the ride's msr_trail row (its id) in a transaction of its own, only while
// the dates repaired are still missing (missing: " and <date> is null" for each): a writing of the ride committed
// since the look read the row is newer than the repair and stays. A refused update is logged.
void WriteRepair(VIBDatabase& database, const VDbRowWriter& repair, const std::string& id, const std::string& missing,
                 const VFileName& file)
{
    WriteLog(LogLevelInfo, file.GetName() + L": Обновление счетчиков");
    VIBTransaction writing;
    database.StartTransaction(writing);
    VIBTransactionGuard guard(database, writing);
    try
    {
        // The condition becomes, for trail 17 with two dates missing, "id=17 and otst_date is null
        // and crv_date is null". If another writer has filled one of them in the meantime, no row
        // matches and the whole repair is dropped, including the other date.
        database.ExecuteSqlWithParams(writing, repair.BuildUpdate("id=" + id + missing).c_str(), repair.GetValues());
    }
    catch (const VException& error)
    {
        // Logged and not passed on: the choice of kinds works with the dates in memory and does
        // not need the stored repair.
        WriteLog(LogLevelError, error.GetFullText());
    }
    guard.Commit();
}
} // namespace

bool CheckRideRegistered(boost::shared_ptr<VIBDatabase> database, const VFileName& file)
{
    WriteLog(LogLevelDebug, L"Проверка занесенности в базу проезда " + file.GetName());
    VIBTransaction transaction;
    VIBTransactionGuard guard(*database, transaction);
    try
    {
        database->StartReadOnlyTransaction(transaction);
        VDbRowWriter key;
        key.Assign("msr_trail");
        key.AddWideString("filename", file.GetName());
        VIBDataHandlerParameter found;
        // The file name is bound as a parameter taken from the row writer, so its characters
        // cannot change the statement.
        database->QueryWithParams(transaction, "select filename from msr_trail where filename = ?;", key.GetValues(),
                                  found);
        guard.Commit();
        // The result was fetched into its own handler, so it can be read after the commit.
        return found.GetRowCount() > 0;
    }
    catch (...)
    {
        // Any failure counts as not registered. For GetDataKindsToUpdate this means that a failing
        // query here leads to all kinds being requested.
        return false;
    }
}

bool IsDateNewer(const VDateTime& fileDate, const VDateTime& databaseDate)
{
    // The order of the tests matters: a block missing from the file is never newer, even when the
    // database has no date either.
    if (fileDate.IsNull())
        return false;
    // A missing database date makes any existing block newer. Equal times do not count as newer,
    // so a ride written with the block's own time is left alone.
    return databaseDate.IsNull() || databaseDate.CompareLess(fileDate);
}

std::set<int> AllDataKinds()
{
    std::set<int> kinds;
    // The kinds are the numbers 0 to 21, 22 in total. The numbers inserted below come from this
    // range, so a new kind must be added in both places.
    for (int kind = 0; kind <= 21; ++kind)
        kinds.insert(kind);
    return kinds;
}

std::set<int> GetDataKindsToUpdate(boost::shared_ptr<VIBDatabase> database, const VFileName& file)
{
    // Decided before the file is opened, so for an unregistered ride all kinds are returned even
    // if the file cannot be read.
    if (!CheckRideRegistered(database, file))
        return AllDataKinds();
    auto ride = std::make_shared<VDataSet>();
    try
    {
        ride->Open(file.GetFullName(), VFileOpenMode::Read);
    }
    catch (...)
    {
    }
    // The exception of a failed opening is swallowed above, and this test alone decides. An
    // unreadable file gives an empty set, meaning nothing to update.
    if (!ride->IsOpen())
        return {};

    // The look only reads; a repair of the ride's row is written apart, in a short transaction of its own.
    VIBTransaction transaction;
    database->StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);

    // The date given to steps whose tables hold no rows for the ride; it is taken from the open
    // file before the database dates are looked at.
    const VDateTime repairDate = CounterRepairDate(*ride);
    std::map<std::int32_t, VDateTime> fileDates;
    for (const std::int32_t code : kFileCodes)
        fileDates[code] = ride->GetBlockTime(code);
    // The option selects which pair of wear blocks counts. Their times are filed under the two
    // extra keys -1 and -2, so the rules below can name the wear without asking for the option
    // again. No PRM code may have these values.
    const bool standardWear = VDetectOptions::Instance().GetVar(L"WEAR_SOURCE").ValueIs(L"стандарт");
    fileDates[-1] = fileDates[standardWear ? PRM_WEAR_LEFT : PRM_PPR_IZN_LEFT];
    fileDates[-2] = fileDates[standardWear ? PRM_WEAR_RIGHT : PRM_PPR_IZN_RIGHT];
    constexpr std::int32_t LEFT_WEAR = -1;
    constexpr std::int32_t RIGHT_WEAR = -2;

    VDbRowWriter key;
    key.Assign("msr_trail");
    key.AddWideString("filename", file.GetName());
    VIBDataHandlerParameter trail;
    // The fields are read by position: 0 is the id, 1 the date of the whole ride, 2 to 17 the
    // repairable dates, 18 the statistics count and 19 to 23 the dates without a repair.
    database->QueryWithParams(transaction,
                              "select id, date_comp, otst_date, crv_date, pasp_date, stat_date, zaz_date, prof_date, "
                              "planspd_date, jag_date, opmark_date, spala_marker_date, per_kuz_date, per_tel_date, "
                              "uklon_date, pulled_date, pr_ngr_date, marker_date, stat_count, "
                              "cutting_date, railgap_date, impulse_date, ballast_date, check_date "
                              "from msr_trail where filename = ?",
                              key.GetValues(), trail);
    // The registration was checked in an earlier transaction, so the row may have gone since; then
    // there is nothing to compare with.
    if (trail.GetRowCount() == 0)
        return {};
    const std::int64_t trailId = trail.GetField(0, 0).GetInt();
    const std::string id = std::to_string(trailId);
    const VDateTime computed = FieldDate(trail.GetField(0, 1));
    // The database dates by column, in the order of the repair table.
    std::map<std::string, VDateTime> dates;
    // For example i = 3 is stat_date and reads field 5.
    for (std::size_t i = 0; i < std::size(kRepairs); ++i)
        dates[kRepairs[i].dateColumn] = FieldDate(trail.GetField(0, i + 2));
    // A NULL count is taken as zero. Zero makes the statistics due again whatever their date,
    // provided their blocks are present.
    const std::int64_t statCount = trail.GetField(0, 18).IsNull() ? 0 : trail.GetField(0, 18).GetInt();
    // The steps without a repair: a date that is not there means the step never ran for the ride.
    const char* const writtenColumns[] = {"cutting_date", "railgap_date", "impulse_date", "ballast_date", "check_date"};
    // The last column, i = 4, reads field 23.
    for (std::size_t i = 0; i < std::size(writtenColumns); ++i)
        dates[writtenColumns[i]] = FieldDate(trail.GetField(0, 19 + i));

    VDbRowWriter repair;
    repair.Assign("msr_trail");
    std::string missing;
    for (const VCounterRepair& row : kRepairs)
    {
        // A reference into the map: the date assigned below is the one the comparisons later use,
        // so a repaired column no longer counts as missing.
        VDateTime& date = dates[row.dateColumn];
        if (!date.IsNull())
            continue;
        // Added in both cases below, so the update is tied to all the columns it is going to fill.
        missing += std::string(" and ") + row.dateColumn + " is null";
        const VDateTime latest = LatestDate(*database, transaction, row.latestDate + id + ";");
        if (!latest.IsNull())
        {
            // The table has rows, so the step did run. Its latest row date is taken over, and the
            // count is left to the sub-select, which the server evaluates at the time of the
            // update.
            date = latest;
            repair.AddDate(row.dateColumn, latest);
            repair.AddExpression(row.countColumn, row.count + id);
        }
        else
        {
            // No rows were found, so the step is noted as done with zero results at the repair
            // date. It is then due again only if one of its blocks is newer than that date.
            date = repairDate;
            repair.AddDate(row.dateColumn, repairDate);
            repair.AddInt(row.countColumn, 0);
        }
    }
    // The dates of the accelerations and wear pickets are not among the columns read from
    // msr_trail, so they come straight from the result tables. Without rows the date is null, and
    // any block present is newer.
    const VDateTime accelerations =
        LatestDate(*database, transaction, "select max(date_comp) from msr_uskor where msr_trail_id = " + id);
    const VDateTime jagAccelerations =
        LatestDate(*database, transaction, "select max(date_comp) from msr_jag_uskor where msr_trail_id = " + id);
    const VDateTime wearPickets =
        LatestDate(*database, transaction, "select max(date_comp) from msr_wear_picket where msr_trail_id = " + id);

    // The last query is done. The reading transaction ends before the repair starts its own, so
    // the two are not open together.
    guard.Commit();
    // Empty when all the repairable dates were there; then no second transaction is started.
    if (!repair.IsEmpty())
        WriteRepair(*database, repair, id, missing, file);

    // True when all the listed blocks are in the file. It states what a kind cannot do without.
    const auto present = [&](std::initializer_list<std::int32_t> codes)
    { return std::all_of(codes.begin(), codes.end(), [&](std::int32_t code) { return !fileDates[code].IsNull(); }); };
    const auto anyPresent = [&](std::initializer_list<std::int32_t> codes)
    { return std::any_of(codes.begin(), codes.end(), [&](std::int32_t code) { return !fileDates[code].IsNull(); }); };
    // One newer block is enough, and absent blocks are ignored because IsDateNewer refuses a null
    // file date. A list may therefore name optional blocks next to the required ones.
    const auto newer = [&](std::initializer_list<std::int32_t> codes, const VDateTime& databaseDate)
    {
        return std::any_of(codes.begin(), codes.end(),
                           [&](std::int32_t code) { return IsDateNewer(fileDates[code], databaseDate); });
    };

    // Without the coordinate there is nothing to write; a ride without the fault block of the decoding is checked
    // by its other blocks.
    if (!present({PRM_ABS_COORD}))
        return {};
    // A change of the coordinate or of either fault block affects the whole ride, so the finer
    // rules are skipped. The same happens when the ride has no date of its own, as the coordinate
    // is known to be present here.
    if (newer({PRM_ABS_COORD, PRM_HAND_CORRUPT_BLOCK, PRM_CORRUPT_BLOCK}, computed))
        return AllDataKinds();
    std::set<int> kinds;
    // Needs no separate test for presence: a missing block has a null date and cannot be newer.
    if (newer({PRM_OVRS3}, dates["otst_date"]))
        kinds.insert(0);
    // Four blocks are required for the curves. The widths and the wear may be missing, but when
    // present and newer they make the curves due as well.
    if (present({PRM_CURVE_MARKS, PRM_CURV, PRM_LEVEL, PRM_KURS}) &&
        newer({PRM_CURVE_MARKS, PRM_CURV, PRM_LEVEL, PRM_KURS, PRM_WIDTH, PRM_PPR_WIDTH, PRM_WIDTH_FRONT,
               PRM_WIDTH_BACK, LEFT_WEAR, RIGHT_WEAR},
              dates["crv_date"]))
        kinds.insert(1);
    if (present({PRM_MODEL_CURVES, PRM_LEVEL}) && newer({PRM_MODEL_CURVES, PRM_LEVEL, PRM_KURS}, dates["pasp_date"]))
        kinds.insert(2);
    // The statistics read the fault block of the decoding: without it they cannot be computed.
    if (present(
            {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL, PRM_WIDTH, PRM_CORRUPT_BLOCK}) &&
        (newer({PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_CURVE_MARKS, PRM_LEVEL, PRM_WIDTH},
               dates["stat_date"]) ||
         statCount == 0))
        kinds.insert(3);
    // One gap block is sufficient. The temperatures can make the kind due but cannot replace a gap
    // block: newer temperatures without any gap block insert nothing.
    if (anyPresent({PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_MAG_ZAZOR}) &&
        newer({PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_MAG_ZAZOR, PRM_TEMP_LEFT, PRM_TEMP_RIGHT}, dates["zaz_date"]))
        kinds.insert(5);
    if (present({PRM_PROF_MARKS, PRM_GRADIENT}) && newer({PRM_PROF_MARKS, PRM_GRADIENT}, dates["prof_date"]))
        kinds.insert(9);
    // Two dates are checked over the same blocks, and either one being out of date inserts both
    // kinds. If jag_date is current but msr_jag_uskor has no rows, 10 and 15 are both due.
    if (present({PRM_CURVE_MARKS, PRM_PROF_MARKS, PRM_KURS, PRM_GRADIENT}) &&
        (newer({PRM_CURVE_MARKS, PRM_PROF_MARKS, PRM_KURS, PRM_GRADIENT}, dates["jag_date"]) ||
         newer({PRM_CURVE_MARKS, PRM_PROF_MARKS, PRM_KURS, PRM_GRADIENT}, jagAccelerations)))
    {
        kinds.insert(10);
        kinds.insert(15);
    }
    // One kind covers two tables with separate dates. Each block is compared with its own date,
    // and one being newer is enough.
    if (newer({PRM_OP_MARKS}, dates["opmark_date"]) || newer({PRM_RFID}, dates["spala_marker_date"]))
        kinds.insert(4);
    if (newer({PRM_OP_MARKS, PRM_RFID, PRM_CURVE_MARKS}, dates["marker_date"]))
        kinds.insert(13);
    // The short distances go with per_tel_date and the long ones with per_kuz_date; the pairing
    // must not be swapped.
    if (newer({PRM_DIST_SHORT}, dates["per_tel_date"]) || newer({PRM_DIST_LONG}, dates["per_kuz_date"]))
        kinds.insert(8);
    if (newer({PRM_GRADIENT}, dates["uklon_date"]))
        kinds.insert(7);
    // The main width is required together with at least one of the front and back widths, so a
    // newer main width alone does not make the kind due.
    if (present({PRM_WIDTH}) && anyPresent({PRM_WIDTH_FRONT, PRM_WIDTH_BACK}) &&
        newer({PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_WIDTH}, dates["pulled_date"]))
        kinds.insert(11);
    if (present({PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT}) &&
        newer({PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT}, dates["pr_ngr_date"]))
        kinds.insert(12);
    // All three blocks are required, and the date is that of the latest acceleration row, not one
    // from the ride's row.
    if (present({PRM_USK_HOR, PRM_USK_VERT, PRM_SPEED}) && newer({PRM_USK_HOR, PRM_USK_VERT, PRM_SPEED}, accelerations))
        kinds.insert(14);
    // The first two keys stand for the wear blocks chosen by the option; the six detailed wear
    // blocks are required in either case. The curve marks are absent from the requirement, but
    // newer ones make the kind due.
    if (present({LEFT_WEAR, RIGHT_WEAR, PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT, PRM_PPR_IZN_EXT_LEFT,
                 PRM_PPR_IZN_EXT_RIGHT, PRM_PPR_IZN_VERT_LEFT, PRM_PPR_IZN_VERT_RIGHT}) &&
        newer({PRM_CURVE_MARKS, LEFT_WEAR, RIGHT_WEAR, PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT,
               PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT, PRM_PPR_IZN_VERT_LEFT, PRM_PPR_IZN_VERT_RIGHT},
              wearPickets))
        kinds.insert(16);
    // The kinds below: when one of their blocks is there and newer than their last writing.
    const auto changed = [&](std::initializer_list<std::int32_t> codes, const VDateTime& databaseDate)
    { return anyPresent(codes) && newer(codes, databaseDate); };
    // cutting_date is not repaired above. While it is null, the presence of any one of these
    // blocks is enough to make the kind due.
    if (changed({PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_RAIL_LEN_LEFT, PRM_RAIL_LEN_RIGHT, PRM_TEMP_LEFT, PRM_TEMP_RIGHT},
                dates["cutting_date"]))
        kinds.insert(6);
    // The curve marks are required; the other blocks count just through their times. The date was
    // repaired above, so it may be the repair date when speed_sections has no rows.
    if (present({PRM_CURVE_MARKS}) && newer({PRM_CURVE_MARKS, PRM_KURS, PRM_GRADIENT, PRM_WIDTH, PRM_LEVEL,
                                             PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT},
                                            dates["planspd_date"]))
        kinds.insert(17);
    if (changed({PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_MAG_ZAZOR, PRM_COMPLEX_JOINTS, PRM_JOINT_DEFECTS},
                dates["railgap_date"]))
        kinds.insert(18);
    if (changed({PRM_NER_SHORT_LEFT, PRM_NER_SHORT_RIGHT, PRM_NER_MID_LEFT, PRM_NER_MID_RIGHT, PRM_NER_LONG_LEFT,
                 PRM_NER_LONG_RIGHT, PRM_SHNL02, PRM_SHNR02, PRM_SHNL07, PRM_SHNR07, PRM_SHNL15, PRM_SHNR15},
                dates["impulse_date"]))
        kinds.insert(19);
    if (changed({PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT, PRM_SLEEPER_BOX_DEPTH_LEFT, PRM_SLEEPER_BOX_DEPTH_RIGHT,
                 PRM_EQUIVALENT_CONICITY},
                dates["ballast_date"]))
        kinds.insert(20);
    // The widest list: the check sections compare many quantities, so a newer block of any of them
    // makes the kind due, and none is required by itself.
    if (changed({PRM_WIDTH, PRM_PPR_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_LEVEL, PRM_PPR_POD_LEFT,
                 PRM_PPR_POD_RIGHT, PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT, PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT,
                 PRM_WEAR_LEFT, PRM_WEAR_RIGHT, PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT},
                dates["check_date"]))
        kinds.insert(21);
    // The set is ordered by number, whatever the order of the insertions above. An empty set means
    // that the ride is up to date.
    return kinds;
}
