#pragma once

// The enabled and checked state of the main frame's menu commands, by command identifier, from what the frame
// shows: the layout, its panes and the rows selected (live, not stored) in its lists.

#include <cstddef>
#include <optional>

struct VFrameUiState
{
    // 0 main ways, 2 station ways; any other value: no layout chosen yet.
    int layout = -1;
    std::size_t mainFilesSelected = 0;
    std::size_t stationFilesSelected = 0;
    std::size_t mainTrailsSelected = 0;
    std::size_t stationTrailsSelected = 0;
    // Entries of the direction tree's selection.
    std::size_t directionSections = 0;
    bool logShown = false;
    // The database ride list's pane of the layout.
    bool trailListShown = false;
    bool stationsWithoutParks = false;
    bool wideLayout = false;
};

struct VCommandUiState
{
    // Empty: the command keeps the state it has.
    std::optional<bool> enabled;
    std::optional<bool> checked;
};

VCommandUiState CommandUiState(int command, const VFrameUiState& frame);
