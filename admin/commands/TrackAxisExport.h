#pragma once

// The export of one ride for КСПД ИЖТ (format version "4.2"): the registration data of the survey, the track axis
// as the line of the receiver's positions once the receiver is settled, and the ride's oversteps of the kinds the
// system takes as incidents, with their kilometre, metre and position at both ends. Only what the ride file holds
// is used, its own copy of the passport included.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/xml/xml.h>

class VDataSet;
class VDateTime;
class VProgressInterface;
class wxWindow;

// The overstep type codes exported as incidents.
bool IsTrackAxisIncidentType(std::int32_t typeCode);

// The parameters of the document, loaded into the open ride; VSimpleException naming the first that does not load.
void LoadTrackAxisInputs(VDataSet& ride);
// What MakeTrackAxisDocument throws once the program's end is seen at its progress display (ProgramEndsAtStep).
struct VTrackAxisStopped
{
};
// The document of a loaded ride, "creationDate" the given time; the progress display may be null (bar 0).
std::unique_ptr<wxXmlDocument> MakeTrackAxisDocument(VDataSet& ride, const VDateTime& created,
                                                     VProgressInterface* progress);

// The menu command on the first selected ride file: the save dialog over the parent (report folder, the ride's
// name with ".xml"), the document built under a progress window, then written only when it is whole. An empty
// selection is the box "Необходимо выделить один файл"; any error is shown in an error box and leaves no file
// behind; the program's end stops the document with a warning, no file written. True when a file was written.
bool ExportTrackAxis(wxWindow* parent, const std::vector<std::wstring>& selectedFiles);
