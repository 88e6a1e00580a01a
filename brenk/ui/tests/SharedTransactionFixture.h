#pragma once

// The editor's situation for the tests of the free query window and the file commands: the suite's database on
// the real server, one shared transaction as the main window holds it, and a main window on the test display. The
// tests write roads whose codes begin with "Q-" and read them back in the shared transaction and, committed, through
// another connection.

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <locale>
#include <memory>
#include <string>
#include <vector>

class SharedTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        VSuiteDatabase::Instance().Run({"delete from ADM_ROAD where code starting with 'Q-'"});
        database = VSuiteDatabase::Instance().Connect();
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
    }

    void TearDown() override
    {
        DestroyMadeWindow(frame);
        if (database && transaction->handle != 0)
            database->Rollback(*transaction);
        VSuiteDatabase::Instance().Run({"delete from ADM_ROAD where code starting with 'Q-'"});
    }

    // The test roads as "code|name".
    static std::vector<std::string> Roads(VIBDatabase& connection, VIBTransaction& reading)
    {
        VIBDataHandlerParameter rows;
        connection.ExecuteQuery(
            reading, "select code || '|' || name from ADM_ROAD where code starting with 'Q-' order by code", rows);
        std::vector<std::string> roads;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            roads.push_back(WStringToString(rows.GetField(row, 0).GetText(std::locale::classic())));
        return roads;
    }

    // What the shared transaction holds.
    std::vector<std::string> Held()
    {
        if (transaction->handle == 0)
            database->StartTransaction(*transaction);
        return Roads(*database, *transaction);
    }

    // What another connection reads: the committed rows.
    static std::vector<std::string> Committed()
    {
        const boost::shared_ptr<VIBDatabase> other = VSuiteDatabase::Instance().Connect();
        VIBTransaction reading;
        other->StartTransaction(reading);
        std::vector<std::string> roads = Roads(*other, reading);
        other->Rollback(reading);
        return roads;
    }

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
};
