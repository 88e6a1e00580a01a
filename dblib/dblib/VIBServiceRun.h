#pragma once

// Running an action of the service manager: starting it and following its text output line by line, shared by
// the backup, the validation, the restore and the repair.

#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Starts the action of a request block; a refusal is a std::runtime_error with the server's text.
void StartService(VIBService& service, const std::string& request);
// The same for an action on the database file: the embedded service manager's claims the file first
// (VIBService::ClaimDatabase), and refuses an action that writes it on a disk without room for a write
// (VIBService::RefuseWritesOnAFullDisk).
void StartService(VIBService& service, const std::string& request, const std::string& databasePath);

// One query of the service: what is sent (a piece of a restore's file, or nothing) and the items asked for. The
// server answers within a second however long the action keeps it busy (an empty line of the state Waiting when it
// had nothing to say), so that its caller looks at the program's end between two queries; a refusal is the server's
// error.
void QueryService(VIBService& service, const std::string& send, const std::string& items, std::vector<char>& answer);
// The same, with the refusal left in the status.
void QueryService(VIBService& service, const std::string& send, const std::string& items, std::vector<char>& answer,
                  ISC_STATUS* status);
// Between two queries of an action: once the bound of the program's end has passed, the action is given up as the
// connections are (VOpenConnections) with the error "<action> прервано: программа завершается.".
void StopAtTheEnd(const wchar_t* action);

// How the progress window shows each output line.
enum class VOutputProgress
{
    // The bar pulses once.
    MoveBar,
    // The window is repainted only.
    ShowActivity,
};

// Reads the running action's output lines until it ends; each line goes to the log at debug level and, when
// given, to the consumer. A failed query is the server's error; output that ends any other way than with an empty
// line and isc_info_end is a std::runtime_error "Ошибка ... <byte>": the action did not finish. Once the program's
// end has passed, the reading stops at its next query with "Обслуживание БД прервано: программа завершается.", the
// action left to the server.
void ReadServiceOutput(VIBService& service, VProgressInterface* progress, VOutputProgress activity,
                       const std::function<void(const std::string&)>& consume);

// Backs the database up on an attached service into a file of this computer: the server streams the backup to the
// client, which writes it, so that the file lands where it was asked whichever account the server runs as. The file
// is written beside it (VFileReplacement) and takes its own name only once the stream has ended; a failure removes
// the part and leaves a file of that name as it was, so does the end of the program, which stops the backup at its
// next piece (VOpenConnections::Ended). options: isc_spb_bkp_*. The bar pulses once per piece.
void StreamBackup(VIBService& service, const std::string& databasePath, const std::string& backupPath,
                  std::uint32_t options, VProgressInterface* progress);

// Runs a restore request that reads its backup from the client (BuildRestoreRequest) and sends it the file of this
// computer piece by piece as the server asks for it, until the action ends; its output lines are read as by
// ReadServiceOutput. A file that cannot be opened is refused before the action starts. Once the program's end has
// passed, the server is told that the file has ended and the action followed to its end for five seconds at most;
// then the run fails with "Восстановление БД прервано: программа завершается.".
void FeedServiceInput(VIBService& service, const std::string& request, const std::string& inputPath,
                      VProgressInterface* progress, const std::function<void(const std::string&)>& consume);

// What one answer of a restore that reads from the client holds: how many bytes the server takes now, and the next
// output line.
struct VFeedingAnswer
{
    size_t wanted = 0;
    VServiceOutputLine line;
};
VFeedingAnswer ParseFeedingAnswer(const char* answer, size_t size);

// Reads what is left of an action's output, so that the service manager takes the next request, waiting for an action
// that still runs but for once the program's end has passed; never throws.
void DrainServiceOutput(VIBService& service);

// The progress window of one service run, closed however the run ends; none without a factory.
struct VServiceProgress
{
    VServiceProgress(const VProgressFactory& create, const wchar_t* title);
    // Repaints when there is a window.
    void Update();

    std::unique_ptr<VProgressInterface> window;
};

// Shuts the database down, runs the work and brings the database online again however the work ends; each change
// is done before the call goes on. After a failure the rest of the running action's output is read first, and the
// database is brought online again as soon as the server lets it go (an action given up at the program's end may hold
// it a while), for fifteen seconds at most; a failure to bring it online is logged while the work's own error goes on.
void RunWhileShutDown(VIBService& service, const std::string& databasePath, const std::function<void()>& work);
