#pragma once

// Route files (*.MCH): a route of the start-ride dialog saved as text lines in CP1251 ended by CR LF:
// "MARCHROUTE", the number of sections, then per section the direction and way codes, "0", "0", the begin and end
// km and whole metres, and the binding and kind text of each end. Loading finds the ways and points again in the
// object list by their codes and kind texts; a switch's kind text holds its database key.

#include <string>
#include <vector>

#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/ui/VKespTrackObjects.h"

// The route as the whole file (ReplaceFileContents): false, the earlier file as it was, when it cannot be written,
// with the file and why in refusal when given; an open section is written as it stands.
bool WriteRouteFile(const std::wstring& path, const std::vector<VRideSection>& route, std::wstring* refusal = nullptr);

// What loading a route file tells the operator.
struct VRouteFileLoad
{
    // The file was read (also when some of its lines were refused).
    bool read = false;
    // The texts of the message boxes, in order.
    std::vector<std::wstring> messages;
};

// Appends the sections of the file to the route. A section whose begin or end is a way's user point sets that
// point's coordinate from the file.
VRouteFileLoad ReadRouteFile(const std::wstring& path, VTrackObjects& objects, std::vector<VRideSection>& route);
