#pragma once

// What the PU-32 sheet and the kilometre estimate share: the ride opened, its passport, its side-track exits
// excluded, and its kilometres scored from the current versions of the stored oversteps.

#include <cstdint>
#include <optional>

#include <boost/shared_ptr.hpp>

#include "calclib/kmscore/VKmScoreSections.h"

class VFileName;
class VHtmlExport;
class VIBDatabase;

struct VKmScoreSheet
{
    // The decoding instruction of the ride's oversteps.
    std::int32_t instruction = 0;
    // Every section selected.
    std::optional<VKmScoreSections> sections;
};

// False, with the message as the statement's result, when a step fails.
bool PrepareKmScoreSheet(VHtmlExport& page, const VFileName& ride, const boost::shared_ptr<VIBDatabase>& database,
                         VKmScoreSheet& sheet);
