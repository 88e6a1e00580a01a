#pragma once

// The export of one ride's positions as a GPX 1.1 file for map programs: the passport's GNSS marks, the satellite
// receiver and the inertial system as three tracks, and waypoints at the passport's switches and at the start of
// every kilometre the ride enters.

#include <memory>
#include <string>
#include <vector>

#include <wx/xml/xml.h>

class VCalcOptions;
class VDataSet;
class VIBDatabase;
class wxWindow;

// What the calculation options say of the export: the least distance between two written track points (m) of
// GPX_COORDINATES_STEP, and whether the waypoints take the inertial position (GPX_COORDINATES_SOURCE "БИНС")
// instead of the receiver's. A step that is not a number raises the option's value error.
struct VGpxSettings
{
    double step = 5;
    bool inertialWaypoints = false;

    static VGpxSettings FromOptions(const VCalcOptions& options);
};

// The parameters the document is made of, loaded into the open ride; the passport comes from the database at the
// ride's own date. VSimpleException naming the parameter or the passport's reason when one of them does not load.
void LoadGpxInputs(VDataSet& ride, VIBDatabase& database);
// The document of a loaded ride; VSimpleException for a ride without frames.
std::unique_ptr<wxXmlDocument> MakeGpxDocument(VDataSet& ride, const VGpxSettings& settings);

// The menu command on the first selected ride file: the save dialog over the parent (report folder, the ride's
// name with ".gpx"), then the document, written only when it is whole. An empty selection is the box
// "Необходимо выделить один файл"; any error is shown in an error box and leaves no file behind. True when a file
// was written.
bool ExportGpx(wxWindow* parent, const std::vector<std::wstring>& selectedFiles, VIBDatabase& database,
               const VCalcOptions& options);
