#pragma once

// The graph-sheet stage at the end of a ride's evaluation: finished kilometres in, page images for a printer
// out. The sheets are drawn by the drawing library above this one, so the caller of an evaluation hands in the
// factory that builds the stage; an empty factory runs the evaluation without sheets.

#include <functional>
#include <memory>
#include <string>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/dataflow/VRawData.h"
#include "calclib/kmscore/VKESPKmProcessor.h"

// What the sheets of one ride are built with.
struct VSheetStageSetup
{
    std::wstring outputFolder;
    std::wstring imageFolder;  // where the page images for the ride file go; empty: none
    bool geometryImagesOnly = false; // the geometry sheet's page images alone, all its caller reads
    std::wstring baseName;
    std::wstring rideDateTime; // the ride's date and time from the ride header
    std::wstring title;
    std::wstring dateText;     // the date of the passport data
    std::wstring rideTypeShort;
    std::wstring carNumber;
    std::wstring carMaker;
    std::wstring carModel;
};

using VSheetStage = VDataProcessor<VKESPKmDataPtr, VRawData>;
using VSheetStageFactory = std::function<std::unique_ptr<VSheetStage>(const VSheetStageSetup&)>;
