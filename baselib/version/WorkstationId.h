#pragma once

// The workstation identifier names the computer that recorded or processed a ride. It is derived from the
// network adapters' hardware addresses, so it stays the same from run to run.

#include <cstdint>
#include <string>
#include <vector>

struct VClientInfo
{
    std::wstring workstationId;
    std::wstring rideId;
    std::wstring sessionId;
};

// Base 36 of the largest universally administered address, else of the largest locally administered one;
// empty without adapters.
std::wstring GetWorkstationId();
// The workstation identifier with empty ride and session identifiers.
VClientInfo GetClientInfo();
// The three identifiers of a ride section for log lines and files: "machine : ride : session".
std::wstring RideIdsText(const VClientInfo& ids);

// The selection behind GetWorkstationId: each address (up to eight bytes) read as one number, first byte
// most significant; an address is locally administered when bit 1 of its first byte is set.
std::wstring WorkstationIdFromAddresses(const std::vector<std::vector<std::uint8_t>>& addresses);
