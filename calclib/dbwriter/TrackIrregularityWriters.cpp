/*
 * Stores lists of track irregularities as rows of a ride, replacing the rows stored before. The
 * ToDatabase functions load the lists from the ride and hand them to the Records functions, which
 * clear the table, insert row by row and set the counter inside RunTableWriter. Pulled rails and
 * plan and profile irregularities pass through RunCountedTableWriter and drop records for which
 * OnSideway is true; check sections have their own loop and are not filtered. Because the lists
 * are loaded before the table is cleared, a failed load of a list returns its error with no old
 * row touched.
 */
#include "calclib/dbwriter/TrackIrregularityWriters.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VJaggyPlan.h"
#include "calclib/dbwriter/GapsWriter.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// The record lies on an exit to a side track.
bool OnSideway(VDataSet& ride, const VSidewayList& sideways, double coord)
{
    // When either parameter is not loaded the answer is false, so the record is kept: missing side
    // track data never removes rows.
    if (!ride.IsLoaded(PRM_ABS_COORD) || !ride.IsLoaded(PRM_SIDEWAYS))
        return false;
    const VAbsCoordData& abs = ride.GetAbsCoord();
    // With no coordinates there is no last point, and the count minus one below would not be a
    // valid index.
    if (abs.GetCount() == 0)
        return false;
    // The index found is held to the last point: with 1000 points, a result of 1000 becomes 999.
    return sideways.IsOnSideway(std::min(abs.FindIndex(coord, VClamp::On), abs.GetCount() - 1));
}

// Has to run before OnSideway is asked, which needs both the coordinates and the side tracks. No
// result is checked here; whatever stays unloaded simply makes OnSideway answer false.
void LoadSideways(VDataSet& ride)
{
    if (!ride.IsLoaded(PRM_ABS_COORD))
        ride.Load(PRM_ABS_COORD);
    LoadRideSideways(ride);
}

// Runs the step of a table with a counter of the ride: the ride's rows and the counter cleared, insert(frame)
// entering the rows, then the counter set to their number.
std::wstring RunCountedTableWriter(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                   std::int64_t trailId, VProgressInterface* progress, const wchar_t* clearText,
                                   const char* table, const char* countColumn, const char* dateColumn,
                                   const std::function<void(VTableWriterFrame&)>& insert)
{
    // The insert callback returns nothing, so an exception is its only way to keep SetCounter from
    // running. The counter comes after the callback because it has to reflect the rows just
    // entered.
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(clearText, {table}, countColumn, dateColumn);
            insert(frame);
            frame.SetCounter(countColumn, dateColumn, table);
            return L"";
        });
}
} // namespace

// Turns each section given into exactly one row, in list order. The pointers are dereferenced
// without a test, so the list must not hold an empty one.
std::wstring WriteCheckSectionRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                      std::int64_t trailId, VProgressInterface* progress,
                                      const std::vector<boost::shared_ptr<VControlSectionOverstep>>& sections)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы контрольных участков", {"msr_check_sections"}, "check_count", "check_date");
            frame.SetMessage(L"Экспорт отступлений по контрольным участкам");
            frame.SetRange(sections.size());
            VDbRowWriter row;
            for (std::size_t i = 0; i < sections.size(); ++i)
            {
                const VControlSectionOverstep& section = *sections[i];
                row.Assign("msr_check_sections");
                row.AddInt("msr_trail_id", trailId);
                row.AddDouble("start_abs", section.GetStart(), 6);
                row.AddDouble("end_abs", section.GetEnd(), 6);
                row.AddDouble("val", section.GetValue(), 6);
                row.AddDouble("norma", section.GetNorma(), 6);
                // The comparison with the norm is made by the section itself; the column takes 1
                // for within the norm and 0 otherwise.
                row.AddInt("valid", section.IsWithinNorm() ? 1 : 0);
                row.AddInt("enu_oversteps_type_id", section.GetTypeCode());
                row.AddProgramVersionAndDate("prog_version");
                frame.Insert(row);
                // Nothing is skipped in this loop, so the position ends at the range: the last of
                // 8 sections, with i at 7, sets 8.
                frame.SetPosition(i + 1);
            }
            frame.SetCounter("check_count", "check_date", "msr_check_sections");
            return L"";
        });
}

