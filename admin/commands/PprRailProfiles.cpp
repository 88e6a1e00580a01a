#include "admin/commands/PprRailProfiles.h"

#include <memory>
#include <string>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/types/VSpeeds.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VImageSourcePPR.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurvePicketWear.h"

namespace
{
// The picture type of the PPR cross-section diagrams.
constexpr std::int32_t DIAGRAM_TYPE = 7;
// The type code of the side-wear oversteps.
constexpr int SIDE_WEAR_TYPE = 4;

bool OptionIsYes(const wchar_t* key)
{
    return VCalcOptions::Instance().GetVar(key).ValueIs(L"Да");
}

class VDiagramFetch
{
public:
    VDiagramFetch(const std::shared_ptr<VDataSet>& ride, std::chrono::milliseconds limit)
        : ride(*ride), source(ride, 0, 0, limit)
    {
    }

    // The diagram of the frame, when the server has one: a picture the server does not give is never stored
    // under this frame in place of the one the source held before.
    void At(std::int64_t frame)
    {
        if (frame < 0 || static_cast<std::uint64_t>(frame) >= ride.GetFrameCount())
            return;
        source.GoToFrame(frame);
        if (!source.LastLoadFound())
            return;
        VPicture picture;
        picture.index = static_cast<std::int32_t>(frame);
        picture.type = DIAGRAM_TYPE;
        picture.time = VDateTime::Now();
        picture.dpp = static_cast<std::uint32_t>(ride.GetUlongParameter(PRM_DPP).GetItem(static_cast<std::uint64_t>(frame)));
        picture.data = source.GetImageStream();
        picture.comment = L"image/png";
        ride.GetPictureList(PRM_PPR_GRAPH).Add(picture);
    }

    // The frame nearest to the coordinate, -1 when it lies outside the ride.
    std::int64_t FrameAt(double coord) const
    {
        const std::uint64_t index = ride.GetAbsCoord().FindIndex(coord, VClamp::Off);
        return index == BAD_INDEX ? -1 : static_cast<std::int64_t>(index);
    }

private:
    VDataSet& ride;
    VImageSourcePPR source;
};

// The diagrams at the oversteps; false once the program's end is seen, at each request (a look costs far less than
// a request to the machine).
bool FetchAtOversteps(VDataSet& ride, VDiagramFetch& fetch, VProgressInterface& progress)
{
    const auto& oversteps = ride.GetOverstepCorrectionList().GetCurrent();
    progress.SetRange(0, static_cast<unsigned>(oversteps.size()));
    progress.SetPosition(0, 0);
    for (const auto& overstep : oversteps)
    {
        if (ProgramEnds(progress))
            return false;
        if (overstep->GetTypeCode() == SIDE_WEAR_TYPE && overstep->RestrictsSpeed())
            fetch.At(fetch.FrameAt(overstep->GetCoord()));
        progress.Step(0);
    }
    return true;
}

// The diagrams at the curves; false once the program's end is seen, at each curve.
bool FetchAtCurves(VDataSet& ride, VDiagramFetch& fetch, VProgressInterface& progress, bool radii, bool pickets)
{
    VCurveList& curves = ride.GetCurveList(PRM_CURVE_MARKS);
    const auto each = [&](auto&& fetchCurve)
    {
        progress.SetRange(0, static_cast<unsigned>(curves.GetCount()));
        progress.SetPosition(0, 0);
        for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
        {
            if (ProgramEnds(progress))
                return false;
            fetchCurve(curves.GetItem(i));
            progress.Step(0);
        }
        return true;
    };
    if (radii && !each([&](const VCurve& curve) {
            for (std::size_t part = 0; part < curve.GetRadiusCount(); ++part)
                fetch.At(curve.GetMaxWearFrame(ride, static_cast<std::int64_t>(part)));
        }))
        return false;
    return !pickets || each([&](const VCurve& curve) {
            // A picket whose wear lowers the speed gets the diagram at its worst wear overstep.
            for (const VCurvePicketWear& picket : curve.GetPicketWearStats(ride))
                if (VSpeeds::AnyLower(picket.wearSpeeds, picket.passportSpeeds))
                    fetch.At(fetch.FrameAt(picket.overstepCoord));
        });
}
} // namespace

bool ImportPprRailProfiles(const VFileName& file, VProgressInterface& progress, std::chrono::milliseconds limit)
{
    progress.SetTitle(L"Загрузка диаграмм поперечных сечений рельсов с машины ППР");
    const std::wstring path = file.GetFullName();
    auto ride = std::make_shared<VDataSet>();
    ride->OpenWithLosses(path, VFileOpenMode::Read);
    // Each diagram is captioned with its kilometre by the passport: a ride that lost it is left as it is.
    if (!ride->Load(PRM_APRINFO) && ride->HasBlock(PRM_APRINFO))
    {
        VLogStream(LogLevelError) << L"Диаграммы машины ППР не загружены в файл " << path << L": "
                                  << ride->GetLastError();
        return false;
    }
    // The diagrams are placed by the oversteps and curves and go beside those the list holds: a ride that lost one
    // of them is left as it is.
    if (!ride->LoadUnlessLost({PRM_ABS_COORD, PRM_DPP, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE, PRM_PPR_DPP, PRM_OVRS3,
                               PRM_CURVE_MARKS, PRM_PPR_GRAPH, PRM_HISTORY}))
    {
        VLogStream(LogLevelError) << L"Диаграммы машины ППР не загружены в файл " << path << L": "
                                  << ride->GetLastError();
        return false;
    }
    VPictureList& diagrams = ride->GetPictureList(PRM_PPR_GRAPH);
    diagrams.RemoveType(DIAGRAM_TYPE);

    VDiagramFetch fetch(ride, limit);
    if ((OptionIsYes(L"LOAD_PPR_GRAPHICS_OVERSTEP") && !FetchAtOversteps(*ride, fetch, progress)) ||
        !FetchAtCurves(*ride, fetch, progress, OptionIsYes(L"LOAD_PPR_GRAPHICS_RADIUS"),
                       OptionIsYes(L"LOAD_PPR_GRAPHICS_PK")))
    {
        VLogStream(LogLevelWarn) << ProgramEndOfWorkText(L"Загрузка диаграмм машины ППР прервана",
                                                         L"файл проезда не изменен");
        return false;
    }

    if (diagrams.GetCount() == 0)
    {
        VProgramLog::Instance().Write(VLogRecord(L"Не загружено ни одного изображения", LogLevelWarn));
        return false;
    }
    ride->AddHistory(L"Загрузка диаграмм поперечных сечений рельсов с машины ППР (" +
                     CountedText(diagrams.GetCount(), {L"изображение", L"изображения", L"изображений"}) + L")");
    ride->MarkChanged(PRM_PPR_GRAPH);
    if (!ride->Save(path))
    {
        VLogStream(LogLevelError) << L"Не удалось сохранить диаграммы машины ППР в файл " << path << L": "
                                  << ride->GetLastError();
        return false;
    }
    return true;
}
