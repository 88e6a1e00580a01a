#include "dblib/dblib/tests/VIBTestDatabase.h"

#include "baselib/digest/Sha1.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/ProcessSpace.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(name) + " is not set: source scripts/services first");
    return value;
}

// The 8 hex digits of this host's boot and this process's pid namespace (ProcessSpace): a process id names a process
// only among the names of the same tag.
const std::string& PidNamespaceTag()
{
    static const std::string tag = []
    {
        Sha1 digest;
        for (const char byte : ProcessSpace())
            digest.AddByte(static_cast<std::uint8_t>(byte));
        std::string digits = digest.Finish();
        digits.resize(8, '0');
        return digits;
    }();
    return tag;
}

// A part of a file name that no other test process uses: neither one with the same process id in another
// container on the same server nor a killed run that left its files behind.
std::string UniqueSuffix()
{
    return ScratchSuffix(::getpid());
}

bool AllDigits(std::string_view text, std::size_t most)
{
    return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool AllHexDigits(std::string_view text)
{
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The sweep of the databases that runs which ended before they could drop them left, once a test process.
void SweepScratchOnce(const std::string& folder)
{
    static std::once_flag swept;
    std::call_once(swept, [&folder] { RemoveScratchOfEndedRuns(folder); });
}

std::string& SuiteError()
{
    static std::string error;
    return error;
}

std::unique_ptr<VScratchDatabase>& SuiteDatabase()
{
    static std::unique_ptr<VScratchDatabase> database;
    return database;
}

std::string Quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("''") : std::string(1, c);
    return result + "'";
}

void ThrowOnFailure(const ISC_STATUS* status, const std::string& what)
{
    if (StatusFailed(status))
        throw std::runtime_error(what + ": " + StatusVectorToText(status));
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The local day of the moment, "YYYYMMDD", as the server's CURRENT_DATE gives it on this machine.
std::string DayOf(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    std::ostringstream text;
    text << std::put_time(&local, "%Y%m%d");
    return text.str();
}

std::string Today()
{
    return DayOf(std::time(nullptr));
}

// Names the template of a set of scripts: the day it is made, their contents, their order and the character set.
// A change of any script makes a new template; the way the template is made is part of the name too. The scripts
// stamp a new database with the day it is made (its version row), so a database restored from a template of an
// earlier day would be an old database.
std::string TemplateName(VScratchCharset charset, const std::vector<std::string>& scripts)
{
    Sha1 digest;
    auto add = [&digest](const std::string& text)
    {
        for (const char c : text)
            digest.AddByte(static_cast<std::uint8_t>(c));
        digest.AddByte(0);
    };
    add("nbackup-0/1");
    add(charset == VScratchCharset::Utf8 ? "UTF8" : "WIN1251");
    for (const std::string& script : scripts)
        add(ReadWholeFile(script));
    return "template-" + Today() + "-" + digest.Finish();
}

// An exclusive lock of a file in the scratch folder, held while the object lives: the test processes that start
// together build a template once.
class VScratchLock
{
public:
    explicit VScratchLock(const std::string& path) : descriptor(::open(path.c_str(), O_RDONLY | O_CREAT, 0666))
    {
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0)
        {
            if (descriptor >= 0)
                ::close(descriptor);
            throw std::runtime_error("cannot lock " + path);
        }
    }
    VScratchLock(const VScratchLock&) = delete;
    VScratchLock& operator=(const VScratchLock&) = delete;
    ~VScratchLock() { ::close(descriptor); }

private:
    int descriptor;
};

void RunScripts(const VTestDbSettings& settings, const std::string& path, const std::vector<std::string>& scripts)
{
    VIBDatabase database;
    database.Connect(settings.server.c_str(), path.c_str(), settings.user.c_str(), settings.password.c_str(),
                     VConnectLogging::Quiet);
    for (const std::string& script : scripts)
    {
        VIBTransaction transaction;
        VIBTransactionGuard scope(database, database.StartTransaction(transaction));
        database.RunSqlFile(transaction, script, VScriptErrors::Stop);
        scope.Commit();
    }
}

void AppendServicePath(std::string& block, char tag, const std::string& path)
{
    block += tag;
    block += static_cast<char>(path.size() & 0xFF);
    block += static_cast<char>((path.size() >> 8) & 0xFF);
    block += path;
}

// Runs a request on the server's service manager and waits until the service has finished.
void RunService(const VTestDbSettings& settings, const std::string& request, const std::string& what)
{
    VIBService service;
    service.Attach(settings.server, settings.user, settings.password);
    VIBStatusVector status{};
    isc_service_start(status, &service.serviceHandle, &service.reservedHandle,
                      static_cast<unsigned short>(request.size()), request.data());
    ThrowOnFailure(status, what);
    for (;;)
    {
        const char item[] = {isc_info_svc_line};
        std::array<char, 512> answer{};
        isc_service_query(status, &service.serviceHandle, &service.reservedHandle, 0, nullptr, sizeof(item), item,
                          static_cast<unsigned short>(answer.size()), answer.data());
        ThrowOnFailure(status, what);
        const VServiceOutputLine line = ParseServiceOutputLine(answer.data(), answer.size());
        if (line.state == VServiceOutputState::End)
            break;
        if (line.state == VServiceOutputState::Unexpected)
            throw std::runtime_error(what + ": the service's output broke off");
    }
    service.Detach();
}

// The physical copy of the template, built when there is none. The copy's name is unique: the server of
// Firebird 3 stops accepting connections after a backup that found its file already there.
std::string TemplateCopy(const VTestDbSettings& settings, VScratchCharset charset,
                         const std::vector<std::string>& scripts)
{
    const std::string base = settings.scratch + "/" + TemplateName(charset, scripts);
    const VScratchLock lock(base + ".lock");
    const std::string ready = base + ".ready";
    if (std::ifstream marker{ready})
    {
        std::string copy;
        if (std::getline(marker, copy) && std::filesystem::exists(copy))
            return copy;
    }
    const VScratchDatabase source("template", charset);
    RunScripts(settings, source.Path(), scripts);
    const std::string copy = base + "-" + UniqueSuffix() + ".nbk";
    std::string request(1, static_cast<char>(isc_action_svc_nbak));
    AppendServicePath(request, isc_spb_dbname, source.Path());
    AppendServicePath(request, isc_spb_nbk_file, copy);
    request += static_cast<char>(isc_spb_nbk_level);
    request.append(4, '\0');
    RunService(settings, request, "copy the template " + source.Path());
    // The copy is named only once it is whole.
    const std::string written = ready + "." + UniqueSuffix();
    std::ofstream(written) << copy << '\n';
    if (std::rename(written.c_str(), ready.c_str()) != 0)
        throw std::runtime_error("cannot write " + ready);
    return copy;
}
} // namespace

