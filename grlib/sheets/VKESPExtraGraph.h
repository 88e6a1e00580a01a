#pragma once

// The extra sheet of a decoded ride ("_ДОП_436р"): the extra parameters of one stretch of track per landscape
// page, as strips on one distance axis. From top to bottom: the situation strip of track objects, the plan (or the
// horizontal acceleration), the gauge, the gauge difference (developer switch SHOW_DIFF_WIDTH), the rail wear with
// its oversteps, the gaps of both rails (the right rail's above the left's under ЦДИ-436/р), the profile, a band of
// unbalanced-acceleration marks and the event strip.
//
// The constructor builds the whole page; it reads SCALE, INSTRUCTION, SHOW_CORRUPT_GRAPH,
// APPLY_PLAN_PROFILE_OVERSTEPS, SHOW_ACCELERATION_HORIZONTAL_GRAPH and the track situation's passport-speed flag
// once, so a later change concerns only a sheet built afterwards. LoadKm fills the providers for a kilometre,
// ClearData empties them after its pages.

#include <memory>
#include <string>

#include "grlib/providers/VDequeData.h"
#include "grlib/providers/VKESPOverstepData.h"
#include "grlib/providers/VVectorData.h"
#include "grlib/sheets/VKESPGraph.h"

class VLayer;

class VKESPExtraGraph : public VKESPGraph
{
public:
    VKESPExtraGraph(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& baseName);
    ~VKESPExtraGraph() override;

    void LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& situation) override;
    // The base part, then the channel graphs, the gap, magnetic-gap and butt-strap marks and the two overstep
    // bands.
    void ClearData() override;
    // PRINT_POLICY_EXTRA and SAVE_POLICY_EXTRA over the extra-parameter oversteps.
    bool IsPrintRequired(const VKESPKmDataPtr& km) const override;
    bool IsSaveRequired(const VKESPKmDataPtr& km) const override;

private:
    // A gap strip of one rail: its area and axes, the gaps, the magnetic gaps and the butt straps.
    struct VGapStrip
    {
        std::shared_ptr<VArea> area;
        std::shared_ptr<VAxes> axes;
        std::shared_ptr<VDequeData> gaps;
        std::shared_ptr<VDequeData> magneticGaps;
        std::shared_ptr<VDequeData> buttStraps;
    };

    void CreateAreas();
    void CreateAxes();
    void CreateProviders();
    void CreateFrameElements();
    void CreateGraphElements();
    // The track objects of the situation strip, kilometre posts to the subgrade.
    void AddSituationElements(VLayer& layer);
    // The plan or the horizontal acceleration graph with its limit lines.
    void AddPlanElements(VLayer& graphs, VLayer& frames);
    // The channel graphs and marks of every frame record of the kilometre but the wear.
    void LoadKmFrames(const VKESPKmData& km) override;
    // The wear graphs of every frame record: the rail they show and its correction come from the track situation.
    void LoadKmWear(const VKESPKmData& km, const VSheetSituation& situation);
    // The shown oversteps into the event list and the bands.
    void LoadOversteps(const VKESPKmData& km);

    // The plan strip shows the horizontal acceleration instead of the plan.
    bool accelerationVariant = false;
    // The kilometre loaded shows the horizontal acceleration graph: the situation's answer when it was loaded.
    bool kmShowsAcceleration = false;
    // The gauge-difference strip exists.
    bool diffStrip = false;

    std::shared_ptr<VArea> planArea;
    std::shared_ptr<VArea> gaugeArea;
    std::shared_ptr<VArea> diffArea;
    std::shared_ptr<VArea> wearArea;
    std::shared_ptr<VArea> profileArea;
    std::shared_ptr<VArea> anpArea;
    VGapStrip gapsLeft;
    VGapStrip gapsRight;
    std::shared_ptr<VAxes> planAxes;
    std::shared_ptr<VAxes> gaugeAxes;
    std::shared_ptr<VAxes> diffAxes;
    std::shared_ptr<VAxes> wearAxes;
    std::shared_ptr<VAxes> anpAxes;
    std::shared_ptr<VAxes> profileAxes;

    std::shared_ptr<VVectorData> plan;
    std::shared_ptr<VVectorData> acceleration;
    std::shared_ptr<VVectorData> gauge;
    std::shared_ptr<VVectorData> diffGauge;
    std::shared_ptr<VVectorData> wear;
    std::shared_ptr<VVectorData> secondWear;
    std::shared_ptr<VVectorData> profile;
    std::shared_ptr<VKESPOverstepData> wearOversteps;
    std::shared_ptr<VKESPOverstepData> anpOversteps;
};
