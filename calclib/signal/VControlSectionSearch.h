#pragma once

// The oversteps of a ride over the a-priori check sections (CONTROL_SECTION_OVERSTEP): every parameter with
// check-section norms is gathered over the sections of its kind and evaluated section by section.

#include <cstdint>
#include <functional>
#include <vector>

#include "calclib/overstep/ControlSectionAccumulator.h"
#include "calclib/signal/VOverstepList.h"

class VOverstepSituation;

// One parameter gathered over the check sections of one a-priori kind (0 level, 1 gauge, 2/3 cant left/right,
// 4/5 wear left/right, 6/7 external wear left/right, 8/9 ballast shoulder left/right, 10 box filling).
struct VControlSectionFeed
{
    std::int32_t sectionKind;
    std::int32_t parameterCode;
    ControlSectionAccumulator accumulator;
};

// The seventeen feeds in evaluation order; gaugeCode is the gauge that the gauge source option chooses.
std::vector<VControlSectionFeed> MakeControlSectionFeeds(std::int32_t gaugeCode);

// The ride as the search reads it.
struct VControlSectionRide
{
    // Frames 0 .. count - 1.
    std::uint64_t count = 0;
    // The parameter of the code is loaded; the others take no part.
    std::function<bool(std::int32_t)> isLoaded;
    // The point of the parameter of the code at the frame.
    std::function<VPoint(std::int32_t, std::uint64_t)> pointAt;
    // The coordinate lies in an a-priori check section of the kind.
    std::function<bool(std::int32_t, double)> inSection;
};

// Feeds every loaded parameter, frame by frame, to its accumulator while its points lie in a section of the
// feed's kind; the first point outside evaluates the section and appends its oversteps to the list. A section
// still open at the last frame is evaluated as well. Sets the loaded flag; true at once when loaded.
bool LoadControlSectionOversteps(VOverstepList& list, std::vector<VControlSectionFeed>& feeds,
                                 const VControlSectionRide& ride, const VOverstepSituation& situation);
