#pragma once

// The importer of the stations and their boundaries (packages STANKM and STR): every station of STANKM exists in
// ADM_STATION under the package's road and the road's NOD "По умолчанию" (a missing one is created), and for every
// way of the station's direction on which switches of the station lie, one TPL_STATION_SECTION row runs from the
// first to the last of them, with the station's axis. A way with the station's switches at one place only is
// bounded by that switch and its mirror about the axis; those sections are written last, each with a warning.

#include "baselib/types/VWayCoord.h"
#include "brenk/gors/package/VGorsImportRun.h"

#include <limits>
#include <string>

const VGorsImporter& GorsStationImporter();

// The position that lies as far from the axis on the other side as the point on its side, along the way; the
// invalid position (the smallest kilometre and metre) when the coordinates cannot be had or point and axis meet.
VWayCoord GetMirrorCoord(VGorsImportContext& context, VIBTransaction& transaction, const std::wstring& directionCode,
                         const std::wstring& wayCode, const VWayCoord& point, const VWayCoord& axis);

inline constexpr VWayCoord InvalidWayCoord{std::numeric_limits<std::int32_t>::min(),
                                           static_cast<float>(std::numeric_limits<std::int32_t>::min())};
