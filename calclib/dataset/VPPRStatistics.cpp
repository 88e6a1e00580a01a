/*
 * Gathers rail profile statistics in two ways: per picket of the ride, and per equivalent conicity
 * overstep. The picket functions load the passport, coordinates and fault flags, which they need,
 * then whatever channels the ride has, and append one record per picket that is not mostly on
 * sideways. The conicity data keeps its data set, loads the width, cant and GPS series and turns
 * each overstep into an item with extremes, means and position. A missing channel does not stop
 * either of them; it only leaves its values out.
 */
#include "calclib/dataset/VPPRStatistics.h"

#include <cmath>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// Ties a channel code to the record field it fills, so that one loop serves them all. A channel
// added to a table must also be added to the list of codes loaded in GetPPRStatPickets, or the
// loop passes over it.
struct VMeanMaxField
{
    std::int32_t code;
    VPprMeanMax VPPRStatPk::*field;
};

constexpr VMeanMaxField MEAN_MAX_FIELDS[] = {
    {PRM_PPR_IZN_VERT_LEFT, &VPPRStatPk::wear_vert_l},
    {PRM_PPR_IZN_VERT_RIGHT, &VPPRStatPk::wear_vert_r},
    {PRM_PPR_IZN_EXT_LEFT, &VPPRStatPk::wear_ext_l},
    {PRM_PPR_IZN_EXT_RIGHT, &VPPRStatPk::wear_ext_r},
    {PRM_PPR_IZN_INT_LEFT, &VPPRStatPk::wear_int_l},
    {PRM_PPR_IZN_INT_RIGHT, &VPPRStatPk::wear_int_r},
    {PRM_PPR_IZN_LEFT, &VPPRStatPk::wear_sum_l},
    {PRM_PPR_IZN_RIGHT, &VPPRStatPk::wear_sum_r},
    {PRM_PPR_WIDTH, &VPPRStatPk::width},
};

// Fields of this kind take minimum, maximum, mean and standard deviation, unrounded.
struct VSpreadField
{
    std::int32_t code;
    VPprSpread VPPRStatPk::*field;
};

constexpr VSpreadField SPREAD_FIELDS[] = {
    {PRM_PPR_POD_LEFT, &VPPRStatPk::pod_l},
    {PRM_PPR_POD_RIGHT, &VPPRStatPk::pod_r},
    {PRM_PPR_NAK_LEFT, &VPPRStatPk::nak_l},
    {PRM_PPR_NAK_RIGHT, &VPPRStatPk::nak_r},
};

// To a whole number, so 3.7 becomes 4; used for the mean and maximum of wear and width.
float Rounded(double value)
{
    return static_cast<float>(RoundToDigits(value, 0));
}
} // namespace

// Returns an empty text on success and the error text otherwise.
std::wstring GetPPRStatPickets(VDataSet& dataSet, std::vector<VPPRStatPk>& out)
{
    // The pickets on sideways are left out: a sideway list that was lost would have them counted.
    if (!dataSet.LoadUnlessLost({PRM_SIDEWAYS}))
        return dataSet.GetLastError();
    return GetPPRStatPickets(dataSet, dataSet.GetSidewayList(), out);
}

