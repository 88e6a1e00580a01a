#pragma once

// Whether the car runs on a side track: false at start, set by the start-ride dialog and the ride information
// panel on the GUI thread, read by the frame receivers during a ride, cleared at every reset.

#include <atomic>

inline std::atomic<bool> SideTrackFlag{false};
