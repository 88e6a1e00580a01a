/*
 * Points of one channel collect in a buffer while the picket number stays the same; a change of
 * number makes Put call Flush, which turns the buffer into at most one overstep and empties it.
 * Finished oversteps wait in the output queue for Front and Pop. The end of the ride brings no
 * further change of picket, so the last picket is judged only if the caller calls Flush.
 */
#include "calclib/kmscore/VPkCorruptDetector.h"

#include <algorithm>
#include <cmath>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/situation/VSituation.h"

template <class Extractor, int Group>
VPkCorruptDetector<Extractor, Group>::VPkCorruptDetector(std::int32_t side, std::uint32_t kindCode, double threshold,
                                                         const VOverstepSituation& situation)
    : extractor{side}, kindCode(kindCode), threshold(threshold), situation(situation)
{
}

template <class Extractor, int Group> VPkCorruptDetector<Extractor, Group>::~VPkCorruptDetector()
{
    if (!output.empty())
        VLogStream(LogLevelError) << L"VPkCorruptDetector: Необработанные данные...";
}

template <class Extractor, int Group> void VPkCorruptDetector<Extractor, Group>::Put(const VKespParameterPtr& frame)
{
    if (!frame)
        NULL_POINTER_ERROR;
    const VPoint point = extractor.Extract(*frame);
    pickets.push_back(VSituation::Instance().GetPicket(frame->absCoord).pk);
    if (pickets.size() > 2)
        pickets.pop_front();
    // Flush must run before the new point is stored: this frame already belongs to the next
    // picket, and its point would otherwise count in the share of the one just ended.
    if (pickets.size() == 2 && pickets.front() != pickets.back())
        Flush();
    points.push_back(point);
}

template <class Extractor, int Group> VBasicOverstepPtr& VPkCorruptDetector<Extractor, Group>::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

template <class Extractor, int Group> void VPkCorruptDetector<Extractor, Group>::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}

template <class Extractor, int Group> void VPkCorruptDetector<Extractor, Group>::Flush()
{
    if (points.empty())
        return;
    const double n = static_cast<double>(points.size());
    const double bad = static_cast<double>(
        std::count_if(points.begin(), points.end(), [](const VPoint& p) { return p.corrupt != 0; }));
    const double share = bad * 100 / n;
    const VSituation& track = VSituation::Instance();
    const double first = points.front().coord;
    const double last = points.back().coord;
    // The comparison is strict: with a threshold of 30, 30 corrupt points of 100 give a share of
    // 30 and no overstep, while 31 give one.
    if (share > threshold && track.HasAprinfoAt(first) && track.HasAprinfoAt(last))
    {
        output.push_back(VBasicOverstepPtr(new VPkCorruptOverstep<Group>(first, last, share, kindCode, situation)));
        const double middle = (first + last) / 2;
        VLogStream(LogLevelDebug) << L"Сбои: км " << track.GetWayCoord(middle).km << L" пк "
                                  << track.GetPicket(middle).pk << L" " << kindCode << L" "
                                  << static_cast<long long>(std::floor(share));
    }
    // The buffer is emptied whether or not an overstep came of it, so that each share covers one
    // picket's points alone.
    points.clear();
}

// The member bodies are visible only here and the header declares these instances extern, so a new
// pair of extractor and group needs a line in both places to link.
template class VPkCorruptDetector<VWidthExtractor, 3>;
template class VPkCorruptDetector<VPitExtractor, 3>;
template class VPkCorruptDetector<VLevelExtractor, 3>;
template class VPkCorruptDetector<VRichExtractor, 3>;
