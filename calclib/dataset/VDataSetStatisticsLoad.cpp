// The deviation statistics of a ride per picket and per kilometre (STATISTICS): the inputs loaded with the trace
// marks of each step, the gauge replaced by one the file has when the chosen one does not load.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/signal/VStatistics.h"
#include "calclib/situation/VSidewayList.h"

VDataSetOversteps::VDataSetOversteps() : statistics(std::make_unique<VStatistics>()) {}

VDataSetOversteps::~VDataSetOversteps() = default;

void UnloadStatistics(VStatistics& statistics)
{
    statistics.Unload();
}

VStatistics& VDataSet::GetStatistics()
{
    return *oversteps->statistics;
}

bool VDataSet::LoadStatistics(std::wstring& detail, bool& keepText)
{
    WriteLog(LogLevelDebug, L"DataSet: BASE");
    if (!LoadInputs({PRM_APRINFO, PRM_ABS_COORD, PRM_PLAN_ELEM_LIST}, keepText))
        return false;
    // The statistics take their windows by track position; over a coordinate that passes a place again, a window
    // would join the frames of different passes, tens of thousands of frames apart. A step back shorter than a
    // picket (the coordinate corrected back at a reference marker, a car that backed up a little) keeps every
    // window within a few hundred frames: its metres are taken twice, as they always were.
    constexpr double LongestStepBack = 100; // m
    if (const std::uint64_t back = absCoord.FindStepBack(LongestStepBack); back != BAD_INDEX)
    {
        detail = L"Координата поездки идет назад на кадре " + std::to_wstring(back) +
                 L": статистика по пикетам и километрам не рассчитывается";
        WriteLog(LogLevelWarn, detail);
        return false;
    }
    WriteLog(LogLevelDebug, L"DataSet: LEVEL");
    if (!LoadInputs({PRM_LEVEL}, keepText))
        return false;
    WriteLog(LogLevelDebug, L"DataSet: ZLINE");
    if (!LoadInputs({PRM_LEVEL_ZLINE}, keepText))
        return false;
    WriteLog(LogLevelDebug, L"DataSet: PIT");
    if (!LoadInputs({PRM_PIT_LEFT, PRM_PIT_RIGHT}, keepText))
        return false;
    WriteLog(LogLevelDebug, L"DataSet: RICH");
    for (std::int32_t rich : {PRM_RICH_LEFT, PRM_RICH_RIGHT})
        if (!Load(rich))
            WriteLog(LogLevelWarn, lastError);
    std::int32_t gauge = GetWidthSourceCode(*this);
    WriteLog(LogLevelDebug, L"DataSet: WIDTH(" + GetParameterDisplayName(gauge));
    if (!Load(gauge))
    {
        WriteLog(LogLevelWarn, lastError);
        gauge = FindAvailableWidthCode();
        if (!LoadInputs({gauge}, keepText))
            return false;
        WriteLog(LogLevelWarn, L"Для оценки ШК использован параметр " + GetParameterDisplayName(gauge));
    }
    WriteLog(LogLevelDebug, L"DataSet: PPR");
    for (std::int32_t ppr : {PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT})
        Load(ppr);
    WriteLog(LogLevelDebug, L"DataSet: BALLAST");
    for (std::int32_t ballast : {PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT})
        Load(ballast);
    WriteLog(LogLevelDebug, L"DataSet: SIDEWAYS");
    Load(PRM_SIDEWAYS);
    WriteLog(LogLevelDebug, L"DataSet: STATISTICS");

    std::vector<VStatPlanElement> elements;
    ForEachPlanElement(*this,
                       [&elements](std::int32_t kind, double start, double end) {
                           elements.push_back({kind, start, end});
                       });
    const bool sideways = IsLoaded(PRM_SIDEWAYS);
    VStatisticsInput input;
    input.aprinfo = &aprinfo;
    input.absCoord = &absCoord;
    input.level = &GetParameter(PRM_LEVEL);
    input.levelZline = &GetParameter(PRM_LEVEL_ZLINE);
    input.pitLeft = &GetParameter(PRM_PIT_LEFT);
    input.pitRight = &GetParameter(PRM_PIT_RIGHT);
    input.width = &GetParameter(gauge);
    input.richLeft = &GetParameter(PRM_RICH_LEFT);
    input.richRight = &GetParameter(PRM_RICH_RIGHT);
    input.pprPodLeft = &GetParameter(PRM_PPR_POD_LEFT);
    input.pprPodRight = &GetParameter(PRM_PPR_POD_RIGHT);
    input.pprNakLeft = &GetParameter(PRM_PPR_NAK_LEFT);
    input.pprNakRight = &GetParameter(PRM_PPR_NAK_RIGHT);
    input.ballastLeft = &GetParameter(PRM_BALLAST_ARM_LEFT);
    input.ballastRight = &GetParameter(PRM_BALLAST_ARM_RIGHT);
    input.planElements = &elements;
    const VSidewayList& exits = GetSidewayList();
    if (sideways)
        input.onSideway = [&exits](std::uint64_t i) { return exits.IsOnSideway(i); };
    VStatistics& statistics = GetStatistics();
    const bool ok = statistics.Load(input);
    detail = statistics.message;
    return ok;
}
