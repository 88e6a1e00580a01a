/*
 * Stores two kinds of acceleration records of a ride: the maximum body accelerations in msr_uskor
 * and the accelerations caused by irregularities in msr_jag_uskor. Both steps go through
 * RunAccelerationWriter, which clears the table before it calls the step's lambda; the lambda
 * loads the parameters it needs from the data set and hands the results to an Insert function. The
 * Insert functions work on a frame that is already set up, leave out records on a side track exit
 * and stop with OperationCanceledMarker when the user cancels. An empty result means success, even
 * when there was nothing to store.
 */
#include "calclib/dbwriter/BodyAccelerationWriters.h"

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/signal/VBodyAcceleration.h"

namespace
{
// Combines the overstep with two values measured afresh on its irregularity channel: the largest
// absolute value and the steepest slope between the frames of its start and end. The caller must
// pass the channel that belongs to the overstep, plan for horizontal and profile for vertical.
void MakeJaggyRow(VDbRowWriter& row, std::int64_t trailId, VDataSet& ride, const VBasicOverstep& overstep,
                  const VParameter& jaggy, const wchar_t* kind)
{
    const VAbsCoordData& coords = ride.GetAbsCoord();
    // The channel is indexed by frame, so the overstep's coordinates are first turned into frame
    // numbers, with clamping on for ends that lie outside the ride.
    const std::uint64_t start = coords.FindIndex(overstep.GetStart(), VClamp::On);
    const std::uint64_t end = coords.FindIndex(overstep.GetEnd(), VClamp::On);
    // Two speeds are in play: the slope base is chosen by the overstep's own highest speed, while
    // speed_max is the highest speed that the ride's aprinfo gives at the overstep's coordinate.
    const double base = JAGGY_OTVOD_BASE().GetNorm(overstep.GetSpeeds().GetMaxSpeed());
    const VSpeed speed = ride.GetAprinfo().GetSpeeds(overstep.GetCoord()).GetMaxSpeed();
    row.Assign("msr_jag_uskor");
    row.AddInt("msr_trail_id", trailId);
    row.AddDouble("abscoord", overstep.GetCoord(), 6);
    row.AddDouble("len", overstep.GetLength(), 6);
    row.AddDouble("val", overstep.GetValue(), 6);
    row.AddDouble("jag_max", jaggy.GetMaxAbs(start, end), 6);
    row.AddDouble("jag_otvod_max", jaggy.GetMaxSlopeAround(start, end, base, coords), 6);
    // As in the other rows with a speed_max, an unset speed is written as -1.
    row.AddInt("speed_max", speed.IsSet() ? speed.GetValue() : -1);
    row.AddWideString("type_elem", kind);
    row.AddWideString("description", overstep.GetDegreeText());
    row.AddInt("penalty", overstep.GetPenalty());
    row.AddProgramVersion("prog_version");
}

// Runs an acceleration step: the ride's rows of table cleared, a warning when the ride has only the default speeds,
// message shown, and then write(frame), whose result is that of the step.
std::wstring RunAccelerationWriter(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                   VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                   const char* table, const wchar_t* message,
                                   const std::function<std::wstring(VTableWriterFrame&)>& write)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            // The clearing runs before write, so a step that then finds no data and returns early
            // leaves no rows of an earlier export behind.
            frame.Clear(L"Очистка таблицы макс. ускорений", {table}, "", "");
            // Only a warning: its outcome is not looked at and the export goes on.
            WarnOfDefaultSpeeds(ride, L"ускорений");
            frame.SetMessage(message);
            return write(frame);
        });
}
} // namespace

// Needs a frame whose table has already been cleared, as it only adds rows; the trail id comes
// from the frame. Accelerations are stored in list order, each at the coordinate of its maximum.
std::wstring InsertBodyAccelerationRows(VTableWriterFrame& frame, VDataSet& ride, const VUskorList& accelerations)
{
    const std::uint64_t count = accelerations.GetCount();
    frame.SetRange(count);
    VDbRowWriter row;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // The index is passed twice because with a single list the record number and the overall
        // progress position are the same. On cancel, the rows inserted so far are not removed
        // here.
        if (ShowRecordAndCheckCancel(frame, L"Загрузка максимальных ускорений кузова :: запись ", i, i, count))
            return OperationCanceledMarker;
        const VUskor& record = accelerations.GetItem(i);
        // Tested after the progress call, so skipped records still move the progress on.
        if (IsOnSideTrackExit(ride, record.max_coord))
            continue;
        row.Assign("msr_uskor");
        row.AddInt("msr_trail_id", frame.GetTrailId());
        row.AddDouble("abscoord", record.max_coord, 6);
        row.AddDouble("val", record.max_value, 6);
        row.AddDouble("len", record.event_length, 6);
        row.AddInt("speed_fact", record.speed_at_max);
        // The type is 1 for a horizontal acceleration and 0 for a vertical one.
        row.AddInt("enu_uskor_type_id", record.is_horizontal ? 1 : 0);
        row.AddDouble("porog", record.threshold, 6);
        frame.Insert(row);
    }
    // The loop last shows position count - 1, 4 out of 5 records for example, so the end of the
    // range is set here.
    frame.SetPosition(count);
    return L"";
}

