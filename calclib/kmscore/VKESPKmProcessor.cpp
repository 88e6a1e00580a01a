/*
 * Cuts the stream of frames into kilometres and hands each overstep to the kilometre it belongs
 * to. Put delays the frames, ProcessFrame opens a kilometre when the kilometre and division index
 * changes and adds the frame, and AssignOversteps then tries the waiting oversteps again. Frames
 * and oversteps come in separately and meet in two shared queues, pending and pendingOversteps.
 * Kilometres leave from the front of pending through Front and Pop, and Flush has to be called at
 * the end to bring out the delayed frames.
 */
#include "calclib/kmscore/VKESPKmProcessor.h"

#include <cmath>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/detectors/VFrameFilters.h"
#include "calclib/kmscore/VKmDataBuild.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/situation/VSituation.h"

namespace
{
// Asked at every frame; read again once an option has changed.
bool ExpandVisibleRange()
{
    thread_local VOptionReading<bool> reading;
    return reading.Get([] { return VDetectOptions::Instance().GetVar(L"EXPAND_VISIBLE_RANGE").IsYes(); });
}

double Span(const std::deque<VKespParameterPtr>& frames)
{
    return frames.empty() ? 0.0 : std::fabs(frames.back()->absCoord - frames.front()->absCoord);
}

// Drops the oldest frames until the rest fits, but keeps at least one. With frames at 100, 108 and
// 116 and a length of 15, the span of 16 is too long, so 100 goes and 8 remains.
void TrimTo(std::deque<VKespParameterPtr>& frames, double length)
{
    while (frames.size() > 1 && Span(frames) > length)
        frames.pop_front();
}

double RecordSpan(const VKESPKmData& km)
{
    return km.records.empty() ? 0.0 : std::fabs(km.records.back()->absCoord - km.records.front()->absCoord);
}
} // namespace

VKmProcessorBase::VKmProcessorBase() : situation(VSituation::Instance()), overstepInput(*this) {}

VKmProcessorBase::~VKmProcessorBase()
{
    // Whatever is left matched no kilometre while it was pending, so it is logged rather than lost
    // silently.
    for (const VBasicOverstepPtr& overstep : pendingOversteps)
        VLogStream(LogLevelError) << L"Не обработано отступление: " << overstep->GetDescription();
}

void VKmProcessorBase::PutOverstep(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    pendingOversteps.push_back(overstep);
    // The kilometre may already be there, so a match is tried at once. Otherwise the overstep
    // waits for later frames.
    AssignOversteps();
}

VKESPKmDataPtr& VKmProcessorBase::Front()
{
    if (pending.empty())
        OUT_OF_BOUNDS_ERROR;
    return pending.front();
}

void VKmProcessorBase::Pop()
{
    if (pending.empty())
        OUT_OF_BOUNDS_ERROR;
    pending.pop_front();
}

bool VKmProcessorBase::FarEnough() const
{
    // Measured between opening coordinates and strict: kilometres opened at 5000, 6000 and 7000
    // are exactly 2000 apart and not yet far enough.
    return pending.size() > 2 && std::fabs(pending.back()->coord - pending.front()->coord) > 2000;
}

bool VKmProcessorBase::StartsNewKm(const VKespParameter& frame) const
{
    // Compares with the newest kilometre alone, so coming back to an earlier one opens a second
    // entry for it.
    return pending.empty() || situation.GetKmAndDivisionIndex(frame.absCoord) != pending.back()->kmDivisionIndex;
}

void VKmProcessorBase::OpenKm(const VKespParameter& frame)
{
    // The instruction is read here and stored, so a later change of the option affects only
    // kilometres opened afterwards.
    pending.push_back(
        MakeKmData(situation.GetKmNum(frame.absCoord), frame.absCoord, situation, GetInstructionOption()));
}

void VKmProcessorBase::AssignOversteps()
{
    for (const VKESPKmDataPtr& km : pending)
    {
        if (pendingOversteps.empty())
            return;
        // A kilometre takes no oversteps until its records cover some distance. They stay queued
        // and are tried again after the next frame.
        if (km->records.empty() || RecordSpan(*km) <= 0)
            continue;
        for (auto i = pendingOversteps.begin(); i != pendingOversteps.end();)
        {
            if (Matches(**i, *km))
            {
                // The oldest matching kilometre gets the overstep, and erasing it at once keeps it
                // from going to another.
                km->AddOverstep(*i);
                i = pendingOversteps.erase(i);
            }
            else
                ++i;
        }
    }
}

