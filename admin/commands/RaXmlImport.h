#pragma once

// The imports of the findings of the Радиоавионика trolley into the ride files of the recording car: shifts of the
// beacon marks (BEACONS_LEFT, BEACONS_RIGHT), sleepers (SLEEPERS) and rail joints (RA_ZAZOR_LEFT/RIGHT with their
// temperatures RA_TEMP_LEFT/RIGHT, the joint records RA_RAILGAP and the joint pictures RA_PICTURES). For each ride
// the XML file named by its GUID (or by the ride file's name) is taken from the folder of the import's option; its
// root element is "Proezd" and each element under it is one record, bound to a frame of the ride by track
// coordinate, by the trolley's system coordinate or by the track coordinate within 120 m of the first record. What
// the ride held of that kind is replaced, and the ride is saved with a history line.
//
// Each appends one line (ending with a line feed) per failed file to errors and is true when at least one record
// was added and saved over all files. A ride whose XML cannot be used is not written at all; a ride whose save
// failed is such a failed file, and its records do not count as added.

#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"

bool ImportRaBeaconShifts(const std::vector<VFileName>& files, std::wstring& errors);
bool ImportRaSleepers(const std::vector<VFileName>& files, std::wstring& errors);
bool ImportRaGaps(const std::vector<VFileName>& files, std::wstring& errors);
