#pragma once

// The rails of a ride's threads as bars along the track: VRailsLeftData and VRailsRightData from the rail lists
// (RAILS_LEFT, RAILS_RIGHT), VRailLenLeftData and VRailLenRightData from the rail lengths measured at the joints
// (RAIL_LEN_LEFT, RAIL_LEN_RIGHT). Each bar is labelled with its length to the centimetre; the lists are read at
// every call.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

// A rail from its start coordinate along its length; y 0.
class VRailsData : public VXOrderedDataProvider
{
public:
    std::uint64_t GetCount() const override;
    // std::out_of_range past the rails.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t) const override { return 0; }
    double GetSizeX(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;

protected:
    // Loads the list of the code; "Null pointer" for an empty data set.
    VRailsData(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};

class VRailsLeftData : public VRailsData
{
public:
    explicit VRailsLeftData(std::shared_ptr<VDataSet> dataSet);
};

class VRailsRightData : public VRailsData
{
public:
    explicit VRailsRightData(std::shared_ptr<VDataSet> dataSet);
};

// A rail length measured at a joint: the bar ends at the joint on a ride along the kilometres and starts there on
// a ride against them; its y is the length too.
class VRailLenData : public VXOrderedDataProvider
{
public:
    std::uint64_t GetCount() const override;
    // std::out_of_range past the lengths.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override { return GetY(index); }
    std::wstring GetLabel(std::uint64_t index) const override;
    double GetMinY() const override { return 0; }
    // The longest rail; 0 at the least.
    double GetMaxY() const override;

protected:
    // Loads the list of the code and SPEED; "Null pointer" for an empty data set.
    VRailLenData(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};

class VRailLenLeftData : public VRailLenData
{
public:
    explicit VRailLenLeftData(std::shared_ptr<VDataSet> dataSet);
};

class VRailLenRightData : public VRailLenData
{
public:
    explicit VRailLenRightData(std::shared_ptr<VDataSet> dataSet);
};
