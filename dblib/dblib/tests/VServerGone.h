#pragma once

// The test server named as a port of this host where no server answers, while the object lives: the connections and
// databases that a set-up asks for meanwhile are refused, as when the server restarts under a running test.

#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <cstdlib>
#include <string>

class VServerGone
{
public:
    VServerGone() : kept(VTestDbSettings::FromEnvironment().server) { ::setenv("TG_DB_SERVER", "127.0.0.1/1", 1); }
    ~VServerGone() { ::setenv("TG_DB_SERVER", kept.c_str(), 1); }
    VServerGone(const VServerGone&) = delete;
    VServerGone& operator=(const VServerGone&) = delete;

private:
    std::string kept;
};
