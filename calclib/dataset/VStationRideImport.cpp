// Import of a measurement file into a station ride file.

#include "calclib/dataset/VStationRideImport.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/p_square_quantile.hpp>
#include <boost/accumulators/statistics/stats.hpp>

#include "baselib/folders/NameClaim.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VMappedFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
constexpr std::uint64_t MinFrameCount = 100;
// m. No track coordinate lies further from the origin than a million kilometres: a coordinate beyond it is a
// damaged frame, and the range of the ride's made-up kilometres stays one that 1000 m steps can walk.
constexpr double MaxCoordinate = 1e9;
// m, the length of a made-up kilometre of the ride's a-priori description.
constexpr double KmLength = 1000;
// At frame i of a pass over the file (from 1): the program's end looked at (ProgramEndsAtStep).
bool EndsAt(VProgressInterface* progress, std::uint64_t i)
{
    return ProgramEndsAtStep(progress, i - 1);
}

// The measurement file mapped whole for reading; released on every path out of the import.
class VMappedInm
{
public:
    explicit VMappedInm(const std::wstring& name)
    {
        if (!file.Open(name, VFileOpenMode::Read) || file.GetSize() == 0)
            return;
        data = file.MapView(0, static_cast<std::size_t>(file.GetSize()));
    }
    ~VMappedInm()
    {
        if (data)
            file.UnmapView(data);
        file.Close();
    }
    VMappedInm(const VMappedInm&) = delete;
    VMappedInm& operator=(const VMappedInm&) = delete;

    bool IsMapped() const { return data != nullptr; }
    std::uint64_t GetFrameCount() const { return file.GetSize() / InmFrame::Size; }
    const std::uint8_t* Frame(std::uint64_t i) const { return data + i * InmFrame::Size; }
    double Coord(std::uint64_t i) const { return le::F64(Frame(i) + InmFrame::AbsCoord); }

private:
    VMappedFile file;
    std::uint8_t* data = nullptr;
};

// The P² estimate of the median of the steps between neighbouring frames, fed in frame order. A step that is
// not a finite number (a damaged coordinate) is left out: one would make the estimate itself not a number. None
// when the program's end stopped the pass.
std::optional<double> EstimateMedianStep(const VMappedInm& inm, std::uint64_t n, VProgressInterface* progress)
{
    using namespace boost::accumulators;
    accumulator_set<double, stats<tag::p_square_quantile>> median(quantile_probability = 0.5);
    for (std::uint64_t i = 1; i < n; ++i)
    {
        if (EndsAt(progress, i))
            return std::nullopt;
        if (const double step = inm.Coord(i) - inm.Coord(i - 1); std::isfinite(step))
            median(step);
    }
    return p_square_quantile(median);
}

// A step agrees in sign with the median step and lies within a quarter to four times it, between coordinates
// that a track can have; false for any step that is not a number.
bool IsPlausibleStep(double previous, double coord, double median)
{
    const double step = coord - previous;
    return std::fabs(previous) <= MaxCoordinate && std::fabs(coord) <= MaxCoordinate && step * median > 0 &&
           std::fabs(step) >= 0.25 * std::fabs(median) && std::fabs(step) <= 4 * std::fabs(median);
}

// The target's name claimed in its folder from the second the dialog named it for (held until the ride file takes
// its place), info's target set to the name taken; no claim for a target the caller named itself.
VBaseNameClaim ClaimTargetName(VStationRideFileInfo& info)
{
    if (info.nameSecond < 0)
        return {};
    VBaseNameClaim claim = ClaimFreeName(
        info.targetFile.GetPath(), info.nameSecond, [&info](std::int64_t second) { return info.NameAt(second); }, L"",
        true);
    if (claim.refused.empty())
        info.targetFile.SetName(claim.baseName);
    return claim;
}

template <class P, class Read> void FillSeries(P& parameter, const std::vector<std::uint64_t>& kept, Read read)
{
    using T = std::remove_cvref_t<decltype(parameter.GetItem(0))>;
    parameter.Create(kept.size(), 0, T{});
    for (std::uint64_t k = 0; k < kept.size(); ++k)
        parameter.GetItem(k) = read(kept[k]);
}
} // namespace

std::wstring StationRideKeptText(const std::wstring& file)
{
    return std::wstring(StationRideImportStoppedText) + L", файл сохранён: " + file;
}

void VStationRideFileInfo::Clear()
{
    roadCode.clear();
    stationCode.clear();
    stationName.clear();
    park.clear();
    way.clear();
    targetFile.SetUserProfileFolder();
    targetFile.SetName(L"");
}

void VStationRideFileInfo::ClearMeasurementFile()
{
    measurementFile.SetUserProfileFolder();
    measurementFile.SetName(L"");
}

void VStationRideFileInfo::MakeStationRideFileName(const std::wstring& folder)
{
    if (roadCode.empty() || stationCode.empty() || way.empty())
        return;
    targetFile.SetFolder(folder);
    for (nameSecond = static_cast<std::uint32_t>(std::time(nullptr));; ++nameSecond)
    {
        targetFile.SetName(NameAt(nameSecond));
        if (!targetFile.Exists())
            break;
    }
}

