// A connection of the embedded engine that another connection of the process ends (its attachment deleted) while it
// holds a write: it no longer responds, its disconnect gives it up, and its connect with what it stored opens the
// same file again through the engine, without the write. Its disconnect leaves the file closed before its claim ends.

#include "dblib/dbfunc/EmbeddedDatabase.h"

#include "baselib/folders/tests/TempFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Whether a descriptor of this process is open on the file.
bool ProcessHolds(const std::string& path)
{
    const auto file = std::filesystem::canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            return true;
    }
    return false;
}

// A database file of the test's own, a connection to it, and another connection of the process that ends it.
class EmbeddedConnectAgain : public testing::Test
{
protected:
    EmbeddedConnectAgain()
    {
        VTestDbSettings::FromEnvironment();
        CreateEmbeddedDatabase(path, "TG_APPLICATION", TG_SQL_DIR);
        lost.ConnectEmbedded(path.c_str(), "TG_APPLICATION", "", VConnectLogging::Quiet);
    }

    // Other, connected to the same file, deletes the attachment of lost and stays connected.
    void EndFromAnother(VIBDatabase& other)
    {
        const std::int64_t id = QueryInteger(lost, "select current_connection from rdb$database");
        other.ConnectEmbedded(path.c_str(), "TG_APPLICATION", "", VConnectLogging::Quiet);
        VIBTransaction ending;
        other.StartTransaction(ending);
        other.ExecuteImmediate(ending,
                               ("delete from mon$attachments where mon$attachment_id = " + std::to_string(id)).c_str());
        other.Commit(ending);
    }

    const TempFolder folder;
    const std::string path = (folder.Path() / "база с пробелом.fdb").string();
    VIBDatabase lost;
};
} // namespace

TEST_F(EmbeddedConnectAgain, AConnectionEndedByAnotherIsGivenUpAndOpensTheFileAgain)
{
    VIBTransaction open;
    lost.StartTransaction(open);
    lost.ExecuteImmediate(open, "insert into adm_road (code, name) values ('99', 'Проба')");
    VIBDatabase other;
    EndFromAnother(other);

    EXPECT_FALSE(lost.Responds());
    EXPECT_NO_THROW(lost.Disconnect());
    EXPECT_FALSE(lost.IsConnected());
    lost.Connect(VConnectLogging::Quiet);
    EXPECT_TRUE(lost.Responds());
    EXPECT_EQ(lost.GetConnectionString(), path);
    EXPECT_EQ(QueryInteger(lost, "select count(*) from adm_road where code = '99'"), 0);
    lost.Disconnect();
    other.Disconnect();
}

// The claim of a lost connection ends after the engine has closed the file: once its disconnect gave it up (the
// connection that ended it gone first), no descriptor of the process holds the file.
TEST_F(EmbeddedConnectAgain, ALostConnectionsDisconnectLeavesTheFileClosed)
{
    EXPECT_TRUE(ProcessHolds(path));
    {
        VIBDatabase other;
        EndFromAnother(other);
        other.Disconnect();
    }
    EXPECT_FALSE(lost.Responds());
    EXPECT_NO_THROW(lost.Disconnect());
    EXPECT_FALSE(ProcessHolds(path));
}
