// The ride header held by the data set, and its add-on texts.
//
// Header texts are narrow, zero-terminated within their field. A text is read only within its field, so a
// field without its zero (a file from another machine) ends at the field's end. New texts are written as
// UTF-8 and cut at the last whole character that leaves room for the zero byte.

#include <cmath>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <numbers>
#include <sstream>

#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/RideText.h"

namespace H = VRideHeaderLayout;

namespace
{
// The sizes are in bytes and include the zero byte, so a field of 16 holds at most 15 bytes, which
// is 7 two-byte Cyrillic letters.
constexpr std::size_t CarNumberSize = 16;
constexpr std::size_t LongTextSize = 256;
constexpr std::size_t CodeTextSize = 16;
// Three bytes of text and the zero byte; GetWayName compares exactly these three with the long
// form.
constexpr std::size_t ShortWaySize = 4;
constexpr std::size_t LongWaySize = 32;
// The second car field at the end of the header, and the numeric field before it (the older fragment number).
constexpr std::size_t SecondCarText = 1004;
constexpr std::size_t SecondCarTextSize = 16;

// The longest prefix of the UTF-8 bytes of at most limit bytes that ends on a character boundary.
std::string CutUtf8(const std::string& bytes, std::size_t limit)
{
    // Text that fits is returned untouched, which also makes sure that bytes[limit] below exists.
    if (bytes.size() <= limit)
        return bytes;
    // Here end indexes the first byte to be dropped. For "12а" (31 32 D0 B0) and a limit of 3 it
    // starts on B0, a continuation byte, steps back to the lead byte D0 and stops, leaving "12".
    std::size_t end = limit;
    // Continuation bytes are 10xxxxxx: step back to the lead byte of the character that the limit cuts.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.substr(0, end);
}

// Lower-case digits, highest first: 36 gives "10" and 1295 gives "zz". The value 0 gives an empty
// text, not "0".
std::wstring Base36(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring text;
    for (; value != 0; value /= 36)
        text.insert(text.begin(), static_cast<wchar_t>(digits[value % 36]));
    return text;
}

// The largest time stamp in seconds that a 64-bit count holds, in round figures.
constexpr double LARGEST_STAMP = 9.2e18;

// Local calendar day of seconds since 1970.
std::int64_t LocalDay(std::int64_t seconds)
{
    // The day follows the time zone of the machine that runs this, so the same file may change its
    // day at another frame elsewhere.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // Packs the date as year, month, day in decimal: 5 March 2024 becomes 20240305. The values
    // serve only for comparison; their differences are not day counts.
    return (local.tm_year + 1900LL) * 10000LL + (local.tm_mon + 1) * 100LL + local.tm_mday;
}

// Index of the first frame whose local day differs from that of the frame before it, or 0 for
// none. The loop starts at 1, so 0 can never be a real change. The functor turns a sample of
// either series type into whole seconds.
template <class Series, class Seconds> std::uint64_t FirstDayChange(const Series& series, Seconds seconds)
{
    const std::uint64_t n = series.GetCount();
    // Comparing the ends first spares the scan for the usual ride within one day. It also means
    // that a series which strays into another day and comes back counts as unchanged.
    if (n < 2 || LocalDay(seconds(series.GetItem(0))) == LocalDay(seconds(series.GetItem(n - 1))))
        return 0;
    std::int64_t previous = LocalDay(seconds(series.GetItem(0)));
    for (std::uint64_t i = 1; i < n; ++i)
    {
        const std::int64_t day = LocalDay(seconds(series.GetItem(i)));
        if (day != previous)
            return i;
        previous = day;
    }
    return 0;
}
} // namespace

std::wstring IdToBase36Text(std::uint64_t value)
{
    return Base36(value);
}

// Takes a byte offset and the full field size, zero byte included; the caller must keep both
// within the header.
std::wstring VDataSet::HeaderText(std::size_t offset, std::size_t size) const
{
    const char* start = reinterpret_cast<const char*>(header.data() + offset);
    // The bounded length keeps the read inside the field when the zero byte is absent.
    const std::size_t length = strnlen(start, size);
    return DecodeRideText(std::string(start, length));
}

// Every text setter except that of the short way goes through here. The size must be at least 1,
// since one byte is kept back for the zero.
void VDataSet::SetHeaderText(std::size_t offset, std::size_t size, const std::wstring& text)
{
    const std::string bytes = CutUtf8(WStringToUtf8(text), size - 1);
    // The whole field is cleared first, so no tail of a longer old text remains and the
    // terminating zero is already in place.
    std::memset(header.data() + offset, 0, size);
    std::memcpy(header.data() + offset, bytes.data(), bytes.size());
}

