#include "admin/commands/TrolleyRideImport.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "admin/commands/TextFields.h"
#include "baselib/folders/NameClaim.h"
#include "baselib/folders/VFileName.h"
#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWaySectionItem.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VBodyAcceleration.h"

namespace fs = std::filesystem;

namespace
{
constexpr double Pi = 3.141592653589793;
constexpr std::size_t TrolleyFieldCount = 18;
// Half the distance between the rails of the Радиоавионика trolley's centre trace, m.
constexpr double HalfGauge = 0.7;

double Radians(double degrees)
{
    return degrees * Pi / 180;
}

// The fields of the maker that must be numbers.
const std::vector<std::size_t>& UsedFields(VTrolleyMaker maker)
{
    static const std::vector<std::size_t> ternav = {0, 2, 4, 6, 7, 8, 12, 13, 14};
    static const std::vector<std::size_t> radioavionika = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 14, 15, 16, 17};
    return maker == VTrolleyMaker::Ternav ? ternav : radioavionika;
}

// The record of a line, or nothing for a line to skip.
std::optional<VTrolleyRecord> ParseRecord(const std::string& line, VTrolleyMaker maker)
{
    const std::vector<std::string> fields =
        maker == VTrolleyMaker::Ternav ? SplitBlankFields(line) : SplitFields(line, ";");
    if (fields.size() < TrolleyFieldCount)
        return std::nullopt;
    VTrolleyRecord record{};
    if (maker == VTrolleyMaker::Radioavionika)
    {
        const std::optional<int> number = ParseNumber<int>(fields[0]);
        if (!number)
            return std::nullopt;
        record[0] = *number;
    }
    for (std::size_t k : UsedFields(maker))
    {
        const std::optional<double> value = ParseNumber<double>(fields[k]);
        if (!value)
            return std::nullopt;
        record[k] = *value;
    }
    return record;
}

// The Радиоавионика trolley driven the other way: coordinates reversed, left and right exchanged, signs changed.
void Invert(std::deque<VTrolleyRecord>& records)
{
    for (std::size_t i = 0, j = records.size(); i + 1 < j; ++i, --j)
        std::swap(records[i][1], records[j - 1][1]);
    for (VTrolleyRecord& record : records)
    {
        std::swap(record[2], record[3]);
        std::swap(record[4], record[5]);
        for (std::size_t k : {7, 9, 10})
            record[k] = -record[k];
    }
}

VParameter& Zeros(VDataSet& ride, std::int32_t code, std::uint64_t n)
{
    VParameter& parameter = ride.GetParameter(code);
    parameter.Create(n, 0, 0.0f);
    return parameter;
}

VDoubleParameter& DoubleZeros(VDataSet& ride, std::int32_t code, std::uint64_t n)
{
    VDoubleParameter& parameter = ride.GetDoubleParameter(code);
    parameter.Create(n, 0, 0.0);
    return parameter;
}

// The frames, the passport, the coordinate, speed and corrupt blocks for the records.
void StartRide(const std::deque<VTrolleyRecord>& records, std::size_t coordinateField, const VAprinfo& aprinfo,
               VDataSet& ride)
{
    const std::uint64_t n = records.size();
    ride.SetMoveDirection(1);
    ride.GetAprinfo() = aprinfo;
    ride.MarkChanged(PRM_APRINFO);
    VAbsCoordData& coords = ride.GetAbsCoord();
    coords.Create(n, 0, 0.0);
    ride.GetCorruptBlocks().Create(n);
    for (std::uint64_t i = 0; i < n; ++i)
        coords.GetItem(i) = records[i][coordinateField];
}

// Moves the coordinates into the passport range [b, e] by the smaller of the two moves that align an end, unless both
// ends lie inside it already.
void PlaceCoordinates(VAbsCoordData& coords, const VAprinfo& aprinfo)
{
    const double b = aprinfo.absCoordBase, e = aprinfo.absCoordEnd;
    const double first = coords.GetItem(0), last = coords.GetLast();
    if (first >= b && first <= e && last >= b && last <= e)
        return;
    const double shift = std::abs(b - first) > std::abs(e - last) ? e - last : b - first;
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        coords.GetItem(i) += shift;
}

// The points of one rail, plan (x, y) or profile (coordinate, z), m.
using VTrace = std::vector<float>;