// Loads the coordinates and side tracks it needs by itself, so a caller with its own list has only
// the curve marks to load. The threshold is the same for the whole run and is repeated in each
// row.
std::wstring WritePulledRailRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                    const std::vector<VBasicOverstepPtr>& oversteps, double threshold)
{
    return RunCountedTableWriter(
        database, transaction, trailId, progress, L"Очистка таблицы отжатия рельсов", "msr_pulled_rails",
        "pulled_count", "pulled_date",
        [&](VTableWriterFrame& frame)
        {
            // The results of both loads are left aside and IsLoaded is asked instead: satellite
            // coordinates are optional, and a ride without them still gets its rows, only without
            // the position columns.
            ride.Load(PRM_GPS_LATITUDE);
            ride.Load(PRM_GPS_LONGITUDE);
            const bool gps = ride.IsLoaded(PRM_GPS_LATITUDE) && ride.IsLoaded(PRM_GPS_LONGITUDE);
            // The side tracks are loaded before the reference to their list is taken, so the loop
            // works on the loaded list.
            LoadSideways(ride);
            const VSidewayList& sideways = ride.GetSidewayList();
            frame.SetRange(oversteps.size());
            frame.SetMessage(L"Импорт отжатий");
            VDbRowWriter row;
            std::uint64_t position = 0;
            for (const VBasicOverstepPtr& overstep : oversteps)
            {
                const VBasicOverstep& o = *overstep;
                // A skipped record does not advance the position, which counts inserted rows: of 5
                // oversteps with 2 on a side track, the position ends at 3.
                if (OnSideway(ride, sideways, o.GetCoord()))
                    continue;
                row.Assign("msr_pulled_rails");
                row.AddInt("msr_trail_id", trailId);
                row.AddInt("enu_width_type_id", 1);
                row.AddDouble("start_abs", o.GetStart(), 6);
                row.AddDouble("end_abs", o.GetEnd(), 6);
                row.AddDouble("abscoord", o.GetCoord(), 6);
                row.AddDouble("val", o.GetValue(), 6);
                row.AddDouble("len", o.GetLength(), 6);
                row.AddDouble("porog", threshold, 6);
                row.AddDouble("speed1", o.GetSpeeds().GetMaxSpeed().GetValue(), 6);
                // The second speed is read only after HasSpeed(1) confirms it; a record with a
                // single speed gets -1 in speed2.
                row.AddDouble("speed2", o.GetSpeeds().HasSpeed(1) ? o.GetSpeeds().GetSpeed(1).GetValue() : -1, 6);
                if (gps)
                {
                    // The point is looked up at the coordinate of the overstep, not at its start
                    // or end. Each part has its own flag, so a point without altitude still gives
                    // latitude and longitude, and the missing column is left out of the insert.
                    const VGpsRecord point = ride.GetGpsAtCoord(o.GetCoord());
                    if (point.hasLatitude)
                        row.AddDoubleOrNull("latitude", point.latitude, 6);
                    if (point.hasLongitude)
                        row.AddDoubleOrNull("longitude", point.longitude, 6);
                    if (point.hasAltitude)
                        row.AddDoubleOrNull("altitude", point.altitude, 6);
                }
                frame.Insert(row);
                frame.SetPosition(++position);
            }
        });
}

// Takes one of three ways: no curve marks clears the table and ends with success, a failed load of
// the overstep list ends with its error, and otherwise the list goes to WritePulledRailRecords.
std::wstring WritePulledRailsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress)
{
    if (!ride->Load(PRM_CURVE_MARKS))
    {
        // Without curve marks there are no pulled rails: the table stays empty and the counters reset.
        WriteLog(LogLevelWarn, ride->GetLastError());
        return RunTableWriter(
            [&]() -> std::wstring
            {
                // The frame is a temporary that lives for this one statement. No SetCounter
                // follows, so the counter and its date stay as Clear leaves them.
                VTableWriterFrame(database, transaction, trailId, progress)
                    .Clear(L"Очистка таблицы отжатия рельсов", {"msr_pulled_rails"}, "pulled_count", "pulled_date");
                return L"";
            });
    }
    // Both gauge blocks are needed to compute the list. If one is absent the load is skipped
    // without an error, and the list is passed on as the ride holds it.
    if (ride->HasBlock(PRM_WIDTH_FRONT) && ride->HasBlock(PRM_WIDTH_BACK))
    {
        ProgressSetMessage(progress, 0, L"Загрузка отжатий рельс");
        // Unlike missing curve marks, this failure stops the step: the return comes before any
        // clearing, so the old rows remain.
        if (!ride->Load(PRM_DIFF_WIDTH_OVERSTEP))
        {
            WriteLog(LogLevelError, ride->GetLastError());
            return ride->GetLastError();
        }
    }
    return WritePulledRailRecords(database, transaction, *ride, trailId, progress,
                                  OverstepVector(ride->GetOversteps().Get(PRM_DIFF_WIDTH_OVERSTEP)),
                                  VCalcOptions::Instance().GetMaxDiffWidth());
}

