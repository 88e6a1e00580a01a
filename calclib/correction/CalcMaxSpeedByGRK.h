#pragma once

// The maximal permitted speeds of a ride's kilometres by the main geometry evaluation: the ride's frames go once
// through the front chain of the evaluation network; then the geometry aggregator and the kilometre processor
// evaluate them again for the candidate speed sets, from the highest down until every kilometre is rated excellent
// at one, with the track situation reporting that set everywhere; a kilometre keeps the highest set at which it
// is rated excellent.
//
// It rebuilds the process-wide track situation, whose speeds answer from the a-priori data again afterwards (an
// exception too leaves no candidate set in force), and writes nothing to disk.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "baselib/types/VSpeeds.h"

class VAprinfo;
class VDataSet;
class VProgressInterface;

// The candidate sets, highest first: 11 rows with the high-speed categories when the a-priori data holds special
// speeds, else 8.
std::vector<VSpeeds> MaxSpeedCandidates(bool specialSpeeds);

// False, maxSpeeds untouched, when ABS_COORD or CORRUPT does not load, or when stopped (when given) answers true at
// one of the frames or passes, which it is asked before each: the program asked to end waits for no more than one
// pass. Frames [firstFrame, endFrame), the end clipped to the frame count, in the direction of the ride header.
bool CalcMaxSpeedByGRK(std::shared_ptr<VDataSet>& dataSet, VAprinfo& aprinfo, VProgressInterface* progress,
                       std::uint64_t firstFrame, std::uint64_t endFrame, std::map<std::int32_t, VSpeeds>& maxSpeeds,
                       const std::function<bool()>& stopped = {});

// The two halves of CalcMaxSpeedByGRK. The loads of the parameters the search reads: false, with the error logged,
// when ABS_COORD or CORRUPT does not load or a channel the file holds cannot be read.
bool LoadMaxSpeedParameters(VDataSet& dataSet);
// The search over a ride whose parameters are loaded: it loads nothing, only reads the ride and the a-priori data,
// and changes only the situation its thread answers to (a stand-in lets it run beside another evaluation of the
// same ride once the ride has made its first frame record). Progress lines 1 and bar 1 only. False, maxSpeeds
// untouched, when stopped.
bool FindMaxSpeedsByGRK(VDataSet& dataSet, const VAprinfo& aprinfo, VProgressInterface* progress,
                        std::uint64_t firstFrame, std::uint64_t endFrame, std::map<std::int32_t, VSpeeds>& maxSpeeds,
                        const std::function<bool()>& stopped);
