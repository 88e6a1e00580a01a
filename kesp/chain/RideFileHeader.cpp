/*
 * Gathers what a section's files, its description and the program's options say about a ride, for
 * the header of a data set and for a one-line JSON report. ReadAprinfo supplies the passport from
 * which both WriteHeader and ReportText take the way's codes and positions, while RideTime and
 * SourceText settle values that WriteHeader takes as arguments. Nothing is kept between calls:
 * apart from the data set that WriteHeader fills, the results are returned.
 */
#include "kesp/chain/RideFileHeader.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <optional>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/version/ProgramVersion.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"

namespace ride_file
{
namespace
{
// A text as a JSON string.
std::wstring JsonString(const std::wstring& text)
{
    std::wostringstream out;
    out << L'"';
    for (const wchar_t c : text)
    {
        switch (c)
        {
        case L'"':
            out << L"\\\"";
            break;
        case L'\\':
            out << L"\\\\";
            break;
        case L'\n':
            out << L"\\n";
            break;
        case L'\r':
            out << L"\\r";
            break;
        case L'\t':
            out << L"\\t";
            break;
        default:
            // The remaining control characters may not stand raw in a JSON string. Code 0x1F
            // becomes a backslash, the letter u and 001f, six characters that fit the buffer with
            // the terminator.
            if (c < 0x20)
            {
                wchar_t code[8];
                std::swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
                out << code;
            }
            else
                out << c;
        }
    }
    out << L'"';
    return out.str();
}
} // namespace

std::optional<VAprinfo> ReadAprinfo(const std::filesystem::path& path)
{
    VAprinfo aprinfo;
    const std::optional<std::string> read = ReadWholeFileIfAny(path);
    if (!read)
        return std::nullopt;
    // A file too short for its 4-byte count gives the empty passport, while the failed read above
    // gives nothing, so the caller can tell the two apart.
    if (read->size() < 4)
        return aprinfo;
    const std::vector<std::uint8_t> bytes(read->begin(), read->end());
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    VTagTree tree;
    if (tree.ReadBlockForm(std::span<const std::uint8_t>(bytes.data() + 4, bytes.size() - 4), count))
        aprinfo.ReadTags(tree);
    return aprinfo;
}

VDateTime RideTime(const VSectionWrite& w, const VDateTime& described)
{
    VU32FileContainer file;
    if (!file.Open(w.Path(L"rideTime")))
        return described;
    // Years count from 1900, so 100 is 2000; the month stays 0, which is January, and -1 lets
    // mktime work out daylight saving itself.
    std::tm start{};
    start.tm_year = 100;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    const std::int64_t earliest = std::mktime(&start);
    const std::int64_t now = std::time(nullptr);
    // Both bounds are exclusive: a word of 0 or a time ahead of the computer's clock is passed
    // over and the next record is tried.
    for (std::size_t i = 0; i < file.Count(); ++i)
        if (file[i] > earliest && file[i] < now)
            return VDateTime::FromTimeT(file[i]);
    return described;
}

std::wstring SourceText(const VSectionWrite& w, const std::wstring& described)
{
    if (!described.empty())
        return described;
    VByteFileContainer file;
    // A first byte of 1 selects the first text; a file that cannot be opened, is empty or starts
    // with another value gives the second.
    const bool original = file.Open(w.Path(L"hadrware")) && file.Count() > 0 && file[0] == 1;
    return original ? L"сеть (кесп)" : L"сеть (ворнек)";
}

std::wstring ReportText(const std::wstring& file, const VSectionDescr& descr, const VClientInfo& ids,
                        const VAprinfo& aprinfo, double lo, double hi)
{
    const VWayCoord begin = aprinfo.GetWayCoord(lo);
    const VWayCoord end = aprinfo.GetWayCoord(hi);
    const auto number = [](auto value)
    {
        std::wostringstream out;
        out << value;
        return out.str();
    };
    // The numbers go out as JSON strings too, so kilometre 12 is written in quotes. The order here
    // is the order of the members in the text.
    const std::pair<const wchar_t*, std::wstring> members[] = {
        {L"system", L"1"},
        {L"c4f", file},
        {L"siteid", descr.road.empty() ? L"0" : descr.road},
        {L"upnom", aprinfo.dirCode},
        {L"putnom", aprinfo.wayName},
        {L"beg_km", number(begin.km)},
        {L"beg_m", number(begin.m)},
        {L"end_km", number(end.km)},
        {L"end_m", number(end.m)},
        {L"guid", ids.rideId},
        {L"fragid", ids.sessionId},
    };
    std::wstring text = L"{";
    for (const auto& [key, value] : members)
    {
        if (text.size() > 1)
            text += L", ";
        text += JsonString(key) + L": " + JsonString(value);
    }
    return text + L"}";
}

void WriteHeader(VDataSet& data, const VAprinfo& aprinfo, const VOptionSet& options, const VSectionDescr& descr,
                 const VClientInfo& ids, const VDateTime& rideTime, const std::wstring& source, int d, double first,
                 double last)
{
    const auto OptionText = [&](const wchar_t* key) { return options.GetVar(key).GetValue(); };
    data.SetRideDate(rideTime);
    // One distance stands for the whole ride, the middle of its range: 100 to 300 gives 200.
    data.SetTrackDistanceText(aprinfo.GetPchText((first + last) / 2));
    data.SetMoveDirection(d);
    data.SetCarNumber(OptionText(L"VPS"));
    data.SetDataSourceText(source);
    data.SetDirectionType(static_cast<std::int32_t>(descr.dirType));
    data.SetRideType(static_cast<int>(descr.rideType));
    data.SetDirectionWay(aprinfo.dirCode, aprinfo.wayName, aprinfo.dirName, aprinfo.GetStationRangeText(first, last));
    // The two option texts go together: when the section names its own chief, ACCOMPANIED is left
    // empty as well and is not paired with that chief.
    const bool withChief = descr.chief.empty();
    data.SetHeaderAddonTexts(OptionText(L"VPS"), OptionText(L"VPS_NUMBER"), OptionText(L"VPS_EKASUI"),
                             OptionText(L"VPS_VENDOR"), OptionText(L"VPS_MODEL"),
                             withChief ? OptionText(L"CHIEF") : descr.chief,
                             withChief ? OptionText(L"ACCOMPANIED") : std::wstring());
    if (!descr.dfxPath.empty())
        data.GetHeaderAddon().SetDfxPath(descr.dfxPath);
    data.GetHeaderAddon().SetProgVersion(GetProgramVersion());
    data.SetHeaderAddonIds(ids.workstationId, ids.rideId, ids.sessionId);
}
} // namespace ride_file
