#pragma once

// The stop of an import that runs on the GUI thread under its progress window. At each row the import asks it: at
// most once a pause it shows the window, whose events then run (the program's end on SIGTERM among them), however
// long the rows go on between the window's own steps; once the window is cancelled (the program asked to end) the
// import's work ends there with VImportStopped, its catcher takes back what the import had not committed and tells
// the stop (ImportStoppedText), never totals.

#include <chrono>
#include <optional>

class VProgressInterface;

class VImportWindowStop
{
public:
    // The progress window may be null: the import then never stops.
    explicit VImportWindowStop(VProgressInterface* progress) : progress(progress) {}

    // At each row: throws VImportStopped once the window is cancelled.
    void AtRow();

private:
    VProgressInterface* progress;
    // When the window was last shown.
    std::optional<std::chrono::steady_clock::time_point> shown;
};
