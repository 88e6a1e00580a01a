#pragma once

// The line marks of a ride (LINE_MARKS: frames inside the straights where one straight line turns into the
// next) as points of a graph, x ABS_COORD at the mark's frame (m) and y the value of a parameter there. The
// graph's gestures move, insert and delete marks in the data set's list, which stays ascending; each edit
// marks the list changed for the next save of the ride and brings the plan elements of its curve kind up
// to date. The list is read from the data set on every call.

#include <cstdint>

#include "calclib/dataset/VDataSet.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VLineMarkList;

class VLineMarkData : public VXOrderedDataProvider
{
public:
    // code: the parameter whose value is the y of a mark. model: the drawing works on MODEL_CURVES, so the
    // model plan elements follow the edits. Loads the line marks and the parameter; starts active.
    VLineMarkData(VDataSetPtr dataSet, std::int32_t code, bool model);

    std::uint64_t GetCount() const override;
    // Both raise std::out_of_range for an index at or past the count.
    double GetX(std::uint64_t index) const override;
    // 0 where the mark's frame lies beyond the parameter.
    double GetY(std::uint64_t index) const override;
    // The first and the last ABS_COORD value of the ride; 0 without coordinates.
    double GetMinX() const override;
    double GetMaxX() const override;

    // Edits do nothing on an inactive provider; a mark goes only where the data set lets a line mark lie
    // (no active curve, not inside a curve or a side track). Frames are the nearest to x, clamped to the ride.
    void MovePoint(std::uint64_t index, double x, double y) override;
    void InsertPoint(std::uint64_t reference, double x, double y, double sizeX, double sizeY, const std::wstring& label,
                     std::uint64_t flags) override;
    void DeletePoint(std::uint64_t index) override;
    // Removes every mark and rebuilds the plan elements in full; the result of that rebuild, false on an
    // inactive provider.
    bool DeleteAll() override;

private:
    VLineMarkList& GetMarks() const;
    std::uint64_t FrameOf(double x) const;
    // 0 for CURVE_MARKS, 1 for MODEL_CURVES.
    int KindFlag() const { return model ? 1 : 0; }
    // The list changed around the frame.
    void Changed(std::uint64_t frame);

    VDataSetPtr dataSet;
    std::int32_t code = 0;
    bool model = false;
};
