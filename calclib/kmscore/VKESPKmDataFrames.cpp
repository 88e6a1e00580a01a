// The frames of a km as the kilometre processor gathers them, and the lengths read from them.

#include <algorithm>
#include <cmath>

#include <boost/smart_ptr/make_shared_object.hpp>

#include "baselib/dataflow/VReusingAllocator.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/kmscore/VKmDataBuild.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

// Keeps records and frames parallel: index i of one belongs to index i of the other. The view
// holds its own copies of the coordinate, the sideway flag and the time, and the range and length
// methods below that work on frames read these copies.
void VKESPKmData::AddFrame(const VRecordPtr& record)
{
    if (!record)
        NULL_POINTER_ERROR;
    // One block for the view and its count, reused from the kilometres let go before.
    auto view = boost::allocate_shared<VKmFrameRecord>(VReusingAllocator<VKmFrameRecord>());
    view->absCoord = record->absCoord;
    view->flag = record->sideway;
    view->time = ExtractFramePointBase(*record).time;
    // The record and its view go in together or not at all, so that the two stay in step.
    records.push_back(record);
    try
    {
        frames.push_back(view);
    }
    catch (...)
    {
        records.pop_back();
        throw;
    }
    // The flag is only ever raised here: one frame with curve sign 0 is enough, and later curve
    // frames do not clear it.
    if (record->curveSign == 0)
        hasStraightFrame = true;
}

// Averages over every record held, including those added from beyond the kilometre's ends. Halves
// round away from zero and the sign is kept: speeds 60 and 61 give 61, and -60 and -61 give -61.
// Without records the result is 0, which also avoids a division by zero.
std::int32_t VKESPKmData::GetMeanSpeed() const
{
    if (records.empty())
        return 0;
    double sum = 0;
    for (const VRecordPtr& record : records)
        sum += record->speed;
    return static_cast<std::int32_t>(std::lround(sum / static_cast<double>(records.size())));
}

namespace
{
// [first, last] of the entries (views or records, each with its coordinate) that lie in the kilometre and division;
// first > last when none does.
template <class Entries>
std::pair<std::ptrdiff_t, std::ptrdiff_t> OwnRange(const Entries& entries, const VSituation& situation,
                                                   std::uint64_t kmDivisionIndex)
{
    // Ownership goes by the combined kilometre and division index, so another division of the same
    // kilometre number does not count as own.
    const auto own = [&](std::size_t i)
    { return situation.GetKmAndDivisionIndex(entries[i]->absCoord) == kmDivisionIndex; };
    // The index is signed so that the search can run down to -1, both for an empty list and when
    // no entry is own. With three foreign entries, five own and two foreign, last stops at 7 and
    // first at 3. Entries between the two are not tested.
    std::ptrdiff_t last = static_cast<std::ptrdiff_t>(entries.size()) - 1;
    while (last >= 0 && !own(static_cast<std::size_t>(last)))
        --last;
    if (last < 0)
        return {0, -1};
    // Needs no bound of its own: the entry at last is known to be own, so the loop stops there at
    // the latest.
    std::ptrdiff_t first = 0;
    while (!own(static_cast<std::size_t>(first)))
        ++first;
    return {first, last};
}
} // namespace

std::pair<std::ptrdiff_t, std::ptrdiff_t> VKESPKmData::GetOwnFrameRange(const VSituation& situation) const
{
    return OwnRange(frames, situation, kmDivisionIndex);
}

std::pair<std::ptrdiff_t, std::ptrdiff_t> VKESPKmData::GetOwnRecordRange(const VSituation& situation) const
{
    return OwnRange(records, situation, kmDivisionIndex);
}

// Gives either the nominal 1000 or the real length from the kilometre's bounds. A first kilometre
// from 400 to 1000 weighs 1000 under policy 2 and 600 under policy 0. When KM_WEIGHT_GORS_STYLE is
// on, the policy is not consulted at all.
double VKESPKmData::GetWeightLength() const
{
    const bool firstOrLast = isFirstKm || isLastKm;
    if (VDetectOptions::Instance().GetVar(L"KM_WEIGHT_GORS_STYLE").IsYes())
    {
        if (firstOrLast)
            return 1000;
    }
    else
    {
        const int policy = KM_LENGTH_WEIGHT_POLICY::Instance().GetValue();
        if ((policy == 1 && directionTypeFlag) || (policy == 2 && firstOrLast))
            return 1000;
    }
    return absEnd - absStart;
}

