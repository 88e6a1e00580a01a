/*
 * Writes a synthetic ride to a file and reads it back through the data set, so that the records
 * handed out have passed through the ride file format. A coordinate becomes a frame number through
 * the ride, and the data set makes the record of that number. Drive then feeds such records to a
 * stage, while the last two functions set the process-wide options and situation.
 */
#include "kesp/chain/tests/RideFrames.h"

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"

RideFrames::RideFrames(const testkit::VSyntheticRide& source, std::initializer_list<std::int32_t> codes) : ride(source)
{
    const std::filesystem::path path = folder.Path() / "ride.c4f";
    ride.Write(path);
    // An ASSERT_ macro returns from its function and cannot stand in a constructor, so a failure
    // is recorded and the loading goes on.
    if (!dataSet.Open(platform::ToWide(path), VFileOpenMode::Read))
        ADD_FAILURE() << "the ride file does not open";
    if (!dataSet.Load(PRM_ABS_COORD))
        ADD_FAILURE() << "no coordinates";
    for (std::int32_t code : codes)
        if (!dataSet.Load(code))
            ADD_FAILURE() << "channel " << code << " does not load";
}

VKespParameterPtr RideFrames::At(double coord)
{
    return dataSet.GetFrameRecord(dataSet.GetAprinfo(), ride.GetFrame(coord));
}

std::vector<VKespParameterPtr> RideFrames::Range(double from, double to)
{
    std::vector<VKespParameterPtr> frames;
    // The last frame is included; a range whose start lies after its end gives an empty list.
    for (std::uint64_t i = ride.GetFrame(from); i <= ride.GetFrame(to); ++i)
        frames.push_back(dataSet.GetFrameRecord(dataSet.GetAprinfo(), i));
    return frames;
}

StageRun Drive(VDataProcessor<VKespParameterPtr, VKespParameterPtr>& stage, const std::vector<VKespParameterPtr>& in)
{
    StageRun run;
    auto drain = [&]
    {
        while (!stage.IsEmpty())
        {
            run.out.push_back(stage.Front());
            stage.Pop();
        }
    };
    for (const VKespParameterPtr& record : in)
    {
        stage.Put(record);
        drain();
        // The count is cumulative: a stage that holds back one record gives 0, 1, 2 for three
        // puts, and Flush brings the third.
        run.outAfterPut.push_back(run.out.size());
    }
    stage.Flush();
    drain();
    return run;
}

void ResetDetectOptions()
{
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
}

void InstallRideSituation(RideFrames& frames, const std::function<void(VAprinfo&)>& adjust)
{
    VAprinfo aprinfo;
    frames.Ride().FillAprinfo(aprinfo);
    if (adjust)
        adjust(aprinfo);
    // Collected anew after the adjust step, so that the markers follow the adjusted data; markers
    // put there by the step itself are dropped.
    aprinfo.markers_passport.Clear();
    CollectPassportMarkers(aprinfo.markers_passport, aprinfo);
    VSituation::Install(aprinfo);
}
