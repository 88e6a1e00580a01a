#pragma once

// The rails of one rail thread of a ride (RAILS_LEFT, RAILS_RIGHT): one record per measured rail length, with
// the joints at both of its ends taken from the thread's gap list, its way coordinates and the wear along it.
// The rail table of the database and the HTML export of rails read the records in this order.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/types/VWayCoord.h"
#include "calclib/joints/VJointSide.h"
#include "calclib/params/VTemplateParameter.h"
#include "calclib/signal/VZazor.h"

class VAbsCoordData;
class VAprinfo;
class VParameter;

class VRailRecord
{
public:
    const VWayCoord& GetStartCoord() const { return startWay; }
    const VWayCoord& GetEndCoord() const { return endWay; }
    double GetStartAbs() const { return startAbs; }
    // The length times the scale, rounded to hundredths of a metre.
    double GetScaledValue() const;
    double GetMeanWear() const { return meanWear; }
    double GetMaxWear() const { return maxWear; }
    bool HasWear() const { return meanWear > 0 && maxWear > 0; }
    const VJointSide& GetStartJoint() const { return startJoint; }
    const VJointSide& GetEndJoint() const { return endJoint; }
    // The joint lies less than 1 m from the rail's end.
    bool IsStartJointConsistent() const;
    bool IsEndJointConsistent() const;
    // Both joints lie at the rail's ends and they are two different gaps.
    bool IsStandardLength() const;

    VJointSide startJoint;
    VJointSide endJoint;
    // The measured rail length as stored: its frame and the length in metres.
    VZazor railLength;
    VWayCoord startWay;
    VWayCoord endWay;
    double scale = 1;
    double startAbs = 0;
    double meanWear = 0;
    double maxWear = 0;
};

struct VRailList
{
    std::size_t GetCount() const { return records.size(); }
    const VRailRecord& GetItem(std::size_t i) const { return records.at(i); }

    std::vector<VRailRecord> records;
    bool loaded = false;
    std::wstring message = L"Загрузка не производилась";
};

// What the rails of one thread are built from. The wear (UNI_WEAR) is null when it is not loaded.
struct VRailInputs
{
    const VZazorList* railLengths = nullptr;
    const VZazorList* gaps = nullptr;
    const VAbsCoordData* coords = nullptr;
    const VTemplateParameter<std::uint32_t>* dppCounts = nullptr;
    const VAprinfo* aprinfo = nullptr;
    const VParameter* temperatures = nullptr;
    const VParameter* wear = nullptr;
    // The sign of the ride's direction of movement.
    std::int32_t direction = 1;
    // Scale the rail lengths so that the rails and the gaps fill the span of the rail length records.
    bool scaleLengths = false;
};

// The developer switch RAIL_LENGTH_SCALE of the ".debug" file.
bool IsRailLengthScaleOn();

// Replaces the records by one per rail length record whose rail lies within the ride, its joints the gaps
// nearest to its ends. A ride without gaps keeps no rail. Marks the list loaded.
void BuildRails(VRailList& list, const VRailInputs& inputs);
