#pragma once

// The ordinary graphs of a ride: one measured or derived parameter, or the result of a parameter expression,
// over the frames of the ride. Point i is frame i: x its absolute coordinate in metres, y the parameter's value;
// a corrupt frame has the flags 1. Both write their points, and the parameter its spectrum, to files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calclib/params/VParameter.h"
#include "grlib/providers/VRideFrameData.h"

// Reads the data set's parameter on every call: it follows later changes of the parameter.
class VParameterData : public VRideFrameData
{
public:
    // Loads ABS_COORD, CORRUPT and the parameter; one that does not load leaves the data set's error text and
    // gives an empty graph. "Null pointer" for an empty data set; VSimpleException for a code that is no float
    // parameter.
    VParameterData(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

    std::int32_t GetCode() const { return code; }

    std::uint64_t GetCount() const override;
    double GetY(std::uint64_t index) const override;
    // 1 for a corrupt point.
    std::uint64_t GetFlags(std::uint64_t index) const override;
    // Through the corrupt mask: a clear run is skipped a word at a time (up to the next corrupt point, which may lie
    // beyond to).
    std::uint64_t FindFlagsChange(std::uint64_t from, std::uint64_t to) const override;
    // Over the values between the first and the last non-zero one; 0 while the parameter is not loaded.
    double GetMinY() const override;
    double GetMaxY() const override;
    // Without SHOW_UNDEFINED_VALUES the leading and trailing zeros (frames not measured) are left out.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;
    // Sets (value not 0) or clears the point's corrupt bit and marks CORRUPT changed, so that saving the ride
    // stores the marks. std::out_of_range past the corrupt mask.
    void SetFlags(std::uint64_t index, std::uint64_t value) override;

    bool CanSaveAsCSV() const override { return true; }
    void SaveAsCSV(const std::wstring& file, const zel::interval<double>& range) override;
    bool CanSaveSpectre() const override { return true; }
    void SaveSpectre(const std::wstring& file, const zel::interval<double>& range) override;
    bool CanSaveStatistics() const override { return true; }
    void SaveStatistics(const std::wstring& file, const zel::interval<double>& range) override;

protected:
    // Straight over the parameter's values.
    VYExtremeIndices FindYExtremes(std::uint64_t from, std::uint64_t to) const override;

private:
    std::int32_t code;
    // The data set's member of the code, which lives as long as the data set.
    VParameter* parameter = nullptr;
};

// The result of a parameter expression, computed once: later changes of the ride's parameters do not reach it.
class VParameterFunctionData : public VRideFrameData
{
public:
    // Loads ABS_COORD and evaluates the expression; VFunctionParserError for an expression that cannot be
    // parsed or evaluated, "Null pointer" for an empty data set.
    VParameterFunctionData(std::shared_ptr<VDataSet> dataSet, const std::wstring& expression);

    std::uint64_t GetCount() const override;
    double GetY(std::uint64_t index) const override;
    std::uint64_t GetFlags(std::uint64_t index) const override;
    double GetMinY() const override;
    double GetMaxY() const override;
    // The leading and trailing zeros of the result are always left out.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;

    bool CanSaveAsCSV() const override { return true; }
    void SaveAsCSV(const std::wstring& file, const zel::interval<double>& range) override;
    bool CanSaveStatistics() const override { return true; }
    void SaveStatistics(const std::wstring& file, const zel::interval<double>& range) override;

private:
    // Mutable for the statistics of the non-zero range, which the parameter keeps once computed.
    mutable VParameter result;
};
