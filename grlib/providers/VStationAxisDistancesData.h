#pragma once

// Every operator mark of a station-way ride that is bound to an object point, labelled with its distance from the
// ride's mark of the station axis (whole metres when PRECISE_DISTANCES is "Нет", else centimetres; an empty
// label when the axis is not marked).

#include "grlib/providers/VRideRowsData.h"

class VStationAxisDistancesData : public VRideRowsData
{
public:
    VStationAxisDistancesData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                              std::shared_ptr<VDataSet> dataSet);

    void Load() override;

    double GetX(std::uint64_t index) const override { return Double(index, 0); }
    double GetY(std::uint64_t) const override { return 0; }
    std::wstring GetLabel(std::uint64_t index) const override { return Text(index, 2); }
    std::wstring GetLabelX(std::uint64_t index) const override { return Text(index, 2); }
    double GetMinY() const override { return 0; }
    double GetMaxY() const override { return 0; }
    double GetMinX() const override { return RideStart(); }
    double GetMaxX() const override { return RideEnd(); }
    // The first and the last row whose x lies in the window; the x limits are not applied.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;

private:
    std::wstring trail;
};
