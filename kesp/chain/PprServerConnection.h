#pragma once

// The connection of a ride to the PPR server of the rail-profile measuring device, from which the chain fetches the
// arrays of measured values of a PPR record. A request is 8 little-endian bytes {record code i32, frame number i16
// (0), kind i16}; the reply a 32-bit little-endian length and that many bytes of 32-bit little-endian values. Each
// step of an exchange ends within the time limit, so a server that never answers holds the ride-control thread up
// for about a second; the first failed exchange closes the connection for the rest of the ride.

#include <chrono>
#include <cstdint>
#include <vector>

#include "calclib/joints/VTimedTcpClient.h"

class PprServerConnection
{
public:
    // Closed, with the time limit of 1 s per step.
    PprServerConnection();

    // Opens the connection to PPR_SERVER_ADDRESS and PPR_SERVER_PORT of the calculation options; raises a runtime
    // error naming the empty option or "Не удалось соединиться с сервером ППР".
    void Connect();
    bool IsConnected() const { return client.IsOpen(); }

    // The values of the kind for the PPR record, as 32-bit integers or floats (T is std::int32_t or float); empty at
    // once while closed, and empty after a failed exchange, whose text goes to the program log at error level.
    template <class T> std::vector<T> RequestPprData(std::int16_t kind, std::int32_t code);

private:
    // The reply's bytes; empty on a failure.
    std::vector<std::uint8_t> Exchange(std::int16_t kind, std::int32_t code);

    VTimedTcpClient client{std::chrono::seconds(1)};
};

extern template std::vector<std::int32_t> PprServerConnection::RequestPprData(std::int16_t, std::int32_t);
extern template std::vector<float> PprServerConnection::RequestPprData(std::int16_t, std::int32_t);