std::deque<zel::interval<double>> VKESPKmData::GetSidewayIntervals(const VSituation& situation) const
{
    std::deque<zel::interval<double>> result;
    const auto [first, last] = GetOwnFrameRange(situation);
    if (first > last)
        return result;
    const auto begin = frames.begin() + first;
    // last is inclusive, so one is added to get the usual past-the-end iterator.
    const auto end = frames.begin() + last + 1;
    for (auto i = begin; i != end;)
    {
        if (!(*i)->flag)
        {
            ++i;
            continue;
        }
        const auto b = std::partition_point(i, end, [](const VFramePtr& view) { return view->flag != 0; });
        const double a = (*(b - 1))->absCoord;
        const double c = (*i)->absCoord;
        // Coordinates fall along the list when the ride runs against them, so the ends are put in
        // order to keep left <= right.
        result.emplace_back(std::min(a, c), std::max(a, c));
        i = b;
    }
    return result;
}

// Length between the outermost own frames less the sideway stretches, rounded up and capped at the
// kilometre's length. With bounds 5000 and 6000, 999.5 covered and 100 sideways, 899.5 becomes
// 900. With 1000.3 covered and nothing sideways, rounding gives 1001 and the cap brings it back to
// 1000. Without own frames both parts are 0.
double VKESPKmData::GetCheckedLength(const VSituation& situation) const
{
    const auto [first, last] = GetOwnFrameRange(situation);
    const double covered = first > last ? 0.0
                                        : std::fabs(frames[static_cast<std::size_t>(first)]->absCoord -
                                                    frames[static_cast<std::size_t>(last)]->absCoord);
    double sideways = 0;
    for (const zel::interval<double>& interval : GetSidewayIntervals(situation))
        sideways += interval.right - interval.left;
    return std::min(absEnd - absStart, std::ceil(covered - sideways));
}

// Fills in what the situation knows about a kilometre before any frame arrives. Data of the whole
// kilometre is asked for by its bounds, data of a place by openCoord, the coordinate at which the
// kilometre was opened.
boost::shared_ptr<VKESPKmData> MakeKmData(std::int32_t km, double openCoord, const VSituation& situation,
                                          std::int32_t instruction)
{
    auto data = boost::shared_ptr<VKESPKmData>(new VKESPKmData);
    data->kmRecord = situation.GetKmRecord(km);
    data->km = km;
    data->absStart = data->kmRecord.base;
    data->absEnd = data->kmRecord.end;
    data->startMetre = data->kmRecord.start_m;
    const double from = data->absStart;
    const double to = data->absEnd;
    data->speedsAtStart = situation.GetSpeeds(openCoord);
    data->speedsTable = situation.GetSpeedsTable(from, to);
    data->speeds = situation.GetSpeedsInRange(from, to);
    data->tempSpeeds = situation.GetTempSpeedsInRange(from, to);
    data->instruction = instruction;
    // Takes the smallest positive class found on the kilometre: classes 0, 4 and 3 give 3. A
    // result of 0 means that no positive class was found.
    std::int32_t lineClass = 0;
    for (const VAprinfoLineClassRecord& record : situation.GetAprinfo().GetLineClasses(from, to))
        if (record.value_line_class > 0 && (lineClass == 0 || record.value_line_class < lineClass))
            lineClass = record.value_line_class;
    data->wayCategory = lineClass;
    const std::vector<VAprinfoKmRecord>& kms = situation.GetKmRecords();
    // The emptiness test must come before front() and back(). If the list holds one kilometre, it
    // is both first and last.
    data->isFirstKm = !kms.empty() && kms.front().km == km;
    data->isLastKm = !kms.empty() && kms.back().km == km;
    data->directionTypeFlag = situation.GetAprinfo().dirType > 0;
    data->coord = openCoord;
    // This index is what own frames are recognised by and what the processors compare to detect
    // the next kilometre, so it has to come from the same situation call they use.
    data->kmDivisionIndex = situation.GetKmAndDivisionIndex(openCoord);
    data->pchName = situation.GetPchName(openCoord);
    data->stationText = situation.GetStationText(openCoord);
    data->pchNum = situation.GetPchNum(openCoord);
    data->pchuNum = situation.GetPchuNum(openCoord);
    data->distanceType = situation.GetDistantionType(openCoord);
    data->adminSection = situation.GetAdminSectionString(openCoord);
    data->adminSectionPostfix = situation.GetAdminSectionPostfix(openCoord);
    return data;
}
