#pragma once

// The developer settings of the on-board processing chain (file ".debug"), with their defaults.

#include "baselib/settings/VDebugSetting.h"

// Metres within which a rail length, a magnetic gap or a joint-bar flag is moved onto the record of the gap that
// marks the same joint.
DECLARE_DEBUG_SETTING(RAIL_LENGTH_CORRECTION_DISTANCE, double, 5.0, VDebugFile::Debug);
DECLARE_DEBUG_SETTING(ZAZOR_CORRECTION_DISTANCE, double, 5.0, VDebugFile::Debug);
DECLARE_DEBUG_SETTING(BUTTSTRAP_CORRECTION_DISTANCE, double, 5.0, VDebugFile::Debug);
// Metres of records over which the joint calculator gathers the signs of one joint.
DECLARE_DEBUG_SETTING(JOINT_CALCULATOR_BUFFER_LENGTH, double, 10.0, VDebugFile::Debug);
// The window of bindings from which the way-marker correction fits its lines.
DECLARE_DEBUG_SETTING(MIN_MARKER_COUNT, unsigned, 18u, VDebugFile::Debug);
DECLARE_DEBUG_SETTING(MAX_MARKER_COUNT, unsigned, 30u, VDebugFile::Debug);
// The side-way detector and its operator messages at the head of the main chain.
DECLARE_DEBUG_SETTING(DETECT_SIDEWAYS, bool, false, VDebugFile::Debug);
