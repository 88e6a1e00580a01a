/*
 * Reduces a measurement file of fixed-size frames to its end frames, a ride time and per-channel
 * statistics. Open takes the file facts and opens the stream, ReadBounds finds the first and last
 * usable frames, and GatherStatistics walks the frames between them, so the three must run in that
 * order, as Load does. They share one stream, and a failed frame read closes it, after which both
 * scans refuse to start until Open succeeds again. VInmFrameBlock is separate: it reads a run of
 * frames in one go from a stream the caller passes.
 */
#include "c4flib/VInmReader.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <sstream>

#include "baselib/strlib/Strings.h"
#include "c4flib/VInmFrame.h"

namespace
{
// Ride times below this are no real clock readings; the file's time stands in for them.
constexpr std::int64_t EarliestRideTime = 1000000000;
// PPR gauge readings outside (1400, 1600) mm are no measurements.
constexpr double LowestPprWidth = 1400.0;
constexpr double HighestPprWidth = 1600.0;
// A GPS angle larger than this (rad) is no reading.
constexpr double LargestGpsAngle = 3.15;
} // namespace

bool VInmFrameBounds::HasGps() const
{
    return gpsLatitude != 0.0 && gpsLongitude != 0.0 && gpsTime != 0;
}

std::wstring VInmFrameBounds::FormatGps() const
{
    std::wostringstream out;
    const auto angle = [&out](double radians, bool switchToFixed)
    {
        if (std::fabs(radians) > LargestGpsAngle)
        {
            out << L" -- / ";
            return;
        }
        // The notation stays set on the stream, so longitude and altitude inherit six decimals
        // from the latitude call. A latitude shown as dashes returns before this switch, and the
        // later values then keep the default notation.
        if (switchToFixed)
            out << std::fixed << std::setprecision(6);
        out << radians * 180.0 / std::numbers::pi << L" / ";
    };
    angle(gpsLatitude, true);
    angle(gpsLongitude, false);
    out << gpsAltitude << L" / " << gpsTime;
    return out.str();
}

void VInmStatistic::Compute()
{
    if (samples.empty())
    {
        // Without samples there is nothing to divide by or select, so the results are plain zeros.
        mean = deviation = median = 0;
        return;
    }
    const double n = static_cast<double>(samples.size());
    double sum = 0;
    for (double value : samples)
        sum += value;
    mean = sum / n;
    double squares = 0;
    for (double value : samples)
        squares += (value - mean) * (value - mean);
    // Divided by n, not n - 1: samples 2 and 4 give mean 3, squares 2 and deviation 1.
    deviation = std::sqrt(squares / n);
    // An even count takes the upper of the two middle values, not their average: 4, 1, 3, 2 gives
    // index 2 and so median 3. Only that element is put in its sorted place, which is cheaper than
    // a full sort.
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    median = *middle;
}

std::wstring FormatInmStatistic(const VInmStatistic& statistic, VInmStatisticForm form)
{
    std::wostringstream out;
    out << std::fixed << std::setprecision(6) << statistic.mean;
    if (form == VInmStatisticForm::MeanMedian || form == VInmStatisticForm::MeanMedianDeviation)
        out << L" / " << statistic.median;
    if (form == VInmStatisticForm::MeanDeviation || form == VInmStatisticForm::MeanMedianDeviation)
        out << L" / " << statistic.deviation;
    return out.str();
}

bool VInmFrameBlock::Read(std::istream& stream, std::uint64_t firstFrame, std::uint64_t count)
{
    if (!stream.good() || stream.eof())
        return false;
    // The buffer is resized only when the count changes; repeated reads of equal length reuse it.
    if (count != frameCount)
    {
        bytes.assign(static_cast<std::size_t>(count * InmFrame::Size), 0);
        frameCount = count;
    }
    stream.seekg(static_cast<std::streamoff>(firstFrame * InmFrame::Size));
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read leaves the stream in a failed state, so the next call returns false at the
    // check above until the caller clears it.
    return stream.gcount() == static_cast<std::streamsize>(bytes.size());
}

bool VInmReader::Open(const VFileName& name)
{
    fileName = name;
    FileTimes facts;
    // A negative size must be caught here, before the cast to unsigned would turn it into a huge
    // one.
    if (!fileName.Exists() || !fileName.GetFileTimes(&facts) || facts.size < 0)
    {
        Close();
        status = VInmStatus::NoFileFacts;
        return false;
    }
    creationTime = facts.creationTime;
    lastWriteTime = facts.lastWriteTime;
    fileSize = static_cast<std::uint64_t>(facts.size);
    // The division drops an incomplete frame at the end: 1300 bytes in frames of 512 make 2
    // frames.
    frameCount = fileSize / InmFrame::Size;

    // An ifstream that is still open refuses to open another file.
    Close();
    stream.clear();
    stream.open(WStringToString(fileName.GetFullName()), std::ios::binary | std::ios::in);
    if (!stream.is_open())
    {
        status = VInmStatus::CannotOpen;
        return false;
    }
    stream.seekg(0);
    status = VInmStatus::Ok;
    return true;
}

void VInmReader::Close()
{
    if (stream.is_open())
        stream.close();
}

bool VInmReader::ReadFrame(std::uint64_t i, std::uint8_t* frame)
{
    if (stream.good() && !stream.eof())
    {
        stream.seekg(static_cast<std::streamoff>(i * InmFrame::Size));
        stream.read(reinterpret_cast<char*>(frame), static_cast<std::streamsize>(InmFrame::Size));
        if (stream.gcount() == static_cast<std::streamsize>(InmFrame::Size))
            return true;
    }
    Close();
    status = VInmStatus::ReadFailed;
    return false;
}

