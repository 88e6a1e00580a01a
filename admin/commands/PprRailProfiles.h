#pragma once

// The rail cross-section diagrams of the PPR machine, fetched from its image server at the places the options
// choose (speed-restricting side-wear oversteps, the greatest wear of each circular part of a curve, the worst
// wear of the curve's pickets) and stored in the ride's PPR_GRAPH.

#include <chrono>

#include "calclib/joints/VRideImageSource.h"

class VFileName;
class VProgressInterface;

// A new import replaces the diagrams of an earlier one. True, with the ride saved, when PPR_GRAPH holds a picture
// afterwards; else the warning "Не загружено ни одного изображения" and false, the ride as it was. A frame whose
// diagram the server does not give gets none. Errors while the image source is built are raised.
bool ImportPprRailProfiles(const VFileName& file, VProgressInterface& progress,
                           std::chrono::milliseconds limit = IMAGE_EXCHANGE_LIMIT);
