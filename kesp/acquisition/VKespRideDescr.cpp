/*
 * Turns route points, ways and data sources into display text, decides which way a section runs
 * and whether a position lies on it, and fills a data source from a measurement file. The section
 * tests share one rule: a non-zero direction decides, and the two points are compared only when it
 * is 0. A new ride description starts with a reset source. The caller then sets the file and lets
 * DescribeInmSource fill in the frame range, coordinates and scales that later steps and texts
 * read.
 */
#include "kesp/acquisition/VKespRideDescr.h"

#include "baselib/log/WriteLog.h"
#include "c4flib/VInmReader.h"

#include <cmath>
#include <sstream>

namespace
{
// Strict: equal positions are not before each other, so swapping the arguments of IsAfter is
// enough.
bool IsBefore(const VWayCoord& a, const VWayCoord& b)
{
    return VWayCoord::IsAfter(b, a);
}

// The section runs towards larger coordinates.
bool RunsIncreasing(const VRideSection& section)
{
    // With direction 0 both points are dereferenced, so the caller must have checked them. Equal
    // ends count as decreasing here, which does no harm: the range is then a single point
    // whichever way it is read.
    return section.direction == 1 ||
           (section.direction == 0 && IsBefore(section.start->position, section.end->position));
}
} // namespace

std::wstring GetWayPointKindName(std::int32_t kind)
{
    // Indexed by the VWayPointKind value, so the order must follow that enum, and the bound 8
    // below must grow with the table.
    static const wchar_t* const names[] = {L"начало пути", L"начало",     L"ось",           L"конец",
                                           L"стрелка",     L"конец пути", L"произв. точка", L"точка не указана"};
    return kind >= 0 && kind < 8 ? names[kind] : L"";
}

std::wstring VWayPoint::GetKindText() const
{
    switch (kind)
    {
    case PointWayStart:
        return L"<Нач.напр.>";
    case PointStationStart:
    case PointStationAxis:
    case PointStationEnd:
        return L"<" + name + L"/" + GetWayPointKindName(kind) + L">";
    case PointSwitch:
        return L"<Стрелка/" + code + L">";
    case PointWayEnd:
        return L"<Конец напр.>";
    case PointArbitrary:
        return L"<Произвольная точка>";
    case PointNotGiven:
        return L"<Неуказанная точка>";
    default:
        return L"";
    }
}

std::wstring VWayPoint::GetText(bool withBinding) const
{
    std::wstring text = KmPosText(position) + L": ";
    switch (kind)
    {
    case PointWayStart:
    case PointWayEnd:
    case PointArbitrary:
    case PointNotGiven:
        text += GetWayPointKindName(kind);
        break;
    case PointSwitch:
        text += description;
        break;
    case PointStationStart:
    case PointStationAxis:
    case PointStationEnd:
        text += name + L" (" + code + L") - " + GetWayPointKindName(kind);
        break;
    // An unknown kind leaves just the position and the colon.
    default:
        break;
    }
    if (withBinding)
        text += atOperatorMark != 0 ? L" [метка оп.]" : L" [нач.уч.]";
    return text;
}

std::wstring VDirWay::GetText() const
{
    return directionCode + L"-" + wayNumber + L" (" + directionName + L")";
}

std::wstring VDirWay::GetRangeText() const
{
    return GetText() + L" " + FormatWaySection(wayRange);
}

VRideSection::VRideSection() : client(GetClientInfo()) {}

VRideSection::VRideSection(std::shared_ptr<VDirWay> dirWay, std::shared_ptr<VWayPoint> start,
                           std::shared_ptr<VWayPoint> end)
    : dirWay(std::move(dirWay)), start(std::move(start)), end(std::move(end)), client(GetClientInfo())
{
}

std::int32_t CompareSectionEnds(const VRideSection& section)
{
    // A set direction wins even when points are missing; 2, for example, gives -1.
    if (section.direction != 0)
        return section.direction == 1 ? 1 : -1;
    if (!section.start || !section.end)
        return 0;
    if (IsBefore(section.start->position, section.end->position))
        return 1;
    if (IsBefore(section.end->position, section.start->position))
        return -1;
    return 0;
}

