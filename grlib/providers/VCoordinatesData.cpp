/*
 * Builds one flat list from the passport's kilometres, each entry followed by its pickets, and
 * tells them apart by flags. The constructor does all the work through Append, which adds to the
 * four lists together so that one index fits them all.
 */
#include "grlib/providers/VCoordinatesData.h"

#include <boost/format.hpp>

#include <cmath>
#include <limits>
#include <locale>

#include "calclib/aprinfo/VAprinfo.h"

namespace
{
// The classic locale keeps digit grouping out of the numbers, whatever the global locale is.
boost::wformat Format(const wchar_t* pattern)
{
    return boost::wformat(pattern, std::locale::classic());
}

// A negative number in parentheses, without its sign.
std::wstring KmLabel(std::int32_t km)
{
    // Kilometre -3 gives "(3)". Converting to double before abs avoids overflow for the lowest
    // 32-bit value.
    if (km < 0)
        return boost::str(Format(L"(%0.0f)") % std::abs(static_cast<double>(km)));
    return boost::str(Format(L"%1%") % km);
}

std::wstring PicketLabel(std::int32_t pk)
{
    return boost::str(Format(pk < 0 ? L"(%0.0f)" : L"%0.0f") % std::abs(static_cast<double>(pk)));
}

std::uint64_t KmFlags(std::size_t k, std::size_t count, std::int32_t km)
{
    // The order decides: a single kilometre counts as first, not last, and a first or last
    // kilometre divisible by five does not get the by-five flag.
    if (k == 0)
        return COORDINATE_FIRST_KM;
    if (k + 1 == count)
        return COORDINATE_LAST_KM;
    return km % 5 == 0 ? COORDINATE_KM_BY_FIVE : COORDINATE_KM;
}
} // namespace

VCoordinatesData::VCoordinatesData(const VAprinfo& aprinfo, const zel::interval<double>& range)
{
    const std::vector<VAprinfoKmRecord> kms = aprinfo.GetKms(range.left, range.right, VSelectClip::Keep);
    for (std::size_t k = 0; k < kms.size(); ++k)
    {
        const VAprinfoKmRecord& km = kms[k];
        Append(km.base, km.end - km.base, KmFlags(k, kms.size(), km.km), KmLabel(km.km));
        const std::vector<VPicket> pickets = aprinfo.GetKmPickets(km.km);
        // The position is widened to 64 bits and shifted before the OR: the third picket, p = 2,
        // gets 0x200000002.
        for (std::size_t p = 0; p < pickets.size(); ++p)
            Append(pickets[p].base, pickets[p].end - pickets[p].base,
                   COORDINATE_PICKET | static_cast<std::uint64_t>(p) << 32, PicketLabel(pickets[p].pk));
    }
}

void VCoordinatesData::Append(double x, double size, std::uint64_t flag, std::wstring label)
{
    xs.push_back(x);
    sizes.push_back(size);
    flags.push_back(flag);
    labels.push_back(std::move(label));
}

double VCoordinatesData::GetY(std::uint64_t index) const
{
    static_cast<void>(xs.at(index));
    return 0;
}

double VCoordinatesData::GetMinY() const
{
    // Taking the minimum of this and any other value gives the other value, so the provider does
    // not affect a combined range; GetMaxY mirrors it.
    return std::numeric_limits<double>::max();
}

double VCoordinatesData::GetMaxY() const
{
    return std::numeric_limits<double>::lowest();
}
