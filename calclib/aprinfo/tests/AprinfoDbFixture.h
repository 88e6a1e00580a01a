#pragma once

// A suite database made from the suite's scripts and the test passport of tests/data/passport.sql, shared by
// the tests of one suite; each test connects on its own. The detection options are set to their defaults
// with the passport curves of the given source.

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <clocale>
#include <memory>
#include <stdexcept>
#include <string>

class AprinfoDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        Failure().clear();
        try
        {
            const auto settings = VTestDbSettings::FromEnvironment();
            SetServiceAdminAccount({settings.user, settings.password});
            Suite() = std::make_unique<VScratchDatabase>(
                "aprinfo-loaders", VScratchCharset::Utf8,
                std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql",
                                         std::string(TG_SQL_DIR) + "/insert.sql",
                                         std::string(TG_APRINFO_DATA_DIR) + "/passport.sql"});
        }
        catch (const std::exception& error)
        {
            // A failure of the suite's set-up: the tests of the suite do not run, and no take-down of theirs meets
            // the connections and windows that their set-ups would have made over it.
            Failure() += error.what();
            ADD_FAILURE() << "the suite database was not made: " << error.what();
        }
    }
    static void TearDownTestSuite() { Suite().reset(); }

    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        // Thrown, not asserted: an assertion would end this set-up alone, and the set-up of the test's own fixture
        // would go on over the suite database that was never made.
        Made();
        UsePassport(L"кривые ВЕЛТА");
        Connect(db);
    }
    // Takes down only what the set-up made: a set-up that the server refused made no shared connection.
    void TearDown() override
    {
        if (sharedTransaction)
            shared->Rollback(*sharedTransaction);
        if (shared)
            shared->Disconnect();
        std::setlocale(LC_CTYPE, "C");
    }

    static void Connect(VIBDatabase& database)
    {
        const auto settings = VTestDbSettings::FromEnvironment();
        database.Connect(settings.server.c_str(), Made().Path().c_str(), settings.user.c_str(),
                         settings.password.c_str(), VConnectLogging::Quiet);
    }

    // The suite database's file on the server.
    static const std::string& SuitePath() { return Made().Path(); }

    static void UsePassport(const std::wstring& source)
    {
        VDetectOptions& options = VDetectOptions::Instance();
        options.SetDefaults();
        options.GetVar(L"PASSPORT").SetValue(source);
        VDetectOptions::SetInitialized();
    }

    // Runs one statement in a transaction of its own and commits it.
    void Exec(const std::string& sql)
    {
        VIBTransaction transaction;
        VIBTransactionGuard scope(db, db.StartTransaction(transaction));
        db.ExecuteImmediate(transaction, sql.c_str());
        scope.Commit();
    }

    // The test's connection for the code under test that holds one in common with the test, made on the first call.
    const boost::shared_ptr<VIBDatabase>& SharedDatabase()
    {
        if (!shared)
        {
            auto made = boost::make_shared<VIBDatabase>();
            Connect(*made);
            shared = made;
        }
        return shared;
    }

    // The transaction of the shared connection that the test's changes run in, started on the first call; the
    // take-down rolls it back.
    const std::shared_ptr<VIBTransaction>& SharedTransaction()
    {
        if (!sharedTransaction)
        {
            auto started = std::make_shared<VIBTransaction>();
            SharedDatabase()->StartTransaction(*started);
            sharedTransaction = started;
        }
        return sharedTransaction;
    }

    VIBDatabase db;

private:
    boost::shared_ptr<VIBDatabase> shared;
    std::shared_ptr<VIBTransaction> sharedTransaction;

    // The suite database; std::runtime_error with the reason when the suite's set-up could not make it (the server
    // down or restarting).
    static const VScratchDatabase& Made()
    {
        if (!Suite())
            throw std::runtime_error("the suite database was not made: " + Failure());
        return *Suite();
    }
    static std::unique_ptr<VScratchDatabase>& Suite()
    {
        static std::unique_ptr<VScratchDatabase> database;
        return database;
    }
    static std::string& Failure()
    {
        static std::string failure;
        return failure;
    }
};
