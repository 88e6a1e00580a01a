#pragma once

// The passport objects of a main-way ride (switches, bridges, tunnels, crossings, station axes, insulated joints,
// objects bound to points) strictly inside the ride, as points on its longitudinal profile: x the object's
// absolute coordinate, y the ride's profile there, the label its name with its picket, the flags its object type
// (low 32 bits) and side (high 32 bits). The rows come from the named statement "PROFILE_OBJECTS".

#include "grlib/providers/NamedQueries.h"
#include "grlib/providers/VRideRowsData.h"

class VMainWayObjectData : public VRideRowsData
{
public:
    // Fills the statement for the ride and runs it; the database layer's errors go on (no provider).
    VMainWayObjectData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       std::shared_ptr<VDataSet> dataSet);

    void Load() override;

    double GetX(std::uint64_t index) const override { return Double(index, 0); }
    // The profile at the nearest ride point by the clamped search; 0 for a ride without points.
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override { return Double(index, 7); }
    std::uint64_t GetFlags(std::uint64_t index) const override { return PackedFlags(index, 5, 6); }
    std::wstring GetLabel(std::uint64_t index) const override { return Text(index, 4); }
    double GetMinY() const override { return ProfileMin(); }
    double GetMaxY() const override { return ProfileMax(); }
    // The first and the last row whose x lies in the window, without the x limits or outside neighbours.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;

    // The objects.csv file of the export (ObjectExport.h).
    void SaveAsCSV(const std::wstring& file, const zel::interval<double>& range) override;

private:
    VNamedQuery query;
};
