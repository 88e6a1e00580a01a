#pragma once

// What a control packet of the control source asks the main window for: a new ride description read from the
// packet's XML or JSON fields, the database it names, whether it starts or stops a ride, and the values of the
// decoding options INSTRUCTION and PASSPORT that it sets for the whole program. Reading it changes nothing in the
// program: the window applies the options only when it takes the packet. Every missing field is logged; a packet
// without the fields a start or stop needs is not sufficient.

#include <map>
#include <memory>
#include <string>

#include "baselib/version/WorkstationId.h"

class VKespConfig;
struct VKespRideDescr;

struct VControlPacketRequest
{
    std::shared_ptr<VKespRideDescr> description;
    VClientInfo client;
    // Empty when none was given, "default" for the current database.
    std::wstring databaseId;
    // 0 stops, any other value starts; -1 when the packet gave none.
    int startStop = -1;
    // Detection option key to its value as the option takes it (a value that is none of its choices gives the
    // default).
    std::map<std::wstring, std::wstring> detectOptions;
    bool recognised = false;
    bool sufficient = true;

    bool Starts() const { return startStop != 0; }
};

// The description takes a copy of the settings; the options a packet changes are changed in that copy only.
VControlPacketRequest ReadControlPacket(const std::wstring& text, const VKespConfig& settings);
// Sets the detection options of the request in the process-wide option set.
void ApplyDetectOptions(const std::map<std::wstring, std::wstring>& options);
