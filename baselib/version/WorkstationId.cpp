#include "baselib/version/WorkstationId.h"

#include <algorithm>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include "baselib/folders/VFileName.h"

namespace
{
constexpr std::size_t MaxAddressBytes = 8;

// Hardware addresses of the adapters, the loopback device left out; empty when the system cannot list them.
std::vector<std::vector<std::uint8_t>> AdapterAddresses()
{
    std::vector<std::vector<std::uint8_t>> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        const std::size_t length = std::min<std::size_t>(link->sll_halen, MaxAddressBytes);
        addresses.emplace_back(link->sll_addr, link->sll_addr + length);
    }
    freeifaddrs(list);
    return addresses;
}
} // namespace

std::wstring WorkstationIdFromAddresses(const std::vector<std::vector<std::uint8_t>>& addresses)
{
    std::uint64_t universal = 0;
    std::uint64_t local = 0;
    for (const std::vector<std::uint8_t>& address : addresses)
    {
        if (address.empty())
            continue;
        std::uint64_t number = 0;
        for (std::size_t i = 0; i < address.size() && i < MaxAddressBytes; ++i)
            number = (number << 8) | address[i];
        std::uint64_t& best = (address.front() & 0x02) != 0 ? local : universal;
        best = std::max(best, number);
    }
    return FormatBase36Unsigned(universal != 0 ? universal : local);
}

std::wstring GetWorkstationId()
{
    return WorkstationIdFromAddresses(AdapterAddresses());
}

VClientInfo GetClientInfo()
{
    return VClientInfo{GetWorkstationId(), {}, {}};
}

std::wstring RideIdsText(const VClientInfo& ids)
{
    return ids.workstationId + L" : " + ids.rideId + L" : " + ids.sessionId;
}