void VDataSet::SetShortWayText(const std::wstring& way)
{
    // The short form is the first bytes of the long one, cut at the field's limit even within a character: a reader
    // takes the long form when the two begin alike, and one cut at a character would read a way such as "12а" as 12.
    const std::string bytes = WStringToUtf8(way).substr(0, ShortWaySize - 1);
    // Clears all four bytes while at most three are copied, so the last one stays zero.
    std::memset(header.data() + H::WayText, 0, ShortWaySize);
    std::memcpy(header.data() + H::WayText, bytes.data(), bytes.size());
}

VDateTime VDataSet::GetRideDate() const
{
    return le::DateTime(header.data() + H::StartTime);
}

void VDataSet::SetRideDate(const VDateTime& date)
{
    le::StoreDateTime(header.data() + H::StartTime, date);
}

VDateTime VDataSet::GetFileCreationTime() const
{
    return le::DateTime(header.data() + H::CreationTime);
}

VDateTime VDataSet::GetFileUpdateTime() const
{
    return le::DateTime(header.data() + H::UpdateTime);
}

std::uint32_t VDataSet::GetHeaderFrameCount() const
{
    return le::U32(header.data() + H::FrameCount);
}

// The bytes are copied straight into the struct, so the memory layout of VWaySection is the file
// format: changing its fields changes how stored rides are read. Copying also avoids any need for
// alignment within the header.
VWaySection VDataSet::GetHeaderWayBounds() const
{
    VWaySection bounds;
    std::memcpy(&bounds, header.data() + H::Extent, sizeof bounds);
    return bounds;
}

// The reverse of GetHeaderWayBounds and bound to the same struct layout.
void VDataSet::SetHeaderWayBounds(const VWaySection& bounds)
{
    std::memcpy(header.data() + H::Extent, &bounds, sizeof bounds);
}

std::wstring VDataSet::GetCarNumber() const
{
    return HeaderText(H::CarNumber, CarNumberSize);
}

// The text lives in the second car field at the end of the header, not in the one that
// GetCarNumber reads.
std::wstring VDataSet::GetTrackDistanceText() const
{
    return HeaderText(SecondCarText, SecondCarTextSize);
}

void VDataSet::SetTrackDistanceText(const std::wstring& text)
{
    SetHeaderText(SecondCarText, SecondCarTextSize, text);
    // Clears the older number along with the new text. GetFragmentGuid and GetSessionId fall back
    // to this number, so without add-on ids they give an empty text and "0x0" afterwards.
    le::Store(header.data() + H::FragmentId, std::uint32_t{0});
}

std::wstring VDataSet::GetDataSourceText() const
{
    return HeaderText(H::DataSource, LongTextSize);
}

// A non-zero number wins over the text field. SetDirectionWay therefore stores 0 in the number,
// and the text it writes is the one returned here.
std::wstring VDataSet::GetDirectionCodeText() const
{
    const std::int32_t code = le::I32(header.data() + H::DirectionCode);
    return code != 0 ? std::to_wstring(code) : HeaderText(H::DirectionCodeText, CodeTextSize);
}

// SetStationWay fills both fields, and the number wins: a code given as "0x1F" comes back as "31".
// Only a code that parses to 0 comes back as it was written.
std::wstring VDataSet::GetStationCodeText() const
{
    const std::int32_t code = le::I32(header.data() + H::StationCode);
    return code != 0 ? std::to_wstring(code) : HeaderText(H::StationCodeText, CodeTextSize);
}

// The number wins here too, which is why SetRoadNumberText zeroes it.
std::wstring VDataSet::GetRoadNumberText() const
{
    const std::int32_t code = le::I32(header.data() + H::RoadNumber);
    return code != 0 ? std::to_wstring(code) : HeaderText(H::RoadNumberText, CodeTextSize);
}

std::wstring VDataSet::GetDirectionName() const
{
    return HeaderText(H::DirectionName, LongTextSize);
}

std::wstring VDataSet::GetStretchName() const
{
    return HeaderText(H::StretchName, LongTextSize);
}

// Chooses between the two stored forms by their first three bytes. A short "5" beside an empty
// long field differs, so "5" is returned; a way longer than three bytes agrees in its start, so
// the full long form is returned.
std::wstring VDataSet::GetWayName() const
{
    // The short form is what older writers filled alone; a long form that starts otherwise is stale.
    if (std::memcmp(header.data() + H::WayText, header.data() + H::WayName, 3) != 0)
        return HeaderText(H::WayText, ShortWaySize);
    return HeaderText(H::WayName, LongWaySize);
}

