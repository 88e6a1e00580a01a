#pragma once

// The coordinate server: other on-board systems ask over TCP where the car was at one of their measurements,
// given by its odometer (DPP) count, and get the absolute and the way coordinate with the passport texts of that
// place in the old (313 bytes) or the new (1024 bytes) answer format. The server never reads the ride: the
// ride-control thread publishes what it needs into the published values below, and the server thread answers
// from its own copies of them, refreshed when a value changed. It lives from the program's start-up to its exit
// and answers between rides from what was last published.
//
// The listening address, the port and the most connections served at once are settings; a connection beyond
// the cap is closed at once, and a request must be read and answered within the exchange time limit once its
// signature has arrived.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "baselib/settings/VDebugSetting.h"
#include "baselib/version/WorkstationId.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "kesp/acquisition/BasicThread.h"
#include "kesp/acquisition/CoordAnswer.h"
#include "kesp/acquisition/DppPointTracker.h"
#include "kesp/acquisition/LockedValue.h"

// Above 0 the refreshes of the server's copies are logged, above 1 every request.
DECLARE_DEBUG_SETTING(COORDSRV_VERBOSE, int, 0, VDebugFile::KespDebug);

struct VCoordServerSettings
{
    // An IPv4 or IPv6 address in text form; "0.0.0.0" listens on every IPv4 interface.
    std::wstring address = L"0.0.0.0";
    // 0 lets the system choose a free port (GetPort tells which).
    std::uint16_t port = 12500;
    std::size_t maxConnections = 32;
    // From the signature of a request to the end of its answer, ms.
    unsigned exchangeTimeoutMs = 5000;
};

namespace boost::asio
{
class io_context;
}

class VKespConfig;

// The server's settings from the program's: a port outside 0 to 65535 or a cap below 1 is logged and takes its
// default.
VCoordServerSettings CoordServerSettings(const VKespConfig& config);

class VKespCoordServer : public threads::basic_thread
{
public:
    explicit VKespCoordServer(VCoordServerSettings settings = {});
    // Stops a running server: its thread works on this object.
    ~VKespCoordServer();
    VKespCoordServer(const VKespCoordServer&) = delete;
    VKespCoordServer& operator=(const VKespCoordServer&) = delete;

    // Starts the server thread and returns once it listens (true) or could not open, bind or listen on its
    // address (false, with the reason logged); never waits for a client.
    bool Start();
    // Stops the event loop and the thread and logs the statistics of the clients.
    void Stop();
    // Every published value to its empty state, each with its changed flag raised.
    void ClearPublished();

    // The port listened on while the server runs, 0 otherwise.
    std::uint16_t GetPort() const { return port.Get(); }
    std::uint64_t GetRequestCount() const { return requestCount.Get(); }

    // Written by the ride-control thread, read by the server thread. The a-priori data is shared read-only:
    // a new section publishes a new object.
    PublishedValue<std::shared_ptr<const VAprinfo>> publishedAprinfo;
    PublishedValue<VDppPair> publishedPair;
    PublishedValue<std::int64_t> publishedTime{0};
    PublishedValue<std::int32_t> publishedDirection{0};
    // The name of the measuring car and its ЕКАСУИ code.
    PublishedValue<std::pair<std::wstring, std::wstring>> publishedVps;
    PublishedValue<VClientInfo> publishedClient;
    PublishedValue<VOldCoordAnswer> publishedOldAnswer;
    PublishedValue<VNewCoordAnswer> publishedNewAnswer;

private:
    class Acceptor;
    class Connection;

    void Run();

    VCoordServerSettings settings;
    // The event loop of the running thread, null at other times; Stop stops it under this lock.
    LockedValue<boost::asio::io_context*> eventLoop{nullptr};
    LockedValue<std::uint16_t> port{0};
    LockedValue<std::int64_t> threadId{0};
    LockedValue<std::uint64_t> requestCount{0};
    LockedValue<std::set<std::uint32_t>> clients;
};
