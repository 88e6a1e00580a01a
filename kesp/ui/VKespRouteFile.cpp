/*
 * Saves a ride route as text in code page 1251 and rebuilds it from such a file. The file holds a
 * signature line, the number of sections and one line of twelve fields, parted by semicolons, for
 * each section. Reading does not create ways or points: each line is matched against the given
 * track objects, and the new section shares their way and points. A malformed file stops the
 * reading with a message, while a section that finds no match is reported and passed over.
 */
#include "kesp/ui/VKespRouteFile.h"

#include <cwchar>
#include <locale>
#include <optional>
#include <sstream>

#include <boost/lexical_cast.hpp>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"

namespace
{
// WriteRouteFile spells this word in its own wide literal; the two must stay equal, or the files
// written are refused on reading.
const char* const Signature = "MARCHROUTE";
const wchar_t* const NotRouteFile = L"Выбранный файл не является файлом маршрута";

std::wstring Field(std::int32_t value)
{
    return std::to_wstring(value);
}

// The metres cut towards zero.
std::wstring Metres(float m)
{
    return std::to_wstring(static_cast<long long>(m));
}

// Empty fields are kept: "a;;b" gives three fields, a closing semicolon adds an empty one, and an
// empty line gives a single empty field. There is no quoting, so a field cannot contain a
// semicolon.
std::vector<std::wstring> Split(const std::wstring& line)
{
    std::vector<std::wstring> fields;
    std::wstring::size_type from = 0;
    for (;;)
    {
        const auto at = line.find(L';', from);
        fields.push_back(line.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos)
            return fields;
        from = at + 1;
    }
}

// As a wide stream in the classic locale reads it; 0 when the text is no number.
std::int32_t StreamInt(const std::wstring& text)
{
    // Reads the leading number and ignores the rest: "12a" gives 12. Empty text and a number too
    // large for 32 bits give 0. The classic locale keeps digit grouping of the user's locale out
    // of it.
    std::wistringstream in(text);
    in.imbue(std::locale::classic());
    std::int32_t value = 0;
    in >> value;
    return in.fail() ? 0 : value;
}

bool GetLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    // The lines end in CR LF and the string stream does not translate them; with the CR left on,
    // the signature would not match. Files with a bare LF are read as well.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// Compares the pointers, not the positions: the very same point object must be in the list.
bool HasPoint(const DirWayEntry& entry, const std::shared_ptr<VWayPoint>& point)
{
    for (const auto& candidate : entry.points)
        if (candidate == point)
            return true;
    return false;
}
} // namespace

// The way and both end points of each section must be set, since they are dereferenced without a
// test. The result and the refusal text come from the replacement of the file.
bool WriteRouteFile(const std::wstring& path, const std::vector<VRideSection>& route, std::wstring* refusal)
{
    std::wstring text = L"MARCHROUTE\r\n" + std::to_wstring(route.size()) + L"\r\n";
    for (const VRideSection& section : route)
    {
        // The order is the file format. ReadRouteFile uses the fields 0, 1, 4 to 7, 9 and 11; the
        // others are not read back but count towards the twelve it demands.
        const std::wstring fields[] = {section.dirWay->directionCode,
                                       section.dirWay->wayNumber,
                                       L"0",
                                       L"0",
                                       Field(section.start->position.km),
                                       Metres(section.start->position.m),
                                       Field(section.end->position.km),
                                       Metres(section.end->position.m),
                                       Field(section.start->atOperatorMark),
                                       section.start->GetKindText(),
                                       Field(section.end->atOperatorMark),
                                       section.end->GetKindText()};
        for (std::size_t i = 0; i < std::size(fields); ++i)
            text += (i == 0 ? L"" : L";") + fields[i];
        text += L"\r\n";
    }
    // Written whole beside the file and put in its place: a full disk leaves an earlier route as it was.
    return ReplaceFileContents(platform::ToPath(path), WStringToCp1251(text), refusal);
}

