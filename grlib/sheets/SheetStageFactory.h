#pragma once

// The sheet stage of a ride's evaluation as the evaluation takes it: the graph-sheet processor built from the
// setup the evaluation hands in.

#include "calclib/kmscore/VSheetStage.h"

VSheetStageFactory MakeSheetStageFactory();
