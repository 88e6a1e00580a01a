#pragma once

// Point lists of a ride kept by frame: VZazorData the rail gaps of a gap list (ZAZOR_LEFT ... JOINTS_RIGHT), mm,
// labelled to the millimetre; VUgonData the rail creep, beacon and sleeper values of a creep list (UGON_LEFT,
// UGON_RIGHT, BEACONS_LEFT, BEACONS_RIGHT, SLEEPERS), labelled to a tenth. A point at the coordinate of its frame
// is marked (flags 1) when its record is marked corrupt. Both read the ride's list at every call.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VZazorData : public VXOrderedDataProvider
{
public:
    // Loads the code; the data set refuses a code of no gap list. "Null pointer" for an empty data set.
    VZazorData(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

    std::uint64_t GetCount() const override;
    // std::out_of_range past the records.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    std::uint64_t GetFlags(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
    double GetMinY() const override { return 0; }
    // The widest gap; 0 at the least.
    double GetMaxY() const override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};

class VUgonData : public VXOrderedDataProvider
{
public:
    // Loads the code; the data set refuses a code of no creep list. "Null pointer" for an empty data set.
    VUgonData(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

    std::uint64_t GetCount() const override;
    // std::out_of_range past the records.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    std::uint64_t GetFlags(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
    // The range of the values widened to take in 0.
    double GetMinY() const override;
    double GetMaxY() const override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};