VKESPKmProcessor::VKESPKmProcessor()
{
    chain.AddProcessor(std::make_shared<VKespParameterCurveDelay>());
}

void VKESPKmProcessor::Put(const VKespParameterPtr& frame)
{
    if (!frame)
        NULL_POINTER_ERROR;
    chain.Put(frame);
    while (chain.HasData())
    {
        ProcessFrame(chain.Front());
        AssignOversteps();
        chain.Pop();
    }
}

void VKESPKmProcessor::Flush()
{
    chain.Flush();
    // Put takes what the chain releases by itself; here the loop runs until the chain is empty.
    while (!chain.IsEmpty())
    {
        ProcessFrame(chain.Front());
        AssignOversteps();
        chain.Pop();
    }
}

void VKESPKmProcessor::ProcessFrame(const VKespParameterPtr& frame)
{
    const bool expand = ExpandVisibleRange();
    if (StartsNewKm(*frame))
    {
        OpenKm(*frame);
        // The frames before the start go in ahead of the current one, which keeps the records in
        // ride order. The current frame joins behind only at the end, so it is not added twice.
        if (expand)
            for (const VKespParameterPtr& old : behind)
                pending.back()->AddFrame(old);
    }
    pending.back()->AddFrame(frame);
    // The span includes the frames taken over from behind. If the new kilometre opens at 6000 with
    // frames from 5985 on, the frame at 6014 (span 29) also goes to the previous kilometre and the
    // one at 6015 (span 30) does not.
    if (expand && pending.size() > 1 && RecordSpan(*pending.back()) < 30)
        pending[pending.size() - 2]->AddFrame(frame);
    behind.push_back(frame);
    TrimTo(behind, 15);
}

bool VKESPKmProcessor::IsFrontWhole() const
{
    // Uses the same 30 as ProcessFrame: from that span on the previous kilometre receives no more
    // frames. The two values have to change together.
    return pending.size() > 2 || (pending.size() == 2 && RecordSpan(*pending.back()) >= 30);
}

bool VKESPKmProcessor::Matches(const VBasicOverstep& overstep, const VKESPKmData& km) const
{
    return overstep.GetKmDivisionIndex() == km.kmDivisionIndex;
}

void VKESPKmProcessorExperiment::Put(const VKespParameterPtr& frame)
{
    if (!frame)
        NULL_POINTER_ERROR;
    ahead.push_back(frame);
    // A frame is processed once those after it reach more than 25 beyond it, so that ProcessFrame
    // can look ahead.
    while (!ahead.empty() && Span(ahead) > 25)
        ProcessFirstAhead();
}

void VKESPKmProcessorExperiment::Flush()
{
    while (!ahead.empty())
        ProcessFirstAhead();
}

void VKESPKmProcessorExperiment::ProcessFirstAhead()
{
    const VKespParameterPtr frame = ahead.front();
    // Removed before processing, so that ahead holds just the later frames when ProcessFrame
    // copies them to the ending kilometre.
    ahead.pop_front();
    ProcessFrame(frame);
    AssignOversteps();
    behind.push_back(frame);
    TrimTo(behind, 25);
}

void VKESPKmProcessorExperiment::ProcessFrame(const VKespParameterPtr& frame)
{
    const bool expand = ExpandVisibleRange();
    if (StartsNewKm(*frame))
    {
        if (!pending.empty() && expand)
        {
            // The ending km gets the frame itself and those still ahead of it: 25 m past its end.
            pending.back()->AddFrame(frame);
            for (const VKespParameterPtr& next : ahead)
                pending.back()->AddFrame(next);
        }
        // The frames copied from ahead stay queued there and are processed for the new kilometre
        // in their turn.
        OpenKm(*frame);
        if (expand)
            for (const VKespParameterPtr& old : behind)
                pending.back()->AddFrame(old);
    }
    pending.back()->AddFrame(frame);
}

bool VKESPKmProcessorExperiment::Matches(const VBasicOverstep& overstep, const VKESPKmData& km) const
{
    // Goes by the rounded coordinate, while frames are assigned by the unrounded one, so an
    // overstep close to a border can go to the neighbouring kilometre.
    return situation.GetKmAndDivisionIndex(RoundHalfUp(overstep.GetCoord())) == km.kmDivisionIndex;
}
