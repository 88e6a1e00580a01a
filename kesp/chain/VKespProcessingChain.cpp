#include "kesp/chain/VKespProcessingChain.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "baselib/dataflow/VReusingAllocator.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogMute.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/Directions.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/detectors/VCurveDetector.h"
#include "calclib/kmscore/VMeanCalculator.h"
#include "calclib/kmscore/VOverstepReportXLSX.h"
#include "calclib/kmscore/VRideEvaluation.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/VPsiOverstep.h"
#include "calclib/overstep/VTapOverstep.h"
#include "calclib/situation/VSituation.h"
#include "grlib/sheets/VKESPGraphProcessor.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/chain/ChainOptions.h"
#include "kesp/chain/ChainSettings.h"
#include "kesp/chain/VButtstrapCalculator.h"
#include "kesp/chain/VCoordCorrector.h"
#include "kesp/chain/VCorrectionVerificator.h"
#include "kesp/chain/VJointCalculator.h"
#include "kesp/chain/VJointValidator.h"
#include "kesp/chain/VLookAheadZeroLines.h"
#include "kesp/chain/VMarkerDetector.h"
#include "kesp/chain/VParameterSourcePPR.h"
#include "kesp/chain/VRailCalculator.h"
#include "kesp/chain/VSidewayDetector.h"
#include "kesp/chain/VSidewayHandler.h"
#include "kesp/chain/VZazorCalculator.h"
#include "kesp/chain/VZazorValidator.h"

namespace
{
const VOptionVar& Option(const wchar_t* key)
{
    return DetectOptions().GetVar(key);
}

bool Yes(const wchar_t* key)
{
    return Option(key).IsYes();
}

std::wstring OptionText(const wchar_t* key)
{
    return Option(key).GetValue();
}

// Whether a curve's evaluation places the row by the curve's zero lines: its passport level, unbalanced
// accelerations, their growth, the ramps and the level limits.
bool PlacedByCurveLines(const VBasicOverstep& overstep)
{
    static constexpr std::uint32_t Types[] = {
        PASSPORT_LEVEL_TYPE, ANP_AVERAGE_TYPE, ANP_HORIZONTAL_TYPE, ANP_AVERAGE_GROUP_TYPE, PSI_TYPE, TAP_TYPE,
        TAP_MISMATCH_TYPE,   LEVEL_150_TYPE,   LEVEL_75_TYPE,       REVERSE_LEVEL_TYPE};
    return std::any_of(std::begin(Types), std::end(Types),
                       [&](std::uint32_t type) { return overstep.IsType(static_cast<int>(type)); });
}

template <typename T> void DrainInto(VDataOut<T>& source, std::vector<T>& into)
{
    for (; !source.IsEmpty(); source.Pop())
        into.push_back(source.Front());
}
} // namespace

VKespProcessingChain::VKespProcessingChain(std::wstring tempRoot, std::wstring sourceText, VShowMessage show,
                                           VDataIn<VRawData>* printer)
    : VKespProcessingChain(std::move(tempRoot), std::move(sourceText), VRideDirectory::OfProcess(), std::move(show),
                           printer)
{
}

VKespProcessingChain::VKespProcessingChain(std::wstring tempRootIn, std::wstring sourceTextIn, VRideDirectory directory,
                                           VShowMessage showIn, VDataIn<VRawData>* printerIn)
    : tempRoot(std::move(tempRootIn)), sourceText(std::move(sourceTextIn)), tempFolder(tempRoot),
      show(std::move(showIn)), printer(printerIn),
      storage(std::move(directory), [this](const VRecordingEvent& event) { TellRecording(event); })
{
}

