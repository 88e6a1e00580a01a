#pragma once

// The straight lines of a ride's plan (LINES): one point per line at the coordinate of its first frame. VLinesData
// spans each line and labels it with its length; VLineAngleData labels each line after the first with the angle
// between it and the line before. Both read the ride's line list at every call.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VLinesData : public VXOrderedDataProvider
{
public:
    // Loads LINES (and with it the plan); "Null pointer" for an empty data set.
    explicit VLinesData(std::shared_ptr<VDataSet> dataSet);

    std::uint64_t GetCount() const override;
    // The coordinate of the line's first frame; std::out_of_range past the lines.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t) const override { return 0; }
    // The line's length, m.
    double GetSizeX(std::uint64_t index) const override;
    // The length to the metre.
    std::wstring GetLabel(std::uint64_t index) const override;
    // The coordinates of the ride's first and last frame.
    double GetMinX() const override;
    double GetMaxX() const override;

protected:
    std::shared_ptr<VDataSet> dataSet;
};

class VLineAngleData : public VLinesData
{
public:
    explicit VLineAngleData(std::shared_ptr<VDataSet> dataSet);

    double GetSizeX(std::uint64_t) const override { return 0; }
    // Degrees, minutes and seconds of the turn from the line before (2°30', 30'); empty for the first line and
    // for no turn.
    std::wstring GetLabel(std::uint64_t index) const override;
};
