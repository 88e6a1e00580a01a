#pragma once

// The extra sheet by order 2230 of a decoded ride ("_ДОП_2230"): the rail-profile and extra track parameters of
// one stretch of track per landscape page, as strips on one distance axis. From top to bottom: the situation strip
// of track objects, the gauge with its oversteps, the gauge difference, and for each rail pair the cant, the
// running-surface inclination, the wear and the gaps (the right rail's strip above the left rail's), then the
// event strip. The strips are 98 % of the working field wide, so that the pair captions stand beside the rail
// captions.
//
// The constructor builds the whole page; it reads SCALE, SHOW_CORRUPT_GRAPH and INSTRUCTION (the limit labels)
// once, so a later change concerns only a sheet built afterwards. A strip whose channel is off stays on the page
// with its caption and limit lines and no graph. LoadKm fills the providers for a kilometre, ClearData empties
// them after its pages.

#include <memory>
#include <string>

#include "grlib/providers/VDequeData.h"
#include "grlib/providers/VKESPOverstepData.h"
#include "grlib/providers/VVectorData.h"
#include "grlib/sheets/VKESPGraph.h"

class VLayer;

class VKESPExtraGraph2230 : public VKESPGraph
{
public:
    VKESPExtraGraph2230(const std::wstring& outputFolder, const std::wstring& tempFolder,
                        const std::wstring& baseName);
    ~VKESPExtraGraph2230() override;

    void LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& situation) override;
    // The base part, then the eight channel graphs, the gaps and the gauge oversteps.
    void ClearData() override;
    // PRINT_POLICY_EXTRA_2330 and SAVE_POLICY_EXTRA_2330 over the extra-parameter oversteps.
    bool IsPrintRequired(const VKESPKmDataPtr& km) const override;
    bool IsSaveRequired(const VKESPKmDataPtr& km) const override;

private:
    // One rail strip of a pair: its area, axes and graph or sticks.
    struct VRailStrip
    {
        std::shared_ptr<VArea> area;
        std::shared_ptr<VAxes> axes;
    };
    // A rail pair: the right rail's strip above the left rail's and the caption area beside both.
    struct VRailPair
    {
        VRailStrip left;
        VRailStrip right;
        std::shared_ptr<VArea> caption;
    };

    void CreateAreas();
    void CreateAxes();
    void CreateProviders();
    void CreateFrameElements();
    void CreateLimitLines();
    void CreateGraphElements();
    // The track objects of the situation strip, kilometre posts to operator marks.
    void AddSituationElements(VLayer& layer);
    void CreateEventElements();
    // The channel graphs and marks of every frame record of the kilometre but the wear.
    void LoadKmFrames(const VKESPKmData& km) override;
    // The wear graphs of every frame record: their correction comes from the track situation.
    void LoadKmWear(const VKESPKmData& km);
    // The shown oversteps into the gauge band and the event list.
    void LoadOversteps(const VKESPKmData& km);

    std::shared_ptr<VArea> gaugeArea;
    std::shared_ptr<VArea> diffArea;
    VRailPair cant;
    VRailPair npk;
    VRailPair wear;
    VRailPair gaps;
    std::shared_ptr<VAxes> gaugeAxes;
    std::shared_ptr<VAxes> diffAxes;

    std::shared_ptr<VVectorData> gauge;
    std::shared_ptr<VVectorData> diffGauge;
    std::shared_ptr<VVectorData> cantLeft;
    std::shared_ptr<VVectorData> cantRight;
    std::shared_ptr<VVectorData> npkLeft;
    std::shared_ptr<VVectorData> npkRight;
    std::shared_ptr<VVectorData> wearLeft;
    std::shared_ptr<VVectorData> wearRight;
    std::shared_ptr<VDequeData> gapsLeft;
    std::shared_ptr<VDequeData> gapsRight;
    std::shared_ptr<VKESPOverstepData> gaugeOversteps;
};
