#pragma once

// Reading the ride result pages and notifications back: the text of a page, the rows of its table and the
// situation of a synthetic ride installed for the page heads.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/situation/VSituation.h"

// The whole page as text, its line ends as stored (CR LF), the byte-order mark left out.
inline std::wstring ReadPage(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    return Utf8ToWString(bytes);
}

inline std::size_t CountOf(const std::wstring& text, const std::wstring& needle)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::wstring::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// Rows of the table body: every row end after the opening of the body.
inline std::size_t BodyRows(const std::wstring& page)
{
    const std::size_t body = page.find(L"<tbody>");
    return body == std::wstring::npos ? 0 : CountOf(page.substr(body), L"</tr>");
}

// The passport of the standard synthetic ride as the installed track situation, the options at their defaults.
inline const VAprinfo& InstallRideSituation(const testkit::VSyntheticRide& ride = testkit::VSyntheticRide())
{
    UseDefaultOptions();
    VAprinfo passport;
    ride.FillAprinfo(passport);
    return VSituation::Install(passport).GetAprinfo();
}

// A test overstep of a given group at a coordinate, placed at 101 km and the coordinate less 1000 m.
class VGroupedOverstep : public VTestOverstep
{
public:
    int group = OVERSTEP_GROUP_MAIN;
    int GetGroup() const override { return group; }
};

inline boost::shared_ptr<VGroupedOverstep> Grouped(int group, double at = 1000)
{
    auto overstep = boost::shared_ptr<VGroupedOverstep>(new VGroupedOverstep());
    overstep->group = group;
    overstep->start = at - 2;
    overstep->end = at + 2;
    overstep->coord = at;
    overstep->wayCoord = VWayCoord(101, static_cast<float>(at - 1000));
    return overstep;
}
