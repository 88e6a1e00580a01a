#pragma once

// The stop of an import that runs on the GUI thread under its progress window. At each row the import asks it: at
// most once a pause it shows the window, whose events then run (the program's end on SIGTERM among them), however
// long the rows go on between the window's own steps; once the window is cancelled (the program asked to end) the
// import's work ends there with VImportStopped, its catcher takes back what the import had not committed and tells
// the stop (ImportStoppedText), never totals.

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class VProgressInterface;

class VImportWindowStop
{
public:
    // The progress window may be null: the import then never stops. beforeShow, when given, tells the window what
    // changed (its bar) just before it is shown.
    explicit VImportWindowStop(VProgressInterface* progress, std::function<void()> beforeShow = {})
        : progress(progress), beforeShow(std::move(beforeShow))
    {
    }

    // Whether the window is to be shown now: at most once a pause, so that a run of many rows does not spend its
    // time on it.
    bool Due() const;
    // Where a row may not end (a message or a step between rows): the window shown when due; a cancel seen is kept
    // for the next AtRow.
    void Show();
    // At each row: the window shown when due; throws VImportStopped once it is cancelled.
    void AtRow();

private:
    VProgressInterface* progress;
    std::function<void()> beforeShow;
    // When the window was last shown.
    std::optional<std::chrono::steady_clock::time_point> shown;
    bool cancelled = false;
};