// The kind counts only when its validity byte is set; 255 stands for no kind, so a stored 0
// remains a real value.
std::uint8_t VDataSet::GetDirectionType() const
{
    return header[H::TrackKindValid] != 0 ? header[H::TrackKind] : std::uint8_t{255};
}

std::int32_t VDataSet::GetRideType() const
{
    // Read as signed, so that a type of -1, stored by SetRideType as 0xFF, comes back as -1.
    return static_cast<std::int8_t>(header[H::RideKind]);
}

// Returned as the raw unsigned byte: a direction of -1 reads as 255. Callers that test the sign
// must cast to a signed 8-bit value first, as GetFrameRecord does.
std::uint8_t VDataSet::GetMoveDirection() const
{
    return header[H::TravelDirection];
}

double VDataSet::GetStartLatitude() const
{
    const double value = le::Load<double>(header.data() + H::Latitude);
    // The double field is preferred, and 0 in it means not filled; the 32-bit field then supplies
    // the value. FillStartCoordinates writes both, in radians.
    return value != 0 ? value : static_cast<double>(le::Load<float>(header.data() + H::LatitudeF32));
}

double VDataSet::GetStartLongitude() const
{
    const double value = le::Load<double>(header.data() + H::Longitude);
    return value != 0 ? value : static_cast<double>(le::Load<float>(header.data() + H::LongitudeF32));
}

// Judged by the two numeric codes alone. SetDirectionWay zeroes the station number, so its rides
// give false; a station code that exists only as text does not count either.
bool VDataSet::IsStationRide() const
{
    return le::I32(header.data() + H::DirectionCode) == 0 && le::I32(header.data() + H::StationCode) != 0;
}

std::wstring VDataSet::GetCarVendor() const
{
    const std::wstring& value = headerAddon.GetVpsVendor();
    // An empty add-on text falls back to the detection options of the running program, so the
    // answer for such a ride depends on the current settings and not only on the file.
    return value.empty() ? VDetectOptions::Instance().GetVar(L"VPS_VENDOR").GetValue() : value;
}

std::wstring VDataSet::GetCarModel() const
{
    const std::wstring& value = headerAddon.GetVpsModel();
    return value.empty() ? VDetectOptions::Instance().GetVar(L"VPS_MODEL").GetValue() : value;
}

// The add-on text comes before the 64-bit number of the header. A number of 0 gives an empty text.
std::wstring VDataSet::GetMachineId() const
{
    if (headerAddon.HasMachineId())
        return headerAddon.GetMachineId();
    return Base36(le::U64(header.data() + H::MachineId));
}

// Here the session id of the add-on comes first and the ride id is not consulted, unlike in
// GetSessionId.
std::wstring VDataSet::GetFragmentGuid() const
{
    if (headerAddon.HasSessionId())
        return headerAddon.GetSessionId();
    return Base36(le::U32(header.data() + H::FragmentId));
}

// Tries the ride id, then the session id, then the header's 32-bit number. That last form is
// hexadecimal, so 31 gives "0x1f" here but "v" from GetFragmentGuid, and it is never empty.
std::wstring VDataSet::GetSessionId() const
{
    if (headerAddon.HasRideId())
        return headerAddon.GetRideId();
    if (headerAddon.HasSessionId())
        return headerAddon.GetSessionId();
    std::wostringstream text;
    text << L"0x" << std::hex << le::U32(header.data() + H::FragmentId);
    return text.str();
}

std::wstring VDataSet::GetDfxPath() const
{
    if (!headerAddon.HasDfxPath())
        return L"";
    const std::wstring& path = headerAddon.GetDfxPath();
    const std::size_t slash = path.rfind(L'\\');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // A path that ends in a backslash names a folder and no file, so it counts as absent;
    // otherwise the whole path is returned, not just the name.
    return name.empty() ? L"" : path;
}

void VDataSet::SetCarNumber(const std::wstring& text)
{
    SetHeaderText(H::CarNumber, CarNumberSize, text);
}

void VDataSet::SetDataSourceText(const std::wstring& text)
{
    SetHeaderText(H::DataSource, LongTextSize, text);
}