std::string ScratchSuffix(pid_t process)
{
    std::random_device random;
    std::ostringstream text;
    text << process << '-' << PidNamespaceTag() << std::hex << std::setfill('0') << std::setw(8) << random();
    return text.str();
}

namespace
{
// The process of a ScratchSuffix ("<process>-<16 hex digits>") of this host's boot and pid namespace; 0 for any
// other text.
pid_t ProcessOfSuffix(std::string_view suffix)
{
    const std::size_t dash = suffix.find('-');
    if (dash == std::string_view::npos || !AllDigits(suffix.substr(0, dash), 10) ||
        !AllHexDigits(suffix.substr(dash + 1)) || !suffix.substr(dash + 1).starts_with(PidNamespaceTag()))
        return 0;
    const long long process = std::stoll(std::string(suffix.substr(0, dash)));
    return process > 0 && process <= INT32_MAX ? static_cast<pid_t>(process) : 0;
}

// A file of a template: its base name ("template-<day>-<digest>", TemplateName), its day, and what follows the base
// (".lock", ".ready", ".ready.<ScratchSuffix>" while its marker is written, "-<ScratchSuffix>.nbk" for a copy).
struct VTemplateFile
{
    std::string_view base;
    std::string_view day;
    std::string_view rest;
};

std::optional<VTemplateFile> TemplateFileOf(std::string_view name)
{
    constexpr std::string_view Start = "template-";
    constexpr std::size_t DayLength = 8;
    const std::size_t digestAt = Start.size() + DayLength + 1;
    if (!name.starts_with(Start) || name.size() <= digestAt || !AllDigits(name.substr(Start.size(), DayLength), 8) ||
        name[digestAt - 1] != '-')
        return std::nullopt;
    const std::size_t end = std::min(name.find_first_not_of("0123456789abcdef", digestAt), name.size());
    if (end == digestAt)
        return std::nullopt;
    return VTemplateFile{name.substr(0, end), name.substr(Start.size(), DayLength), name.substr(end)};
}

// Whether the template's marker names the copy: every run of the day restores from it, whoever made it.
bool NamedByMarker(const std::string& folder, std::string_view base, std::string_view copy)
{
    std::ifstream marker(folder + "/" + std::string(base) + ".ready");
    std::string named;
    return std::getline(marker, named) && std::filesystem::path(named).filename() == copy;
}

// The process of a run whose template's file it left unfinished: the marker it was writing, or a copy that no marker
// names (the run ended before it named it); 0 for any other name.
pid_t ProcessOfTemplateLeftover(const std::string& folder, std::string_view name)
{
    const std::optional<VTemplateFile> file = TemplateFileOf(name);
    constexpr std::string_view Writing = ".ready.";
    constexpr std::string_view Copy = ".nbk";
    if (!file)
        return 0;
    if (file->rest.starts_with(Writing))
        return ProcessOfSuffix(file->rest.substr(Writing.size()));
    if (!file->rest.starts_with("-") || !file->rest.ends_with(Copy))
        return 0;
    const pid_t process = ProcessOfSuffix(file->rest.substr(1, file->rest.size() - 1 - Copy.size()));
    return process != 0 && !NamedByMarker(folder, file->base, name) ? process : 0;
}

// Removes the files of the templates made before yesterday: a template's name holds the day it is made, no run names
// it after that day, and one that began its tests the day before may still restore from it. A template whose lock a
// run holds (it builds the template or reads its marker) stays. The notes of what stayed.
std::wstring RemoveTemplatesOfPastDays(const std::string& folder)
{
    constexpr std::time_t Day = 24 * 60 * 60;
    const std::string yesterday = DayOf(std::time(nullptr) - Day);
    std::map<std::string, std::vector<std::string>> past;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (const std::optional<VTemplateFile> file = TemplateFileOf(name); file && file->day < yesterday)
            past[std::string(file->base)].push_back(name);
    }
    std::wstring notes;
    for (const auto& [base, names] : past)
    {
        const std::string lock = folder + "/" + base + ".lock";
        const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        if (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) != 0)
        {
            ::close(held);
            continue;
        }
        // The lock goes last, while it is held.
        for (const std::string& name : names)
            if (name != base + ".lock" && ::unlink((folder + "/" + name).c_str()) != 0 && errno != ENOENT)
                notes += StringToWString("cannot remove " + folder + "/" + name + ": " + std::strerror(errno) + "\n");
        if (held >= 0)
        {
            ::unlink(lock.c_str());
            ::close(held);
        }
    }
    return notes;
}
} // namespace

