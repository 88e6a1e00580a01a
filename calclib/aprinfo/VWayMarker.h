#pragma once

// Way markers: objects whose position is seen both in a ride and in reference data (kilometre posts,
// curve ends, RFID tags, GNSS lines), and the list of them that the a-priori data keeps.

#include "baselib/time/VDateTime.h"

#include <cstdint>
#include <deque>
#include <string>

class VTagTree;
class VTextFileWriter;

struct VWayMarker
{
    std::int64_t index = -1; // point index in the ride's arrays; -1 for reference markers
    double abscoord = 0;     // metres
    std::int64_t id = 0;     // identity of the object within its type
    std::int32_t type = 0;   // 1 to 8
    double latitude = 0;     // radians; 0 when not available
    double longitude = 0;
    VDateTime timestamp;
    std::wstring source;

    // Under prefix.index, prefix.abscoord, ... ; a missing key reads as 0, an empty time or text.
    bool Write(VTagTree& tree, const std::wstring& prefix) const;
    bool Read(const VTagTree& tree, const std::wstring& prefix);

    // One object seen twice: kilometre posts and RFID tags by id; curve ends by angle code (same sign,
    // within MARKER_ANGLE_DIFFERENCE percent) and position (within MARKER_IDENTIFICATION_DISTANCE);
    // GNSS marks by cell code and a great-circle distance below 30 m. Switches and unknown types never.
    bool IsSame(const VWayMarker& other) const;
    // "КМ", "НК", "КК", "RFID", "LAT", "LONG", "GNSS" (Windows-1251); empty for switches and unknown types.
    std::string GetTypeCode() const;
    // The name in binding labels: "Км", "НК", "КК", "Стр", "RFID", "ГНСС".
    std::wstring GetLabelName() const;
    // One line for logs and lists, e.g. "км столб 0x2a с координатой 42000 м".
    std::wstring GetDescription() const;
};

// Kilometre posts and curve ends always take part in the correction of coordinates; RFID tags and GNSS marks
// as the detection options say; switches and unknown types never.
bool IsWayMarkerTypeEnabled(std::int32_t type);
// Curve angle code: the signed angle in radians times 10000, rounded.
std::int64_t AngleToMarkerId(double angle);
// GNSS cell code of a point (radians): seconds of |latitude| in the high 32 bits, of |longitude| in the low.
std::int64_t GnssMarkerId(double latitude, double longitude);

class VWayMarkerList
{
public:
    // prefix.recCount and marker i under prefix.i.
    bool Write(VTagTree& tree, const std::wstring& prefix) const;
    // Empties the list and reads it back in stored order; the list is loaded afterwards.
    bool Read(const VTagTree& tree, const std::wstring& prefix);
    void Clear();

    bool IsLoaded() const { return loaded; }
    const std::deque<VWayMarker>& GetMarkers() const { return markers; }
    void Add(const VWayMarker& marker) { markers.push_back(marker); }
    // Appends the marker when its type takes part in the correction and no marker of the list is the same.
    void AddUnique(const VWayMarker& marker);
    // Ends a collection: sorted by coordinate (stable) and loaded.
    void Finish();
    // One line per marker in list order: its description, a blank and its time ("14.05.2025 09:30:00").
    void WriteLog(VTextFileWriter& writer) const;

private:
    std::deque<VWayMarker> markers;
    bool loaded = false;
};
