#pragma once

// The way markers a ride measured (WAY_MARKERS) and what the coordinate correction made of them
// (WAY_MARKERS_DEVIATION): VWayMarkerData the markers at the coordinates of their frames, labelled with their type
// code; VWayMarkerDeviationData the deviation of each bound marker from its passport marker, m;
// VWayMarkerCorrectionLineData the correction's current straight from the first to the last coordinate of the
// ride; VWayMarkerCorrectionFilteredData the filtered correction, copied at construction. The others read the
// ride's lists at every call.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/providers/VDequeData.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VWayMarkerData : public VXOrderedDataProvider
{
public:
    // Loads WAY_MARKERS; "Null pointer" for an empty data set.
    explicit VWayMarkerData(std::shared_ptr<VDataSet> dataSet);

    std::uint64_t GetCount() const override;
    // The coordinate of the marker's frame; 0 for a marker of no frame of the ride. std::out_of_range past the
    // markers.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t) const override { return 0; }
    // "КМ", "НК", "КК", "RFID", "GNSS" ...
    std::wstring GetLabel(std::uint64_t index) const override;

private:
    std::shared_ptr<VDataSet> dataSet;
};

class VWayMarkerDeviationData : public VDataProvider
{
public:
    // Loads WAY_MARKERS_DEVIATION; "Null pointer" for an empty data set.
    explicit VWayMarkerDeviationData(std::shared_ptr<VDataSet> dataSet);

    std::uint64_t GetCount() const override;
    // The marker's coordinate and its deviation; std::out_of_range past the deviations.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // "КМ (source)": the type code and the source of the passport marker.
    std::wstring GetLabel(std::uint64_t index) const override;
    // The range of the deviations widened to take in 0.
    double GetMinY() const override;
    double GetMaxY() const override;
    // The coordinates of the ride's first and last frame.
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    std::shared_ptr<VDataSet> dataSet;
};

class VWayMarkerCorrectionLineData : public VDataProvider
{
public:
    // Loads ABS_COORD and WAY_MARKERS_DEVIATION; "Null pointer" for an empty data set.
    explicit VWayMarkerCorrectionLineData(std::shared_ptr<VDataSet> dataSet);

    // 2 while the correction has a line, else 0.
    std::uint64_t GetCount() const override;
    // Point 0 at the ride's first coordinate, point 1 at its last.
    double GetX(std::uint64_t index) const override;
    // The line's deviation at the point's x.
    double GetY(std::uint64_t index) const override;
    // The smaller and the larger of the two y; 0 without a line.
    double GetMinY() const override;
    double GetMaxY() const override;
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    std::shared_ptr<VDataSet> dataSet;
};

class VWayMarkerCorrectionFilteredData : public VDequeData
{
public:
    // Loads ABS_COORD and WAY_MARKERS_DEVIATION and copies the points of the filtered correction. "Null pointer"
    // for an empty data set.
    explicit VWayMarkerCorrectionFilteredData(std::shared_ptr<VDataSet> dataSet);

private:
    std::shared_ptr<VDataSet> dataSet;
};
