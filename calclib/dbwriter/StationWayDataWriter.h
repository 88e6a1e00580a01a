#pragma once

// The results of a station-way ride file registered in stw_trail: its station curves, written in one transaction
// after the a-priori data of the station way are loaded, replacing the curves written before.

#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <string>

class VFileName;
class VProgressInterface;

// Empty on success, OperationCanceledMarker on cancel, otherwise the error text; after a cancel or an error nothing
// of the run stays, so the curves written before are kept. "Необходимо занести поездку в базу" for a ride that is
// not registered. Curves left out for want of their plan element give the curves writer's notice
// (MakeWrittenWithNotice), and the others are committed.
std::wstring WriteStationWayDataToDatabase(const VFileName& file, boost::shared_ptr<VIBDatabase> database,
                                           VProgressInterface* progress);
