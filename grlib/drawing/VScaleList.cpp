/*
 * Keeps an ascending list of distinct scales and the index of the current one. Parsing, the
 * standard list, ranges and selection all add values through Insert, which holds the order but
 * leaves the index to its caller. Reading falls back to the default scale when an index is past
 * the end.
 */
#include "grlib/drawing/VScaleList.h"

#include <algorithm>
#include <cmath>

#include "baselib/strlib/Strings.h"

namespace
{
// Empty pieces are kept: "1;" gives "1" and "".
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return pieces;
        start = end + 1;
    }
}
} // namespace

VScaleList::VScaleList()
{
    FillStandard();
}

VScaleList::VScaleList(const std::wstring& text)
{
    Parse(text);
}

VScaleList VScaleList::FromRange(double a, double b, double step)
{
    VScaleList list;
    list.scales.clear();
    list.current = 0;
    // A step that cannot advance would never reach the end of the range.
    if (!(step > 0.0) || !std::isfinite(step))
        return list;
    for (double value = a; value <= b; value += step)
    {
        const double next = value + step;
        list.Insert(value);
        // With a large value a small step is lost to rounding (1e17 + 1 == 1e17), and the loop
        // would never end.
        if (next == value)
            break;
    }
    return list;
}

void VScaleList::Parse(const std::wstring& text)
{
    defaultScale = 10.0;
    scales.clear();
    current = 0;
    if (text.empty())
    {
        FillStandard();
        return;
    }
    if (text.find(L'/') == std::wstring::npos)
    {
        // The old scales are already gone here, so a piece that fails to convert leaves just the
        // pieces before it.
        for (const auto& piece : SplitAt(text, L';'))
            Insert(StringToDouble(piece));
        return;
    }
    const auto pieces = SplitAt(text, L'/');
    if (pieces.size() != 3)
        return;
    const double from = StringToDouble(pieces[0]);
    const double to = StringToDouble(pieces[1]);
    const double step = StringToDouble(pieces[2]);
    scales = FromRange(from, to, step).scales;
}

void VScaleList::FillStandard()
{
    struct Run
    {
        double start;
        double step;
        double end;
        bool endIncluded;
    };
    static constexpr Run runs[] = {
        {0.01, 0.01, 0.1, false},  {0.1, 0.1, 1.0, false},      {2.0, 1.0, 10.0, false},
        {15.0, 5.0, 100.0, false}, {150.0, 50.0, 1000.0, true},
    };
    scales.clear();
    for (const auto& run : runs)
        for (double value = run.start; run.endIncluded ? value <= run.end : value < run.end; value += run.step)
            Insert(value);
    current = 0;
}

double VScaleList::GetScale() const
{
    return current < scales.size() ? scales[current] : defaultScale;
}

double VScaleList::GetScaleAt(std::size_t index) const
{
    return index < scales.size() ? scales[index] : defaultScale;
}

void VScaleList::Select(double value)
{
    Insert(value);
    // The index is looked up after the insertion, which may have shifted it: selecting 3 in {2, 5}
    // gives {2, 3, 5} and index 1.
    current = static_cast<std::size_t>(std::lower_bound(scales.begin(), scales.end(), value) - scales.begin());
}

void VScaleList::StepDown()
{
    if (current > 0 && current < scales.size())
        --current;
}

void VScaleList::StepUp()
{
    // Written as current + 1 because size() - 1 would wrap around on an empty list.
    if (current + 1 < scales.size())
        ++current;
}

void VScaleList::Assign(const VScaleList& other)
{
    *this = other;
}

void VScaleList::Insert(double value)
{
    // lower_bound needs the ascending order that this insertion preserves. Equality is exact, so
    // values differing only by rounding both stay.
    const auto place = std::lower_bound(scales.begin(), scales.end(), value);
    if (place == scales.end() || *place != value)
        scales.insert(place, value);
}
