#pragma once

// The Firebird server's service manager: the server's version, verbose backups, validation, and the format
// check of backup files.

#include "baselib/progress/VProgressInterface.h"

#include <ibase.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The server administrator account with which the version question is asked. Programs set it from their
// configuration at start-up. The programs carry no password: without one configured a server refuses the account,
// and a connection says so ("Сервер Firebird отклонил служебную учётную запись.").
struct VServiceAccount
{
    std::string user = "SYSDBA";
    std::string password;
};
VServiceAccount GetServiceAdminAccount();
void SetServiceAdminAccount(const VServiceAccount& account);

// A service-manager handle. Callers detach it (Close in their error handlers); one still attached when the
// record goes away is detached then, errors ignored.
class VEmbeddedFileClaim;
class VIBDatabase;

struct VIBService
{
    VIBService();
    VIBService(const VIBService&) = delete;
    VIBService& operator=(const VIBService&) = delete;
    ~VIBService();

    isc_svc_handle serviceHandle = 0;
    // Always 0: passed where the start and query calls take a reserved handle.
    isc_resv_handle reservedHandle = 0;

    // Attaches to "<server>:service_mgr", or with an empty server to the service manager of the client's embedded
    // engine, which runs in this process as this user (for a database opened by path alone); errors are
    // std::runtime_error with the status text.
    void Attach(const std::string& server, const std::string& user, const std::string& password);
    // Does nothing when not attached.
    void Detach();
    // The same as Detach, for error handlers.
    void Close() { Detach(); }
    // Attaches another record to the same service manager with the same login: a backup streamed to the client
    // leaves its attachment unfit for a later restore's listing, so each streamed action takes one of its own.
    void AttachAnother(VIBService& other) const;
    // Connects the database of the path quietly, with the login of the last attach, through the same server (the
    // embedded engine for the empty one).
    void ConnectDatabase(VIBDatabase& database, const std::string& databasePath) const;
    // The server of the last attach; empty for the embedded engine.
    const std::string& Server() const { return server; }
    // A text-valued information item of the server.
    std::wstring QueryText(char item);
    // Before an action on the database file of the embedded service manager (the empty server), whose engine opens
    // the file in this process, claims the file for this process's lock table as a connection does
    // (VEmbeddedFileClaim), refused as it is; the claim is held until the next action's or the detach. Nothing for a
    // server's service manager.
    void ClaimDatabase(const std::string& databasePath);
    // Before an action of the embedded service manager that writes the database file (all but a backup, which only
    // reads it), refuses it as a connection's write is refused when the file's disk has too little room
    // (CheckEmbeddedWriteRoom). Nothing for a server's service manager.
    void RefuseWritesOnAFullDisk(const std::string& databasePath) const;

private:
    // The server and login of the last attach.
    std::string server;
    std::string user;
    std::string password;
    std::unique_ptr<VEmbeddedFileClaim> claim;
};

// What the service manager of a server answers to the version question: the version, or none with whether no
// server listens there at all (the client's network error), or whether the server refused the service account, and
// the server's own words of a refusal (the status text; empty when no server answered); or whether a peer took the
// connection and did not answer within the bound (ServerAnswerBound.h), told in the refusal's place.
struct VServerVersionAnswer
{
    std::optional<std::wstring> version;
    bool noServer = false;
    bool silent = false;
    bool accountRefused = false;
    std::wstring refusal;
};
// Asks once with the service account; never throws.
VServerVersionAnswer AskServerVersion(const std::string& server);
// The wide version text of the server, or "не удалось соединиться"; never throws.
std::wstring GetServerVersion(const std::string& server);
std::wstring GetClientVersion();

// The service manager that maintains a database of this computer: the embedded engine's own (the empty server) for
// a database opened by path alone, the local server "127.0.0.1" for any other.
std::string LocalServiceServer(const std::string& databaseServer);

// A backup on an attached service into a file of this computer, streamed by the server (see StreamBackup). A stream
// that ends unexpectedly is a std::runtime_error "Ошибка ... <byte>": the backup did not finish.
void ServiceBackupDatabase(VIBService& service, const std::string& databasePath, const std::string& backupPath,
                           const VProgressFactory& createProgress);

enum class VValidationShutdown
{
    ShutDownAndBringOnline,
    KeepOnline,
};

// Validates the database; appends one line per error counter to the report (empty: no errors found). A
// database shut down for the validation is brought online again also when the validation fails. The progress
// window is refreshed with every output line; output that ends unexpectedly is an error, as for the backup.
void ServiceValidateDatabase(VIBService& service, const std::string& databasePath, std::string& report,
                             VValidationShutdown shutdown, const VProgressFactory& createProgress);

// 0 not a backup file, 1 another format, 2 format 8 (Firebird 2.1), 3 format 10 (Firebird 3).
int GetBackupFileVersion(const std::string& path);

// The parameter blocks of the service manager, as sent.
std::string BuildServiceAttachBlock(const std::string& user, const std::string& password);
// The backup is sent to the client ("stdout"), which allows no verbose listing; options (isc_spb_bkp_*) other
// than 0 are carried after the file.
std::string BuildBackupRequest(const std::string& databasePath, std::uint32_t options = 0);
// A backup made by Firebird 2.1 restored on a newer server has its texts read in WIN1251.
enum class VRestoreCharsetFix
{
    None,
    Win1251,
};
// The backup is read from the client ("stdin"); options: isc_spb_res_* (isc_spb_res_create for a new file).
std::string BuildRestoreRequest(const std::string& databasePath, VRestoreCharsetFix fix, std::uint32_t options);
std::string BuildMendRequest(const std::string& databasePath);
std::string BuildShutdownRequest(const std::string& databasePath);
std::string BuildValidateRequest(const std::string& databasePath);
std::string BuildOnlineRequest(const std::string& databasePath);
// The statistics of the database's header page (its attributes tell a shutdown), as gstat -h gives them.
std::string BuildHeaderStatisticsRequest(const std::string& databasePath);

enum class VServiceOutputState
{
    // A line; more follow.
    More,
    // The empty line with isc_info_end: the run finished.
    End,
    // The empty line with isc_info_svc_timeout: the action runs and had nothing to say within the query's time; it
    // is asked again.
    Waiting,
    // Anything else: the output broke off.
    Unexpected,
};

struct VServiceOutputLine
{
    VServiceOutputState state = VServiceOutputState::Unexpected;
    std::string text;
    // The byte that ended the output, for Unexpected.
    int unexpectedByte = 0;
};

// One answer of the service manager to the request for the next output line (isc_info_svc_line), or for the next
// piece of a streamed backup (isc_info_svc_to_eof), which comes in the same form.
VServiceOutputLine ParseServiceOutputLine(const char* answer, size_t size, char item = isc_info_svc_line);

// The report line of a validation output line, or empty when the line names no error counter.
std::string ValidationReportLine(const std::string& line);
