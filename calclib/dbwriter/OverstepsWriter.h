#pragma once

// The oversteps of a main-way ride and its kilometre scores: msr_oversteps (with the under-car picture of a
// rail-gap overstep) and msr_speedlim_ovrst through two prepared statements, msr_count_oversteps and
// msr_speedlim_count_ovrst through the row writer, and the counters otst_count, otst_date and enu_tsp_515_id of
// msr_trail. An overstep or kilometre row the database refuses ends the writer with its error, so that the ride is
// rolled back; a failed picture or special-category speed row is logged and the writer goes on. A passport that
// gives the ride no scoring section at all is an error; oversteps outside every section are stored, left out of
// the kilometre scores and named in the writer's notice (MakeWrittenWithNotice).

#include "baselib/time/VDateTime.h"
#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/overstep/VBasicOverstep.h"

#include <cstdint>
#include <string>
#include <vector>

class VIBStatement;

// One overstep of the ride file with its correction record.
struct VOverstepRecord
{
    VBasicOverstepPtr overstep;
    std::uint64_t hash = 0;
    std::int32_t numberInRow = 0;
    std::int32_t correctionKind = 0;
    std::int32_t correctionReason = 0;
    std::int32_t correctionPoint = 0;
};

// An under-car camera picture of a frame; side 1 is the left rail, 2 the right one.
struct VFramePicture
{
    std::uint64_t frame = 0;
    int side = 0;
    std::vector<unsigned char> bytes;
};

// A picture of the track measurement tape of a kilometre; kind 3 goes to picture_grk, kind 4 to picture_dop.
struct VKmPicture
{
    std::int32_t km = 0;
    int kind = 0;
    std::vector<unsigned char> bytes;
};

// What the writer takes of the ride beside the data set's coordinate, speed, pulse counter, GPS, side tracks
// and a-priori data.
struct VOverstepWriterData
{
    // The ride file holds an overstep block.
    bool hasOversteps = false;
    std::vector<VOverstepRecord> oversteps;
    // The instruction stored with the oversteps, 0 when none carries one.
    std::int32_t instruction = 0;
    // When the oversteps were decoded.
    VDateTime decodingTime;
    std::vector<VFramePicture> railPictures;
    // The tape pictures were loaded (the file has them).
    bool hasKmPictures = false;
    std::vector<VKmPicture> kmPictures;
};

// The writer's two statements before Init, each with its parameters declared in the table's column order: the
// overstep row of msr_oversteps, which returns the row's id, and a special-category speed row of msr_speedlim_ovrst.
void DeclareOverstepStatement(VIBStatement& statement);
void DeclareOverstepSpeedStatement(VIBStatement& statement);

// The writer over the given records; the data set must have ABS_COORD and its a-priori data loaded.
std::wstring WriteOverstepRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                            VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                            VOverstepWriterData& data);

// The table writer of the main-way steps: the records are those the data set loads for the ride.
std::wstring WriteOverstepsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                      std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                      VProgressInterface* progress);

// "image/png", "image/jpeg", "image/bmp" or "image/gif" by the picture's signature, else
// "application/octet-stream".
std::string PictureMimeType(const std::vector<unsigned char>& bytes);