void VKespProcessingChain::TellRecording(const VRecordingEvent& event) const
{
    // The evaluation goes on whatever the disk does: only the section's files miss the frames.
    if (!show)
        return;
    const std::wstring frames = L"сохранено кадров " + std::to_wstring(event.frames.kept) + L" из " +
                                std::to_wstring(event.frames.measured);
    if (event.stopped)
        show(L"Ошибка", L"Не удалось записать файл " + StringToWString(event.file.string()) + L" (" +
                            Utf8ToWString(std::generic_category().message(event.error)) + L").\n" +
                            (event.resumable ? L"Запись поездки приостановлена (" + frames +
                                                   L") и продолжится, когда на диске появится место"
                                             : L"Запись поездки прекращена (" + frames + L")") +
                            L"; расчёт поездки продолжается.");
    else
        show(L"Предупреждение", L"Запись поездки продолжена (" + frames + L", потеряно " +
                                    std::to_wstring(event.frames.measured - event.frames.kept) + L").");
}

VKespProcessingChain::~VKespProcessingChain() = default;

VDateTime VKespProcessingChain::Build(const VAprinfo& aprinfoIn, const VKespRideDescr& description,
                                      std::size_t wayIndex)
{
    ++sectionIndex;
    tempFolder = VFileName(tempRoot, MakeRedecodeFolderName(aprinfoIn.dirCode, aprinfoIn.wayName, false)).GetFullName();
    if (!CreateFolders(tempFolder, madeTempFolder))
        throw VSimpleException(L"Не удалось создать папку", tempFolder);
    runMark.reset();
    runMark.emplace(tempFolder);
    const VRideSection& way = description.route.at(wayIndex);
    aprinfo = aprinfoIn;

    VSectionOpening opening;
    opening.source = sourceText;
    opening.rideStart = description.rideTime;
    opening.dfxPath = description.dfxFile.GetFullName();
    opening.chief = description.chief;
    opening.rideType = description.rideKind;
    if (way.dirWay)
        opening.road = way.dirWay->roadNumber;
    opening.ids = way.client;
    opening.routeIndex = wayIndex;
    opening.ridesFolder = way.database.ridesFolder;
    const VDateTime start = storage.OpenSection(aprinfo, opening);
    VLogStream(LogLevelDebug) << L"Для временных файлов используется папка "
                              << StringToWString(storage.LastSectionFolder().string());

    const std::wstring baseName = ClaimOutputName(start.ToTimeT());
    outputNames[static_cast<std::uint64_t>(sectionIndex)] = baseName;
    // The sheets of a section before read the situation on their own threads: they end before it is replaced.
    graphProcessor.reset();
    VSituation& situation = VSituation::Install(aprinfo);
    situation.SetCarNumber(OptionText(L"VPS"));
    situation.SetCarVendor(OptionText(L"VPS_VENDOR"));
    situation.SetCarModel(OptionText(L"VPS_MODEL"));
    situation.SetRideType(description.rideKind);
    situation.SetOutputFolder(tempFolder);
    situation.SetOutputBaseName(baseName);

    writer = std::make_shared<VParameterWriter>(&storage);
    kmAggregator = std::make_shared<VKmDataAggregator>();
    graphProcessor = std::make_shared<VKESPGraphProcessor>(
        tempFolder, StringToWString(storage.LastSectionFolder().string()), baseName, description.rideTime,
        DescribeDataSource(description, true), situation.GetPassportVersionText(),
        RideKindShortText(description.rideKind), situation.GetCarNumber(), situation.GetCarVendor(),
        situation.GetCarModel());
    // A kilometre handed on is only read from then on: its sheets are drawn while the next one is evaluated, so that
    // its row and the frames after it wait for no drawing (a sheet that prints is still waited for).
    graphProcessor->SetDrawingBehind(true);
    workbook = std::make_shared<VOverstepReportXLSX>(tempFolder, baseName);
    zazorExtractor = std::make_shared<VKespZazorExtractor>();

    situation.WriteAprMarkersLog(VFileName(tempFolder, baseName + L"_apr_markers.log").GetFullName());
    DetectOptions().Save(VFileName(tempFolder, baseName + L"_options.log").GetFullName());
    DetectOptions().Save(platform::ToWide(storage.LastSection().FilePath(OPTIONS_KEY)));

    AssemblePreChain();
    network = AssembleNetwork();
    expressFeed = std::make_unique<VDataChain<VKespParameterPtr>>();
    return start;
}

