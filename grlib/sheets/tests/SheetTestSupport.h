#pragma once

// What the sheet tests draw with: the kilometres of a synthetic ride file as kilometre scoring releases them,
// and a small sheet over the sheet base (a situation strip with its frame, the header line, the page number and
// an event column) whose pages the tests read back.

#include <boost/format.hpp>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/threads/VWorkerThread.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VKmRater.h"
#include "calclib/kmscore/tests/KmTestSupport.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VKmCorruptOverstep.h"
#include "grlib/drawing/tests/PictureFiles.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/elements/VHeaderElements.h"
#include "grlib/sheets/VKESPGraph.h"
#include "grlib/sheets/VSheetSituation.h"

// The kilometre begun finished on a drawing thread of its own (apart), as the live chain finishes it, or on the
// caller's thread; a failure on the drawing thread fails the test.
inline void FinishKmApartOrHere(VKESPGraph& sheet, bool apart)
{
    if (!apart)
    {
        sheet.FinishKm();
        return;
    }
    VWorkerThread drawing;
    drawing.Start([&sheet] { sheet.FinishKm(); });
    EXPECT_EQ(drawing.Wait(), nullptr);
}

// The kilometres of a ride file up to a coordinate, with the oversteps given, rated; the ride's a-priori data is
// installed as the track situation. The frame records carry the channels of the codes loaded.
inline std::vector<VKESPKmDataPtr> RideKilometres(const std::filesystem::path& file, double upTo,
                                                  const std::vector<VBasicOverstepPtr>& oversteps = {},
                                                  const std::vector<std::int32_t>& codes = {PRM_APRINFO, PRM_ABS_COORD,
                                                                                            PRM_SPEED, PRM_WIDTH,
                                                                                            PRM_OP_MARKS})
{
    VDataSet dataSet;
    if (!dataSet.Open(platform::ToWide(file), VFileOpenMode::Read))
        throw std::runtime_error("the ride file does not open");
    for (std::int32_t code : codes)
        dataSet.Load(code);
    VAprinfo aprinfo = dataSet.GetAprinfo();
    VSituation::Install(aprinfo);
    VKESPKmProcessorExperiment processor;
    VFixedSituation overstepSituation;
    VKmRater rater(VSituation::Instance(), overstepSituation);
    for (const VBasicOverstepPtr& overstep : oversteps)
        processor.OverstepInput().Put(overstep);
    std::vector<VKESPKmDataPtr> frames;
    std::vector<VKespParameterPtr> records;
    for (std::uint64_t i = 0; i < dataSet.GetFrameCount() && dataSet.GetAbsCoord().GetItem(i) < upTo; ++i)
        records.push_back(dataSet.GetFrameRecord(aprinfo, i));
    return Drain(rater, Drain(processor, records));
}

// Marks the events of the page as drawn: those whose x lies within the axes' page, as the event column does.
class VTestEventColumn : public VElement
{
public:
    VTestEventColumn(std::shared_ptr<VKESPEventInfoData> events, std::shared_ptr<VAxes> axes)
        : events(std::move(events)), axes(std::move(axes))
    {
    }
    void Draw(cairo_t*) override
    {
        for (std::uint64_t i = 0; i < events->GetCount(); ++i)
            if (events->GetX(i) >= axes->GetMinX() && events->GetX(i) <= axes->GetMaxX())
                events->MarkDrawn(i);
    }

private:
    std::shared_ptr<VKESPEventInfoData> events;
    std::shared_ptr<VAxes> axes;
};

