#include "calclib/params/VCompactFrames.h"

#include <cstring>
#include <type_traits>

namespace
{
// Every member of the record must be listed below or held whole by the change: a member that is missing would come
// back as the oldest record had it. The sizes fail the build when a member is added, so that it joins the list.
static_assert(sizeof(VDecodedFrame) == 3000 && sizeof(VKespParameter) == 4096,
              "a member of the frame record is not yet kept by VCompactFrames");

template <class T> struct IsStdArray : std::false_type
{
};
template <class T, std::size_t N> struct IsStdArray<std::array<T, N>> : std::true_type
{
};

// Calls visit with each plain value of a and the same of b; arrays and mean sets value by value.
template <class X, class Y, class Visit> void Each(X& a, Y& b, Visit& visit)
{
    using Value = std::remove_const_t<X>;
    if constexpr (IsStdArray<Value>::value)
    {
        for (std::size_t i = 0; i < a.size(); ++i)
            Each(a[i], b[i], visit);
    }
    else if constexpr (std::is_same_v<Value, VKespMeanSet>)
    {
        Each(a.curv, b.curv, visit);
        Each(a.richLeft, b.richLeft, visit);
        Each(a.richRight, b.richRight, visit);
        Each(a.level, b.level, visit);
    }
    else
    {
        static_assert(std::is_trivially_copyable_v<Value>);
        visit(a, b);
    }
}

// The plain values of two records side by side, always in the same order. wayMarkers and placeTexts are not plain
// values: the change holds them whole.
template <class A, class B, class Visit> void EachPlainValue(A& a, B& b, Visit visit)
{
    const auto each = [&](auto& x, auto& y) { Each(x, y, visit); };
    each(a.geometry, b.geometry);
    each(a.marker16, b.marker16);
    each(a.gps, b.gps);
    each(a.shortIrregularities, b.shortIrregularities);
    each(a.pprVerticalWear, b.pprVerticalWear);
    each(a.pprCodes, b.pprCodes);
    each(a.ppr.present, b.ppr.present);
    each(a.ppr.slots, b.ppr.slots);
    each(a.axleBox, b.axleBox);
    each(a.extra, b.extra);
    each(a.extraFirst, b.extraFirst);
    each(a.extraFlag, b.extraFlag);
    each(a.extraLast, b.extraLast);
    each(a.coordinate, b.coordinate);
    each(a.corruptFlags, b.corruptFlags);
    each(a.opMark, b.opMark);
    each(a.gauge, b.gauge);
    each(a.marker64, b.marker64);
    each(a.marker32, b.marker32);

    each(a.absCoord, b.absCoord);
    each(a.correctedCoord, b.correctedCoord);
    each(a.wayCoord, b.wayCoord);
    each(a.pointNumber, b.pointNumber);
    each(a.frameNumber, b.frameNumber);
    each(a.rfidCode, b.rfidCode);
    each(a.distance, b.distance);
    each(a.direction, b.direction);
    each(a.moveDirection, b.moveDirection);
    each(a.speed, b.speed);
    each(a.dpp, b.dpp);
    each(a.wayPassed, b.wayPassed);
    each(a.computedDpp, b.computedDpp);
    each(a.raSysCoord, b.raSysCoord);
    each(a.veltaTime, b.veltaTime);
    each(a.formatVersion, b.formatVersion);
    each(a.originalStream, b.originalStream);
    each(a.decoded, b.decoded);
    each(a.baseTime, b.baseTime);
    each(a.systemTime, b.systemTime);
    each(a.measuringTime, b.measuringTime);
    each(a.gpsState, b.gpsState);
    each(a.pprCorruptFlags, b.pprCorruptFlags);
    each(a.pprImpulse, b.pprImpulse);
    each(a.pprLsfName, b.pprLsfName);
    each(a.pprLsfIndex, b.pprLsfIndex);
    each(a.pprEquivCon, b.pprEquivCon);
    each(a.opMarkWord, b.opMarkWord);
    each(a.sideway, b.sideway);
    each(a.carOrientation, b.carOrientation);
    each(a.curveSign, b.curveSign);
    each(a.means, b.means);
    each(a.meanWidth, b.meanWidth);
    each(a.meanWidthFront, b.meanWidthFront);
    each(a.meanWidthBack, b.meanWidthBack);
    each(a.meanWidthPpr, b.meanWidthPpr);
    each(a.profile, b.profile);
    each(a.meanProfile, b.meanProfile);
    each(a.evalWearLeft, b.evalWearLeft);
    each(a.evalWearRight, b.evalWearRight);
    each(a.evalPprIznLeft, b.evalPprIznLeft);
    each(a.evalPprIznRight, b.evalPprIznRight);
    each(a.levelWeight, b.levelWeight);
    each(a.levelWeightLeft, b.levelWeightLeft);
    each(a.levelWeightRight, b.levelWeightRight);
    each(a.jaggyPlan, b.jaggyPlan);
    each(a.jaggyProfile, b.jaggyProfile);
    each(a.jaggyAccelerationHorizontal, b.jaggyAccelerationHorizontal);
    each(a.jaggyAccelerationVertical, b.jaggyAccelerationVertical);
    each(a.straightWidthNorm, b.straightWidthNorm);
    each(a.straightLevelNorm, b.straightLevelNorm);
    each(a.sleeperKind, b.sleeperKind);
    each(a.sectionIndex, b.sectionIndex);
    each(a.coordCorrected, b.coordCorrected);
    each(a.markFlags, b.markFlags);
    each(a.rfidTag, b.rfidTag);
    each(a.coordinateSign, b.coordinateSign);
    each(a.boundCoordSign, b.boundCoordSign);
    each(a.speedDirection, b.speedDirection);
    each(a.valid, b.valid);
}

// The number of a plain value in the record's order, as a change stores it.
using VValueNumber = std::uint16_t;
} // namespace

