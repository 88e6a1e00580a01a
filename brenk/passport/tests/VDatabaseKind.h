#pragma once

// The two kinds of database that the imports' tests run on: the suite's database on the real server, and a
// first-run file of the embedded engine.

#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/EngineShutdown.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <ibase.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

enum class VDatabaseKind
{
    Server,
    Embedded,
};

inline void PrintTo(VDatabaseKind kind, std::ostream* out)
{
    *out << (kind == VDatabaseKind::Server ? "server" : "embedded");
}

// A first-run database made in the folder from the scripts of sqlFolder, connected through the embedded engine as
// the test server's user.
inline boost::shared_ptr<VIBDatabase> ConnectFirstRunDatabase(const std::filesystem::path& folder,
                                                              const std::string& sqlFolder)
{
    ShutDownTheEngineAtExit();
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const std::string file = (folder / "Первая база.fdb").string();
    CreateEmbeddedDatabase(file, settings.user, sqlFolder);
    const auto connected = boost::make_shared<VIBDatabase>();
    connected->ConnectEmbedded(file.c_str(), settings.user.c_str(), settings.password.c_str(), VConnectLogging::Quiet);
    return connected;
}
