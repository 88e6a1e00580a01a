#pragma once

// The geometry sheet of a decoded ride ("_ГРК"): one stretch of track per landscape page as a stack of strips on
// one distance axis. From top to bottom: the situation strip (track objects, kilometre and picket posts, operator
// and switch marks), the pit of each rail, the gauge, the rich of each rail, the cross level with the band of
// overstep-kind marks at its foot, and the event strip with the list of oversteps. Under ЦДИ-436/р the right rail's
// strips stand above the left rail's and the rich and level values grow downwards.
//
// The constructor builds the whole page; the layout reads INSTRUCTION, SCALE and SHOW_CORRUPT_GRAPH once, so a
// later change of them concerns only a sheet built afterwards. LoadKm fills the providers for a kilometre and
// ClearData empties them after its pages. What reads the track situation (the zero lines, the norms, the labels)
// loads with the kilometre; the measured graphs and marks of its frames load in LoadKmFrames, on the drawing thread.

#include <array>
#include <memory>
#include <string>

#include "grlib/providers/VDequeData.h"
#include "grlib/providers/VKESPOverstepData.h"
#include "grlib/providers/VVectorData.h"
#include "grlib/sheets/VKESPGraph.h"

class VKESPGeometryGraph : public VKESPGraph
{
public:
    VKESPGeometryGraph(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& baseName);
    ~VKESPGeometryGraph() override;

    void LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& situation) override;
    // The measured graphs and marks of every frame record of the kilometre loaded, with the channels LoadKm read.
    void LoadKmFrames(const VKESPKmData& km) override;
    // The base part, then every series, mark list and overstep list of the sheet and the switch-point marks.
    void ClearData() override;
    // PRINT_POLICY_GEOMETRY and SAVE_POLICY_GEOMETRY over the main geometry oversteps.
    bool IsPrintRequired(const VKESPKmDataPtr& km) const override;
    bool IsSaveRequired(const VKESPKmDataPtr& km) const override;

private:
    // Series of one point per frame of the kilometre.
    enum Series : std::size_t
    {
        PIT_LEFT,
        PIT_RIGHT,
        GAUGE,
        RICH_LEFT,
        RICH_RIGHT,
        LEVEL,
        RICH_LEFT_436,
        RICH_RIGHT_436,
        LEVEL_436,
        RICH_ZERO_LINE,
        PLAN_ZERO_LINE,
        LEVEL_ZERO_LINE_A,
        LEVEL_ZERO_LINE_B,
        GAUGE_REFERENCE,
        // Developer mode only: the gauge norm rounded to the mm, the widening and the narrowing norms, the plan zero
        // line as curvature, the rich less the plan zero line, the level less its second zero line, the level
        // weights of both rails, of the left and of the right rail × 30, and the graph level of each rail.
        DEV_GAUGE_NORM,
        DEV_WIDEN_NORM,
        DEV_NARROW_NORM,
        DEV_PLAN_CURVATURE,
        DEV_RICH_LEFT_DEVIATION,
        DEV_RICH_RIGHT_DEVIATION,
        DEV_LEVEL_DEVIATION,
        DEV_WEIGHT,
        DEV_WEIGHT_LEFT,
        DEV_WEIGHT_RIGHT,
        DEV_GRAPH_LEVEL_LEFT,
        DEV_GRAPH_LEVEL_RIGHT,
        SERIES_COUNT
    };
    // Mark lists.
    enum Marks : std::size_t
    {
        GAP_LEFT,
        GAP_RIGHT,
        SWITCH_MARKS_LEFT,
        SWITCH_MARKS_RIGHT,
        KIND_ACCELERATION, // 19 "Уск", 56 "Анп", 57 "Аг"
        KIND_RATE,         // 20 "Уск_ск", 58 "Пси"
        KIND_SLOPE,        // 59 "Укл"
        KIND_GAUGE_RAMP,   // 3 "Ошк"
        MARKS_COUNT
    };
    // Overstep lists of the strips.
    enum Bands : std::size_t
    {
        BAND_PIT_LEFT,
        BAND_PIT_RIGHT,
        BAND_GAUGE,
        BAND_RICH_LEFT,
        BAND_RICH_RIGHT,
        BAND_LEVEL,
        BANDS_COUNT
    };

    void CreateAreas(bool instruction436);
    void CreateAxes(bool instruction436);
    void CreateProviders();
    void AddDecorations();
    void AddGridLines(bool mainScale, bool extraScale1);
    void AddGraphs(bool instruction436, bool cp617);
    // What a kilometre's frames fill, read from the options once per kilometre.
    struct VFrameChannels
    {
        bool pitLeft;
        bool pitRight;
        bool gauge;
        bool richLeft;
        bool richRight;
        bool level;
        bool detectors436; // the rich and level of the ЦДИ-436/р checks
        bool developer;
        bool switchesLeft; // the rail profile meter's switch marks
        bool switchesRight;
    };

    // The zero lines and the gauge reference of every frame record (and the developer's norms and deviations), from
    // the track situation.
    void LoadKmLines(const VKESPKmData& km, const VSheetSituation& situation);
    void LoadDeveloperLines(const VKespParameter& frame, const VSheetSituation& situation);
    // The measured graphs and marks of one frame record, from the frame alone.
    void LoadFrame(const VKespParameter& frame, const VFrameChannels& on);
    void LoadDeveloperFrame(const VKespParameter& frame);
    // The shown oversteps into the event list, the strips' bands and the kind marks.
    void LoadOversteps(const VKESPKmData& km);
    // INSTRUCTION, with "/2650р" under ЦП-617 when the greatest set speed of the kilometre is above 140 km/h.
    static std::wstring InstructionText(const VKESPKmData& km);

    std::shared_ptr<VArea> pitLeftArea;
    std::shared_ptr<VArea> pitRightArea;
    std::shared_ptr<VArea> gaugeArea;
    std::shared_ptr<VArea> richLeftArea;
    std::shared_ptr<VArea> richRightArea;
    std::shared_ptr<VArea> levelArea;
    std::shared_ptr<VArea> levelMarksArea;

    std::shared_ptr<VAxes> pitLeftAxes;
    std::shared_ptr<VAxes> pitRightAxes;
    std::shared_ptr<VAxes> gaugeAxes;
    std::shared_ptr<VAxes> richLeftAxes;
    std::shared_ptr<VAxes> richRightAxes;
    std::shared_ptr<VAxes> levelAxes;
    std::shared_ptr<VAxes> levelMarksAxes;

    // The channels of the kilometre loaded: the options' answer when it was loaded.
    VFrameChannels kmChannels{};
    std::array<std::shared_ptr<VVectorData>, SERIES_COUNT> series;
    std::array<std::shared_ptr<VDequeData>, MARKS_COUNT> marks;
    std::array<std::shared_ptr<VKESPOverstepData>, BANDS_COUNT> bands;
};
