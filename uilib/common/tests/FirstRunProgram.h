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
