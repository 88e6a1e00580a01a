#pragma once

// The speed-limit export list of the on-board program: the overstep packages of the ride in the order they were
// made, and their upload to the incident service on the operator's command, first to its web service by an HTTP POST
// and, when that does not succeed, to its FTP server as a file. The list window shows the rows and their statuses
// and starts an export; the export itself runs on a worker thread of the list, so the window never waits on the
// network, and every exchange step has a time limit.
//
// Each exported package writes its steps to "export.log" in the export folder (a program log of its own, appended
// to, without a byte order mark); the failures and outcomes also go to the program log. The FTP password is never
// written to a log.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kesp/chain/VOverstepPackage.h"

class VProgramLog;

class VKespLimExportList
{
public:
    VKespLimExportList() = default;
    // Waits for a running export.
    ~VKespLimExportList();
    VKespLimExportList(const VKespLimExportList&) = delete;
    VKespLimExportList& operator=(const VKespLimExportList&) = delete;

    void AddPackage(const VOverstepPackage& package);
    // The folder of export.log: the current section folder.
    void SetExportFolder(const std::wstring& folder);
    // Empties the list for a new ride; the outcome of an export still running is not entered any more.
    void ClearPackages();

    std::size_t GetCount() const;
    // The columns of a row: "путь", "описание", "время", "широта", "долгота", "статус". Out of range throws.
    std::array<std::wstring, 6> GetRowTexts(std::size_t row) const;
    std::int32_t GetStatus(std::size_t row) const;

    // Starts the export of the rows (taken in ascending order, each once) on the worker thread; false, and nothing
    // done, when an export is still running or no row is given.
    bool StartExport(std::vector<std::size_t> rows);
    bool IsExporting() const { return running.load(); }
    // Waits for the running export to end.
    void WaitExport();

    // The control port of the FTP server: the standard port 21; a test server's port on loopback.
    void SetFtpPort(std::uint16_t port) { ftpPort = port; }

private:
    void RunExport(std::vector<std::size_t> rows, std::uint64_t forGeneration);
    void SetStatus(std::size_t row, std::uint64_t forGeneration, std::int32_t status);
    // The status the package ends with.
    std::int32_t ExportPackage(const VOverstepPackage& package, VProgramLog& exportLog);
    bool PostHttp(const std::string& text, std::string& answer, VProgramLog& exportLog);
    bool UploadFtp(const std::string& text, const std::wstring& name, VProgramLog& exportLog);

    mutable std::mutex mutex;
    std::deque<VOverstepPackage> packages;
    std::wstring exportFolder;
    // Counts the clearings, so that a running export enters its outcome only into the list it started on.
    std::uint64_t generation = 0;

    std::thread worker;
    std::atomic<bool> running{false};
    std::atomic<std::uint16_t> ftpPort{21};
    // Of the running export only (worker thread): raised by failures so that later packages skip that channel.
    bool skipFtp = false;
    bool skipWeb = false;
};
