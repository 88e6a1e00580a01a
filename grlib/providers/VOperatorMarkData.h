#pragma once

// The operator marks of a ride (OP_MARKS) at the coordinates of their frames, labelled with the short texts of
// their flags ("о лв.х пр."). VOperatorMarkData shows every mark, at the height of a parameter chosen by the graph
// (0 without one), and follows the ride's list; VMarkData keeps, once at construction, the marks that share a flag
// with its mask, each showing only its masked flags.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "calclib/params/VOpMark.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VOperatorMarkData : public VXOrderedDataProvider
{
public:
    // Loads ABS_COORD, OP_MARKS and the parameter of the code unless it is 0. "Null pointer" for an empty data set.
    VOperatorMarkData(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

    std::uint64_t GetCount() const override;
    // std::out_of_range past the marks.
    double GetX(std::uint64_t index) const override;
    // The parameter's value at the mark's frame; 0 without a parameter or past its values.
    double GetY(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
    // The marks take no part in fitting the y axis.
    double GetMinY() const override { return PROVIDER_NO_VALUE; }
    double GetMaxY() const override { return -PROVIDER_NO_VALUE; }

private:
    const VOpMark& Mark(std::uint64_t index) const;

    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};

class VMarkData : public VXOrderedDataProvider
{
public:
    // The mask is a mark word of a measurement frame (VOpMark::PackFlagsAlt). Loads ABS_COORD and OP_MARKS.
    // "Null pointer" for an empty data set.
    VMarkData(std::shared_ptr<VDataSet> dataSet, std::uint16_t mask);

    std::uint64_t GetCount() const override { return marks.size(); }
    // std::out_of_range past the kept marks.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t) const override { return 0; }
    std::wstring GetLabel(std::uint64_t index) const override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::uint16_t mask;
    std::deque<VOpMark> marks;
};
