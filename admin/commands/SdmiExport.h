#pragma once

// The export of rides to ЕКАСУИ СДМИ: one processor per ride, the chosen parts run on it in their fixed order
// with one progress step each. What the packets hold is the processor's.

#include <string>
#include <vector>

#include "admin/commands/VRideBatch.h"

class VProgressInterface;
class VSDMI_ExportDialog;
class VSDMI_Processor;
class wxWindow;

// One part of the export: the end of its progress text after the ride's file name, and its writer.
struct VSdmiExportPart
{
    const wchar_t* suffix;
    void (VSDMI_Processor::*writer)();
};

// The parts ticked in the dialog, in the order in which they run.
std::vector<VSdmiExportPart> GetCheckedSdmiParts(const VSDMI_ExportDialog& dialog);

// Exports every ride into the folder, one progress step per ride and part. A ride that cannot be loaded is shown
// in a box over the parent, logged and skipped, as is a ride whose export throws; a ride whose packet could not be
// created is shown too, but counts as exported. The rides that failed.
VRideBatch ExportRidesToSdmi(const std::vector<std::wstring>& rides, const std::wstring& folder,
                             const std::vector<VSdmiExportPart>& parts, bool encryption, VProgressInterface& progress,
                             wxWindow* parent);