// Appends to the route without emptying it first. Sections added before an error that stops the
// reading remain in it.
VRouteFileLoad ReadRouteFile(const std::wstring& path, VTrackObjects& objects, std::vector<VRideSection>& route)
{
    VRouteFileLoad load;
    // Read whole first: a route cut short by a refused read is not taken for the route.
    const std::optional<std::string> bytes = ReadWholeFile(platform::ToPath(path));
    if (!bytes)
    {
        load.messages.push_back(L"Не удалось прочитать выбранный файл");
        return load;
    }
    std::istringstream in(*bytes);
    std::string line;
    // Says only that the bytes were obtained. It stays true for a file that turns out to be no
    // route; the messages tell that.
    load.read = true;
    if (!GetLine(in, line) || line != Signature)
    {
        load.messages.push_back(NotRouteFile);
        return load;
    }
    // A missing line, text without a leading number or a count of 0 or less leaves the loop
    // without a pass, and no message is added.
    const std::int32_t count =
        GetLine(in, line) ? static_cast<std::int32_t>(std::strtol(line.c_str(), nullptr, 10)) : 0;
    for (std::int32_t n = 1; n <= count; ++n)
    {
        // At the end of the data a failed read can leave the previous line in place. Emptied, it
        // splits into one field and is refused, instead of adding the last section again.
        if (!GetLine(in, line))
            line.clear();
        const std::vector<std::wstring> fields = Split(Cp1251ToWStringReplacing(line, L'?'));
        if (fields.size() != 12)
        {
            load.messages.push_back(NotRouteFile);
            return load;
        }
        const VWayCoord begin(StreamInt(fields[4]), static_cast<float>(StreamInt(fields[5])));
        const VWayCoord end(StreamInt(fields[6]), static_cast<float>(StreamInt(fields[7])));
        // These two pick the message at the end: known means that some entry had the direction and
        // way, added that a section was made.
        bool known = false;
        bool added = false;
        try
        {
            for (DirWayEntry& entry : objects)
            {
                // Entries whose begin or end is not among their own points are passed over before
                // their positions are used.
                if (!HasPoint(entry, entry.beginPoint) || !HasPoint(entry, entry.endPoint))
                    continue;
                if (fields[0] != entry.way->directionCode || fields[1] != entry.way->wayNumber)
                    continue;
                known = true;
                // The section must lie within the entry, limits included: for an entry from km 10
                // to km 20, km 12 to 15 fits and km 9 to 15 does not. Another entry of the same
                // way may still fit, so the search goes on.
                if (VWayCoord::IsAfter(entry.beginPoint->position, begin) ||
                    VWayCoord::IsAfter(end, entry.endPoint->position))
                    continue;
                std::shared_ptr<VWayPoint> from;
                std::shared_ptr<VWayPoint> to;
                for (const auto& point : entry.points)
                {
                    // Points are matched by the text of their kind, and the first match in list
                    // order is taken.
                    const std::wstring kind = point->GetKindText();
                    if (!from && kind == fields[9])
                        from = point;
                    if (!to && kind == fields[11])
                        to = point;
                    if (from && to)
                        break;
                }
                // Only arbitrary points take their position from the file. This changes the point
                // held by the track objects, not a copy. The conversion is stricter than
                // StreamInt: "12a" throws and ends the reading.
                auto setUserPoint = [](VWayPoint& point, const std::wstring& km, const std::wstring& m)
                {
                    point.position = VWayCoord(boost::lexical_cast<std::int32_t>(km),
                                               static_cast<float>(boost::lexical_cast<std::int32_t>(m)));
                };
                if (from && from->kind == PointArbitrary)
                    setUserPoint(*from, fields[4], fields[5]);
                if (to && to->kind == PointArbitrary)
                    setUserPoint(*to, fields[6], fields[7]);
                if (from && to && from->kind != PointNotGiven && to->kind != PointNotGiven)
                {
                    route.emplace_back(entry.way, from, to);
                    added = true;
                    break;
                }
            }
        }
        catch (const boost::bad_lexical_cast& error)
        {
            load.messages.push_back(StringToWString(error.what()));
            return load;
        }
        // Quotes the fields as they stand in the file. The loop then goes on, so the route can
        // lack a section and still hold the later ones.
        if (!added)
            load.messages.push_back(L"Участок #" + std::to_wstring(n) + L" (" + fields[0] + L"-" + fields[1] + L"; " +
                                    fields[4] + L"." + fields[5] + L" - " + fields[6] + L"." + fields[7] +
                                    L") не добавлен в маршрут.\n\n" +
                                    (known ? L"Участок маршрута не укладывается в пределы участка пути."
                                           : L"Неизвестные направление-путь."));
    }
    return load;
}