void VKespProcessingChain::AssemblePreChain()
{
    preChain = std::make_unique<VDataChain<VKespParameterPtr>>();
    const auto add = [this](std::shared_ptr<VHoldingStage> stage)
    {
        preStages.push_back(stage);
        preChain->AddProcessor(std::move(stage));
    };
    if (Yes(L"REQUEST_PPR_DATA"))
        add(std::make_shared<VParameterSourcePPR>());
    if (Yes(L"JOINT_CALCULATOR"))
    {
        add(std::make_shared<VJointCalculator>());
        if (Yes(L"ZAZOR_CORRUPT_DETECTION"))
            add(std::make_shared<VJointValidator>());
        return;
    }
    const bool left = Yes(L"USE_ZAZOR_LEFT");
    const bool right = Yes(L"USE_ZAZOR_RIGHT");
    if (left && Yes(L"USE_MAG_ZAZOR_LEFT"))
        add(std::make_shared<VZazorCalculatorLeft>());
    if (right && Yes(L"USE_MAG_ZAZOR_RIGHT"))
        add(std::make_shared<VZazorCalculatorRight>());
    if (left && Yes(L"USE_RAIL_LENGTH_LEFT"))
        add(std::make_shared<VRailCalculatorLeft>());
    if (right && Yes(L"USE_RAIL_LENGTH_RIGHT"))
        add(std::make_shared<VRailCalculatorRight>());
    if (left && Yes(L"USE_BUTT_STRAP_LEFT"))
        add(std::make_shared<VButtstrapCalculatorLeft>());
    if (right && Yes(L"USE_BUTT_STRAP_RIGHT"))
        add(std::make_shared<VButtstrapCalculatorRight>());
    if (left && (Yes(L"USE_MAG_ZAZOR_LEFT") || Yes(L"USE_BUTT_STRAP_LEFT")))
        add(std::make_shared<VZazorValidator>(-1));
    if (right && (Yes(L"USE_MAG_ZAZOR_RIGHT") || Yes(L"USE_BUTT_STRAP_RIGHT")))
        add(std::make_shared<VZazorValidator>(1));
}

std::unique_ptr<VRideEvaluation> VKespProcessingChain::AssembleNetwork()
{
    // The writer stores the records as received before the filters, or after the coordinate correction; any
    // other value of the option records the ride as received too, since a ride must never go unrecorded.
    const bool writeCorrected = Yes(L"SAVE_CORRECTED_COORDINATE");
    VRideEvaluationSetup setup;
    // Live, each side is weighted on its own whatever the mean calculator.
    setup.levelWeightsFollowMeans = false;
    setup.overstepTap = &overstepAggregator;
    setup.frameTap = zazorExtractor.get();
    setup.addStages = [this, writeCorrected](VFrameChainPoint point, VFrameChain& chain)
    {
        switch (point)
        {
        case VFrameChainPoint::Head:
            if (DETECT_SIDEWAYS::Instance().GetValue())
            {
                chain.AddProcessor(std::make_shared<VSidewayDetector>());
                chain.AddProcessor(std::make_shared<VSidewayHandler<VDefaultSidewayHandler>>(VDefaultSidewayHandler(
                    [this](const std::wstring& caption, const std::wstring& text)
                    {
                        if (show)
                            show(caption, text);
                    })));
            }
            if (!writeCorrected)
                chain.AddProcessor(writer);
            break;
        case VFrameChainPoint::AfterMeans:
            chain.AddProcessor(std::make_shared<VMarkerDetector>());
            chain.AddProcessor(std::make_shared<VCurveDetector>(-1, false));
            chain.AddProcessor(std::make_shared<VCurveDetector>(1, false));
            if (Yes(L"ENABLE_COORDINATES_CORRECTION"))
            {
                chain.AddProcessor(std::make_shared<VCoordCorrector>());
                chain.AddProcessor(std::make_shared<VCorrectionVerificator>());
            }
            break;
        case VFrameChainPoint::AfterJoints:
            if (writeCorrected)
                chain.AddProcessor(writer);
            break;
        }
    };
    return std::make_unique<VRideEvaluation>(std::move(setup));
}