// The signed distances (times k) of each point from the chord between the points back and front metres away; 0 where
// either end of the chord lies outside the ride.
void MeasureChords(VDataSet& ride, std::int32_t code, const VTrace& u, const VTrace& v, double back, double front,
                   double k)
{
    const VAbsCoordData& coords = ride.GetAbsCoord();
    const std::uint64_t n = ride.GetFrameCount();
    VParameter& result = Zeros(ride, code, n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const std::uint64_t ib = coords.FindIndex(coords.GetItem(i) - back, VClamp::Off);
        const std::uint64_t in = coords.FindIndex(coords.GetItem(i) + front, VClamp::Off);
        if (ib >= n || in >= n)
            continue;
        const VLineEquation chord = LineByTwoPoints({u[ib], v[ib]}, {u[in], v[in]});
        const double a = LineCoefA(chord), b = LineCoefB(chord), c = LineCoefC(chord);
        const double norm = std::sqrt(a * a + b * b);
        if (norm > 0)
            result.GetItem(i) = static_cast<float>(k * (a * u[i] + b * v[i] + c) / norm);
    }
    ride.MarkChanged(code);
}

struct VRails
{
    VTrace xLeft, yLeft, zLeft, xRight, yRight, zRight;
};

// The chord measures of both rails with the makers' signs of the right pit and of the rich.
void MeasureRails(VDataSet& ride, const VRails& rails, double rightPitSign, double richSign)
{
    const VAbsCoordData& coords = ride.GetAbsCoord();
    const VTrace x(coords.GetValues().begin(), coords.GetValues().end());
    MeasureChords(ride, PRM_PIT_LEFT, x, rails.zLeft, 2.7, 17 - 2.7, 1000 * 0.5);
    MeasureChords(ride, PRM_PIT_RIGHT, x, rails.zRight, 2.7, 17 - 2.7, rightPitSign * 1000 * 0.5);
    MeasureChords(ride, PRM_RICH_LEFT, rails.xLeft, rails.yLeft, 4.1, 17.4, richSign * 1000);
    MeasureChords(ride, PRM_RICH_RIGHT, rails.xRight, rails.yRight, 4.1, 17.4, richSign * 1000);
}

// The section of the way the passport is asked for: the way's own range where the choice gives one (it tells apart
// ways of one code on different sections), else every kilometre, since the trolley's coordinates are its own.
VWaySection PassportSection(const VWaySectionItem& way)
{
    if (VWayCoord::IsAfter(way.end, way.start))
        return VWaySection(way.start, way.end);
    return VWaySection(VWayCoord(-100000, 0), VWayCoord(100000, 0));
}

std::int64_t SecondsNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The path as the file system takes it (UTF-8 whatever the process's locale).
fs::path NativePath(const std::wstring& path)
{
    return platform::ToPath(path);
}

// The ride file's name in the folder, claimed there (ClaimFreeName, held) until the ride file has taken its place:
// never one of a file that is there already, nor one that another program importing at once takes.
VBaseNameClaim NewRideName(const std::wstring& folder, const VWaySectionItem& way)
{
    return ClaimFreeName(
        folder, SecondsNow(),
        [&way](std::int64_t stamp) {
            return VFileName::SanitizeName(
                FormatPartFileName(L"Тележка", way.directionCode, way.wayCode, stamp, L"c4f"));
        },
        L"", true);
}
} // namespace

std::size_t TrolleyCoordinateField(VTrolleyMaker maker)
{
    return maker == VTrolleyMaker::Ternav ? 0 : 1;
}

std::deque<VTrolleyRecord> ReadTrolleyRecords(const std::wstring& path, VTrolleyMaker maker, bool invert)
{
    std::deque<VTrolleyRecord> records;
    VFileLines in{NativePath(path)};
    if (!in.IsOpen())
        throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл", path);
    std::string line;
    in.Next(line);
    while (in.Next(line))
        if (std::optional<VTrolleyRecord> record = ParseRecord(line, maker))
            records.push_back(*record);
    if (!in.ReadToEnd())
        throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл", path);
    if (invert && maker == VTrolleyMaker::Radioavionika)
        Invert(records);
    const std::size_t field = TrolleyCoordinateField(maker);
    std::stable_sort(records.begin(), records.end(),
                     [field](const VTrolleyRecord& a, const VTrolleyRecord& b) { return a[field] < b[field]; });
    return records;
}

