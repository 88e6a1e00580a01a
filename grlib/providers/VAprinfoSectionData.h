#pragma once

// Passport sections and marks of a ride's range as points for the object bands, the curve card and the graph
// sheets: passport curves and their circular parts, repair projects, speed sections, and the marks of the passport
// plan and level curves. Everything is computed once at construction from the a-priori data, which the providers do
// not keep; they are not editable and export nothing. An index at or past the count is std::out_of_range.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "grlib/providers/VPointRecordData.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VAprinfo;

// Sections held as parallel lists of x (begin, metres along the ride), x extent (length) and, where the subclass
// writes them, labels; y, y extent and flags are 0.
class VAprinfoSectionListData : public VXOrderedDataProvider
{
public:
    std::uint64_t GetCount() const override { return xs.size(); }
    double GetX(std::uint64_t index) const override { return xs.at(index); }
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override { return sizes.at(index); }
    double GetSizeY(std::uint64_t index) const override;
    std::uint64_t GetFlags(std::uint64_t index) const override;
    // The subclass's label, or empty where it writes none.
    std::wstring GetLabel(std::uint64_t index) const override;
    // The first and the last stored x; 0 without sections.
    double GetMinX() const override { return xs.empty() ? 0 : xs.front(); }
    double GetMaxX() const override { return xs.empty() ? 0 : xs.back(); }

protected:
    void AddSection(double x, double sizeX) { AddSection(x, sizeX, {}); }
    void AddSection(double x, double sizeX, const std::wstring& label);

private:
    std::deque<double> xs;
    std::deque<double> sizes;
    // One entry per section, or none at all for a provider without labels.
    std::vector<std::wstring> labels;
};

// Passport curves over [from, to], each with its transitions: x the first plan mark, the x extent up to the last.
// A curve without plan marks has no extent to show and is left out.
class VAprinfoCurveSectionData : public VAprinfoSectionListData
{
public:
    VAprinfoCurveSectionData(const VAprinfo& aprinfo, double from, double to);
};

// The circular parts of the passport curves over [from, to]: part j of a curve runs from plan mark 2j + 1 to plan
// mark 2j + 2 and is labelled "R=" with its radius. A curve with fewer marks than its parts need makes the
// construction fail with std::out_of_range.
class VAprinfoRadiusSectionData : public VAprinfoSectionListData
{
public:
    VAprinfoRadiusSectionData(const VAprinfo& aprinfo, double from, double to);
};

// Repairs over [from, to], cut to the range, labelled with the repair's type and its end date ("T 15.06.2023").
class VAprinfoRepairSectionData : public VAprinfoSectionListData
{
public:
    VAprinfoRepairSectionData(const VAprinfo& aprinfo, double from, double to);
};

// Points kept as whole records (x, y, extents, label, flags) in a deque, as the deque provider keeps them, but in
// ascending x and with y extremes of 0.
class VAprinfoPointListData : public VPointRecordData<VXOrderedDataProvider, std::deque<VPointRecord>>
{
public:
    double GetSizeX(std::uint64_t index) const override { return points.at(index).sizeX; }
    double GetSizeY(std::uint64_t index) const override { return points.at(index).sizeY; }
    std::wstring GetLabel(std::uint64_t index) const override { return points.at(index).label; }
};

// Speed sections over [from, to], cut to the range. The y extent is the section's highest speed (km/h; -1 when a
// speed of the set is not given), so a bar from 0 reaches it; the label is the speed set's text, in its short form
// under the instruction ЦДИ-436/р. The decoding options must be initialised, else the construction fails with
// their error.
class VAprinfoSpeedSectionData : public VAprinfoPointListData
{
public:
    VAprinfoSpeedSectionData(const VAprinfo& aprinfo, double from, double to);
};

// The marks of every passport plan curve of the a-priori section in order: x the mark's coordinate, y its
// curvature. A line through the points is the passport curvature diagram with the straights between the curves.
class VAprinfoCurvesData : public VAprinfoPointListData
{
public:
    explicit VAprinfoCurvesData(const VAprinfo& aprinfo);
};

// The marks of every passport level curve in order: x the mark's coordinate, y its elevation (mm).
class VAprinfoLevelData : public VAprinfoPointListData
{
public:
    explicit VAprinfoLevelData(const VAprinfo& aprinfo);
};
