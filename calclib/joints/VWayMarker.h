#pragma once

// Way markers: objects whose position is seen both in a ride and in reference data (kilometre posts,
// curve ends, RFID tags, GNSS lines), and the list of them that the a-priori data keeps.

#include "baselib/time/VDateTime.h"

#include <cstdint>
#include <deque>
#include <string>

class VTagTree;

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
};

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

private:
    std::deque<VWayMarker> markers;
    bool loaded = false;
};