bool SectionContainsPosition(const VRideSection& section, const VWayCoord& position)
{
    // Needed even when the direction is set, because both positions are dereferenced below.
    if (!section.start || !section.end)
        return false;
    const VWayCoord& from = section.start->position;
    const VWayCoord& to = section.end->position;
    // The direction picks which end is the lower bound. If a set direction contradicts the points,
    // nothing is contained: with direction 1, start at 14 km and end at 12 km, no position is both
    // at least 14 and at most 12.
    if (RunsIncreasing(section))
        return VWayCoord::IsNotAfter(from, position) && VWayCoord::IsNotAfter(position, to);
    return VWayCoord::IsNotAfter(to, position) && VWayCoord::IsNotAfter(position, from);
}

VKespRideDescr::VKespRideDescr() : rideTime(VDateTime::Now())
{
    ResetDataSourceInfo(source);
    dfxFile.SetUserProfileFolder();
}

void ResetDataSourceInfo(VRideDataSource& source)
{
    // The assignment also clears the file name, so the folder has to be set after it.
    source = VRideDataSource();
    source.file.SetUserProfileFolder();
    source.rideDate = VDateTime::FromTimeT(0);
}

bool DescribeInmSource(VRideDataSource& source)
{
    VInmReader reader;
    // Nothing is written to the source before both calls succeed, which keeps it unchanged on
    // failure.
    if (!reader.Open(source.file) || !reader.ReadBounds())
        return false;
    const VInmFrameBounds& first = reader.GetFirst();
    const VInmFrameBounds& last = reader.GetLast();
    source.fileCreated = reader.GetCreationTime();
    source.fileModified = reader.GetLastWriteTime();
    source.fileSize = static_cast<std::int64_t>(reader.GetFileSize());
    // A negative index means that no valid frame was found.
    source.firstFrame = first.index < 0 ? VRideDataSource::NoFrame : static_cast<std::uint64_t>(first.index);
    source.lastFrame = last.index < 0 ? VRideDataSource::NoFrame : static_cast<std::uint64_t>(last.index);
    source.fileStart = first.absCoord;
    source.fileEnd = last.absCoord;
    source.version = static_cast<std::int32_t>(reader.GetVersion());
    // The part to decode starts out as the whole file.
    source.decodeStart = source.fileStart;
    source.decodeEnd = source.fileEnd;
    // Keeps its sign: coordinates falling from 1500 to 1000 m over 1000 ticks give -0.5. It is 0
    // unless the tick count grew, which also rules out division by zero.
    source.metresPerTick = last.dpp > first.dpp ? (source.fileEnd - source.fileStart) / (last.dpp - first.dpp) : 0;
    // A file of one valid frame, or of none, has no length per frame.
    const std::uint64_t frameSpan = source.lastFrame > source.firstFrame ? source.lastFrame - source.firstFrame
                                                                         : source.firstFrame - source.lastFrame;
    // Unsigned, so the smaller index is always subtracted from the larger. The result has no sign,
    // unlike metresPerTick: frames 100 to 1100 over 500 m give 0.5.
    source.metresPerFrame =
        first.index >= 0 && frameSpan != 0 ? std::abs(source.fileEnd - source.fileStart) / double(frameSpan) : 0;
    // A file without a ride time is dated by its last modification, taken from the reader above.
    source.rideDate.SetFromTimeT(reader.GetRideTime() > 0 ? reader.GetRideTime() : source.fileModified);

    std::wostringstream line;
    line << source.file.GetName() << L": " << (source.isInmx ? L"INMX; " : L"INM; ") << L"вер. " << source.version
         << L", " << reader.GetFrameCount() << L" кадров, " << L"расшифровка с #" << source.firstFrame << L" ("
         << source.fileStart << L" м) " << L"до #" << source.lastFrame << L" (" << source.fileEnd << L" м)";
    WriteLog(LogLevelInfo, line.str());
    return true;
}

std::wstring DescribeDataSource(const VKespRideDescr& description, bool shortForm)
{
    // Every kind other than the network is described as a file.
    if (description.sourceKind == SourceNetwork)
        return L"сеть";
    const VRideDataSource& source = description.source;
    if (shortForm)
        return L" файл [" + source.file.GetName() + L"]";
    // Both frame numbers are inclusive, hence the 1: frames 10 to 19 make 10.
    return L" файл [" + source.file.GetFullName() + L"] " + std::to_wstring(source.lastFrame - source.firstFrame + 1) +
           L" кадров";
}
