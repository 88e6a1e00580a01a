#pragma once

// What the window tests of the passport dialogs share: the suite's database on the real server, the editor's
// connection to it and its main transaction (rolled back at the end when the test left it open), the editor's main
// window on the test display, a folder of the test's own with a Cyrillic name, and the first column of a query's rows.

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <boost/shared_ptr.hpp>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class VPassportDialogTest : public ::testing::Test
{
protected:
    explicit VPassportDialogTest(const char* folderName) : folder(root.Path() / folderName) {}

    // The editor's connection, the test's folder and the main window, once the test's rows are in the database.
    void OpenTheEditor()
    {
        database = VSuiteDatabase::Instance().Connect();
        std::filesystem::create_directories(folder);
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
    }
    void TearDown() override
    {
        // A set-up that the server refused (the server restarting under the test) stopped before the window or the
        // connection was made.
        DestroyMadeWindow(frame);
        if (!database)
            return;
        if (transaction->handle != 0)
            database->Rollback(*transaction);
        database->Disconnect();
    }

    // The first column of the query's rows: committed ones, or those the transaction given sees.
    std::vector<std::string> Rows(const char* sql, VIBTransaction* in = nullptr)
    {
        VIBTransaction reading;
        if (in == nullptr)
            database->StartTransaction(reading);
        VIBDataHandlerParameter result;
        database->ExecuteQuery(in == nullptr ? reading : *in, sql, result);
        if (in == nullptr)
            database->Commit(reading);
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < result.GetRowCount(); ++row)
            rows.push_back(WStringToUtf8(ReadText(result, row, 0)));
        return rows;
    }

    TempFolder root;
    std::filesystem::path folder;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
};