void VKespProcessingChain::ProcessFrame(const VKespParameter& frame)
{
    ClearResults();
    Guarded(
        [&]
        {
            // A Build that failed (its options log not written) left no section nodes: the frame goes nowhere.
            if (!network)
                throw std::logic_error("the processing chain holds no section");
            // From the blocks the frames dropped before it left: a record is as large as a page.
            const VKespParameterPtr record =
                std::allocate_shared<VKespParameter>(VReusingAllocator<VKespParameter>(), frame);
            preChain->Put(record);
            VMultipleIn<VKespParameterPtr> afterPreChain({&recent, network.get(), expressFeed.get()});
            PumpTo(*preChain, afterPreChain);
            PumpTo(*expressFeed, express);
            RouteResults(false);
        });
}

void VKespProcessingChain::Drain()
{
    ClearResults();
    if (!network)
        return;
    Guarded(
        [&]
        {
            preChain->Drain();
            VMultipleIn<VKespParameterPtr> afterPreChain({&recent, network.get(), expressFeed.get()});
            PumpTo(*preChain, afterPreChain);
            network->Drain();
            expressFeed->Drain();
            PumpTo(*expressFeed, express);
            RouteResults(false);
        });
}

void VKespProcessingChain::VRecentFrames::Put(const VKespParameterPtr& frame)
{
    // A copy as it comes, before any stage writes into the record.
    frames.PushBack(*frame);
    while (std::fabs(frames.Back().absCoord - frames.Front().absCoord) > SpeculationSpan)
    {
        frames.PopFront();
        trimmed = true;
    }
}

