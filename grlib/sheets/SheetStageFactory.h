#pragma once

// The sheet stage of a ride's evaluation as the evaluation takes it: the graph-sheet processor built from the
// setup the evaluation hands in, drawing each kilometre behind, while the evaluation goes on to the next.

#include "calclib/kmscore/VSheetStage.h"

VSheetStageFactory MakeSheetStageFactory();
