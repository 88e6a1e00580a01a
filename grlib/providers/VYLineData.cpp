/*
 * Answers every drawing query of the lines and bands afresh from three sources: the axes for x and
 * width, numbers stored at construction, or the calculation options for y. The helpers in the
 * unnamed namespace hold the rules the classes share, so a line and a band differ mainly in which
 * helper they call. Constructors check the axes first and then, where there is one, the option
 * key. Nothing read from axes or options is kept between calls, so two calls can see different
 * values.
 */
#include "grlib/providers/VYLineData.h"

#include <boost/format.hpp>

#include <stdexcept>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/VAxes.h"

namespace
{
// The count passed in must agree with GetCount of the calling class: 2 for lines, 1 for bands. The
// index is unsigned, so one comparison is enough.
void CheckIndex(std::uint64_t index, std::uint64_t count)
{
    if (index >= count)
        throw std::out_of_range("line point index out of range");
}

// Checks only that the key exists at construction; whether its value reads as a number shows first
// in OptionValue.
void RequireOption(const std::wstring& key)
{
    if (!VCalcOptions::Instance().HasVar(key))
        throw std::runtime_error(WStringToUtf8(boost::str(boost::wformat(L"Некорректный параметр: %1%") % key)));
}

double OptionValue(const std::wstring& key)
{
    return VCalcOptions::Instance().GetVar(key).GetValue<double>();
}

// Turns the caller's shared pointer into a weak one, so a provider never keeps the axes alive.
std::weak_ptr<VAxes> RequireAxes(const std::shared_ptr<VAxes>& axes)
{
    if (!axes)
        NULL_POINTER_ERROR;
    return axes;
}

// Point 0 of a line lies at the near edge, point 1 at the far edge.
double LineX(const std::weak_ptr<VAxes>& axes, std::uint64_t index)
{
    // Checked before the axes are looked at, so a bad index throws even when the axes are gone.
    CheckIndex(index, 2);
    const VAxesEdges edges = VAxesEdges::Of(axes);
    return index == 0 ? edges.nearX : edges.farX;
}

// The one point of a band lies at the near edge and reaches across the area.
double BandX(const std::weak_ptr<VAxes>& axes, std::uint64_t index)
{
    CheckIndex(index, 1);
    return VAxesEdges::Of(axes).nearX;
}

// Edges at 1000 and 3000 give a width of 2000; with the axes gone it is 0 - 0 = 0.
double BandWidth(const std::weak_ptr<VAxes>& axes, std::uint64_t index)
{
    CheckIndex(index, 1);
    const VAxesEdges edges = VAxesEdges::Of(axes);
    return edges.farX - edges.nearX;
}
} // namespace

VAxesEdges VAxesEdges::Of(const std::weak_ptr<VAxes>& axes)
{
    // The lock keeps the axes alive until both edges are read.
    const std::shared_ptr<VAxes> held = axes.lock();
    if (!held)
        return {};
    return {held->GetMinX(), held->GetMaxX()};
}

VYConstantData::VYConstantData(const std::shared_ptr<VAxes>& axes, double value, const std::wstring& text)
    : axes(RequireAxes(axes)), value(value), text(text)
{
}

double VYConstantData::GetX(std::uint64_t index) const
{
    return LineX(axes, index);
}

double VYConstantData::GetY(std::uint64_t index) const
{
    CheckIndex(index, 2);
    return value;
}

std::wstring VYConstantData::GetLabel(std::uint64_t index) const
{
    CheckIndex(index, 2);
    return text;
}

VYOptionData::VYOptionData(const std::shared_ptr<VAxes>& axes, const std::wstring& key)
    : axes(RequireAxes(axes)), key(key)
{
    RequireOption(key);
}

double VYOptionData::GetX(std::uint64_t index) const
{
    return LineX(axes, index);
}

double VYOptionData::GetY(std::uint64_t index) const
{
    CheckIndex(index, 2);
    return OptionValue(key);
}

double VYOptionData::GetMinY() const
{
    return OptionValue(key);
}

double VYOptionData::GetMaxY() const
{
    return OptionValue(key);
}

VYRangeData::VYRangeData(const std::shared_ptr<VAxes>& axes, double from, double to)
    : axes(RequireAxes(axes)), from(from), to(to)
{
}

double VYRangeData::GetX(std::uint64_t index) const
{
    return BandX(axes, index);
}

double VYRangeData::GetY(std::uint64_t index) const
{
    CheckIndex(index, 1);
    return from;
}

double VYRangeData::GetSizeX(std::uint64_t index) const
{
    return BandWidth(axes, index);
}

// A height, not the upper y: a band from -4 to 6 starts at -4 and has height 10.
double VYRangeData::GetSizeY(std::uint64_t index) const
{
    CheckIndex(index, 1);
    return to - from;
}

VSymmetricYRangeOptionData::VSymmetricYRangeOptionData(const std::shared_ptr<VAxes>& axes, const std::wstring& key)
    : axes(RequireAxes(axes)), key(key)
{
    RequireOption(key);
}

double VSymmetricYRangeOptionData::GetX(std::uint64_t index) const
{
    return BandX(axes, index);
}

// The lower edge; with GetSizeY it spans the band. An option value of 5 gives y -5 and height 10,
// so the top is at 5.
double VSymmetricYRangeOptionData::GetY(std::uint64_t index) const
{
    CheckIndex(index, 1);
    return -OptionValue(key);
}

double VSymmetricYRangeOptionData::GetSizeX(std::uint64_t index) const
{
    return BandWidth(axes, index);
}

double VSymmetricYRangeOptionData::GetSizeY(std::uint64_t index) const
{
    CheckIndex(index, 1);
    return 2 * OptionValue(key);
}

double VSymmetricYRangeOptionData::GetMinY() const
{
    return -OptionValue(key);
}

double VSymmetricYRangeOptionData::GetMaxY() const
{
    return OptionValue(key);
}
