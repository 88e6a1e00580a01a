#pragma once

// Fixtures of the kilometre scoring tests: the synthetic passport (km 100 to 109, km 104 1100 m long, speeds
// 120/80 then 100/70 from 5000 m) with two track divisions split at 2500 m, installed as the ride's situation;
// frame records along it; and oversteps whose type, degree, penalty and restriction a test sets.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/kmscore/VKESPKmProcessor.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/tests/SituationTestSupport.h"

inline VAprinfo KmTestPassport()
{
    VAprinfo aprinfo = StandardPassport();
    VAprinfoDivisionRecord first =
        aprinfo.divisionList.GetCount() ? aprinfo.divisionList.GetItem(0) : VAprinfoDivisionRecord();
    aprinfo.divisionList.Clear();
    first.base = 0;
    first.end = 2500;
    first.pchCode = L"12";
    first.pchuCode = L"1";
    first.isThere = 1;
    VAprinfoDivisionRecord second = first;
    second.base = 2500;
    second.end = 20000;
    second.pchCode = L"14";
    aprinfo.divisionList.Add(first);
    aprinfo.divisionList.Add(second);
    return aprinfo;
}

inline void InstallKmTestSituation()
{
    InstallDefaultDetectOptions();
    VSituation::Install(KmTestPassport());
}

inline const std::vector<std::int32_t>& GeometryCodes()
{
    static const std::vector<std::int32_t> codes{PRM_LEVEL,      PRM_PIT_LEFT, PRM_PIT_RIGHT,   PRM_RICH_LEFT,
                                                 PRM_RICH_RIGHT, PRM_WIDTH,    PRM_WIDTH_FRONT, PRM_WIDTH_BACK,
                                                 PRM_PPR_WIDTH,  PRM_CURV};
    return codes;
}

// A frame at the coordinate with readable geometry channels, or all of them corrupt.
inline VKespParameterPtr MakeFrame(double coord, bool corrupt = false, float speed = 60, std::int32_t curveSign = 0)
{
    auto frame = std::make_shared<VKespParameter>();
    frame->absCoord = coord;
    frame->speed = speed;
    frame->curveSign = curveSign;
    for (std::int32_t code : GeometryCodes())
        frame->Slot(code).Check(1.0f + static_cast<float>(coord) * 0.001f, corrupt);
    return frame;
}

// Frames from a to b (inclusive) every step metres.
inline std::vector<VKespParameterPtr> MakeFrames(double a, double b, double step)
{
    std::vector<VKespParameterPtr> frames;
    for (double x = a; x <= b + 1e-9; x += step)
        frames.push_back(MakeFrame(x));
    return frames;
}

// An overstep of a type and degree at [from, to] with set speeds 120/80; restriction below them when given.
inline boost::shared_ptr<VTestOverstep> KmOverstep(std::uint32_t kind, std::size_t degree, int penalty = 0,
                                                   VSpeeds restriction = VSpeeds(), double from = 100, double to = 110)
{
    auto overstep = MakeTestOverstep(from, to, 10, 5);
    overstep->kind = kind;
    overstep->degree = degree;
    overstep->penalty = penalty;
    overstep->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    overstep->restrictionSpeeds = restriction.IsEmpty() ? overstep->speeds : restriction;
    return overstep;
}

// Puts every element into the stage, taking what it releases on the way, then ends the data and takes the rest.
template <class Stage, class In> auto Drain(Stage& stage, const std::vector<In>& in)
{
    std::vector<std::decay_t<decltype(stage.Front())>> out;
    for (const In& element : in)
    {
        stage.Put(element);
        while (stage.HasData())
        {
            out.push_back(stage.Front());
            stage.Pop();
        }
    }
    stage.Flush();
    while (!stage.IsEmpty())
    {
        out.push_back(stage.Front());
        stage.Pop();
    }
    return out;
}

// A km with the given instruction and set speeds and the oversteps.
inline VKESPKmData KmWith(std::int32_t instruction, VSpeeds speeds, std::vector<VBasicOverstepPtr> oversteps,
                          std::int32_t lineClass = 0)
{
    VKESPKmData km;
    km.instruction = instruction;
    km.speeds = speeds;
    km.wayCategory = lineClass;
    km.absStart = 0;
    km.absEnd = 1000;
    for (const VBasicOverstepPtr& o : oversteps)
        km.AddOverstep(o);
    return km;
}
