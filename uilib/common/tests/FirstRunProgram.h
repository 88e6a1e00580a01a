#pragma once

// A program of the suite started on the test display as scripts/run starts it, on a computer without a database:
// a fresh profile, where its first start makes the embedded first-run database and opens it. Every wait has a
// time limit.

#include <filesystem>
#include <string>

struct VFirstRun
{
    // The window title "[Локальная база данных]" came up within the time limit.
    bool titled = false;
    // The program ended by itself before it was stopped, with its wait status.
    bool ended = false;
    int status = 0;
    // The program's log of the run (the files of the log folder named "<logName>[...").
    std::string log;
    // The first-run database was made in the profile.
    bool databaseMade = false;
};

// Starts the program with HOME in a fresh folder, waits for its window on the first-run database and stops it.
VFirstRun RunForTheFirstTime(const std::string& program, const std::string& logName);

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