VKespProcessingChain::VSpeculation VKespProcessingChain::Speculate()
{
    VSpeculation result;
    const VCompactFrames& frames = recent.Frames();
    if (!network || frames.Empty())
        return result;
    // The frames the pre-chain holds, as copies; should a stage fail to give them, the frames kept stand alone.
    std::vector<VKespParameterPtr> ahead;
    Guarded([&] { ahead = LookAheadFrames(); });
    const double first = frames.Front().absCoord;
    const double last = ahead.empty() ? frames.Back().absCoord : ahead.back()->absCoord;
    result.firstFrame = first;
    const double sign = last < first ? -1.0 : 1.0;
    // How far along the recent frames a coordinate lies, m.
    const auto along = [&](double x) { return (x - first) * sign; };
    const double warmUp = recent.Trimmed() ? SpeculationWarmUp : 0.0;
    const double end = along(last);
    // A span the chain's detectors hold open from before the rows of the speculation begin (a curve begun before the
    // frames kept) the speculation saw only in part: every row that reaches into it is doubtful.
    const zel::interval<double> held = network->GetDetectorsHeldSpan();
    const double heldFrom = held.empty() ? end : std::min(along(held.left), along(held.right));
    const double doubtFrom = heldFrom < warmUp ? heldFrom : std::numeric_limits<double>::infinity();
    // Before what the detectors hold, before the frames the stages ahead of them still hold, and within the
    // kilometres the chain has finished (the rows it holds to a kilometre's end come with it, however far behind),
    // the chain has given every row it will give.
    const std::optional<double> detected = network->GetDetectorsLastFrame();
    const double settledBefore = detected && finishedUpTo ? std::min({heldFrom, along(*detected), along(*finishedUpTo)})
                                                          : -std::numeric_limits<double>::infinity();
    const auto rowsOf = [&](double a, double b) -> VSpeculatedRows&
    {
        const double farEnd = std::max(a, b);
        if (farEnd >= doubtFrom)
            return result.doubtful;
        return farEnd < settledBefore ? result.settled : result.ahead;
    };
    Guarded(
        [&]
        {
            // What it finds is not the ride's: the log hears nothing of it (an error that ends it is logged still).
            const VLogMute quiet;
            const VSituation& own = VSituation::CheckedInstance();
            VSituation copy = own;
            const VSituationStandIn standIn(copy);
            VLookAheadZeroLines zeroLines(own, copy);
            // Within it of the last frame, the curvature means the curve detectors read are those of an end of data.
            const double curveMeanBase = VMeanBases::Read().mean;
            VKespOverstepAggregator found;
            VRideEvaluationSetup setup;
            setup.levelWeightsFollowMeans = false;
            setup.overstepTap = &found;
            setup.zeroLines = &zeroLines;
            VRideEvaluation evaluation(std::move(setup));
            // The express detection of its own gets each record after the evaluation, as the chain's does.
            const std::unique_ptr<VKESPExpressDetector> expressTwin = express.Twin();
            const auto put = [&](const VKespParameterPtr& frame)
            {
                evaluation.Put(frame);
                expressTwin->Put(frame);
            };
            // The stages write into the records they get: the kept copies stay as they came.
            frames.ForEach([&](const VKespParameter& frame) { put(std::make_shared<VKespParameter>(frame)); });
            for (const VKespParameterPtr& frame : ahead)
                put(frame);
            evaluation.Flush();
            expressTwin->Flush();
            // One that reaches into the last metre of the frames is cut by their end; one that ends where that metre
            // begins is whole (a car that stops a metre past a pit is given the pit's row at once).
            const auto cut = [&](const VBasicOverstep& overstep)
            {
                const double a = along(overstep.GetStart());
                const double b = along(overstep.GetEnd());
                return std::min(a, b) < warmUp || std::max(a, b) > end - SpeculationCut;
            };
            for (; !expressTwin->IsEmpty(); expressTwin->Pop())
                if (!cut(*expressTwin->Front()))
                    result.express.push_back(expressTwin->Front());
            for (; !found.IsEmpty(); found.Pop())
            {
                const VBasicOverstepPtr& overstep = found.Front();
                const double a = along(overstep->GetStart());
                const double b = along(overstep->GetEnd());
                // One cut by the end of the frames, or a check of the whole ride made at it: not a row of what the
                // car has passed.
                if (cut(*overstep))
                    continue;
                // One a detector gave at that end from the points or the curve it still held, which the frames to
                // come could place elsewhere, is doubtful. So are a curve's summary and its measured facts, which
                // stand for the whole curve, which its place does not show: the frames may have cut the curve
                // short. So may they a curve the chain has not closed, whose level zero line they fitted themselves:
                // the passport level rows found on its elements. And a curve they closed themselves within a curvature
                // mean base of their end, where the means are those of an end of data, may end elsewhere in the ride:
                // the rows its evaluation places by its zero lines.
                const bool placedByCurve =
                    overstep->IsType(SUMMARY_CURVE_TYPE) || overstep->IsType(CURVE_INFO_TYPE) ||
                    (overstep->IsType(PASSPORT_LEVEL_TYPE) && zeroLines.LevelFittedHere(overstep->GetRange())) ||
                    (PlacedByCurveLines(*overstep) && zeroLines.FittedUpTo(overstep->GetRange(), last, curveMeanBase));
                VSpeculatedRows& rows = placedByCurve ? result.doubtful : rowsOf(a, b);
                // Of the waves a detector still held, ahead of what the chain has given: the row the ride will give in
                // its place, maybe elsewhere, is not yet known.
                const bool held = evaluation.CutByEnd(*overstep);
                if (held && &rows == &result.ahead && !PlacedByCurveLines(*overstep))
                    result.provisional.push_back(overstep);
                else
                    (held ? result.doubtful : rows).oversteps.push_back(overstep);
            }
            for (; !evaluation.IsEmpty(); evaluation.Pop())
            {
                const VKESPKmDataPtr& km = evaluation.Front();
                const double a = along(km->GetAbsStart());
                const double b = along(km->GetAbsEnd());
                // One begun before the frames kept the speculation saw in part, unless they begin with the section,
                // which saw it so too (the ride's first kilometre).
                if ((!recent.Trimmed() || std::min(a, b) > 0) && std::max(a, b) <= end)
                    rowsOf(a, b).kilometres.push_back(km);
            }
        });
    return result;
}