void VInmReader::TakeBounds(VInmFrameBounds& bounds, std::uint64_t i, const std::uint8_t* frame) const
{
    bounds.index = static_cast<std::int64_t>(i);
    bounds.absCoord = le::F64(frame + InmFrame::AbsCoord);
    bounds.dpp = le::U32(frame + InmFrame::Dpp);
    bounds.sysCoord = le::U32(frame + InmFrame::RaSysCoord);
    bounds.veltaTime = le::U32(frame + InmFrame::VeltaTime);
}

void VInmReader::TakeGps(VInmFrameBounds& bounds, const std::uint8_t* frame) const
{
    bounds.gpsLatitude = le::F64(frame + InmFrame::GpsLat);
    bounds.gpsLongitude = le::F64(frame + InmFrame::GpsLong);
    bounds.gpsTime = InmFrame::GetGpsSeconds(frame);
    bounds.gpsAltitude = le::F64(frame + InmFrame::GpsAlt);
    bounds.gpsStatus = le::U16(frame + InmFrame::GpsStat);
}

bool VInmReader::ReadBounds()
{
    if (!stream.is_open())
        return false;
    // The index of -1 set here is what keeps the two coordinate searches below running.
    first = VInmFrameBounds{};
    last = VInmFrameBounds{};
    std::uint8_t frame[InmFrame::Size];

    for (std::uint64_t i = 0; i < frameCount && first.index < 0; ++i)
    {
        if (!ReadFrame(i, frame))
            return false;
        if (InmFrame::HasValidCoordinate(frame))
            TakeBounds(first, i, frame);
    }
    if (first.index >= 0)
    {
        // The GPS reading may come from a later frame than the coordinate; index still names the
        // coordinate's frame.
        for (std::uint64_t i = static_cast<std::uint64_t>(first.index); i < frameCount; ++i)
        {
            if (!ReadFrame(i, frame))
                return false;
            if (InmFrame::HasGps(frame))
            {
                TakeGps(first, frame);
                break;
            }
        }
        // The decrement inside the condition lets an unsigned counter reach frame 0 without
        // wrapping. The search stops at first.index at the latest, so last.index is never below
        // it.
        for (std::uint64_t i = frameCount; i-- > 0 && last.index < 0;)
        {
            if (!ReadFrame(i, frame))
                return false;
            if (InmFrame::HasValidCoordinate(frame))
            {
                TakeBounds(last, i, frame);
                version = InmFrame::GetVersion(frame);
                rideTime = InmFrame::GetRideTime(frame);
            }
        }
        // Starts one above because the counter drops before the body runs: with last.index 9 the
        // first frame tested is 9.
        for (std::uint64_t i = static_cast<std::uint64_t>(last.index) + 1; i-- > 0;)
        {
            if (!ReadFrame(i, frame))
                return false;
            if (InmFrame::HasGps(frame))
            {
                TakeGps(last, frame);
                break;
            }
        }
    }
    if (rideTime < EarliestRideTime)
        rideTime = lastWriteTime;
    status = VInmStatus::Ok;
    return true;
}

bool VInmReader::GatherStatistics()
{
    if (!stream.is_open())
        return false;
    for (VInmStatistic& statistic : statistics)
        statistic = VInmStatistic{};
    std::uint8_t frame[InmFrame::Size];
    // With no valid frame both indexes are -1, the loop is skipped, and the statistics come out as
    // zeros with a successful result.
    if (first.index >= 0 && last.index >= first.index)
    {
        for (std::int64_t i = first.index; i <= last.index; ++i)
        {
            if (!ReadFrame(static_cast<std::uint64_t>(i), frame))
                return false;
            const auto add = [this](Statistic which, double value) { statistics[which].samples.push_back(value); };
            add(WidthStandard, le::F32(frame + InmFrame::Width));
            add(WidthFront, le::F32(frame + InmFrame::WidthFront));
            add(WidthBack, le::F32(frame + InmFrame::WidthBack));
            add(Speed, le::F32(frame + InmFrame::Speed));
            const double pprWidth = le::F32(frame + InmFrame::PprWidth);
            // Rejected readings are left out rather than stored as zero, so the channels can hold
            // different numbers of samples.
            if (pprWidth > LowestPprWidth && pprWidth < HighestPprWidth)
                add(PprWidth, pprWidth);
            // Held as double so that the differences below can go negative instead of wrapping:
            // 1000 - 1200 gives -200.
            const double dpp = le::U32(frame + InmFrame::Dpp);
            const std::int32_t wearDpp = le::I32(frame + InmFrame::WearVertDpp);
            if (wearDpp > 0)
                add(DppToVerticalWear, dpp - wearDpp);
            const std::int32_t pprDpp = le::I32(frame + InmFrame::PprDpp);
            if (pprDpp > 0)
                add(DppToPpr, dpp - pprDpp);
        }
    }
    for (VInmStatistic& statistic : statistics)
        statistic.Compute();
    statisticsGathered = true;
    status = VInmStatus::Ok;
    return true;
}

bool VInmReader::Load(const std::wstring& path)
{
    // The first failing step skips the rest, and its status survives because Close does not touch
    // it.
    const bool loaded = Open(VFileName(path)) && ReadBounds() && GatherStatistics();
    Close();
    return loaded;
}
