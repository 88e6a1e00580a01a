#pragma once

// The checks that decide which waves of a channel are oversteps and of which degree: for each wave at most one
// pit, rich or distortion overstep, the worst of the wave's passes.

#include <cstdint>
#include <memory>
#include <vector>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VDetectorSituation.h"
#include "calclib/detectors/VRichCorrector.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VWave.h"

// The oversteps one wave gives, in the order its checks found them.
using VWaveOversteps = std::vector<VBasicOverstepPtr>;

// The frame of the three checks: drops waves longer than the longest kept, checks a long wave that its points
// cover as a head and a tail of the split length (each result marked "*"), and emits the worst result.
class VWaveCheck : public VDetectorNode<VWavePtr, VBasicOverstepPtr>
{
public:
    void Put(const VWavePtr& wave) override;
    // One detection pass over the wave; appends at most one overstep, commented "*" when marked.
    virtual void Detect(const VWave& wave, VWaveOversteps& result, bool marked) const = 0;

protected:
    VWaveCheck(const wchar_t* className, const VOverstepSituation& situation, const VDetectorSituation& lookups)
        : VDetectorNode(className), situation(situation), lookups(lookups)
    {
    }

    // Put works out a wave's WaveLength (length) and whether ЦДИ-436/р is in force (instruction436) once for
    // the stages below.
    // The longest wave kept (m, whole metres); longer ones are dropped.
    virtual double LongestKept(bool instruction436) const = 0;
    // The wave is checked as a head and a tail of this length (m); 0 when it is checked whole.
    virtual double SplitLength(const VWave& wave, double length, bool instruction436) const = 0;
    // A further reason to drop a wave before it is checked.
    virtual bool IsDropped(const VWave&, double /*length*/, bool /*instruction436*/) const { return false; }

    const VOverstepSituation& situation;
    const VDetectorSituation& lookups;
};

// max(floor(length), 1): the length of a wave in whole metres.
double WaveLength(const VWave& wave);

class VCheckPit : public VWaveCheck
{
public:
    VCheckPit(std::int32_t side, const VOverstepSituation& situation, const VDetectorSituation& lookups);
    void Detect(const VWave& wave, VWaveOversteps& result, bool marked) const override;

private:
    double LongestKept(bool instruction436) const override;
    double SplitLength(const VWave& wave, double length, bool instruction436) const override;
    bool IsDropped(const VWave& wave, double length, bool instruction436) const override;

    std::int32_t side;
};

class VCheckRich : public VWaveCheck
{
public:
    VCheckRich(std::int32_t side, const VOverstepSituation& situation, const VDetectorSituation& lookups);
    void Detect(const VWave& wave, VWaveOversteps& result, bool marked) const override;
    // The side rule of rich oversteps: the rail of the curve side, switches near the rail, restriction.
    bool IsAccepted(const VBasicOverstep& overstep) const;

private:
    double LongestKept(bool instruction436) const override;
    double SplitLength(const VWave& wave, double length, bool instruction436) const override;
    bool IsDropped(const VWave& wave, double length, bool instruction436) const override;
    bool AcceptedOffSwitches(const VBasicOverstep& overstep) const;

    std::int32_t side;
    std::shared_ptr<VRichCorrector> corrector;
};

class VCheckDistortion : public VWaveCheck
{
public:
    VCheckDistortion(const VOverstepSituation& situation, const VDetectorSituation& lookups);
    void Detect(const VWave& wave, VWaveOversteps& result, bool marked) const override;

private:
    double LongestKept(bool instruction436) const override;
    double SplitLength(const VWave& wave, double length, bool instruction436) const override;
};
