#pragma once

// The profile of a repair project as graph points: VRepairHeightData its heights at the element ends, labelled in
// metres, VRepairSlopeData its elements with their gradients. The project form reads the project's design profile
// marks and runs straight elements between them; the ride form places the same marks on a ride, at the frame
// nearest each (marks beyond the ride left out) with the measured profile there, and builds the elements between
// them as the ride's element slopes are built. Both read the database once, in the constructor, through the
// caller's connection and transaction.

#include <cstdint>
#include <memory>
#include <string>

#include "calclib/profile/VSlopeList.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;
class VIBDatabase;
struct VIBTransaction;

class VRepairProfileData : public VXOrderedDataProvider
{
public:
    const VSlopeList& GetSlopes() const { return slopes; }

protected:
    // The project id is the text of a whole number, bound to the query as a parameter; another text is the runtime
    // error "Некорректный номер проекта ремонта: " with the text. Database errors pass through.
    VRepairProfileData(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& projectId);
    // Without PROFILE or ABS_COORD loaded in the data set the elements stay empty. "Null pointer" for an empty data
    // set.
    VRepairProfileData(VIBDatabase& database, VIBTransaction& transaction, const std::shared_ptr<VDataSet>& dataSet,
                       const std::wstring& projectId);

    const VSlope& Element(std::uint64_t index) const { return slopes.GetItem(index); }

    VSlopeList slopes;
};

class VRepairHeightData : public VRepairProfileData
{
public:
    VRepairHeightData(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& projectId);
    VRepairHeightData(VIBDatabase& database, VIBTransaction& transaction, const std::shared_ptr<VDataSet>& dataSet,
                      const std::wstring& projectId);

    // The start of every element and the end of the last; callers keep to GetCount.
    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
};

class VRepairSlopeData : public VRepairProfileData
{
public:
    VRepairSlopeData(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& projectId);
    VRepairSlopeData(VIBDatabase& database, VIBTransaction& transaction, const std::shared_ptr<VDataSet>& dataSet,
                     const std::wstring& projectId);

    // One point per element at its start; callers keep to GetCount.
    std::uint64_t GetCount() const override { return slopes.GetCount(); }
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override;
    double GetSizeY(std::uint64_t index) const override;
    // 1 rising, 2 falling, 0 level (within ±0.1 ‰).
    std::uint64_t GetFlags(std::uint64_t index) const override;
    // The gradient, ‰; "0.0" for a level element.
    std::wstring GetLabel(std::uint64_t index) const override;
};
