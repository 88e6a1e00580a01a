/*
 * Builds all header texts once, in the constructor; later changes to the rides do not reach them.
 */
#include "grlib/providers/VGraphInfo.h"

#include <boost/format.hpp>

#include <locale>

#include "baselib/folders/VFileName.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
boost::wformat Format(const wchar_t* pattern)
{
    // The classic locale keeps numbers free of digit grouping: ride 1000 prints as [1000] whatever
    // the global locale.
    return boost::wformat(pattern, std::locale::classic());
}

// The name the ride is registered under: the file name without its folder.
std::wstring RideFileName(const std::shared_ptr<VDataSet>& ride)
{
    return ride ? VFileName(ride->GetFileName()).GetName() : std::wstring();
}
} // namespace

VGraphInfo::VGraphInfo(const std::wstring& name, const std::vector<std::shared_ptr<VDataSet>>& dataSets,
                       const std::shared_ptr<VDataSet>& current, const std::wstring& direction, const std::wstring& way,
                       const std::wstring& date)
    : name(name)
{
    const std::wstring currentName = current ? RideFileName(current) : std::wstring();
    for (std::size_t i = 0; i < dataSets.size(); ++i)
    {
        const std::wstring fileName = RideFileName(dataSets[i]);
        const std::wstring rideDate = dataSets[i] ? dataSets[i]->GetRideDate().FormatDot(VTimeKind::Seconds) : L"";
        rideLines.push_back(boost::str(Format(L" %s %s [%d]") % fileName % rideDate % (i + 1)));
        // Rides match by file name without folder, not by pointer. The loop does not stop at a
        // match, so with equal names at 0 and 2 the index ends as 2.
        if (current && fileName == currentName)
            currentIndex = static_cast<std::int64_t>(i);
    }
    // Built before the title, which contains it.
    subtitle = boost::str(Format(L"Направление: %s путь: %s [на %s]") % direction % way % date);
    title = boost::str(Format(L"%s. %s") % name % subtitle);
}
