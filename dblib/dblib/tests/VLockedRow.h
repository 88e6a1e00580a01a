#pragma once

// A table of one row on the test server or in a file of the embedded engine, for the tests of connections that must
// meet both kinds of database.

#include "baselib/folders/tests/TempFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

enum class VKind
{
    Server,
    Embedded,
};

// A table of one row, on the test server or in a file of the embedded engine, and connections to it.
class VLockedRow
{
public:
    explicit VLockedRow(VKind kind) : kind(kind)
    {
        SetServiceAdminAccount({settings.user, settings.password});
        if (kind == VKind::Server)
            scratch = std::make_unique<VScratchDatabase>("dblib-open-connections");
        else
            CreateEmbeddedFile();
        VIBDatabase maker;
        Connect(maker);
        for (const char* sql : {"create table t (id integer primary key, x integer)", "insert into t values (1, 0)"})
        {
            VIBTransaction transaction;
            maker.StartTransaction(transaction);
            maker.ExecuteImmediate(transaction, sql);
            maker.Commit(transaction);
        }
        maker.Disconnect();
    }

    // The row held by a transaction of a connection of its own.
    void Hold(VIBDatabase& holder, VIBTransaction& held) const
    {
        Connect(holder);
        holder.StartTransaction(held);
        holder.ExecuteImmediate(held, "update t set x = 1 where id = 1");
    }

    // Attached past the suite's layer, as an attach under way is when the end passes: not listed yet.
    isc_db_handle AttachRaw() const
    {
        std::string block(1, static_cast<char>(isc_dpb_version1));
        for (const auto& [tag, text] :
             {std::pair{isc_dpb_user_name, settings.user}, {isc_dpb_password, settings.password}})
        {
            block += static_cast<char>(tag);
            block += static_cast<char>(text.size());
            block += text;
        }
        if (kind == VKind::Embedded)
        {
            PrepareEmbeddedEngine();
            block += static_cast<char>(isc_dpb_config);
            block += static_cast<char>(EmbeddedProviderConfig().size());
            block += EmbeddedProviderConfig();
        }
        const std::string name = kind == VKind::Server ? settings.server + ":" + scratch->Path() : file;
        VIBStatusVector status{};
        isc_db_handle handle = 0;
        isc_attach_database(status, 0, name.c_str(), &handle, static_cast<short>(block.size()), block.data());
        EXPECT_FALSE(StatusFailed(status)) << StatusVectorToText(status);
        return handle;
    }

    void Connect(VIBDatabase& database) const
    {
        if (kind == VKind::Server)
            database.Connect(settings.server.c_str(), scratch->Path().c_str(), settings.user.c_str(),
                             settings.password.c_str(), VConnectLogging::Quiet);
        else
            database.ConnectEmbedded(file.c_str(), settings.user.c_str(), "", VConnectLogging::Quiet);
    }

private:
    void CreateEmbeddedFile() const
    {
        const std::string sql = "create database '" + file + "' user '" + settings.user + "'";
        VIBStatusVector status{};
        isc_db_handle handle = 0;
        isc_tr_handle none = 0;
        isc_dsql_execute_immediate(status, &handle, &none, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
        ASSERT_FALSE(StatusFailed(status)) << StatusVectorToText(status);
        isc_detach_database(status, &handle);
    }

    const VKind kind;
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    const TempFolder folder;
    const std::string file = (folder.Path() / "строка занята.fdb").string();
    std::unique_ptr<VScratchDatabase> scratch;
};

// The tests that meet both kinds of database, named by the kind of each run: the table of the run's kind and a
// connection to it.
class VBothKindsOfLockedRow : public ::testing::TestWithParam<VKind>
{
public:
    static std::string KindName(const ::testing::TestParamInfo<VKind>& info)
    {
        return info.param == VKind::Server ? "Server" : "Embedded";
    }

protected:
    void SetUp() override { table.Connect(database); }

    VLockedRow table{GetParam()};
    VIBDatabase database;
};