void VCompactFrames::PushBack(const VKespParameter& frame)
{
    if (count == 0)
        oldest = frame;
    else
        changes.push_back(Difference(newest, frame));
    newest = frame;
    ++count;
}

void VCompactFrames::PopFront()
{
    if (count == 0)
        return;
    if (count == 1)
    {
        Clear();
        return;
    }
    Apply(changes.front(), oldest);
    changes.pop_front();
    --count;
}

void VCompactFrames::Clear()
{
    changes.clear();
    changes.shrink_to_fit();
    count = 0;
}

void VCompactFrames::ForEach(const std::function<void(const VKespParameter&)>& visit) const
{
    if (count == 0)
        return;
    VKespParameter frame = oldest;
    visit(frame);
    for (const VChange& change : changes)
    {
        Apply(change, frame);
        visit(frame);
    }
}

VCompactFrames::VChange VCompactFrames::Difference(const VKespParameter& before, const VKespParameter& after)
{
    VChange change{after.wayMarkers, after.placeTexts, {}};
    // Gathered here first, so that the change keeps no spare capacity.
    thread_local std::vector<std::byte> values;
    values.clear();
    VValueNumber number = 0;
    EachPlainValue(before, after,
                   [&](const auto& was, const auto& is)
                   {
                       // Bit for bit: a value that compares equal but is written otherwise (-0, a NaN) is kept too.
                       if (std::memcmp(&was, &is, sizeof is) != 0)
                       {
                           const auto* numberBytes = reinterpret_cast<const std::byte*>(&number);
                           const auto* valueBytes = reinterpret_cast<const std::byte*>(&is);
                           values.insert(values.end(), numberBytes, numberBytes + sizeof number);
                           values.insert(values.end(), valueBytes, valueBytes + sizeof is);
                       }
                       ++number;
                   });
    change.values.assign(values.begin(), values.end());
    return change;
}

void VCompactFrames::Apply(const VChange& change, VKespParameter& frame)
{
    frame.wayMarkers = change.wayMarkers;
    frame.placeTexts = change.placeTexts;
    const std::byte* next = change.values.data();
    const std::byte* const end = next + change.values.size();
    VValueNumber number = 0;
    EachPlainValue(frame, frame,
                   [&](auto& value, auto&)
                   {
                       if (next != end)
                       {
                           VValueNumber changed = 0;
                           std::memcpy(&changed, next, sizeof changed);
                           if (changed == number)
                           {
                               std::memcpy(&value, next + sizeof changed, sizeof value);
                               next += sizeof changed + sizeof value;
                           }
                       }
                       ++number;
                   });
}
