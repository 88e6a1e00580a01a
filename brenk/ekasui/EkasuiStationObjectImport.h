#pragma once

// The objects on the station ways, the stages of the station import after its station ways: switches (STR.xml),
// insulated joints (ISO.xml) and artificial structures (ISSOEXT.xml). Each accepted row is an STW_OBJECT of its
// park with its point on a station way in STW_POINT_TO_OBJECT; a switch that lies on several ways of a park is one
// object with a point per way; the point of a structure is its axis on its way, its object carries its length. An
// object already stored in its park under its type and name, and its point of its way and kind, are updated in
// place (what refers to them stays), the others inserted. An update package deletes the objects of its rows marked
// deleted (of the stage's object type only, with their points). A missing, unloadable or unknown-road file ends
// only its own stage; nothing is committed inside a stage.

#include "brenk/ekasui/EkasuiStationFile.h"

#include <cstdint>
#include <string>

class VEkasuiImportContext;
class VSrvReporter;
struct VIBTransaction;
struct VWayCoord;

// The three stages in the park import's transaction, audit writer, park map and station way map of the road.
void ImportStationObjects(VEkasuiImportContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                          const VParkMap& parks, const VStationWayMap& ways, std::int64_t roadId);

// The axis of a structure from begin to end on the way of the direction and way codes (resolved, or created, by
// AdmWayProcessing): its length in whole metres (the difference of the absolute coordinates, rounded) and the way
// coordinate half the length (halved towards zero) beyond the begin. An unresolved way is a VSimpleException; a
// failing coordinate query throws its own error.
VWayCoord GetStructureAxis(VEkasuiImportContext& context, VIBTransaction& transaction, std::int32_t& length,
                           const std::wstring& directionCode, const std::wstring& wayCode, const VWayCoord& begin,
                           const VWayCoord& end);
