#pragma once

// The clients of the PPR machine server for a loaded ride: the data client lends its connection and ride to the
// import of the machine's data channels; the profile client fetches the rail cross-section profile of one frame
// after another as lines of comma-separated text for the raw profile export. Both connect to PPR_SERVER_ADDRESS and
// PPR_SERVER_PORT of the calculation options, each step of an exchange within a time limit.

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>

#include "calclib/joints/VTimedTcpClient.h"

class VDataSet;

inline constexpr std::chrono::milliseconds PPR_EXCHANGE_LIMIT{5000};

class VPprDataClient
{
public:
    // Raises a runtime error naming the empty option, a system error when the server cannot be reached, and
    // "Не загружены коды lsf." when the ride lacks its PPR file or frame codes.
    explicit VPprDataClient(std::shared_ptr<VDataSet> ride, std::chrono::milliseconds limit = PPR_EXCHANGE_LIMIT);

    // Warns of the first frame whose file and frame codes repeat those of the next frame.
    void CheckFrameCodes();

    VTimedTcpClient& Connection() { return connection; }
    VDataSet& Ride() { return *ride; }

private:
    VTimedTcpClient connection;
    std::shared_ptr<VDataSet> ride;
};

class VPprProfileClient
{
public:
    // With an empty option the client logs it and stays unconnected, so every load fails in the log.
    VPprProfileClient(std::shared_ptr<VDataSet> ride, std::uint16_t kind, std::uint64_t first,
                      std::chrono::milliseconds limit = PPR_EXCHANGE_LIMIT);

    // The next frame, while there is one, then loads the current frame.
    void StepForward();
    // The line of the current frame: kilometre, metre and the points x, y of the profile.
    const std::ostringstream& GetText() const { return text; }

private:
    // A failure is logged and leaves the line as far as it got.
    void Load();
    void Fetch();

    VTimedTcpClient connection;
    std::uint16_t kind;
    std::ostringstream text;
    std::shared_ptr<VDataSet> ride;
    std::uint64_t index;
};