std::vector<VKespParameterPtr> VKespProcessingChain::LookAheadFrames() const
{
    // The stages' twins are not the ride's: the log hears nothing of them.
    const VLogMute quiet;
    VDataChain<VKespParameterPtr> twins;
    for (const std::shared_ptr<VHoldingStage>& stage : preStages)
        twins.AddProcessor(stage->LookAhead());
    twins.Flush();
    std::vector<VKespParameterPtr> frames;
    DrainInto(twins, frames);
    return frames;
}

void VKespProcessingChain::Guarded(const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (...)
    {
        const std::wstring text = CurrentErrorText(VErrorText::Text);
        WriteLog(LogLevelError, text);
        if (show)
            show(L"Ошибка", text);
    }
}

void VKespProcessingChain::RouteResults(bool final)
{
    // A kilometre drawn behind goes as soon as its sheets are done, on this thread, which made its records.
    if (graphProcessor)
        graphProcessor->ReleaseDrawn();
    PumpTo(express, expressAggregator);
    // The network is flushed once: a second end of data would judge its detectors' open work a second time.
    if (final)
        network->Flush();
    const auto hasKilometre = [&] { return final ? !network->IsEmpty() : network->HasData(); };
    if (!hasKilometre())
        return;
    VKESPGraphProcessor& sheets = *graphProcessor;
    const VKespConfig& settings = GetKespConfig();
    sheets.SetPrintGeometry(settings.PrintingGeometry.value);
    sheets.SetPrintExtra(settings.PrintingExtra.value);
    sheets.SetPrintExtra2230(settings.PrintingExtra2330.value);
    VMultipleIn<VKESPKmDataPtr> kilometres({graphProcessor.get(), workbook.get(), kmAggregator.get(),
                                            static_cast<VDataIn<VKESPKmDataPtr>*>(writer.get())});
    for (; hasKilometre(); network->Pop())
    {
        finishedUpTo = network->Front()->GetAbsEnd();
        kilometres.Put(network->Front());
    }
    VNull<VRawData> unprinted;
    PumpTo(sheets, printer ? *printer : static_cast<VDataIn<VRawData>&>(unprinted));
}

void VKespProcessingChain::WaitForSheets()
{
    if (graphProcessor)
        graphProcessor->WaitForDrawing();
}

void VKespProcessingChain::FinishRide()
{
    if (!network)
        return;
    VMultipleIn<VKespParameterPtr> afterPreChain({network.get(), expressFeed.get()});
    FlushAndPump(*preChain, afterPreChain);
    FlushAndPump(*expressFeed, express);
    express.Flush();
    RouteResults(true);
    graphProcessor.reset();
    ReleaseSectionNodes();
    WriteSectionTables();
    // The section's frames, windows and sheets were freed on several threads: what the allocator keeps of them
    // goes back to the system, so that the program holds between sections what it holds before a ride; the blocks of
    // the frame records this thread kept for reuse too.
    ReleaseKeptBlocks();
    malloc_trim(0);
}

void VKespProcessingChain::ReleaseSectionNodes()
{
    recent.Clear();
    finishedUpTo.reset();
    preStages.clear();
    preChain.reset();
    network.reset();
    expressFeed.reset();
}

void VKespProcessingChain::WriteSectionTables() const
{
    const VSituation& situation = VSituation::CheckedInstance();
    // Zero lines that find no room (a full disk) are lost as a key file's data are: the section ends as usual.
    try
    {
        storage.WriteZeroLines(situation);
    }
    catch (const std::filesystem::filesystem_error& error)
    {
        VLogStream(LogLevelError) << L"Не удалось записать нулевые линии: " << Utf8ToWString(error.what());
    }
    const std::wstring csv =
        VFileName(tempFolder, MakeOutputName(static_cast<std::uint64_t>(sectionIndex)) + L"_switches.csv")
            .GetFullName();
    if (!situation.WriteSwitchesCsv(csv))
        VLogStream(LogLevelError) << L"Не удалось записать список стрелок " << csv;
}

void VKespProcessingChain::FinalizeSections()
{
    // The section's file is written after the stop: its claim waits for the writer.
    KeepClaimForWriter(std::move(rideFileClaim));
    storage.FinalizeAll();
}

