#pragma once

// The database editor started as a process of its own on the test display, with HOME in a folder of the test: its
// error boxes are closed as a window manager's close box closes them, and its exit code and standard error are
// kept. Every wait has a time limit.

#include <filesystem>
#include <string>
#include <vector>

struct VBrenkRun
{
    // The program ended by itself within the time limit, with its exit code.
    bool ended = false;
    int exitCode = -1;
    std::string standardError;
    // How many boxes titled "Ошибка" it showed (and the test closed).
    int errorBoxes = 0;
    // How many boxes that show the application user's new password it showed (and the test closed).
    int passwordBoxes = 0;
    // A window of another title came up (the main window).
    bool otherWindow = false;
};

VBrenkRun RunBrenk(const std::vector<std::string>& arguments, const std::filesystem::path& home);
