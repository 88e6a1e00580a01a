// The room a write of the embedded engine needs is looked for on the disk that holds the database file itself: a
// database named through a link lives on the disk of the file the link leads to, not on that of the link. Reads are
// never refused for room, nor is a backup of the service manager; its validation is refused as a write is.
//
// The disks are memory file systems mounted in a mount namespace of the test's own (only root mounts them).

#include "dblib/dbfunc/EmbeddedDatabase.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char* const kUser = "VELTA";
// The embedded engine checks no password.
const char* const kPassword = "";
constexpr std::size_t kSmall = 48u << 20;
// Less than the 16 MB a write needs, more than an attach and its reads take.
constexpr std::size_t kLeft = 8u << 20;

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

// Where the database lives and the name it is opened by.
enum class VPlace
{
    OnTheSmallDisk,
    LinkedFromTheRoomyDisk,
    LinkedFromTheSmallDisk,
};

struct VRoomCase
{
    VPlace place;
    bool writeRefused;
    const char* name;
};

// The text of the refusal of a write, empty when the write went through.
std::string WriteRefusal(VIBDatabase& database)
{
    try
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        VIBTransactionGuard guard(database, transaction);
        database.ExecuteSql(transaction, "insert into mark values (1)");
        guard.Commit();
        return {};
    }
    catch (const VException& error)
    {
        return WStringToString(error.what()) + "\n" + WStringToString(error.GetDetails());
    }
}

long long Marks(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    VIBDataHandlerParameter answer;
    database.ExecuteQuery(transaction, "select count(*) from mark", answer);
    guard.Commit();
    return ReadInt(answer, 0, 0);
}

// The embedded service manager's runs keep the rules of a connection: a backup, which only reads the database, runs
// (into a file of the roomy disk); a validation, which writes it, is refused as a write is.
bool ServiceKeepsTheRoomRules(const VRoomCase& room, const std::string& name, const fs::path& backup)
{
    VIBService service;
    service.Attach("", kUser, kPassword);
    std::string refusal;
    try
    {
        ServiceBackupDatabase(service, name, backup.string(), {});
        std::string report;
        ServiceValidateDatabase(service, name, report, VValidationShutdown::KeepOnline, {});
    }
    catch (const VException& error)
    {
        refusal = WStringToString(error.what()) + "\n" + WStringToString(error.GetDetails());
    }
    service.Detach();
    return Check(fs::exists(backup), "the backup made") &&
           (room.writeRefused ? Check(refusal.starts_with("На диске файла базы данных") &&
                                          refusal.find("нужно не меньше 16 МБ") != std::string::npos,
                                      "the validation refused: " + refusal)
                              : Check(refusal.empty(), "the validation ran: " + refusal));
}

// A roomy disk with the home and its lock folder, a small one with under 16 MB left; the database made on the disk
// the case names, opened by the case's name, read and written.
bool RoomOfTheCase(const VRoomCase& room)
{
    if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
        return false;
    SmallFileSystem roomy(512u << 20);
    SmallFileSystem small(kSmall);
    if (!Check(roomy.Mounted() && small.Mounted(), small.SkipReason()))
        return false;
    ::setenv("HOME", roomy.Path().c_str(), 1);
    ::unsetenv("FIREBIRD_LOCK");
    const fs::path scripts = roomy.Path() / "sql";
    fs::create_directories(scripts);
    std::ofstream(scripts / "create.sql") << "CREATE TABLE mark (program INTEGER);\n";
    std::ofstream(scripts / "insert.sql") << "INSERT INTO mark VALUES (0);\n";
    const bool onSmall = room.place != VPlace::LinkedFromTheSmallDisk;
    const fs::path file = (onSmall ? small.Path() : roomy.Path()) / "база данных.fdb";
    const fs::path link = (onSmall ? roomy.Path() : small.Path()) / "ссылка на базу.fdb";
    CreateEmbeddedDatabase(file.string(), kUser, scripts.string());
    fs::create_symlink(file, link);
    small.Fill();
    if (!Check(small.Resize(kSmall + kLeft), "under 16 MB left"))
        return false;
    const std::string name = room.place == VPlace::OnTheSmallDisk ? file.string() : link.string();
    VIBDatabase database;
    ConnectServerOrEmbedded(database, "", name, kUser, kPassword, VConnectLogging::Quiet);
    const bool read = Check(Marks(database) == 1, "the stored mark read");
    const std::string refusal = WriteRefusal(database);
    const bool told =
        room.writeRefused
            ? Check(refusal.starts_with("На диске файла базы данных " + name + " мало места.") &&
                        refusal.find("для записи в базу данных нужно не меньше 16 МБ") != std::string::npos,
                    "the write refused: " + refusal)
            : Check(refusal.empty(), "the write went through: " + refusal);
    const bool kept = Check(Marks(database) == (room.writeRefused ? 1 : 2), "the marks after the write");
    database.Disconnect();
    return read && told && kept && ServiceKeepsTheRoomRules(room, name, roomy.Path() / "копия.fbk");
}

class EmbeddedWriteRoom : public ::testing::TestWithParam<VRoomCase>
{
};
} // namespace

TEST_P(EmbeddedWriteRoom, IsLookedForOnTheDiskOfTheFileItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small disk needs root";
    EXPECT_EXIT(std::exit(RoomOfTheCase(GetParam()) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Places, EmbeddedWriteRoom,
                         ::testing::Values(VRoomCase{VPlace::OnTheSmallDisk, true, "OnTheSmallDisk"},
                                           VRoomCase{VPlace::LinkedFromTheRoomyDisk, true, "LinkedFromTheRoomyDisk"},
                                           VRoomCase{VPlace::LinkedFromTheSmallDisk, false, "LinkedFromTheSmallDisk"}),
                         [](const ::testing::TestParamInfo<VRoomCase>& info) { return std::string(info.param.name); });