namespace
{
constexpr std::array<std::string_view, 2> ScratchEndings = {".fdb", ".fbk"};
} // namespace

pid_t ProcessOfScratchName(std::string_view name)
{
    // A database, or a backup that a test writes beside them.
    const auto ending = std::find_if(ScratchEndings.begin(), ScratchEndings.end(),
                                     [name](std::string_view ending) { return name.ends_with(ending); });
    if (ending == ScratchEndings.end())
        return 0;
    name.remove_suffix(ending->size());
    const std::size_t suffixAt = name.rfind('-');
    if (suffixAt == std::string_view::npos || suffixAt == 0)
        return 0;
    const std::size_t processAt = name.rfind('-', suffixAt - 1);
    return processAt == std::string_view::npos || processAt == 0 ? 0 : ProcessOfSuffix(name.substr(processAt + 1));
}

std::string ScratchFilePath(const VTestDbSettings& settings, const std::string& name)
{
    const std::filesystem::path file(name);
    return settings.scratch + "/" + file.stem().string() + "-" + UniqueSuffix() + file.extension().string();
}

std::wstring RemoveScratchOfEndedRuns(const std::string& folder)
{
    return RemoveLeftoversOfEndedProcesses(folder, ProcessOfScratchName, VLeftoverOwners::Any) +
           RemoveLeftoversOfEndedProcesses(
               folder, [&folder](std::string_view name) { return ProcessOfTemplateLeftover(folder, name); },
               VLeftoverOwners::Any) +
           RemoveTemplatesOfPastDays(folder);
}

