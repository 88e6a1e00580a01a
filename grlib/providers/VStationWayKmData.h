#pragma once

// The kilometre posts of a station way (object points of type number 101) that the ride's operator marks are bound
// to, at the marks' coordinates on the ride's profile.

#include "grlib/providers/VRideRowsData.h"

class VStationWayKmData : public VRideRowsData
{
public:
    VStationWayKmData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                      std::shared_ptr<VDataSet> dataSet);

    void Load() override;

    double GetX(std::uint64_t index) const override { return Double(index, 0); }
    double GetY(std::uint64_t index) const override { return ProfileAt(GetX(index)).value_or(Double(index, 2)); }
    std::uint64_t GetFlags(std::uint64_t index) const override { return PackedFlags(index, 5, 6); }
    std::wstring GetLabel(std::uint64_t index) const override { return Text(index, 4); }
    double GetMinY() const override { return ProfileMin(); }
    double GetMaxY() const override { return ProfileMax(); }
    double GetMinX() const override { return 0; }
    double GetMaxX() const override { return 0; }

private:
    std::wstring trail;
};
