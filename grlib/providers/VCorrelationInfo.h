#pragma once

// One line "Корреляция: r" for a graph: the correlation of a parameter between two rides over their common
// stretch, or of two parameters of one ride.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "grlib/providers/VTextProvider.h"

class VDataSet;

class VCorrelationInfo : public VTextProvider
{
public:
    // Loads ABS_COORD and the code in both rides; "Null pointer" when either is missing.
    VCorrelationInfo(std::shared_ptr<VDataSet> first, std::shared_ptr<VDataSet> second, std::int32_t code);

    std::size_t GetLineCount() override { return 1; }
    // Recomputed when the coordinate range of either ride changed since the last computation.
    const std::wstring& GetLine(std::size_t index) override;

private:
    // First and last ABS_COORD of each ride; zeros for a ride without points.
    std::array<double, 4> CoordinateBounds() const;

    std::shared_ptr<VDataSet> first;
    std::shared_ptr<VDataSet> second;
    std::int32_t code;
    std::optional<std::array<double, 4>> computedFor;
    std::wstring text;
};

class VParameterCorrelationInfo : public VTextProvider
{
public:
    // Loads ABS_COORD and both codes and computes the line once; "Null pointer" without a ride.
    VParameterCorrelationInfo(std::shared_ptr<VDataSet> dataSet, std::int32_t firstCode, std::int32_t secondCode);

    std::size_t GetLineCount() override { return 1; }
    const std::wstring& GetLine(std::size_t index) override;

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t firstCode;
    std::int32_t secondCode;
    std::wstring text;
};

// "Корреляция: %0.4f".
std::wstring CorrelationText(double value);