std::wstring WriteBodyAccelerationsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                              std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                              VProgressInterface* progress)
{
    return RunAccelerationWriter(
        database, transaction, *ride, trailId, progress, "msr_uskor", L"Загрузка максимальных ускорений кузова",
        [&](VTableWriterFrame& frame) -> std::wstring
        {
            // The results of these loads are not checked one by one; the Load of the acceleration
            // list below decides whether the channels suffice.
            ride->Load(PRM_ABS_COORD);
            ride->Load(PRM_SIDEWAYS);
            for (const std::int32_t code : {PRM_USK_VERT, PRM_USK_HOR, PRM_SPEED})
                ride->Load(code);
            // Without the accelerations or the speed there is nothing to store: the table stays empty.
            VUskorList accelerations;
            if (!accelerations.Load(ride->GetAbsCoord(), ride->GetParameter(PRM_USK_VERT),
                                    ride->GetParameter(PRM_USK_HOR), ride->GetParameter(PRM_SPEED), nullptr))
                return L"";
            return InsertBodyAccelerationRows(frame, *ride, accelerations);
        });
}

// Writes the horizontal oversteps first and then the vertical ones, as one run of progress over
// both lists.
std::wstring InsertJaggyAccelerationRows(VTableWriterFrame& frame, VDataSet& ride,
                                         const VJaggyAccelerationSources& sources)
{
    const std::uint64_t h = sources.horizontal.size();
    const std::uint64_t v = sources.vertical.size();
    frame.SetRange(h + v);
    VDbRowWriter row;
    struct VPart
    {
        const std::vector<VBasicOverstepPtr>& oversteps;
        const VParameter& jaggy;
        const wchar_t* kind;
        // The number of records in the parts before this one, added to the index for the overall
        // position. With 3 horizontal and 2 vertical oversteps, the second vertical one has index
        // 1 and position 3 + 1 = 4 of 5.
        std::uint64_t offset;
    };
    // Each overstep list is paired here with its own channel and type_elem text; swapping the
    // channels would still compile but measure jag_max and jag_otvod_max on the wrong
    // irregularity.
    const VPart parts[] = {{sources.horizontal, sources.plan, L"гор.", 0},
                           {sources.vertical, sources.profile, L"верт.", h}};
    for (const VPart& part : parts)
    {
        for (std::uint64_t i = 0; i < part.oversteps.size(); ++i)
        {
            if (ShowRecordAndCheckCancel(frame, L"Загрузка ускорений вызванных неровностями :: запись ", i,
                                         part.offset + i, h + v))
                return OperationCanceledMarker;
            const VBasicOverstepPtr& overstep = part.oversteps[i];
            // The empty pointer is tested first, since the side track check already reads the
            // overstep's coordinate.
            if (!overstep || IsOnSideTrackExit(ride, overstep->GetCoord()))
                continue;
            MakeJaggyRow(row, frame.GetTrailId(), ride, *overstep, part.jaggy, part.kind);
            frame.Insert(row);
        }
    }
    return L"";
}

std::wstring WriteJaggyAccelerationsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                               std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                               VProgressInterface* progress)
{
    return RunAccelerationWriter(database, transaction, *ride, trailId, progress, "msr_jag_uskor",
                                 L"Загрузка ускорений вызванных неровностями",
                                 [&](VTableWriterFrame& frame) -> std::wstring
                                 {
                                     // Without an irregularity parameter the accelerations are not stored, which is no
                                     // failure of the step.
                                     for (const std::int32_t code : {PRM_JAGGY_PLAN, PRM_JAGGY_PROFILE})
                                     {
                                         // Either channel missing ends the step for both
                                         // directions: the reason goes to the log and the result
                                         // is empty, so the caller sees a success.
                                         if (!ride->Load(code))
                                         {
                                             LogLoadFailure(ride->GetLastError());
                                             return L"";
                                         }
                                     }
                                     // Here a failed load is a failure of the step, and its text
                                     // is returned. The overstep lists read below depend on these
                                     // loads.
                                     for (const std::int32_t code : {PRM_ACCELERATION_HORIZONTAL_OVERSTEP,
                                                                     PRM_ACCELERATION_VERTICAL_OVERSTEP, PRM_ABS_COORD})
                                         if (!ride->Load(code))
                                             return ride->GetLastError();
                                     const VOverstepList& computed =
                                         ride->GetOversteps().Get(PRM_ACCELERATION_HORIZONTAL_OVERSTEP);
                                     // Copies the pointers, not the oversteps, into a vector of
                                     // the base pointer type that the Insert function walks. It is
                                     // a named local so that it outlives the sources built from
                                     // it.
                                     const std::vector<VBasicOverstepPtr> horizontal(computed.oversteps.begin(),
                                                                                     computed.oversteps.end());
                                     const VJaggyAccelerationSources sources{
                                         horizontal,
                                         ride->GetParameter(PRM_JAGGY_PLAN),
                                         ride->GetProfileOverstepList(PRM_ACCELERATION_VERTICAL_OVERSTEP).oversteps,
                                         ride->GetParameter(PRM_JAGGY_PROFILE)};
                                     return InsertJaggyAccelerationRows(frame, *ride, sources);
                                 });
}