// A sheet of one full-width situation strip over the upper half of the working field, framed; the header line and
// the page number; the oversteps of a kilometre and the track situation's events in its event list. Its
// policies are those of the geometry sheet's options.
class VTestSheet : public VKESPGraph
{
public:
    VTestSheet(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& baseName)
        : VKESPGraph(outputFolder, tempFolder, baseName)
    {
        for (const wchar_t* layer : {L"Background", L"Summary", L"Frames", L"Graphs", L"Events"})
            AddLayer(layer);
        headerArea = std::make_shared<VArea>();
        pageNumberArea = std::make_shared<VArea>();
        leftStripA = std::make_shared<VArea>();
        leftStripB = std::make_shared<VArea>();
        situationArea = std::make_shared<VArea>();
        areaPlacements.push_back(std::make_shared<VAreaSizer>(situationArea, 0, 0, 100, 50));
        situationAxes40 = std::make_shared<VAxes>(situationArea, GetDevice());
        axesList.push_back(situationAxes40);
        CreateCommonProviders();
        events = std::make_shared<VKESPEventInfoData>();
        eventLines = std::make_shared<VDequeData>();
        GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffff));
        GetLayer(L"Summary")->AddElement(std::make_shared<VTextElement>(headerArea, GetDevice(), header));
        GetLayer(L"Summary")->AddElement(std::make_shared<VPageNumberElement>(pageNumberArea, GetDevice(), pageNumber));
        GetLayer(L"Frames")->AddElement(std::make_shared<VAreaFrameElement>(situationArea, GetDevice(), 0.5, FRAME_ALL));
        GetLayer(L"Events")->AddElement(std::make_shared<VTestEventColumn>(events, situationAxes40));
        FinishConstruction();
    }

    void Draw(cairo_t* context) override
    {
        origins.push_back(situationAxes40->GetOriginX());
        framesShown.push_back(GetLayer(L"Frames")->IsVisible());
        VKESPGraph::Draw(context);
    }

    void LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& at) override
    {
        const VSituation& situation = at.Ride();
        if (km->GetFrameCount() == 0)
            return;
        LoadKmHeader(*km, VDetectOptions::Instance().GetVar(L"INSTRUCTION").GetValue());
        LoadKmTitle(*km, situation);
        for (const VBasicOverstepPtr& overstep : km->oversteps)
            if (overstep->IsShown())
                events->AddOverstepEvent(overstep);
        LoadKmWayMarkers(*km, at);
        LoadKmSituation(*km, at);
        LoadKmLabelledPoints(*km, at);
        LoadKmSummary(*km, situation, 1);
        loaded.push_back(km->km);
        eventsLoaded.push_back(events->GetCount());
        if (failAfterLoading)
            throw std::runtime_error("the kilometre fails after it was loaded");
    }
    bool IsPrintRequired(const VKESPKmDataPtr& km) const override
    {
        return PolicySelects(VDetectOptions::Instance().GetVar(L"PRINT_POLICY_GEOMETRY").GetValue(), *km, 1, true);
    }
    bool IsSaveRequired(const VKESPKmDataPtr& km) const override
    {
        return PolicySelects(VDetectOptions::Instance().GetVar(L"SAVE_POLICY_GEOMETRY").GetValue(), *km, 1, true);
    }

    using VKESPGraph::PolicySelects;

    const VArea& Header() const { return *headerArea; }
    const VArea& PageNumberBox() const { return *pageNumberArea; }
    const VArea& StripA() const { return *leftStripA; }
    const VArea& StripB() const { return *leftStripB; }
    const VArea& Situation() const { return *situationArea; }
    const VKESPEventInfoData& Events() const { return *events; }
    const VDequeData& EventLines() const { return *eventLines; }
    VKESPEventInfoData& MutableEvents() { return *events; }
    const VDequeData& Band(std::shared_ptr<VDequeData> VTestSheet::* band) const { return *(this->*band); }
    const VAprinfoBridgeData& Bridges() const { return *bridges; }

    using VKESPGraph::operatorMarks;
    using VKESPGraph::pageCounter;
    using VKESPGraph::passportStatus;
    using VKESPGraph::rfidMarks;
    using VKESPGraph::sideRangesLeft;
    using VKESPGraph::sideRangesRight;
    using VKESPGraph::sleeperStatus;
    using VKESPGraph::threadStatus;

    std::vector<double> origins;
    std::vector<bool> framesShown;
    std::vector<std::int32_t> loaded;
    std::vector<std::uint64_t> eventsLoaded;
    // LoadKm raises once it has filled the providers.
    bool failAfterLoading = false;
};