std::wstring VStationRideFileInfo::NameAt(std::int64_t second) const
{
    return VFileName::SanitizeName(L"St" + stationCode + L"_" + way + L"_" +
                                   ToBase36String(static_cast<std::uint32_t>(second)) + L".s4f");
}

std::wstring ImportMeasurementsToS4F(VStationRideFileInfo& info, const std::wstring& carNumber,
                                    VProgressInterface* progress)
{
    const VMappedInm inm(info.measurementFile.GetFullName());
    if (!inm.IsMapped())
        return L"Файл не доступен";
    const std::uint64_t n = inm.GetFrameCount();
    if (n < MinFrameCount)
        return L"Число кадров в файле меньше 100";

    const std::optional<double> median = EstimateMedianStep(inm, n, progress);
    if (!median)
        return StationRideImportStoppedText;
    const double p = *median;
    std::vector<std::uint64_t> kept;
    kept.reserve(n);
    for (std::uint64_t i = 1; i < n; ++i)
    {
        if (EndsAt(progress, i))
            return StationRideImportStoppedText;
        if (IsPlausibleStep(inm.Coord(i - 1), inm.Coord(i), p))
            kept.push_back(i);
    }
    if (kept.empty())
        return L"Файл не содержит корректных измерений";

    std::wstring gaps;
    for (std::size_t j = 1; j < kept.size(); ++j)
        if (kept[j] - kept[j - 1] > 1)
            gaps += std::to_wstring(kept[j - 1]) + L" - " + std::to_wstring(kept[j]) + L"\n";

    // The ride's coordinates ascend: a falling coordinate reverses the frames.
    const bool reversed = p < 0;
    if (reversed)
        std::reverse(kept.begin(), kept.end());
    const std::uint64_t m = kept.size();
    std::vector<double> coords(m);
    for (std::uint64_t k = 0; k < m; ++k)
    {
        if (EndsAt(progress, k + 1))
            return StationRideImportStoppedText;
        coords[k] = inm.Coord(kept[k]);
    }
    const double first = coords.front();
    const double last = coords.back();
    if (first > last)
        for (double& c : coords)
            c = first + last - c;
    // Each made-up kilometre is a record of the a-priori description: a ride of far fewer frames than
    // kilometres is not a measurement, and its kilometres would take more memory than the file.
    if (std::fabs(last - first) / KmLength > static_cast<double>(m))
        return L"Файл не содержит корректных измерений";

    // The last look before the ride file is made: what follows runs in memory and then saves the file whole.
    if (progress != nullptr && ProgramEnds(*progress))
        return StationRideImportStoppedText;
    const VBaseNameClaim claim = ClaimTargetName(info);
    if (!claim.refused.empty())
        return claim.refused;
    auto dataSet = std::make_shared<VDataSet>();
    // A file that cannot be made is named at once, before the ride is built in memory.
    if (!dataSet->CreateFile(info.targetFile.GetFullName()))
        return dataSet->GetLastError();

    dataSet->SetDataSourceText(info.measurementFile.GetName());
    dataSet->SetStationWay(info.stationCode, info.stationName, info.park, info.way);
    if (!carNumber.empty())
        dataSet->SetCarNumber(carNumber);
    FileTimes times;
    if (info.measurementFile.GetFileTimes(&times) && times.lastWriteTime >= 0)
        dataSet->SetRideDate(VDateTime::FromTimeT(times.lastWriteTime));
    dataSet->SetMoveDirection(p > 0 ? 1 : -1);

    dataSet->GetAprinfo().MakeDefaultRange(coords.front(), coords.back(), 0);
    dataSet->MarkChanged(PRM_APRINFO);

    const auto f32 = [&](std::size_t offset)
    { return [&inm, offset](std::uint64_t i) { return le::F32(inm.Frame(i) + offset); }; };
    const auto f64 = [&](std::size_t offset)
    { return [&inm, offset](std::uint64_t i) { return le::F64(inm.Frame(i) + offset); }; };

    VAbsCoordData& absCoord = dataSet->GetAbsCoord();
    absCoord.Create(m, 0, 0.0);
    for (std::uint64_t k = 0; k < m; ++k)
        absCoord.GetItem(k) = coords[k];
    FillSeries(dataSet->GetCorruptMaskParameter(PRM_CORRUPT_BLOCK), kept,
               [&inm](std::uint64_t i) { return InmFrame::GetCorruptWord(inm.Frame(i)); });
    FillSeries(dataSet->GetParameter(PRM_SPEED), kept, f32(InmFrame::Speed));
    FillSeries(dataSet->GetParameter(PRM_WIDTH), kept, f32(InmFrame::Width));
    FillSeries(dataSet->GetParameter(PRM_WIDTH_FRONT), kept, f32(InmFrame::WidthFront));
    FillSeries(dataSet->GetParameter(PRM_WIDTH_BACK), kept, f32(InmFrame::WidthBack));
    FillSeries(dataSet->GetParameter(PRM_LEVEL), kept, f32(InmFrame::Level));
    FillSeries(dataSet->GetParameter(PRM_CURV), kept, f32(InmFrame::Curv));
    // Only the gradient depends on the direction of travel; left and right stay as the frame gives them.
    FillSeries(dataSet->GetParameter(PRM_GRADIENT), kept,
               [&inm, reversed](std::uint64_t i)
               {
                   const float grad = le::F32(inm.Frame(i) + InmFrame::Grad);
                   return reversed ? -grad : grad;
               });
    FillSeries(dataSet->GetParameter(PRM_KURS), kept, f32(InmFrame::Kurs));
    FillSeries(dataSet->GetParameter(PRM_PIT_LEFT), kept, f32(InmFrame::PitLeft));
    FillSeries(dataSet->GetParameter(PRM_PIT_RIGHT), kept, f32(InmFrame::PitRight));
    FillSeries(dataSet->GetParameter(PRM_RICH_LEFT), kept, f32(InmFrame::RichLeft));
    FillSeries(dataSet->GetParameter(PRM_RICH_RIGHT), kept, f32(InmFrame::RichRight));
    FillSeries(dataSet->GetParameter(PRM_WEAR_LEFT), kept, f32(InmFrame::WearLeft));
    FillSeries(dataSet->GetParameter(PRM_WEAR_RIGHT), kept, f32(InmFrame::WearRight));
    FillSeries(dataSet->GetUlongParameter(PRM_DPP), kept,
               [&inm](std::uint64_t i) { return le::U32(inm.Frame(i) + InmFrame::Dpp); });
    FillSeries(dataSet->GetDoubleParameter(PRM_GPS_LATITUDE), kept, f64(InmFrame::GpsLat));
    FillSeries(dataSet->GetDoubleParameter(PRM_GPS_LONGITUDE), kept, f64(InmFrame::GpsLong));
    FillSeries(dataSet->GetDoubleParameter(PRM_GPS_ALTITUDE), kept, f64(InmFrame::GpsAlt));
    FillSeries(dataSet->GetDoubleParameter(PRM_GPS_TIME), kept, f64(InmFrame::GpsTime));
    FillSeries(dataSet->GetGpsStatus(), kept,
               [&inm](std::uint64_t i) { return le::U16(inm.Frame(i) + InmFrame::GpsStat); });
    for (std::int32_t code :
         {PRM_ABS_COORD,     PRM_CORRUPT_BLOCK, PRM_SPEED,     PRM_WIDTH,      PRM_WIDTH_FRONT, PRM_WIDTH_BACK,
          PRM_LEVEL,         PRM_CURV,          PRM_GRADIENT,  PRM_KURS,       PRM_PIT_LEFT,    PRM_PIT_RIGHT,
          PRM_RICH_LEFT,     PRM_RICH_RIGHT,    PRM_WEAR_LEFT, PRM_WEAR_RIGHT, PRM_DPP,         PRM_GPS_LATITUDE,
          PRM_GPS_LONGITUDE, PRM_GPS_ALTITUDE,  PRM_GPS_TIME,  PRM_GPS_STATUS})
        dataSet->MarkChanged(code);

    VOpMarkList& opMarks = dataSet->GetOpMarkList();
    VMagZazorList& magZazor = dataSet->GetMagZazorList();
    for (std::uint64_t k = 0; k < m; ++k)
    {
        const std::uint8_t* frame = inm.Frame(kept[k]);
        const std::uint8_t buttons2 = frame[InmFrame::Buttons2];
        VOpMark mark;
        mark.index = k;
        VOpMark::UnpackFlagsAlt(mark.flags, static_cast<std::uint16_t>(buttons2 * 256 + frame[InmFrame::Buttons]));
        if (VOpMark::HasAnyFlag(mark.flags))
            opMarks.Add(mark);
        VMagZazor gap;
        if (gap.FromFrameByte(buttons2, k))
            magZazor.Add(gap);
    }
    if (opMarks.GetCount() != 0)
    {
        opMarks.loaded = true;
        dataSet->MarkChanged(PRM_OP_MARKS);
    }
    if (magZazor.GetCount() != 0)
    {
        magZazor.loaded = true;
        dataSet->MarkChanged(PRM_MAG_ZAZOR);
    }

    dataSet->AddHistory(L"Файл создан в программе Ворнек " + GetProgramVersion() + L" " +
                        VDateTime::Now().FormatDot(VTimeKind::Seconds));

    if (!dataSet->Save(L""))
        return dataSet->GetLastError();
    const std::wstring gapsText =
        gaps.empty() ? L"" : L"Участки с некорректной координатой (часть измерений пропущена)\n" + gaps;
    // The file saved is whole and stays; the program's end asked meanwhile stops what follows the import.
    if (progress != nullptr && ProgramEnds(*progress))
        return StationRideKeptText(info.targetFile.GetFullName()) + (gapsText.empty() ? L"" : L"\n" + gapsText);
    return gapsText;
}