void LoadTrolleyRide(const std::deque<VTrolleyRecord>& records, const VAprinfo& aprinfo, VDataSet& ride)
{
    if (records.empty())
        OUT_OF_BOUNDS_ERROR;
    const std::uint64_t n = records.size();
    StartRide(records, 0, aprinfo, ride);
    VParameter& speed = Zeros(ride, PRM_SPEED, n);
    VParameter& width = Zeros(ride, PRM_WIDTH, n);
    VParameter& course = Zeros(ride, PRM_KURS, n);
    VParameter& roll = Zeros(ride, PRM_KREN, n);
    VParameter& pitch = Zeros(ride, PRM_TANGAGE, n);
    VParameter& level = Zeros(ride, PRM_LEVEL, n);
    VDoubleParameter& latitude = DoubleZeros(ride, PRM_GPS_LATITUDE, n);
    VDoubleParameter& longitude = DoubleZeros(ride, PRM_GPS_LONGITUDE, n);
    VDoubleParameter& altitude = DoubleZeros(ride, PRM_GPS_ALTITUDE, n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const VTrolleyRecord& r = records[i];
        speed.GetItem(i) = static_cast<float>(r[2]);
        width.GetItem(i) = static_cast<float>(r[4]);
        course.GetItem(i) = static_cast<float>(Radians(r[6]));
        roll.GetItem(i) = static_cast<float>(-Radians(r[7]));
        pitch.GetItem(i) = static_cast<float>(-Radians(r[8]));
        level.GetItem(i) = static_cast<float>(-std::sin(roll.GetItem(i)) * width.GetItem(i));
        latitude.GetItem(i) = Radians(r[12]);
        longitude.GetItem(i) = Radians(r[13]);
        // The altitude is in metres: it stays as recorded, unlike the angles beside it.
        altitude.GetItem(i) = r[14];
    }
    VAbsCoordData& coords = ride.GetAbsCoord();
    PlaceCoordinates(coords, aprinfo);
    for (std::int32_t code : {PRM_CORRUPT, PRM_ABS_COORD, PRM_SPEED, PRM_WIDTH, PRM_KURS, PRM_KREN, PRM_TANGAGE,
                              PRM_LEVEL, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_GPS_ALTITUDE})
        ride.MarkChanged(code);

    // The first trace runs along the way; the second lies the gauge away across it, from the previous point.
    VRails rails{VTrace(n), VTrace(n), VTrace(n), VTrace(n), VTrace(n), VTrace(n)};
    for (std::uint64_t i = 1; i < n; ++i)
    {
        const double d = coords.GetItem(i) - coords.GetItem(i - 1);
        const double k = course.GetMeanAround(i, 3, coords), t = pitch.GetMeanAround(i, 3, coords);
        const double r = roll.GetMeanAround(i, 3, coords), g = width.GetMeanAround(i, 3, coords) / 1000;
        rails.xLeft[i] = static_cast<float>(rails.xLeft[i - 1] + std::sin(k) * d);
        rails.yLeft[i] = static_cast<float>(rails.yLeft[i - 1] - std::cos(k) * d);
        rails.zLeft[i] = static_cast<float>(rails.zLeft[i - 1] + std::sin(t) * d);
        rails.xRight[i] = static_cast<float>(rails.xLeft[i - 1] + g * std::cos(k));
        rails.yRight[i] = static_cast<float>(rails.yLeft[i - 1] + g * std::sin(k));
        rails.zRight[i] = static_cast<float>(rails.zLeft[i - 1] + g * std::sin(r));
    }
    MeasureRails(ride, rails, -1, 1);
}