VTestDbSettings VTestDbSettings::FromEnvironment()
{
    PrepareEmbeddedEngine();
    return {Environment("TG_DB_SERVER"), Environment("TG_DB_USER"), Environment("TG_DB_PASSWORD"),
            Environment("TG_DB_SCRATCH")};
}

void WriteTestDescriptions(const std::filesystem::path& file, const std::string& lines)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    // The password never lies readable by the other users of the computer, not even for a moment.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0 || ::fchmod(descriptor, 0600) != 0)
    {
        if (descriptor >= 0)
            ::close(descriptor);
        throw std::runtime_error("cannot write " + file.string());
    }
    const std::string text = lines + "ServiceUser=" + settings.user + "\nServicePassword=" + settings.password + "\n";
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(descriptor) != 0 || !written)
        throw std::runtime_error("cannot write " + file.string());
}

VScratchDatabase::VScratchDatabase(const std::string& name, VScratchCharset charset)
    : settings(VTestDbSettings::FromEnvironment()), path(settings.scratch + "/" + name + "-" + UniqueSuffix() + ".fdb")
{
    SweepScratchOnce(settings.scratch);
    VIBStatusVector status{};
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    const std::string sql = "CREATE DATABASE " + Quoted(settings.server + ":" + path) + " USER " +
                            Quoted(settings.user) + " PASSWORD " + Quoted(settings.password) +
                            " DEFAULT CHARACTER SET " + (charset == VScratchCharset::Utf8 ? "UTF8" : "WIN1251");
    isc_dsql_execute_immediate(status, &handle, &transaction, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    ThrowOnFailure(status, "create database " + path);
    isc_detach_database(status, &handle);
    ThrowOnFailure(status, "detach " + path);
}

VScratchDatabase::VScratchDatabase(const std::string& name, VScratchCharset charset,
                                   const std::vector<std::string>& scripts)
    : settings(VTestDbSettings::FromEnvironment()), path(settings.scratch + "/" + name + "-" + UniqueSuffix() + ".fdb")
{
    SweepScratchOnce(settings.scratch);
    try
    {
        const std::string copy = TemplateCopy(settings, charset, scripts);
        std::string request(1, static_cast<char>(isc_action_svc_nrest));
        AppendServicePath(request, isc_spb_dbname, path);
        AppendServicePath(request, isc_spb_nbk_file, copy);
        RunService(settings, request, "restore " + copy + " as " + path);
    }
    catch (const VException& error)
    {
        throw std::runtime_error(WStringToString(error.GetFullText()));
    }
}

VScratchDatabase::~VScratchDatabase()
{
    DropDatabaseFile(settings, path);
}

void DropDatabaseFile(const VTestDbSettings& settings, const std::string& path)
{
    std::string block(1, static_cast<char>(isc_dpb_version1));
    for (const auto& [tag, text] : {std::pair{isc_dpb_user_name, settings.user}, {isc_dpb_password, settings.password}})
    {
        block += static_cast<char>(tag);
        block += static_cast<char>(text.size());
        block += text;
    }
    const std::string name = settings.server + ":" + path;
    VIBStatusVector status{};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, name.c_str(), &handle, static_cast<short>(block.size()), block.data());
    if (!StatusFailed(status))
        isc_drop_database(status, &handle);
}

