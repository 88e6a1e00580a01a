#pragma once

// What the window tests of the database dialogs and trees add to the library's test support: one database
// per test program built from the suite's create.sql and insert.sql on the real server, and modal dialogs
// answered in turn.

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/common/tests/WxTestApp.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The answers of the dialogs in the order they open; a dialog after the last answer gets wxID_CANCEL, so that
// no test waits for a user. An answer that drives a shown dialog returns wxID_NONE after scheduling its
// actions with CallAfter.
VModalDialogRecorder::Answer AnswerInTurn(std::vector<VModalDialogRecorder::Answer> answers);
// An answer with a fixed identifier.
VModalDialogRecorder::Answer Reply(int id);
// An answer that lets the dialog show and runs the actions on it once its modal loop runs.
VModalDialogRecorder::Answer Drive(std::function<void(wxDialog*)> actions);
// Sends the button event of the child with the identifier, as a click does.
void Click(wxWindow* window, int id);

// The program's sql folder held for this test alone while it lives: the update tests of the processes side by side
// write their alter scripts into that one folder or expect it to hold none.
class VSqlFolderLock
{
public:
    VSqlFolderLock();
    ~VSqlFolderLock();
    VSqlFolderLock(const VSqlFolderLock&) = delete;
    VSqlFolderLock& operator=(const VSqlFolderLock&) = delete;

    const std::string& Folder() const { return folder; }

private:
    std::string folder;
    int descriptor = -1;
};

class VSuiteDatabase
{
public:
    // Builds the database on first use; a failure is kept and thrown by Connect and Run.
    static VSuiteDatabase& Instance();

    // A connection of its own, as the administrator of the test server.
    boost::shared_ptr<VIBDatabase> Connect() const;
    // Runs each statement in its own committed transaction; std::runtime_error with the server's text.
    void Run(std::initializer_list<std::string> statements) const;
    const std::string& Path() const;
    const VTestDbSettings& Settings() const { return settings; }

private:
    VSuiteDatabase();

    VTestDbSettings settings;
    std::unique_ptr<VScratchDatabase> scratch;
    std::string failure;
};