void LoadTrolleyRideRA(const std::deque<VTrolleyRecord>& records, const VAprinfo& aprinfo, VDataSet& ride)
{
    if (records.empty())
        OUT_OF_BOUNDS_ERROR;
    const std::uint64_t n = records.size();
    StartRide(records, 1, aprinfo, ride);
    VParameter& speed = Zeros(ride, PRM_SPEED, n);
    VParameter& width = Zeros(ride, PRM_WIDTH, n);
    VParameter& level = Zeros(ride, PRM_LEVEL, n);
    VParameter& roll = Zeros(ride, PRM_KREN, n);
    VParameter& pitch = Zeros(ride, PRM_TANGAGE, n);
    VParameter& course = Zeros(ride, PRM_KURS, n);
    VParameter& inertialLatitude = Zeros(ride, PRM_LATITUDE, n);
    VParameter& inertialLongitude = Zeros(ride, PRM_LONGITUDE, n);
    VDoubleParameter& latitude = DoubleZeros(ride, PRM_GPS_LATITUDE, n);
    VDoubleParameter& longitude = DoubleZeros(ride, PRM_GPS_LONGITUDE, n);
    // The offsets of the rails from the trolley's centre, mm: vertical left and right, lateral left and right.
    std::array<VParameter, 4> offsets;
    for (VParameter& offset : offsets)
        offset.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const VTrolleyRecord& r = records[i];
        for (std::size_t k = 0; k < offsets.size(); ++k)
            offsets[k].GetItem(i) = static_cast<float>(r[2 + k]);
        width.GetItem(i) = static_cast<float>(r[6]);
        level.GetItem(i) = static_cast<float>(r[7]);
        roll.GetItem(i) = static_cast<float>(Radians(r[9]));
        pitch.GetItem(i) = static_cast<float>(Radians(r[10]));
        course.GetItem(i) = static_cast<float>(Radians(r[11]));
        speed.GetItem(i) = static_cast<float>(r[13]);
        inertialLatitude.GetItem(i) = static_cast<float>(r[14]);
        inertialLongitude.GetItem(i) = static_cast<float>(r[15]);
        latitude.GetItem(i) = r[16];
        longitude.GetItem(i) = r[17];
    }
    VAbsCoordData& coords = ride.GetAbsCoord();
    PlaceCoordinates(coords, aprinfo);
    for (std::int32_t code : {PRM_CORRUPT, PRM_ABS_COORD, PRM_SPEED, PRM_WIDTH, PRM_LEVEL, PRM_KREN, PRM_TANGAGE,
                              PRM_KURS, PRM_LATITUDE, PRM_LONGITUDE, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE})
        ride.MarkChanged(code);

    // Both rails from the centre trace, half a gauge to each side plus the measured offsets, turned by the roll.
    VRails rails{VTrace(n), VTrace(n), VTrace(n), VTrace(n), VTrace(n), VTrace(n)};
    double x = 0, y = 0, z = 0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double r = roll.GetMeanAround(i, 1, coords);
        if (i > 0)
        {
            const double d = coords.GetItem(i) - coords.GetItem(i - 1);
            const double k = course.GetMeanAround(i, 1, coords), t = pitch.GetMeanAround(i, 1, coords);
            x += std::sin(k) * d;
            y -= std::cos(k) * d;
            z += std::sin(t) * d;
        }
        const double vL = offsets[0].GetMeanAround(i, 3, coords) / 1000;
        const double vR = offsets[1].GetMeanAround(i, 3, coords) / 1000;
        const double hL = offsets[2].GetMeanAround(i, 3, coords) / 1000;
        const double hR = offsets[3].GetMeanAround(i, 3, coords) / 1000;
        const double c = std::cos(r), s = std::sin(r);
        rails.xLeft[i] = rails.xRight[i] = static_cast<float>(x);
        rails.yLeft[i] = static_cast<float>(y + (-HalfGauge - hL) * c + vL * s);
        rails.zLeft[i] = static_cast<float>(z + (-HalfGauge - hL) * s - vL * c);
        rails.yRight[i] = static_cast<float>(y + (HalfGauge + hR) * c + vR * s);
        rails.zRight[i] = static_cast<float>(z + (HalfGauge + hR) * s - vR * c);
    }

    VParameter curvature;
    CalcCurvFromKurs(course, coords, curvature);
    VParameter& curv = Zeros(ride, PRM_CURV, n);
    if (curvature.GetCount() == n)
        for (std::uint64_t i = 0; i < n; ++i)
            curv.GetItem(i) = curvature.GetItem(i);
    for (std::int32_t code : {PRM_CURV, PRM_WIDTH, PRM_LEVEL})
        ride.MarkChanged(code);
    MeasureRails(ride, rails, 1, -1);
}

std::wstring ImportTrolleyRide(VIBDatabase& database, const std::wstring& folder, const VWaySectionItem& way,
                               const std::wstring& trolleyFile, VTrolleyMaker maker, bool invert)
{
    const std::deque<VTrolleyRecord> records = ReadTrolleyRecords(trolleyFile, maker, invert);
    if (records.empty())
        throw VSIMPLE_EXCEPTION(L"Файл не содержит записей проезда тележки", trolleyFile);
    VAprinfo aprinfo;
    if (!aprinfo.LoadDirectionWay(database, way.directionCode, way.wayCode, PassportSection(way), VDateTime::Now()))
    {
        VLogStream(LogLevelError) << aprinfo.message;
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить априорную информацию", aprinfo.message);
    }

    // The ride file is written beside its name and takes it only once saved whole: an exception on the way or a
    // failed save leaves nothing under it.
    const VBaseNameClaim claim = NewRideName(folder, way);
    const std::wstring target = VFileName(folder, claim.baseName).GetFullName();
    VDataSet ride;
    if (!ride.CreateFile(target))
        throw VSIMPLE_EXCEPTION(L"Не удалось создать файл", ride.GetLastError());
    ride.SetRideDate(VDateTime::Now());
    ride.SetCarNumber(L"Тележка");
    ride.SetDataSourceText(L"Тележка");
    ride.SetDirectionWay(aprinfo.dirCode, aprinfo.wayName.empty() ? way.wayCode : aprinfo.wayName, aprinfo.dirName,
                         L"");
    if (maker == VTrolleyMaker::Ternav)
        LoadTrolleyRide(records, aprinfo, ride);
    else
        LoadTrolleyRideRA(records, aprinfo, ride);
    if (!ride.Save(target))
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", target + L": " + ride.GetLastError());
    return target;
}
