#pragma once

// The slopes of a ride's longitudinal profile as graph points: VSlopeData the elements of one kind of slope with
// their gradients (‰) or vertical-curve radii, VHeightData the heights at the element ends, VSlopeAngleData the
// change of gradient at each break, VSlopeDiffData the height difference between the element profile and the
// profile of the kind at every break of either. x is the absolute coordinate in metres, heights centimetres.
// The kind is a slope code 104 (elements between the profile marks) to 108; any other code reads the elements.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;
class VSlopeList;
struct VSlope;

// The kind of slope a provider shows, which the slope-kind actions switch.
class VSlopeParameterType
{
public:
    virtual ~VSlopeParameterType();
    // Stores the kind and loads its slopes in the data set.
    virtual void SetType(std::int32_t code);
    virtual std::int32_t GetType() const { return type; }

protected:
    // "Null pointer" for an empty data set; loads the kind.
    VSlopeParameterType(std::shared_ptr<VDataSet> dataSet, std::int32_t type);
    // The data set's slope list of the kind.
    VSlopeList& Slopes() const;
    const VSlope& Element(std::uint64_t index) const;

    std::shared_ptr<VDataSet> dataSet;
    std::int32_t type;
};

// Straight elements: flags 1 rising, 2 falling, 0 level (gradient within ±0.1 ‰), labelled with the gradient;
// vertical curves: flags 3 convex, 4 concave, labelled "R=" with the radius in kilometres.
class VSlopeData : public VXOrderedDataProvider, public VSlopeParameterType
{
public:
    VSlopeData(std::shared_ptr<VDataSet> dataSet, std::int32_t type);

    // The slope providers take the caller's index as it is: callers keep to GetCount.
    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override;
    double GetSizeY(std::uint64_t index) const override;
    std::uint64_t GetFlags(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;

    // The elements whose start lies in the range, one line each, with their way coordinates, in Windows-1251.
    bool CanSaveAsCSV() const override { return true; }
    void SaveAsCSV(const std::wstring& file, const zel::interval<double>& range) override;
};

// The start of every element and the end of the last; labelled with the height in metres.
class VHeightData : public VXOrderedDataProvider, public VSlopeParameterType
{
public:
    VHeightData(std::shared_ptr<VDataSet> dataSet, std::int32_t type);

    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
};

// At the end of each element, y 0, labelled with the change of gradient to the next element; empty at the last
// element and next to a vertical curve.
class VSlopeAngleData : public VXOrderedDataProvider, public VSlopeParameterType
{
public:
    VSlopeAngleData(std::shared_ptr<VDataSet> dataSet, std::int32_t type);

    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t) const override { return 0; }
    std::wstring GetLabel(std::uint64_t index) const override;
};

// Element profile minus the profile of the kind, cm, at the break points of both, built by the constructor and by
// SetType; labelled to the centimetre.
class VSlopeDiffData : public VXOrderedDataProvider, public VSlopeParameterType
{
public:
    VSlopeDiffData(std::shared_ptr<VDataSet> dataSet, std::int32_t type);

    void SetType(std::int32_t code) override;

    std::uint64_t GetCount() const override { return differences.size(); }
    // "Out of bounds" at or past the count.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;

private:
    void Build();
    std::map<double, double>::const_iterator At(std::uint64_t index) const;

    std::map<double, double> differences;
};
