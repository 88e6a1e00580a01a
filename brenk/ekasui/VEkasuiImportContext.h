#pragma once

// What an EKASUI package import works on: the entity context of every importer (VEkasuiEntityContext.h) with
// the driver's own members: the package's name, the editor's main window's transaction, the application account,
// the kilometre length box, what the package checks read from the package (road, version, direction names), the
// polls of the driver and the start handshake with the one importer thread that runs at a time (the running flag
// and the go signal, each under a mutex of its own). The maps, tables and texts are written by the dialog and the
// driver before an importer starts and read by it without a lock (one importer runs at a time, joined before the
// next).

#include "brenk/ekasui/VEkasuiEntityContext.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

class VEkasuiImportContext : public VEkasuiEntityContext
{
public:
    // The chosen folder's own name, or the ZIP file's name with its extension.
    std::wstring packageName;
    // The editor's main window's transaction (may be unstarted); the driver commits it and starts it again.
    std::shared_ptr<VIBTransaction> mainTransaction;
    // The account with which the connection is made again after the index statistics.
    std::string applicationUser;
    std::string applicationPassword;
    // The text of the kilometre length box, written into SRV_OPTIONS by the driver.
    std::wstring kilometreLength = L"1000";

    // Filled by the package checks.
    std::wstring roadCode;
    std::wstring packageVersion;
    std::map<std::wstring, std::wstring> directionNames;

    // The longest time between two looks of the driver at a running importer, and the longest wait for a started
    // thread to say it runs.
    std::chrono::milliseconds progressPoll{50};
    std::chrono::milliseconds startTimeout{100000};
    // The largest entity file on disk whose rows are kept for the importers that walk it (EkasuiKeptFileBound).
    std::uintmax_t keptFileBound = EkasuiKeptFileBound;

    // The worker's side of the handshake: the running flag first, then the wait for the driver's go, which ends
    // false when the stop is asked for instead (a driver that gave up, or a joining std::jthread).
    void SetRunning(bool running);
    bool WaitForGo(std::stop_token stop);

    // The driver's side. WaitForStart: whether the worker said it runs within the time, returning as soon as it
    // does; the end of the work is the step counter's.
    bool Running() const;
    bool WaitForStart(std::chrono::milliseconds limit);
    void Go();
    // Both flags back to zero; only while no importer thread exists.
    void ResetForImporter();

private:
    mutable std::mutex runningMutex;
    std::condition_variable runningChanged;
    bool running = false;
    std::mutex goMutex;
    std::condition_variable_any goSignal;
    bool go = false;
};
