#pragma once

// The sideway list of a ride (exits to side tracks, incomplete curves), read and edited in the ride's data set:
// every accessor reads the list and ABS_COORD at the moment of the call, so edits and reloads show at once.

#include <memory>

#include "grlib/providers/VDataProvider.h"

class VDataSet;
struct VSideway;

class VSidewayData : public VDataProvider
{
public:
    // Loads SIDEWAYS, CURVE_MARKS and MODEL_CURVES; "Null pointer" without a ride.
    explicit VSidewayData(std::shared_ptr<VDataSet> dataSet);

    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override;
    // ABS_COORD at the entry's first point.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // From the entry's first point to its last, m.
    double GetSizeX(std::uint64_t index) const override;
    // The kind's short text.
    std::wstring GetLabel(std::uint64_t index) const override;
    // No y range: the largest double, then the lowest.
    double GetMinY() const override;
    double GetMaxY() const override;
    // ABS_COORD at the first entry's first point and at the last entry's last point; 0 without entries.
    double GetMinX() const override;
    double GetMaxX() const override;

    // The edits apply at once, active or not, and run no change action: the data set's changed mark of
    // SIDEWAYS records them for the ride's save.
    // The low 32 bits become the entry's kind.
    void SetFlags(std::uint64_t index, std::uint64_t flags) override;
    // Declares the sideway [x, x + sizeX] of the kind in the flags; refused with a runtime error, the list
    // unchanged, where it meets a curve, a model curve, a line mark or another exit or incomplete curve.
    void InsertPoint(std::uint64_t, double x, double, double sizeX, double, const std::wstring&,
                     std::uint64_t flags) override;
    void DeletePoint(std::uint64_t index) override;

private:
    const VSideway& Entry(std::uint64_t index) const;
    double CoordAt(std::uint64_t point) const;

    std::shared_ptr<VDataSet> dataSet;
};