// Appends to out without clearing it, so a caller that wants only this ride passes an empty
// vector.
std::wstring GetPPRStatPickets(VDataSet& dataSet, const VSidewayList& sideways, std::vector<VPPRStatPk>& out)
{
    VAprinfo& aprinfo = dataSet.GetAprinfo();
    // A passport that already has a kilometre direction is used as it stands. Otherwise it is
    // loaded, and a direction still 0 afterwards counts as not loaded.
    if (aprinfo.GetKmDirection() == 0 && (!dataSet.Load(PRM_APRINFO) || aprinfo.GetKmDirection() == 0))
        return L"Не загружен параметр: " + GetParameterDisplayName(PRM_APRINFO);
    if (!dataSet.Load(PRM_ABS_COORD))
        return L"Не загружен параметр: " + GetParameterDisplayName(PRM_ABS_COORD);
    // Lost fault flags would have the faulty points counted as measured.
    if (!dataSet.LoadUnlessLost({PRM_CORRUPT}))
        return dataSet.GetLastError();

    // The codes that did load are copied into every record, which lets a reader tell a channel
    // that is absent from one with no usable frame in the picket.
    std::set<std::int32_t> codes;
    for (std::int32_t code :
         {PRM_PPR_IZN_VERT_LEFT, PRM_PPR_IZN_VERT_RIGHT, PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT,
          PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT, PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT, PRM_PPR_WIDTH,
          PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT})
    {
        if (dataSet.Load(code))
            codes.insert(code);
        else
            // A channel the ride did not record is an information line, one that does not read an error.
            WriteLog(dataSet.HasBlock(code) ? LogLevelError : LogLevelInfo,
                     L"Не загружен параметр: " + GetParameterDisplayName(code));
    }

    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    // Must come before the first and last coordinates are read; a ride without frames is a success
    // with no pickets.
    if (coords.GetCount() == 0)
        return L"";
    for (const VPicket& picket : aprinfo.GetPickets(coords.GetItem(0), coords.GetLast(), VSelectClip::Clip))
    {
        const std::uint64_t first = coords.FindIndex(picket.base, VClamp::On);
        const std::uint64_t last = coords.FindIndex(picket.end, VClamp::On);
        // A picket with 50 of its 100 frames on sideways is dropped whole. One with 40 is kept,
        // and the filters below leave those 40 frames out.
        if (sideways.GetCoveredFraction(first, last) >= 0.5)
            continue;
        VPPRStatPk record;
        record.picket = picket;
        record.codes = codes;
        for (const VMeanMaxField& field : MEAN_MAX_FIELDS)
        {
            if (!codes.contains(field.code))
                continue;
            const VParameter& series = dataSet.GetParameter(field.code);
            const VParameterStatistics statistics = series.GetStatistics(
                first, last, [&](std::uint64_t i) { return !sideways.IsOnSideway(i) && !series.IsCorrupt(i); });
            // With no usable frame the field keeps its default, as there is no mean or maximum to
            // give.
            if (statistics.count != 0)
                record.*field.field = VPprMeanMax{Rounded(statistics.mean), Rounded(statistics.max)};
        }
        for (const VSpreadField& field : SPREAD_FIELDS)
        {
            if (!codes.contains(field.code))
                continue;
            const VParameter& series = dataSet.GetParameter(field.code);
            // Frames on a switch are left out here as well, unlike in the loop above, so the same
            // picket can rest on fewer frames for these channels.
            const VParameterStatistics statistics = series.GetStatistics(
                first, last,
                [&](std::uint64_t i)
                { return !sideways.IsOnSideway(i) && !series.IsCorrupt(i) && !aprinfo.IsSwitchAt(coords.GetItem(i)); });
            if (statistics.count != 0)
                record.*field.field =
                    VPprSpread{static_cast<float>(statistics.min), static_cast<float>(statistics.max),
                               static_cast<float>(statistics.mean), static_cast<float>(std::sqrt(statistics.variance))};
        }
        out.push_back(std::move(record));
    }
    return L"";
}

// The end is exclusive and is cut to the length of the series. An empty range, a series not loaded
// or no data set gives false, so a true result promises at least one frame to take a maximum or
// mean of.
bool VEquivalentConicityData::HasValid(std::int32_t code, std::uint64_t first, std::uint64_t end) const
{
    if (!dataSet || !dataSet->IsLoaded(code) || first >= end)
        return false;
    const VParameter& series = dataSet->GetParameter(code);
    for (std::uint64_t i = first; i < end && i < series.GetCount(); ++i)
    {
        if (!series.IsCorrupt(i))
            return true;
    }
    return false;
}

// On failure the data set and items of an earlier load stay as they were.
bool VEquivalentConicityData::Load(const std::shared_ptr<VDataSet>& source)
{
    if (!source->Load(PRM_EQUIVALENT_CONICITY_OVERSTEP))
        return false;
    const VOverstepList& list = source->GetOversteps().Get(PRM_EQUIVALENT_CONICITY_OVERSTEP);
    Load(source, std::vector<VBasicOverstepPtr>(list.oversteps.begin(), list.oversteps.end()));
    return true;
}

