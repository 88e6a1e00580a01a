#pragma once

// The bound of the client's wait for a server's first answer on a new connection. A peer that takes the TCP
// connection and never speaks (a hung server, another program on the port) would hold an attach for the client's
// default of three minutes; with the bound the attach ends after kServerAnswerSeconds. The client tells such an end
// as a refused connection, the words of a server that answered and refused: an attach refused so only after the
// bound has run is told as a server that does not answer (VSilentServerError).

#include "dblib/dblib/VIBException.h"

#include <ibase.h>

#include <chrono>
#include <string>

inline constexpr int kServerAnswerSeconds = 10;

// A server that took the connection and did not answer within the bound.
class VSilentServerError : public VIBException
{
public:
    using VIBException::VIBException;
};

// Appends the bound to the parameter block of an attach to a server (a database's or the service manager's, whose
// tags of the bound share their number and form).
void AppendServerAnswerBound(std::string& block);

// The details of a server that took the connection and did not answer within the bound, named as the user named it.
std::wstring SilentServerDetails(const std::string& server);

// Started just before an attach to a server: after the attach failed, tells a silent server as such.
class VServerAnswerWatch
{
public:
    VServerAnswerWatch();
    // Throws VSilentServerError naming the server when the attach was refused only as the bound ran out.
    void ThrowIfSilent(const ISC_STATUS* status, const std::string& server, const char* path, int line) const;

private:
    std::chrono::steady_clock::time_point start;
};