// Runs both lists through one loop body, so profile and plan rows have the same columns and differ
// in type_elem only.
std::wstring WritePlanProfileJagRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                        const std::vector<VJaggyRecord>& profile, const std::vector<VJaggyRecord>& plan)
{
    return RunCountedTableWriter(database, transaction, trailId, progress, L"Очистка таблицы разметки профиля",
                                 "msr_jag_plan_profile", "jag_count", "jag_date",
                                 [&](VTableWriterFrame& frame)
                                 {
                                     LoadSideways(ride);
                                     const VSidewayList& sideways = ride.GetSidewayList();
                                     frame.SetRange(profile.size() + plan.size());
                                     // Declared outside the loop over the lists so that it runs on
                                     // through both: with 4 profile and 6 plan records and none
                                     // skipped, the profile takes 1 to 4 and the plan 5 to 10 of a
                                     // range of 10.
                                     std::uint64_t position = 0;
                                     VDbRowWriter row;
                                     // The tuples hold pointers to the lists, so no records are
                                     // copied. Both must have the same element types, since they
                                     // form one initializer list.
                                     for (const auto& [records, kind, text] :
                                          {std::tuple{&profile, L"профиль", L"Загрузка неровностей на профиле"},
                                           std::tuple{&plan, L"план", L"Импорт неровностей в плане"}})
                                     {
                                         frame.SetMessage(text);
                                         for (const VJaggyRecord& record : *records)
                                         {
                                             // Each record must carry an overstep; the pointer is
                                             // used without a test.
                                             const VBasicOverstep& o = *record.overstep;
                                             if (OnSideway(ride, sideways, o.GetCoord()))
                                                 continue;
                                             row.Assign("msr_jag_plan_profile");
                                             row.AddInt("msr_trail_id", trailId);
                                             row.AddDouble("jag", o.GetValue(), 6);
                                             row.AddDouble("otvod", record.ramp, 6);
                                             row.AddWideString("type_elem", kind);
                                             row.AddWideString("description", o.GetDescription());
                                             row.AddDouble("abscoord", o.GetCoord(), 6);
                                             row.AddDouble("len", o.GetLength(), 6);
                                             row.AddDouble("start_abs", o.GetStart(), 6);
                                             row.AddProgramVersionAndDate("prog_version");
                                             frame.Insert(row);
                                             frame.SetPosition(++position);
                                         }
                                     }
                                 });
}

// Collects both lists before writing anything. A list whose block is absent from the file stays
// empty, which is no failure; a load that fails puts its text in failure and prevents the write.
std::wstring WritePlanProfileJagsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                            std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                            VProgressInterface* progress)
{
    std::vector<VJaggyRecord> profile;
    std::wstring failure;
    if (ride->HasBlock(PRM_PROF_MARKS))
    {
        ProgressSetMessage(progress, 0, L"Загрузка неровностей на профиле");
        if (ride->Load(PRM_JAGGY_PROFILE_OVERSTEP))
            for (const VBasicOverstepPtr& overstep : ride->GetProfileOverstepList(PRM_JAGGY_PROFILE_OVERSTEP).oversteps)
            {
                // The ramp exists only in the derived type, so it is fetched by a cast. An
                // overstep of another type is still stored, with a ramp of 0.
                const auto* jaggy = dynamic_cast<const VJaggyProfileOverstep*>(overstep.get());
                profile.push_back({overstep, jaggy != nullptr ? jaggy->maxSlope : 0});
            }
        else
            failure = ride->GetLastError();
    }
    std::vector<VJaggyRecord> plan;
    // Not tried once the profile has failed, so the text returned is that of the first failure.
    if (failure.empty() && ride->HasBlock(PRM_CURVE_MARKS))
    {
        ProgressSetMessage(progress, 0, L"Загрузка неровностей в плане");
        if (ride->Load(PRM_JAGGY_PLAN_OVERSTEP))
            for (const VBasicOverstepPtr& overstep : ride->GetOversteps().Get(PRM_JAGGY_PLAN_OVERSTEP).oversteps)
            {
                const auto* jaggy = dynamic_cast<const VJaggyPlanOverstep*>(overstep.get());
                plan.push_back({overstep, jaggy != nullptr ? jaggy->GetRamp() : 0});
            }
        else
            failure = ride->GetLastError();
    }
    if (!failure.empty())
        return LoadFailureResult(failure);
    // Called even when both lists are empty, because this call is what clears the rows of an
    // earlier run.
    return WritePlanProfileJagRecords(database, transaction, *ride, trailId, progress, profile, plan);
}
