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

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"

class VDataSet;
class VProgressInterface;

enum class VRaKind
{
    Beacons,
    Sleepers,
    Gaps,
};

// How a record finds its frame (the option RA_COORD_TYPE).
enum class VRaBinding
{
    Track,
    System,
    SystemAfter120,
};

// What one XML file gave.
struct VRaXmlRead
{
    std::wstring failure;      // why the file cannot be used; empty when it was read
    bool badStart = false;     // the failure is the start coordinate of the first record (SystemAfter120)
    std::uint64_t records = 0; // the records of the file
    std::uint64_t stored = 0;  // those bound to a frame and read into the ride
};

// The import of one ride's XML file: the records of the kind read into the ride (ABS_COORD and APRINFO loaded, and
// RA_SYSCOORD unless bound by track coordinate), replacing what the ride held of that kind and marked changed; a
// record that cannot be bound or read is logged and left out. A file that cannot be used (missing, not XML, another
// root, no records, a bad start coordinate) leaves the ride as it was. The progress shows the records on bar 0.
VRaXmlRead ReadRaXml(VRaKind kind, VRaBinding mode, const std::wstring& xmlPath, VDataSet& ride,
                     VProgressInterface& progress);

bool ImportRaBeaconShifts(const std::vector<VFileName>& files, std::wstring& errors);
bool ImportRaSleepers(const std::vector<VFileName>& files, std::wstring& errors);
bool ImportRaGaps(const std::vector<VFileName>& files, std::wstring& errors);