void VEquivalentConicityData::Load(const std::shared_ptr<VDataSet>& source,
                                   const std::vector<VBasicOverstepPtr>& oversteps)
{
    // Set before anything else, because HasValid reads the series through this member. Holding the
    // shared pointer keeps the data set alive as long as this object uses it.
    dataSet = source;
    // A repeated load replaces the items instead of appending the same oversteps again.
    items.clear();
    // The data set decides which channel supplies the width; the same code is used again below
    // when the items are filled.
    const std::int32_t widthCode = GetWidthSourceCode(*dataSet);
    if (!dataSet->Load(widthCode))
        WriteLog(LogLevelWarn, L"Не загружена ширина колеи (" + GetParameterDisplayName(widthCode) + L")");
    const std::pair<std::int32_t, const wchar_t*> others[] = {
        {PRM_GPS_LATITUDE, L"Не загружена широта GPS"},         {PRM_GPS_LONGITUDE, L"Не загружена долгота GPS"},
        {PRM_GPS_ALTITUDE, L"Не загружена высота GPS"},         {PRM_PPR_POD_LEFT, L"Не загружена подуклонка левая"},
        {PRM_PPR_POD_RIGHT, L"Не загружена подуклонка правая"},
    };
    for (const auto& [code, text] : others)
    {
        // A series that does not load only brings a warning; the matching flags in each item then
        // stay false.
        if (!dataSet->Load(code))
            WriteLog(LogLevelWarn, text);
    }

    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    for (const VBasicOverstepPtr& overstep : oversteps)
    {
        // Null entries are passed over, so there may be fewer items than oversteps and their
        // positions need not match.
        if (!overstep)
            continue;
        VEquivalentConicityItem item;
        item.startIndex = coords.FindIndex(overstep->GetStart(), VClamp::On);
        item.endIndex = coords.FindIndex(overstep->GetEnd(), VClamp::On);
        item.coordIndex = coords.FindIndex(overstep->GetCoord(), VClamp::On);
        // Maximum and mean are taken over the valid frames from the start index up to, but not
        // including, the end index. The check comes first: without a valid frame both numbers keep
        // their defaults and the flag says so. An overstep whose ends fall on the same frame
        // therefore has no values.
        const auto fill = [&](std::int32_t code, bool& has, double& max, double& mean)
        {
            has = HasValid(code, item.startIndex, item.endIndex);
            if (!has)
                return;
            const VParameter& series = dataSet->GetParameter(code);
            const auto valid = [&series](std::uint64_t i) { return !series.IsCorrupt(i); };
            max = series.GetMaxIf(item.startIndex, item.endIndex, valid);
            mean = series.GetMeanOfValid(item.startIndex, item.endIndex);
        };
        fill(PRM_PPR_POD_LEFT, item.hasCantLeft, item.cantLeftMax, item.cantLeftMean);
        fill(PRM_PPR_POD_RIGHT, item.hasCantRight, item.cantRightMax, item.cantRightMean);
        fill(widthCode, item.hasWidth, item.widthMax, item.widthMean);
        // Position and altitude are read at the single frame of the overstep's coordinate, not
        // over its range. The index is checked because a coordinate may have no frame in the
        // series.
        const auto gps = [&](std::int32_t code, bool& has, double& value)
        {
            has = dataSet->IsLoaded(code);
            const VDoubleParameter& series = dataSet->GetDoubleParameter(code);
            if (has && item.coordIndex < series.GetCount())
                value = series.GetItem(item.coordIndex);
        };
        gps(PRM_GPS_ALTITUDE, item.hasAltitude, item.altitude);
        gps(PRM_GPS_LATITUDE, item.hasLatitude, item.latitude);
        gps(PRM_GPS_LONGITUDE, item.hasLongitude, item.longitude);
        items.push_back(item);
    }
}