void VDataSet::SetRoadNumberText(const std::wstring& text)
{
    // A number left from before would hide the new text in GetRoadNumberText.
    le::Store<std::int32_t>(header.data() + H::RoadNumber, 0);
    SetHeaderText(H::RoadNumberText, CodeTextSize, text);
}

void VDataSet::SetMoveDirection(int direction)
{
    // Keeps the low byte, so -1 is stored as 0xFF and survives a signed read.
    header[H::TravelDirection] = static_cast<std::uint8_t>(direction & 0xFF);
}

void VDataSet::SetRideType(int type)
{
    header[H::RideKind] = static_cast<std::uint8_t>(type & 0xFF);
}

// Accepts 0 to 2. Any other value clears both bytes, after which GetDirectionType returns 255.
void VDataSet::SetDirectionType(std::int32_t type)
{
    const bool valid = type >= 0 && type <= 2;
    header[H::TrackKindValid] = valid ? 1 : 0;
    header[H::TrackKind] = valid ? static_cast<std::uint8_t>(type) : 0;
}

// Makes the header that of a ride on a direction's way. Both checks come before the first write,
// so a refusal leaves the header as it was.
bool VDataSet::SetDirectionWay(const std::wstring& directionCode, const std::wstring& way,
                               const std::wstring& directionName, const std::wstring& stretchName)
{
    if (directionCode.empty() || way.empty())
        return false;
    // The station fields are emptied so that the ride does not still count as a station ride.
    le::Store<std::int32_t>(header.data() + H::StationCode, 0);
    SetHeaderText(H::StationCodeText, CodeTextSize, L"");
    le::Store<std::int32_t>(header.data() + H::DirectionCode, 0);
    SetHeaderText(H::DirectionCodeText, CodeTextSize, directionCode);
    SetShortWayText(way);
    SetHeaderText(H::WayName, LongWaySize, way);
    // An empty name keeps the stored one, unlike the code and the way, which are always replaced.
    if (!directionName.empty())
        SetHeaderText(H::DirectionName, LongTextSize, directionName);
    if (!stretchName.empty())
        SetHeaderText(H::StretchName, LongTextSize, stretchName);
    return true;
}

// Makes the header that of a station ride. The station name goes into the direction name field and
// the park name into the stretch field, so GetDirectionName and GetStretchName return them for
// such rides. An empty station name is accepted and clears its field.
bool VDataSet::SetStationWay(const std::wstring& stationCode, const std::wstring& stationName,
                             const std::wstring& parkName, const std::wstring& way)
{
    if (stationCode.empty() || parkName.empty() || way.empty())
        return false;
    // IsStationRide requires the direction number to be 0, and the text goes too so that
    // GetDirectionCodeText does not return an old code.
    le::Store<std::int32_t>(header.data() + H::DirectionCode, 0);
    SetHeaderText(H::DirectionCodeText, CodeTextSize, L"");
    // The base follows the prefix: "0x" hexadecimal, a leading "0" octal, else decimal; what does not parse is 0.
    const unsigned long code = std::wcstoul(stationCode.c_str(), nullptr, 0);
    le::Store<std::uint32_t>(header.data() + H::StationCode, static_cast<std::uint32_t>(code));
    SetHeaderText(H::StationCodeText, CodeTextSize, stationCode);
    SetHeaderText(H::DirectionName, LongTextSize, stationName);
    SetHeaderText(H::StretchName, LongTextSize, parkName);
    SetShortWayText(way);
    SetHeaderText(H::WayName, LongWaySize, way);
    return true;
}

void VDataSet::SetHeaderAddonIds(const std::wstring& machineId, const std::wstring& rideId,
                                 const std::wstring& sessionId)
{
    headerAddon.SetMachineId(machineId);
    headerAddon.SetRideId(rideId);
    headerAddon.SetSessionId(sessionId);
}

void VDataSet::SetHeaderAddonTexts(const std::wstring& carName, const std::wstring& boardNumber,
                                   const std::wstring& ekasuiCode, const std::wstring& vendor,
                                   const std::wstring& model, const std::wstring& chief,
                                   const std::wstring& accompanied)
{
    headerAddon.SetVps(carName);
    headerAddon.SetVpsNumber(boardNumber);
    headerAddon.SetVpsEkasui(ekasuiCode);
    headerAddon.SetVpsVendor(vendor);
    headerAddon.SetVpsModel(model);
    headerAddon.SetChief(chief);
    headerAddon.SetAccompanied(accompanied);
    // The texts belong to one add-on block, so a single mark after the last of them is enough.
    MarkChanged(PRM_HEADER_ADDON);
}