void VKespProcessingChain::DiscardSections() noexcept
{
    rideFileClaim = VClaimHold();
    try
    {
        storage.FinalizeAll();
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError) << L"Ошибка завершения участков поездки: " << Utf8ToWString(error.what());
    }
    for (std::size_t position = 0; position < storage.SectionCount(); ++position)
    {
        const std::uint64_t index = storage.SectionAt(position).Index();
        if (!storage.Directory().HasFrames(index))
            storage.Directory().RemoveTempSection(index);
    }
    runMark.reset();
    if (!madeTempFolder)
        return;
    if (const std::wstring notes = RemoveTree(platform::ToPath(tempFolder)); !notes.empty())
        VLogStream(LogLevelError) << L"Не удалось удалить папку " << tempFolder << L": " << notes;
    madeTempFolder = false;
}

void VKespProcessingChain::StoreRideIds(const VClientInfo& ids)
{
    storage.WriteIds(ids);
}

std::wstring VKespProcessingChain::ClaimOutputName(std::int64_t startTime) const
{
    // Claimed before any file of the section is named by it: a ride of the way that started within the same second
    // keeps its files, and this one appends to none of them. A folder that refuses the claim (a full disk) is logged
    // and the section goes on under a name no file of the folder has, so that whatever it writes there once there is
    // room again goes to no other ride's pages (its options log, which the folder refuses too, refuses its start).
    VBaseNameClaim claim = ClaimFreeBaseName(aprinfo, tempFolder, startTime, L"_aprinfo.html");
    if (!claim.refused.empty())
        WriteLog(LogLevelError, claim.refused);
    return std::move(claim.baseName);
}

std::wstring VKespProcessingChain::MakeOutputName(std::uint64_t section) const
{
    return outputNames.at(section);
}

std::int64_t VKespProcessingChain::GetSectionStartTime(std::uint64_t section) const
{
    return storage.SectionAt(static_cast<std::size_t>(section)).StartTime().ToTimeT();
}

std::wstring VKespProcessingChain::ClaimRideFile()
{
    const VTempSection& section = storage.LastSection();
    VSectionDescr descr = storage.Directory().ReadSectionDescr(section.Index());
    // The folder the section's file is written into: that of its way's database. A way without one claims nothing:
    // its file goes where the window chooses.
    const std::wstring folder = descr.ridesFolder;
    if (folder.empty())
        return MakeRideFileName(folder, aprinfo, section.StartTime().ToTimeT()).GetFullName();
    VBaseNameClaim claim = ClaimFreeBaseName(aprinfo, folder, section.StartTime().ToTimeT(), L".c4f", true);
    if (!claim.refused.empty())
        WriteLog(LogLevelError, claim.refused);
    descr.fileTime = VDateTime::FromTimeT(claim.number);
    descr.fileClaim = platform::ToWide(claim.hold.Path());
    storage.Directory().WriteSectionDescr(descr);
    rideFileClaim = std::move(claim.hold);
    return VFileName(folder, claim.baseName, L".c4f").GetFullName();
}

std::vector<VBasicOverstepPtr>& VKespProcessingChain::TakeOversteps()
{
    DrainInto(overstepAggregator, oversteps);
    return oversteps;
}

std::vector<VBasicOverstepPtr>& VKespProcessingChain::TakeExpressOversteps()
{
    DrainInto(expressAggregator, expressOversteps);
    return expressOversteps;
}

std::vector<VKESPKmDataPtr>& VKespProcessingChain::TakeKmData()
{
    if (kmAggregator)
        DrainInto(*kmAggregator, kmResults);
    return kmResults;
}

std::vector<VKespZazorValue>& VKespProcessingChain::TakeZazorValues()
{
    if (zazorExtractor)
        for (VKespZazorValue& value : zazorExtractor->TakeValues())
            zazorValues.push_back(value);
    return zazorValues;
}

void VKespProcessingChain::ClearResults()
{
    oversteps.clear();
    expressOversteps.clear();
    kmResults.clear();
    zazorValues.clear();
}
