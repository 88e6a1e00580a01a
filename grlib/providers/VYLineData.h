#pragma once

// Horizontal lines and bands across the visible width of an area: norm lines and tolerance bands of a graph,
// at a constant, at an option value, between two values, or symmetric about 0 at an option value. Their x
// follows the area's axes at every call; once the axes are gone the x positions and widths are 0.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/providers/VDataProvider.h"

class VAxes;

// x at the near (left) and at the far (right) edge of the area; both 0 when the axes are gone.
struct VAxesEdges
{
    double nearX = 0;
    double farX = 0;

    static VAxesEdges Of(const std::weak_ptr<VAxes>& axes);
};

// Two points at the value, at the nearX and at the farX edge, both labelled with the text.
class VYConstantData : public VDataProvider
{
public:
    // "Null pointer" without axes.
    VYConstantData(const std::shared_ptr<VAxes>& axes, double value, const std::wstring& text);

    // Index accessors raise std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return 2; }
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
    std::wstring GetShortLabel(std::uint64_t index) const override { return GetLabel(index); }
    double GetMinY() const override { return value; }
    double GetMaxY() const override { return value; }
    double GetMinX() const override { return GetX(0); }
    double GetMaxX() const override { return GetX(1); }

private:
    std::weak_ptr<VAxes> axes;
    double value;
    std::wstring text;
};

// As a constant line at the current value of a calculation option, read as a number at every call.
class VYOptionData : public VDataProvider
{
public:
    // "Null pointer" without axes; "Некорректный параметр: key" when the calculation options have no such key.
    VYOptionData(const std::shared_ptr<VAxes>& axes, const std::wstring& key);

    std::uint64_t GetCount() const override { return 2; }
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetMinY() const override;
    double GetMaxY() const override;
    double GetMinX() const override { return GetX(0); }
    double GetMaxX() const override { return GetX(1); }

private:
    std::weak_ptr<VAxes> axes;
    std::wstring key;
};

// One band from the nearX edge across the area, from y "from" up by "to - from".
class VYRangeData : public VDataProvider
{
public:
    // "Null pointer" without axes.
    VYRangeData(const std::shared_ptr<VAxes>& axes, double from, double to);

    std::uint64_t GetCount() const override { return 1; }
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // The area's width in data units, and to - from.
    double GetSizeX(std::uint64_t index) const override;
    double GetSizeY(std::uint64_t index) const override;
    double GetMinY() const override { return from; }
    double GetMaxY() const override { return to; }
    double GetMinX() const override { return GetX(0); }
    double GetMaxX() const override { return GetX(0) + GetSizeX(0); }

private:
    std::weak_ptr<VAxes> axes;
    double from;
    double to;
};

// One band from -v to v across the area, v the current value of a calculation option read at every call.
class VSymmetricYRangeOptionData : public VDataProvider
{
public:
    // "Null pointer" without axes; "Некорректный параметр: key" when the calculation options have no such key.
    VSymmetricYRangeOptionData(const std::shared_ptr<VAxes>& axes, const std::wstring& key);

    std::uint64_t GetCount() const override { return 1; }
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override;
    double GetSizeY(std::uint64_t index) const override;
    double GetMinY() const override;
    double GetMaxY() const override;
    double GetMinX() const override { return GetX(0); }
    double GetMaxX() const override { return GetX(0) + GetSizeX(0); }

private:
    std::weak_ptr<VAxes> axes;
    std::wstring key;
};