// Takes each coordinate from GPS if it has one, else from the gyroscope series, so the two may
// come from different sources. On success text names the sources, on failure what is absent. The
// series are used as the data set holds them; none is loaded here.
bool VDataSet::FillStartCoordinates(std::wstring& text)
{
    // The start of the ride is the first frame for a direction of 1 or more and the last frame for
    // 0 or below, hence the signed read.
    const bool forward = static_cast<std::int8_t>(header[H::TravelDirection]) >= 1;
    // The first non-zero value among the first 1000 points in scan order.
    const auto scan = [forward](const auto& series, double& value)
    {
        const std::uint64_t n = series.GetCount();
        const std::uint64_t limit = std::min<std::uint64_t>(n, 1000);
        for (std::uint64_t k = 0; k < limit; ++k)
        {
            // Going backwards through 5000 points, this visits 4999 down to 4000. Exact zeros are
            // passed over as points without a measurement.
            const double v = series.GetItem(forward ? k : n - 1 - k);
            if (v != 0)
            {
                value = v;
                return true;
            }
        }
        return false;
    };
    const auto find = [&](std::int32_t gpsCode, std::int32_t gyroCode, double& value, const wchar_t*& source)
    {
        if (scan(GetDoubleParameter(gpsCode), value))
        {
            source = L"GPS";
            return true;
        }
        const VParameter& gyro = GetParameter(gyroCode);
        if (gyro.GetCount() != 0 && scan(gyro, value))
        {
            source = L"гироскоп";
            return true;
        }
        return false;
    };
    double latitude = 0;
    double longitude = 0;
    const wchar_t* latitudeSource = L"";
    const wchar_t* longitudeSource = L"";
    const bool hasLatitude = find(PRM_GPS_LATITUDE, PRM_LATITUDE, latitude, latitudeSource);
    const bool hasLongitude = find(PRM_GPS_LONGITUDE, PRM_LONGITUDE, longitude, longitudeSource);
    if (!hasLatitude)
    {
        text =
            hasLongitude ? L"В файле отсутствуют измерения широты" : L"В файле отсутствуют измерения широты и долготы";
        return false;
    }
    if (!hasLongitude)
    {
        text = L"В файле отсутствуют измерения долготы";
        return false;
    }
    // Written only once both coordinates are known, so a failure never leaves a new latitude
    // beside an old longitude. The double and 32-bit fields are set together to keep readers of
    // either in agreement.
    le::Store<double>(header.data() + H::Latitude, latitude);
    le::Store<float>(header.data() + H::LatitudeF32, static_cast<float>(latitude));
    le::Store<double>(header.data() + H::Longitude, longitude);
    le::Store<float>(header.data() + H::LongitudeF32, static_cast<float>(longitude));
    std::wostringstream out;
    // Only the message is in degrees: 0.9729 rad is shown as 55.743, while the header keeps
    // radians.
    out << std::fixed << std::setprecision(3) << L"Источник данных географических к-т начала поездки: широта - "
        << latitudeSource << L" (" << latitude * 180 / std::numbers::pi << L"); долгота - " << longitudeSource << L" ("
        << longitude * 180 / std::numbers::pi << L")";
    text = out.str();
    return true;
}

// Tries the integer time series first and the float stamps last. A series that shows no change
// does not end the search, and 0 means that none showed one.
std::uint64_t VDataSet::GetDateChangeIndex()
{
    const auto fromUnsigned = [](std::uint32_t v) { return static_cast<std::int64_t>(v); };
    for (std::int32_t code : {PRM_RIDE_TIME, PRM_LOCAL_TIME})
    {
        if (!HasBlock(code) || !Load(code))
            continue;
        if (const std::uint64_t index = FirstDayChange(GetUlongParameter(code), fromUnsigned); index != 0)
            return index;
    }
    if (!Load(PRM_TIMESTAMP))
        return 0;
    // A stamp of the file may be any float: one that is no count of seconds (not a number, or beyond the 64-bit
    // seconds) counts as 0.
    const auto fromFloat = [](float v)
    {
        // Rounding to milliseconds before the floor absorbs float error: a stamp of 12.9999
        // becomes 13.000 and counts as second 13, where the floor alone would give 12.
        const double seconds = std::floor(std::round(v * 1000.0) / 1000.0);
        return std::fabs(seconds) < LARGEST_STAMP ? static_cast<std::int64_t>(seconds) : std::int64_t{0};
    };
    return FirstDayChange(GetParameter(PRM_TIMESTAMP), fromFloat);
}
