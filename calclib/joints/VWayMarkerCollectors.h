#pragma once

// Reference way markers: those that follow from the passport data of a way and those that earlier reference
// rides of the way measured and stored in the database.

#include <string>

class VAprinfo;
class VIBDatabase;
class VWayMarkerList;

// Kilometre posts at the start of every kilometre, both ends of every passport plan curve, RFID tags and GNSS
// marks of the a-priori data, with the source "паспорт" and the time of collection; sorted and loaded.
bool CollectPassportMarkers(VWayMarkerList& list, const VAprinfo& aprinfo);

// The markers stored by the reference rides of a direction and way (newest ride first, so that of several
// markers of one object the newest stays), with the source "факт"; sorted and loaded. Runs in a transaction of
// its own; a failed query is thrown to the caller (VIBException) and leaves the list not loaded.
bool LoadWayMarkersFromDatabase(VWayMarkerList& list, VIBDatabase& database, const std::wstring& dirCode,
                                const std::wstring& wayCode);
