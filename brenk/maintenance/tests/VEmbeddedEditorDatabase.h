#pragma once

// The database of a first start: the suite's database in a file of the user's own (a Cyrillic folder with a space),
// made and opened by path alone through the client's embedded engine, which serves its maintenance too.

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDatabase.h"

#include <ibase.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

class VEmbeddedEditorDatabase
{
public:
    VEmbeddedEditorDatabase(const std::string& user, const std::string& password)
        : folder(TemporaryScratchPath("Локальная база ", "-" + std::to_string(std::random_device()()))), user(user),
          password(password)
    {
        ShutDownTheEngineAtExit();
        std::filesystem::create_directories(folder);
        CreateEmbeddedDatabase(Path(), user, TG_SQL_DIR);
    }
    VEmbeddedEditorDatabase(const VEmbeddedEditorDatabase&) = delete;
    VEmbeddedEditorDatabase& operator=(const VEmbeddedEditorDatabase&) = delete;
    ~VEmbeddedEditorDatabase()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string Path() const { return File("vornek3.fdb"); }
    std::string File(const std::string& name) const { return (folder / name).string(); }
    // Makes this database the editor's current one, registered as the first start registers it (no server), and
    // connects it; each later connect is recorded in the steps.
    void ServeTheEditor(VMaintenanceContext& context, std::vector<std::wstring>& steps) const
    {
        context.description->name = L"Локальная база данных";
        context.description->server.clear();
        context.description->path = StringToWString(Path());
        context.connectDatabase = [this, &context, &steps]
        {
            steps.push_back(L"connect");
            context.database->ConnectEmbedded(Path().c_str(), user.c_str(), password.c_str(), VConnectLogging::Quiet);
        };
        context.database->ConnectEmbedded(Path().c_str(), user.c_str(), password.c_str(), VConnectLogging::Quiet);
    }

private:
    // The engine's threads must end before the process does, or its exit may crash.
    static void ShutDownTheEngineAtExit()
    {
        static const bool registered = std::atexit([] { fb_shutdown(0, fb_shutrsn_app_stopped); }) == 0;
        (void)registered;
    }

    std::filesystem::path folder;
    std::string user;
    std::string password;
};
