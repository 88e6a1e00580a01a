#pragma once

// Reference way markers: those that follow from the passport data of a way and those that earlier reference
// rides of the way measured and stored in the database.

#include <string>

class VAprinfo;
class VDataSet;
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

// The markers the ride measured, into the data set's list of measured markers: curves found in CURV (their
// turning angle from KURS), kilometre posts of the operator marks, RFID tags, and the crossings of whole degrees of
// latitude or longitude by the position source of the detection options; with the ride's time and the source
// "измерения"; sorted and loaded. Nothing happens when the list is already loaded.
bool CorrectCoordinatesByMarkers(VWayMarkerList& list, VDataSet& dataSet);
