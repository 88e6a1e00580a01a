#pragma once

// The process-wide side-track flag: false at start, set by the operator before and during a ride, read by the
// frame receivers during the ride and cleared at every reset of the main window.

#include <atomic>

std::atomic<bool>& SideTrackFlag();
