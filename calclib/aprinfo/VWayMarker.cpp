/*
 * Stores way markers in a tag tree, decides when two of them are the same object, and turns their
 * types, angles and positions into labels and ids. A list is filled either by Read, which takes
 * the stored markers as they are, or by AddUnique calls closed by Finish. AddUnique relies on
 * IsWayMarkerTypeEnabled to drop types that take no part, and on IsSame to drop repeats. Both ways
 * end with the list marked as loaded, and Clear takes that mark back. Code, label and description
 * come from one table through FindType.
 */
#include "calclib/aprinfo/VWayMarker.h"

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/VTagTree.h"
#include "calclib/options/VDetectOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

bool VWayMarker::Write(VTagTree& tree, const std::wstring& prefix) const
{
    tree.SetInt(prefix + L".index", index);
    tree.SetDouble(prefix + L".abscoord", abscoord);
    tree.SetInt(prefix + L".id", id);
    tree.SetInt(prefix + L".type", type);
    tree.SetDouble(prefix + L".latitude", latitude);
    tree.SetDouble(prefix + L".longitude", longitude);
    tree.SetTime(prefix + L".timestamp", timestamp);
    tree.SetString(prefix + L".source", source);
    return true;
}

bool VWayMarker::Read(const VTagTree& tree, const std::wstring& prefix)
{
    // A missing index reads as 0, not as the -1 that a fresh marker carries.
    index = tree.GetInt(prefix + L".index", 0);
    abscoord = tree.GetDouble(prefix + L".abscoord", 0.0);
    id = tree.GetInt(prefix + L".id", 0);
    // Whatever number arrives is kept. FindType, IsSame and IsWayMarkerTypeEnabled treat a value
    // outside 1 to 8 as an unknown type.
    type = static_cast<std::int32_t>(tree.GetInt(prefix + L".type", 0));
    latitude = tree.GetDouble(prefix + L".latitude", 0.0);
    longitude = tree.GetDouble(prefix + L".longitude", 0.0);
    timestamp = tree.GetTime(prefix + L".timestamp");
    source = tree.GetString(prefix + L".source", L"");
    return true;
}

bool VWayMarkerList::Write(VTagTree& tree, const std::wstring& prefix) const
{
    tree.SetInt(prefix + L".recCount", static_cast<std::int64_t>(markers.size()));
    for (std::size_t i = 0; i < markers.size(); ++i)
        markers[i].Write(tree, MakeIndexedKey(prefix, i, L""));
    return true;
}

bool VWayMarkerList::Read(const VTagTree& tree, const std::wstring& prefix)
{
    // Markers are appended below, so without this a second Read would add to the first.
    Clear();
    // The count comes from a file: no more markers than the tree has keys.
    const std::int64_t count =
        std::clamp<std::int64_t>(tree.GetInt(prefix + L".recCount", 0), 0, static_cast<std::int64_t>(tree.GetSize()));
    for (std::int64_t i = 0; i < count; ++i)
    {
        VWayMarker marker;
        marker.Read(tree, MakeIndexedKey(prefix, static_cast<std::uint64_t>(i), L""));
        markers.push_back(std::move(marker));
    }
    // Set for a count of 0 too, which tells an empty stored list from one that was not read.
    loaded = true;
    return true;
}

void VWayMarkerList::Clear()
{
    markers.clear();
    loaded = false;
}

namespace
{
struct VMarkerType
{
    const char* code; // UTF-8 here, Windows-1251 to callers
    const wchar_t* label;
    const wchar_t* description;
};

const VMarkerType* FindType(std::int32_t type)
{
    // Rows stand in type order, type 1 first, so type 5 finds types[4], the RFID row. Moving a row
    // changes the meaning of stored type numbers.
    static const VMarkerType types[] = {
        {"КМ", L"Км", L"км столб 0x%llx с координатой %0.0f м"},
        {"НК", L"НК", L"начало кривой 0x%llx с координатой %0.0f м"},
        {"КК", L"КК", L"конец кривой 0x%llx с координатой %0.0f м"},
        {"", L"Стр", L"стрелка"},
        {"RFID", L"RFID", L"Метка RFID 0x%llx с координатой %0.0f м"},
        {"LAT", L"ГНСС", L"Широта 0x%llx с координатой %0.0f м [%f %f]"},
        {"LONG", L"ГНСС", L"Долгота 0x%llx с координатой %0.0f м [%f %f]"},
        {"GNSS", L"ГНСС", L"ГНСС 0x%llx с координатой %0.0f м [%f %f]"},
    };
    // The upper bound has to follow the number of rows. Callers must be ready for the null result.
    return type >= 1 && type <= 8 ? &types[type - 1] : nullptr;
}

constexpr double DegreesPerRadian = 57.29577951308232;
// The haversine formula needs twice the radius, so the diameter is kept: the radius is half of it,
// about 6367445 m.
constexpr double EarthDiameter = 12734889.314245; // metres

// Takes radians. Two points on one meridian 0.00001 radians apart come out at about 63.7 m.
double HaversineDistance(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = std::sin((lat2 - lat1) / 2);
    const double dLon = std::sin((lon2 - lon1) / 2);
    const double h = dLat * dLat + std::cos(lat1) * std::cos(lat2) * dLon * dLon;
    // Rounding can lift the root just above 1 for opposite points, where asin would give NaN. A
    // NaN root also becomes 1.0 here, because the comparison in std::min fails, so such a pair
    // counts as far apart.
    return EarthDiameter * std::asin(std::min(1.0, std::sqrt(h)));
}

// Whole seconds of the angle within a turn; 0 for a value that is not a finite angle. A position is read from
// the ride file, so it may be any double: the parts are cast only once they fit.
std::int64_t DegreeSeconds(double radians)
{
    const double angle = std::fabs(radians) * DegreesPerRadian;
    if (!std::isfinite(angle))
        return 0;
    // The remainder keeps the result at 1295999 or less. For example, 55.7551 and -55.7551 degrees
    // both give 55 degrees, 45 minutes and 18 seconds: 198000 + 2700 + 18 = 200718.
    const double degrees = std::fmod(angle, 360.0);
    const double whole = std::floor(degrees);
    const double minutes = (degrees - whole) * 60;
    const double wholeMinutes = std::floor(minutes);
    const double seconds = (minutes - wholeMinutes) * 60;
    return static_cast<std::int64_t>(whole) * 3600 + static_cast<std::int64_t>(wholeMinutes) * 60 +
           static_cast<std::int64_t>(seconds);
}

bool SameCurveEnd(const VWayMarker& a, const VWayMarker& b)
{
    // Zero goes with the positive codes. After this test the sum below can be 0 only when both
    // codes are 0.
    if ((a.id >= 0) != (b.id >= 0))
        return false;
    // The sum of two large codes of one sign can pass 64 bits, so it is formed in double; their
    // difference cannot. The difference is taken relative to the mean of the codes: 5236 and 5000
    // give 236 * 200 / 10236 = 4.6, rounded to 5 percent.
    const double sum = static_cast<double>(a.id) + static_cast<double>(b.id);
    const double diff = static_cast<double>(a.id - b.id);
    // Two zero codes are one straight-ahead object; the percentage is 0 then.
    const double percent = sum == 0 ? 0 : std::round(std::fabs(diff * 200 / sum));
    // Both comparisons are strict: a difference of 5 percent fails a limit of 5.
    return percent < MARKER_ANGLE_DIFFERENCE::Instance().GetValue() &&
           std::fabs(a.abscoord - b.abscoord) < MARKER_IDENTIFICATION_DISTANCE::Instance().GetValue();
}
} // namespace

