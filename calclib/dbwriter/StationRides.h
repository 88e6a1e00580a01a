#pragma once

// Station rides (.s4f files) in the database: the ride as one stw_trail row with its operator marks in stw_opmark,
// its deletion, and setting the heights of the park's station objects back. Every value from the ride file or
// its name travels as a bound parameter.

#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

class VFileName;

// Writes the files in order, each in a transaction of its own, with one progress window from createProgress
// (line and bar 1 for the files). The result lists for each failed file its full path, "\n", the error and
// "\n\n", and the run goes on with the next file, also after a refused commit; it is empty when every file was
// written.
std::wstring WriteStationRidesToDatabase(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                         const VProgressFactory& createProgress);

// Registers one station ride and its operator marks (line and bar 0 of the progress). A ride already registered
// is not written again ("Запись о поездке уже существует"). When a mark cannot be written nothing of the ride
// stays: the transaction is rolled back.
std::wstring WriteStationRideToDatabase(boost::shared_ptr<VIBDatabase> database, const VFileName& file,
                                        VProgressInterface* progress);

// Sets the heights of the ride's park back, then deletes the ride's stw_trail row (its marks go with it).
std::wstring DeleteStationRide(boost::shared_ptr<VIBDatabase> database, const std::wstring& fileName);

// The heights of the station objects of the park of the ride become NULL (procedure set_null_height).
std::wstring ResetStationParkHeights(boost::shared_ptr<VIBDatabase> database, const std::wstring& fileName);
