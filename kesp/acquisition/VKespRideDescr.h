#pragma once

// What the current or next ride is: where its frames come from, its route of sections with their points, the
// start point and kilometre direction, the ride kind, the shift chief, the DFX output and the settings snapshot
// taken when the description was made. Also the texts of sections, points and the data source, and the two
// position tests on a section.

#include "baselib/folders/VFileName.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "baselib/version/WorkstationId.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "kesp/acquisition/VKespConfig.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class VAprinfo;

// Where the frames of a ride come from.
enum VKespSourceKind : std::int32_t
{
    SourceNetwork = 0,
    // A measurement file read as fast as possible ("Файл INM (Быстрый перегон)").
    SourceInmFast = 1,
    // A measurement file replayed at ride speed ("Файл INM (Имитация поездки)").
    SourceInmPaced = 2,
};

// A measurement file and what was read from it.
struct VRideDataSource
{
    static constexpr std::uint64_t NoFrame = std::numeric_limits<std::uint64_t>::max();

    VFileName file;
    VDateTime rideDate;
    std::int64_t fileCreated = 0;
    std::int64_t fileModified = 0;
    // -1 when the file is not a regular file.
    std::int64_t fileSize = -1;
    bool isInmx = false;
    // Frame-format version of the last valid frame.
    std::int32_t version = -1;
    // Absolute coordinates (m) of the first and the last valid frame.
    double fileStart = 0;
    double fileEnd = 0;
    std::uint64_t firstFrame = NoFrame;
    std::uint64_t lastFrame = NoFrame;
    double metresPerFrame = 0;
    // The part of the file to decode (m).
    double decodeStart = 0;
    double decodeEnd = 0;
    double metresPerTick = 0;
};

// Kinds of route points.
enum VWayPointKind : std::int32_t
{
    PointWayStart = 0,
    PointStationStart = 1,
    PointStationAxis = 2,
    PointStationEnd = 3,
    PointSwitch = 4,
    PointWayEnd = 5,
    PointArbitrary = 6,
    PointNotGiven = 7,
};

struct VWayPoint
{
    std::int32_t kind = PointNotGiven;
    // For station points the station name and code; for a switch the code is its identifier and the description
    // its number with side and direction.
    std::wstring name;
    std::wstring code;
    std::wstring description;
    VWayCoord position;
    // Bound at the operator's mark when non-zero, at the start of the section when zero.
    std::int32_t atOperatorMark = 0;

    // "<Нач.напр.>", "<name/начало>", "<Стрелка/code>"...; empty for an unknown kind.
    std::wstring GetKindText() const;
    // "12 км 346 м: " and what the kind says of the point; with the binding, " [метка оп.]" or " [нач.уч.]".
    std::wstring GetText(bool withBinding) const;
};

// "начало пути", "начало", ... "точка не указана"; empty outside 0 to 7.
std::wstring GetWayPointKindName(std::int32_t kind);

// A direction and way as the database or a control packet gives it.
struct VDirWay
{
    std::wstring directionCode;
    std::wstring wayNumber;
    std::wstring directionName;
    std::wstring roadNumber;
    // The database key of the way; -1 when unknown.
    std::int64_t wayId = -1;
    VWaySection wayRange;
    // 0, 1 or 2 as the direction-type key of the database row; -1 for any other.
    std::int32_t directionType = -1;

    // "code-way (name)".
    std::wstring GetText() const;
    // GetText, a space and the way range "12 км 346 м - 14 км 0 м".
    std::wstring GetRangeText() const;
};

struct VRideSection
{
    // The client record with the workstation identifier and empty ride and session identifiers.
    VRideSection();
    VRideSection(std::shared_ptr<VDirWay> dirWay, std::shared_ptr<VWayPoint> start, std::shared_ptr<VWayPoint> end);

    std::shared_ptr<VDirWay> dirWay;
    std::shared_ptr<VWayPoint> start;
    std::shared_ptr<VWayPoint> end;
    // 0: from the two points; 1: increasing coordinate; any other value: decreasing.
    std::int32_t direction = 0;
    std::shared_ptr<VAprinfo> aprinfo;
    VClientInfo client;
    VRegisteredDatabase database;
};

// 1 or -1 by the direction when it is set, else by the points: 1 when the start lies before the end, -1 after,
// 0 when they are equal or a point is missing.
std::int32_t CompareSectionEnds(const VRideSection& section);
// Whether the position lies between the section's ends, both included; false without both points.
bool SectionContainsPosition(const VRideSection& section, const VWayCoord& position);

struct VKespRideDescr
{
    VKespRideDescr();

    // Empty for a ride started by hand; "xml" or "json" for one started by the control source.
    std::wstring importFormat;
    std::int32_t sourceKind = SourceNetwork;
    VRideDataSource source;
    VDateTime rideTime;
    VWayCoord startPosition;
    // +1 kilometres grow along the ride, -1 they fall, 0 not set.
    std::int32_t kmDirection = 0;
    // 0 main way, 1 prepared route, 2 station way.
    std::int32_t wayKind = 0;
    std::vector<VRideSection> route;
    std::int32_t rideKind = 0;
    VFileName dfxFile;
    std::wstring chief;
    // Options a control packet changes are changed here, never in the program settings.
    VKespConfig settings;
};

// The data source as after a reset: no file read, no frame.
void ResetDataSourceInfo(VRideDataSource& source);
// Reads the measurement file of the source: true with the fields filled and one info line logged, false with the
// source unchanged when the file cannot be opened or read.
bool DescribeInmSource(VRideDataSource& source);
// "сеть"; for a file " файл [name]" (short) or " файл [path] N кадров".
std::wstring DescribeDataSource(const VKespRideDescr& description, bool shortForm);