bool VWayMarker::IsSame(const VWayMarker& other) const
{
    if (type != other.type)
        return false;
    // Both markers have the same type from here on, so a curve start never matches a curve end,
    // even with equal angle codes.
    switch (type)
    {
    case 1:
    case 5:
        return id == other.id;
    case 2:
    case 3:
        return SameCurveEnd(*this, other);
    case 6:
    case 7:
    case 8:
        // The id must match exactly; the distance can only separate markers that share an id,
        // never join markers whose ids differ.
        return id == other.id && HaversineDistance(latitude, longitude, other.latitude, other.longitude) < 30.0;
    default:
        return false;
    }
}

std::string VWayMarker::GetTypeCode() const
{
    const VMarkerType* found = FindType(type);
    return found == nullptr ? std::string() : WStringToCp1251(Utf8ToWString(found->code));
}

std::wstring VWayMarker::GetLabelName() const
{
    const VMarkerType* found = FindType(type);
    return found == nullptr ? std::wstring() : found->label;
}

std::wstring VWayMarker::GetDescription() const
{
    const VMarkerType* found = FindType(type);
    if (found == nullptr)
        return L"";
    // The result has room for 255 characters and the terminator. If the text does not fit,
    // swprintf returns a negative number and the description becomes empty.
    std::wstring text(256, L'\0');
    // All formats get the same arguments in the same order: id, coordinate, latitude, longitude. A
    // row may use fewer of them, since surplus arguments are ignored, but may not reorder them. A
    // negative id prints as its unsigned bit pattern, -1 as 0xffffffffffffffff.
    const int length = std::swprintf(text.data(), text.size(), found->description, static_cast<unsigned long long>(id),
                                     abscoord, latitude * DegreesPerRadian, longitude * DegreesPerRadian);
    text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return text;
}

bool IsWayMarkerTypeEnabled(std::int32_t type)
{
    // The options are consulted only for types 5 to 8, so posts and curve ends do not depend on
    // them.
    switch (type)
    {
    case 1:
    case 2:
    case 3:
        return true;
    case 5:
        return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).UseRfidCoordinateCorrection();
    case 6:
    case 7:
    case 8:
        return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).UseGpsCoordinateCorrection();
    default:
        return false;
    }
}

std::int64_t AngleToMarkerId(double angle)
{
    // One unit is 0.0001 radian: a 30 degree turn, 0.5236 radians, gives 5236, and the opposite
    // turn gives -5236.
    return std::llround(angle * 10000);
}

std::int64_t GnssMarkerId(double latitude, double longitude)
{
    // Both parts are below 2^21, so they cannot overlap and the id is not negative. Seconds 200718
    // and 135423 give 0x3100E000210FF.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(DegreeSeconds(latitude)) << 32) |
                                     (static_cast<std::uint64_t>(DegreeSeconds(longitude)) & 0xFFFFFFFFu));
}

void VWayMarkerList::AddUnique(const VWayMarker& marker)
{
    if (!IsWayMarkerTypeEnabled(marker.type))
        return;
    // The marker already in the list wins, so callers add the preferred source first. Every call
    // scans the whole list.
    if (std::any_of(markers.begin(), markers.end(), [&](const VWayMarker& m) { return m.IsSame(marker); }))
        return;
    markers.push_back(marker);
}

void VWayMarkerList::Finish()
{
    // Markers with equal coordinates keep the order in which they were added.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const VWayMarker& a, const VWayMarker& b) { return a.abscoord < b.abscoord; });
    loaded = true;
}

void VWayMarkerList::WriteLog(VTextFileWriter& writer) const
{
    for (const VWayMarker& marker : markers)
        writer << marker.GetDescription() << L" " << marker.timestamp.FormatDot(VTimeKind::Seconds) << L"\n";
}