namespace
{
std::int64_t FirstInteger(VIBDatabase& database, const std::string& sql, bool readOnly)
{
    VIBTransaction reading;
    VIBTransactionGuard scope(database, readOnly ? database.StartReadOnlyTransaction(reading)
                                                 : database.StartTransaction(reading));
    VIBDataHandlerParameter result;
    database.ExecuteQuery(reading, sql.c_str(), result);
    scope.Commit();
    return result.GetField(0, 0).GetInt();
}
} // namespace

std::int64_t QueryInteger(VIBDatabase& database, const std::string& sql)
{
    return FirstInteger(database, sql, false);
}

std::int64_t ReadOnlyInteger(VIBDatabase& database, const std::string& sql)
{
    return FirstInteger(database, sql, true);
}

void ExecuteCommitted(VIBDatabase& database, const std::string& sql)
{
    VIBTransaction transaction;
    VIBTransactionGuard scope(database, database.StartTransaction(transaction));
    database.ExecuteImmediate(transaction, sql.c_str());
    scope.Commit();
}

void ConnectLike(VIBDatabase& connection, const VIBDatabase& like)
{
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    if (like.GetServer().empty())
        connection.ConnectEmbedded(like.GetPath().c_str(), settings.user.c_str(), settings.password.c_str(),
                                   VConnectLogging::Quiet);
    else
        connection.Connect(like.GetServer().c_str(), like.GetPath().c_str(), settings.user.c_str(),
                           settings.password.c_str(), VConnectLogging::Quiet);
}

namespace
{

// A session variable outlives the transaction that sets it, even one rolled back.
void SetRefusal(VIBDatabase& database, const char* value)
{
    VIBTransaction transaction;
    const VIBTransactionGuard scope(database, database.StartTransaction(transaction));
    database.ExecuteImmediate(transaction, (std::string("execute block as declare x integer; begin x = "
                                                        "rdb$set_context('USER_SESSION', 'TEST_REFUSE_COMMIT', ") +
                                            value + "); end")
                                               .c_str());
    database.Rollback(transaction);
}
} // namespace

VRefusedCommits::VRefusedCommits(VIBDatabase& database, const std::string& writtenTable)
    : database(database), writtenTable(writtenTable)
{
    ExecuteCommitted(database, "create or alter exception test_commit_refused 'commit refused'");
    ExecuteCommitted(database, "create or alter trigger test_refuse_commit on transaction commit as begin "
                               "if (coalesce(rdb$get_context('USER_SESSION', 'TEST_REFUSE_COMMIT'), "
                               "rdb$get_context('USER_TRANSACTION', 'TEST_REFUSE_COMMIT')) = '1') then "
                               "exception test_commit_refused; end");
    if (writtenTable.empty())
    {
        SetRefusal(database, "'1'");
        return;
    }
    ExecuteCommitted(database, ("create or alter trigger test_refuse_written for " + writtenTable +
                                " after insert or update or delete as declare x integer; begin "
                                "x = rdb$set_context('USER_TRANSACTION', 'TEST_REFUSE_COMMIT', '1'); end")
                                   .c_str());
}

VRefusedCommits::~VRefusedCommits()
{
    try
    {
        if (writtenTable.empty())
            SetRefusal(database, "null");
        else
            ExecuteCommitted(database, "drop trigger test_refuse_written");
        ExecuteCommitted(database, "drop trigger test_refuse_commit");
        ExecuteCommitted(database, "drop exception test_commit_refused");
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << "the refused commits were not ended: " << error.what();
    }
}

int ConnectToServerPort(const std::string& server)
{
    const std::size_t slash = server.find('/');
    const std::string host = server.substr(0, slash);
    const std::string port = slash == std::string::npos ? std::string("3050") : server.substr(slash + 1);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host == "localhost" ? "127.0.0.1" : host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (socket >= 0 && ::connect(socket, found->ai_addr, found->ai_addrlen) == 0)
        return socket;
    if (socket >= 0)
        ::close(socket);
    return -1;
}

