#pragma once

// A program of the suite started on the test display as scripts/run starts it, on a computer without a database:
// a fresh profile, where its first start makes the embedded first-run database and opens it, beside the test run's
// Firebird server, as a user whom the server's lock folder is closed to (a test run as root starts the program as
// the unprivileged user "nobody"). Once its window is up it is asked to stop with SIGTERM. Every wait has a time limit.

#include <filesystem>
#include <string>

struct VFirstRun
{
    // The window title "[Локальная база данных]" came up within the time limit.
    bool titled = false;
    // The program ended by itself before it was stopped, with its wait status.
    bool ended = false;
    // The program ended within the time limit after SIGTERM, with its wait status.
    bool endedOnSignal = false;
    int status = 0;
    // The program's log of the run (the files of the log folder named "<logName>[...").
    std::string log;
    // The first-run database was made in the profile.
    bool databaseMade = false;

    // Ended on the signal with exit code 0, as on its exit command.
    bool EndedCleanly() const;
};

// Starts the program with HOME in a fresh folder, waits for its window on the first-run database and stops it with
// SIGTERM.
VFirstRun RunForTheFirstTime(const std::string& program, const std::string& logName);
// What every first run must show: the window up on the first-run database made and opened, no error logged, and
// the signal ending the program as its exit command does, with exit code 0, the connection closed without an error
// and the log saying why it ended.
void ExpectOpenedAndEndedOnSignal(const VFirstRun& run);

class wxListCtrl;

// A first start inside the test process: a fresh home with a Cyrillic name and a space, HOME pointed at it before
// the suite's folders are first asked for, and the first-run step of scripts/run (the sample rides program) run in
// it, which makes the first-run database and writes the samples. The home stays for the test program's lifetime.
struct VFirstRunHome
{
    std::filesystem::path home;
    // The sample program ended with exit code 0.
    bool samplesWritten = false;
    std::string samplesOutput;
};
VFirstRunHome PrepareFirstRunHome(const std::string& samplesProgram);

// A left click on the first row of the list as the user gives it: a press and release of the left button over the
// row, sent to the window that draws the rows of the generic list control, which hands them to the control's own
// handlers first.
void ClickFirstRow(wxListCtrl& list);
