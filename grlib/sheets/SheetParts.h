#pragma once

// What the two extra sheets build their pages from: the layer names, the colours and dashes of their strips, the
// limit lines, the channel graphs and the filling of a channel graph or gap list from a frame point.

#include <memory>
#include <string>

#include "calclib/signal/VPoint.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFrame.h"

class VAxes;
class VCoordinatesData;
class VDequeData;
class VElement;
class VVectorData;

// The layers of a sheet in their drawing order; "Debug" stays empty.
inline constexpr const wchar_t* SHEET_LAYERS[] = {L"Background", L"Summary", L"Frames", L"Graphs", L"Events", L"Debug"};

inline constexpr VColour SHEET_WHITE = 0xffffffff;
inline constexpr VColour SHEET_BLACK = 0x000000ff;
inline constexpr VColour SHEET_GREY = 0x808080ff;
inline constexpr VColour SHEET_BLUE = 0x0000ffff;
inline constexpr VColour SHEET_GREEN = 0x008000ff;
inline constexpr VColour SHEET_RED = 0xff0000ff;

// Dashes on paper, mm: the thin dotted limit lines, the dashed zero and norm lines, solid.
inline constexpr VDash FINE_DASH{0.25, 1};
inline constexpr VDash COARSE_DASH{1, 1};
inline constexpr VDash SOLID_LINE{0, 0};

// Sets the process-wide base font and glyph sizes of the sheets, 0.25 cm, over whatever the developer file gave.
void SetSheetFontSizes();

// The kilometre and picket posts of the track situation's a-priori data over the whole ride range.
std::shared_ptr<VCoordinatesData> MakeSheetCoordinates();

// A blue limit line across the strip at the value, its label right of the strip.
std::shared_ptr<VElement> MakeLimitLine(const std::shared_ptr<VAxes>& axes, double value, const std::wstring& label,
                                        VDash dash, int clipSides);

// A solid line graph of a channel, black unless given, clipped only horizontally; its corrupt stretches in the
// sheets' corrupt colour (read now) with the given dash.
std::shared_ptr<VElement> MakeChannelGraph(const std::shared_ptr<VVectorData>& provider,
                                           const std::shared_ptr<VAxes>& axes, VDash corruptDash,
                                           VColour colour = SHEET_BLACK);

// The point at its coordinate, flagged when corrupt.
void AddChannelPoint(VVectorData& graph, const VPoint& point);
// A measured gap (value 0 or more) at its coordinate, flagged when corrupt; no gap measured adds nothing.
void AddGapMark(VDequeData& marks, const VPoint& point);
