#pragma once

// The station objects that a station-way ride's operator marks are bound to, at the marks' coordinates on the
// ride's profile, labelled with the object and its picket; also the source of the station-way export file.

#include "grlib/providers/VRideRowsData.h"

class VStationWayObjectData : public VRideRowsData
{
public:
    // All objects: every bound point of the sides with length 0. Otherwise the objects with their lengths, without
    // the point types 100, 101 and 102, between the ride's marks of the way's two ends (when both are marked).
    // The sides: ENU_SIDE_ID values joined by commas, such as "-1,0,1".
    VStationWayObjectData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                          std::shared_ptr<VDataSet> dataSet, bool allObjects, const std::wstring& sides);

    void Load() override;

    double GetX(std::uint64_t index) const override { return Double(index, 0); }
    double GetY(std::uint64_t index) const override { return ProfileAt(GetX(index)).value_or(Double(index, 1)); }
    double GetSizeX(std::uint64_t index) const override { return Double(index, 2); }
    std::uint64_t GetFlags(std::uint64_t index) const override { return PackedFlags(index, 5, 6); }
    // "<label>;<picket>+<metre>", the metre in centimetres when PRECISE_COORDINATES is "Да", else whole metres
    // rounded down.
    std::wstring GetLabel(std::uint64_t index) const override;
    std::wstring GetLabelX(std::uint64_t index) const override;
    double GetMinY() const override { return ProfileMin(); }
    double GetMaxY() const override { return ProfileMax(); }
    double GetMinX() const override { return RideStart(); }
    double GetMaxX() const override { return RideEnd(); }
    // The first and the last row whose start or end lies in the window; the x limits are not applied.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;

    bool CanSaveAsCSV() const override { return true; }
    // The objects.csv file of the export (ObjectExport.h).
    void SaveAsCSV(const std::wstring& file, const zel::interval<double>& range) override;

private:
    std::wstring trail;
    bool allObjects;
    std::wstring sides;
};
