#pragma once

// The mark of a run that writes documents into an output folder of the spooler (a re-decoding, a ride on board):
// the run holds the folder with a shared lock for as long as it lives (runs of one way share a folder), and leaves
// a mark ".run.<pid>" in it from its start to its end. A folder that can be locked exclusively has no run at work
// in it: a mark found there is that of a run that was killed, and what it left half written is cleared.

#include <filesystem>
#include <string>

class VRunMark
{
public:
    // Marks the folder, which exists; a folder that cannot be marked is logged, and the run goes on without.
    explicit VRunMark(const std::wstring& folder);
    // Removes the mark, unless an error ends the run: what it left half written (a page it could not close or put
    // in place) is then the next run's to clear, as that of a killed run.
    ~VRunMark();
    VRunMark(const VRunMark&) = delete;
    VRunMark& operator=(const VRunMark&) = delete;

private:
    std::filesystem::path path;
    int folderHandle = -1;
    // The errors on their way when the run began: one more at its end is the error that ends it.
    int errorsAtStart;
};

// What a killed run left in the folder, of the files made after its mark: the documents it was writing (".part"),
// those that never got a byte and the result pages it never closed. Files from before it (finished runs, the user's
// own) stay, and so does the folder of a run at work, of another user, or behind a link.
void ClearKilledRun(const std::wstring& folder);
// The same in each folder of the root (the spooler), before a run there makes its own.
void ClearKilledRuns(const std::wstring& root);