void WaitForServer(const VTestDbSettings& settings, std::chrono::seconds deadline, std::chrono::seconds grace)
{
    const auto start = std::chrono::steady_clock::now();
    auto listened = start;
    for (;;)
    {
        try
        {
            VIBService service;
            service.Attach(settings.server, settings.user, settings.password);
            service.Detach();
            return;
        }
        catch (const std::exception&)
        {
            const auto now = std::chrono::steady_clock::now();
            if (const int socket = ConnectToServerPort(settings.server); socket >= 0)
            {
                ::close(socket);
                listened = now;
            }
            if (now >= start + deadline || now >= listened + grace)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

std::int64_t DatabaseShutdownMode(const VTestDbSettings& settings, const std::string& path)
{
    VIBService service;
    service.Attach(settings.server, settings.user, settings.password);
    StartService(service, BuildHeaderStatisticsRequest(path));
    std::string attributes;
    ReadServiceOutput(service, nullptr, VOutputProgress::ShowActivity,
                      [&attributes](const std::string& line)
                      {
                          if (line.find("Attributes") != std::string::npos)
                              attributes = line;
                      });
    service.Detach();
    if (attributes.empty())
        throw std::runtime_error("The header page of " + path + " has no attributes line");
    const bool shut =
        attributes.find("shutdown") != std::string::npos || attributes.find("maintenance") != std::string::npos;
    return shut ? 1 : 0;
}

void DbTest::SetUpTestSuite()
{
    VLogCapture::LogPath();
    const char* suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    // A failure here must fail every test of the suite: GoogleTest would report the tests as skipped.
    SuiteError().clear();
    try
    {
        SuiteDatabase() = std::make_unique<VScratchDatabase>(std::string("dblib-") + suite);
    }
    catch (const std::exception& e)
    {
        SuiteError() = e.what();
    }
}

void DbTest::TearDownTestSuite()
{
    SuiteDatabase().reset();
}

const VScratchDatabase& DbTest::Scratch()
{
    return *SuiteDatabase();
}

void DbTest::SetUp()
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    ASSERT_TRUE(SuiteDatabase()) << "the suite's database could not be created: " << SuiteError();
    settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    db = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
    Connect(*db);
    ASSERT_TRUE(db->IsConnected());
    CreateTables();
}

void DbTest::TearDown()
{
    db.reset();
    std::setlocale(LC_CTYPE, "C");
}

void DbTransactionTest::SetUp()
{
    DbTest::SetUp();
    if (HasFatalFailure())
        return;
    db->StartTransaction(transaction);
}

void DbTransactionTest::TearDown()
{
    if (transaction.handle != 0)
        db->Rollback(transaction);
    DbTest::TearDown();
}

void DbTest::Connect(VIBDatabase& database, VConnectLogging logging)
{
    database.Connect(settings.server.c_str(), Scratch().Path().c_str(), settings.user.c_str(),
                     settings.password.c_str(), logging);
}

void DbTest::Run(std::initializer_list<const char*> statements)
{
    for (const char* sql : statements)
    {
        try
        {
            VIBTransaction transaction;
            VIBTransactionGuard scope(*db, db->StartTransaction(transaction));
            db->ExecuteImmediate(transaction, sql);
            scope.Commit();
        }
        catch (const VException& error)
        {
            throw std::runtime_error(WStringToString(error.GetFullText()));
        }
    }
}

void DbTest::EndConnection(VIBDatabase& connection, VIBTransaction& open)
{
    VIBDataHandlerParameter id;
    connection.ExecuteQuery(open, "select current_connection from rdb$database", id);
    Run({("delete from mon$attachments where mon$attachment_id = " + std::to_string(id.GetField(0, 0).GetInt()))
             .c_str()});
}

std::string Refusal(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Ошибка!");
        return WStringToString(error.GetDetails());
    }
    return "no refusal";
}
