#pragma once

// The operator marks of a station-way ride (all types but the PPR joint-bar marks 14 and 15) on the ride's
// profile. The marks the user sets on the graph (type number 100) can be added, moved and deleted: each edit runs
// in the drawing's transaction, which the drawing commits or rolls back, and the provider reloads at once. A
// failed edit raises the database layer's error, with no reload and no change action.

#include "grlib/providers/VRideRowsData.h"

// The database row of a ride: the id of the row of its trail table whose FILENAME is the ride's file name.
struct VRideIdentity
{
    // MSR_TRAIL for a ride of a main way, STW_TRAIL otherwise.
    bool mainWay = false;
    // Bound as a statement value, never written into a statement's text.
    std::wstring fileName;
};

class VStationOperatorMarkData : public VRideRowsData
{
public:
    // The marks whose STW_TRAIL_ID is the id of the ride's row.
    VStationOperatorMarkData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                             std::shared_ptr<VDataSet> dataSet, VRideIdentity ride);

    void Load() override;

    double GetX(std::uint64_t index) const override { return Double(index, 2); }
    double GetY(std::uint64_t index) const override { return ProfileAt(GetX(index)).value_or(Double(index, 3)); }
    // The mark type number, and the mark id in the high 32 bits.
    std::uint64_t GetFlags(std::uint64_t index) const override { return PackedFlags(index, 1, 0); }
    std::wstring GetLabel(std::uint64_t index) const override { return Text(index, 4); }
    // An empty y range.
    double GetMinY() const override;
    double GetMaxY() const override;
    double GetMinX() const override { return 0; }
    double GetMaxX() const override { return 0; }

    bool IsEditable(std::uint64_t index) const override { return Int(index, 1) == UserMarkType; }
    // Only x is used: a new mark of type number 100 at x with height 0.
    void InsertPoint(std::uint64_t index, double x, double y, double sizeX, double sizeY, const std::wstring& label,
                     std::uint64_t flags) override;
    // Marks of other type numbers stay where they are.
    void MovePoint(std::uint64_t index, double x, double y) override;
    void DeletePoint(std::uint64_t index) override;

    static constexpr std::int32_t UserMarkType = 100;

private:
    // The sub-select of the ride's id, with one "?" for the file name.
    std::string TrailSelect() const;

    VRideIdentity ride;
};
