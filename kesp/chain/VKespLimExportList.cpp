/*
 * Keeps a list of overstep packages and exports chosen rows on a worker thread, trying the web
 * service first and the FTP server when the service did not accept the package. StartExport
 * launches RunExport, which copies one package at a time and stores its status as it goes. The
 * mutex guards the list, the folder and the generation number; network work runs without it, so
 * the list stays readable during an export. The generation number ties row numbers to the list
 * they were chosen from.
 */
#include "kesp/chain/VKespLimExportList.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "calclib/options/VExportOptions.h"
#include "kesp/chain/UploadClients.h"

namespace
{
// libxml2 sets up its global state once, at program start, before the export worker parses an answer.
const bool xmlParserReady = (xmlInitParser(), true);

// The option is read anew at each call. An exception raised here during an export is caught in
// RunExport and fails only the package at hand.
std::wstring ExportOption(const wchar_t* key)
{
    return VExportOptions::CheckInitialized(VExportOptions::Instance()).GetVar(key).GetValue();
}

// For messages that belong both in the program's general log and in the package's own export log.
void Both(VProgramLog& exportLog, const std::wstring& text, int level)
{
    WriteLog(level, text);
    exportLog.Write(VLogRecord(text, level));
}

std::wstring Fixed6(double value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.6f", value);
    return buffer;
}

std::wstring TimeText(const VDateTime& t)
{
    wchar_t buffer[64];
    // Zero padding keeps the width constant: month 3 is written as 03.
    std::swprintf(buffer, 64, L"%04i-%02i-%02i %02i:%02i:%02i", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buffer;
}

// The export log of one package: created empty when missing (so no byte order mark), then appended to with no
// record filtered. Without an export folder it is kept in memory only.
void OpenExportLog(VProgramLog& log, const std::wstring& folder)
{
    if (folder.empty())
        return;
    const std::string path = WStringToUtf8(folder) + "/export.log";
    // Append mode creates a missing file but leaves an existing log as it is; plain output mode
    // would empty it.
    std::ofstream(path, std::ios::binary | std::ios::app).close();
    log.Open(Utf8ToWString(path), LogLevelDebug);
}

// The web service's verdict: its root's direct children "code" (default "1") and "description", the last of each
// name counting. False when the answer is no XML document with a root element.
bool ReadServiceAnswer(const std::string& answer, std::wstring& code, std::wstring& description)
{
    // Set before anything can fail, so every early return leaves the caller a code and a text to
    // log. An answer without a "code" element keeps "1" and so counts as a refusal.
    code = L"1";
    description = L"Не удалось получить корректный ответ web-службы";
    std::string checked;
    if (const std::wstring failure = CheckedXmlText(answer, checked); !failure.empty())
    {
        description += L": " + failure;
        return false;
    }
    // The checked text is parsed, not the raw answer. It is handed over as UTF-8, and
    // XML_PARSE_IGNORE_ENC makes the parser disregard an encoding named inside the document.
    // XML_PARSE_NONET forbids fetching anything over the network.
    xmlDocPtr document = xmlReadMemory(checked.data(), static_cast<int>(checked.size()), nullptr, "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC);
    if (!document)
        return false;
    const xmlNode* root = xmlDocGetRootElement(document);
    // A document without a root skips the loop but still reaches xmlFreeDoc below.
    for (const xmlNode* child = root ? root->children : nullptr; child; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const std::string name = reinterpret_cast<const char*>(child->name);
        if (name != "code" && name != "description")
            continue;
        // libxml2 returns an allocated copy, which the caller must release with xmlFree; the text
        // is converted before that.
        xmlChar* content = xmlNodeGetContent(child);
        const std::wstring text = content ? Utf8ToWString(reinterpret_cast<const char*>(content)) : std::wstring();
        xmlFree(content);
        (name == "code" ? code : description) = text;
    }
    xmlFreeDoc(document);
    // The nodes are already freed, so root may only be compared with null here, not followed.
    return root != nullptr;
}

// A decimal integer at the start of the text: white space and a sign allowed, text without digits counts as 0.
long CodeValue(const std::wstring& text)
{
    // For example "0" gives 0, " 12abc" gives 12 and "-3" gives -3. ExportPackage takes 0 as
    // accepted and anything else as refused.
    return std::wcstol(text.c_str(), nullptr, 10);
}
} // namespace

VKespLimExportList::~VKespLimExportList()
{
    // The worker uses this object, so it must end before the members go; destroying a joinable
    // std::thread would also terminate the program.
    WaitExport();
}

// Appending leaves the numbers of existing rows valid, so it may happen during an export and does
// not change the generation.
void VKespLimExportList::AddPackage(const VOverstepPackage& package)
{
    std::lock_guard<std::mutex> lock(mutex);
    packages.push_back(package);
}

void VKespLimExportList::SetExportFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> lock(mutex);
    exportFolder = folder;
}

void VKespLimExportList::ClearPackages()
{
    std::lock_guard<std::mutex> lock(mutex);
    packages.clear();
    // Makes the row numbers of a running export out of date: its worker stops at the next row, and
    // a status it still reports is dropped.
    ++generation;
}

std::size_t VKespLimExportList::GetCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return packages.size();
}

std::array<std::wstring, 6> VKespLimExportList::GetRowTexts(std::size_t row) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // A row past the end raises std::out_of_range. The texts are built under the lock, because the
    // worker may change the status meanwhile.
    const VOverstepPackage& package = packages.at(row);
    return {package.GetSectionText(), package.overstep->GetDescription(), TimeText(package.created),
            Fixed6(package.latitude), Fixed6(package.longitude),          package.GetStatusText()};
}

std::int32_t VKespLimExportList::GetStatus(std::size_t row) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return packages.at(row).status;
}

// Refuses an empty selection and a second export while one is running. The worker member is not
// guarded by the mutex, so calls of StartExport and WaitExport must not overlap.
bool VKespLimExportList::StartExport(std::vector<std::size_t> rows)
{
    if (rows.empty() || running.load())
        return false;
    // The previous worker may have finished without being joined, and assigning to a joinable
    // std::thread terminates the program.
    WaitExport();
    // Rows {4, 1, 4} become {1, 4}, so no package is sent twice. RunExport also relies on the
    // ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::uint64_t forGeneration = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Taken before the thread starts, so clearing the list even before the worker's first row
        // ends the export.
        forGeneration = generation;
    }
    // Set before the thread exists; set afterwards, it could overwrite the false of a worker that
    // had already finished, and no later export would start.
    running = true;
    worker = std::thread([this, rows = std::move(rows), forGeneration] { RunExport(rows, forGeneration); });
    return true;
}

// Blocks until all remaining rows are handled. It must not be called with the mutex held, since
// the worker needs it to go on.
void VKespLimExportList::WaitExport()
{
    if (worker.joinable())
        worker.join();
}

void VKespLimExportList::SetStatus(std::size_t row, std::uint64_t forGeneration, std::int32_t status)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A status for a list that has since been cleared is ignored, even when a new package now
    // stands at that row.
    if (generation == forGeneration && row < packages.size())
        packages[row].status = status;
}

void VKespLimExportList::RunExport(std::vector<std::size_t> rows, std::uint64_t forGeneration)
{
    // The skip flags last for one export: a server given up on is tried again the next time.
    skipFtp = false;
    skipWeb = false;
    for (const std::size_t row : rows)
    {
        VOverstepPackage package;
        std::wstring folder;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Stops rather than continues: after a clear no row is valid, and with ascending rows
            // every one after the first out of range is out of range too.
            if (generation != forGeneration || row >= packages.size())
                break;
            package = packages[row];
            folder = exportFolder;
        }
        SetStatus(row, forGeneration, VOverstepPackage::Exporting);
        try
        {
            VProgramLog exportLog;
            OpenExportLog(exportLog, folder);
            // ExportPackage finishes before the status is stored, so the row shows Exporting
            // during the whole transfer.
            SetStatus(row, forGeneration, ExportPackage(package, exportLog));
        }
        catch (const std::exception& error)
        {
            // An option set not loaded, a log that cannot be opened: this package fails, the next is tried.
            WriteLog(LogLevelError, Utf8ToWString(error.what()));
            SetStatus(row, forGeneration, VOverstepPackage::Failed);
        }
    }
    // Comes after the last status is stored; until then StartExport returns false.
    running = false;
}

std::int32_t VKespLimExportList::ExportPackage(const VOverstepPackage& package, VProgramLog& exportLog)
{
    // Never the final result: either the web service accepts the package, or the FTP part below
    // replaces whatever status the web part left.
    std::int32_t status = VOverstepPackage::Exporting;
    exportLog.Write(VLogRecord(L"Экспорт отступления " + package.overstep->GetDescription(), LogLevelInfo));
    const std::string text = WStringToUtf8(package.WriteOverstepXmlPackage());
    bool tryFtp = true;
    const std::wstring httpAddress = ExportOption(L"REALTIME_HTTP_ADDRESS");
    if (httpAddress.empty())
    {
        status = VOverstepPackage::UploadDisabled;
        // Later packages of this export will not try the web service either, but the FTP server
        // may still take this one.
        skipWeb = true;
        Both(exportLog, L"Загрузка на веб-службу не возможна - не указан адрес", LogLevelError);
    }
    else
    {
        std::string answer;
        std::wstring code;
        std::wstring description;
        // A post that got no answer leaves the status as it is and goes on to the FTP server.
        if (PostHttp(text, answer, exportLog))
        {
            if (!ReadServiceAnswer(answer, code, description))
            {
                status = VOverstepPackage::Failed;
                // An unreadable answer or a refusal gives up the service for the rest of the
                // export, not just for this package.
                skipWeb = true;
                Both(exportLog,
                     L"Не удалось получить ответ web-службы (некорректный ответ): " + httpAddress + L" (" +
                         description + L")",
                     LogLevelError);
            }
            else if (CodeValue(code) != 0)
            {
                status = VOverstepPackage::Failed;
                skipWeb = true;
                Both(exportLog,
                     L"Отступление не экспортировано через web-службу: код " + code + L" (" + description + L")",
                     LogLevelError);
            }
            else
            {
                status = VOverstepPackage::ExportedWeb;
                Both(exportLog, L"Отступление экспортировано через web-службу", LogLevelInfo);
                // The only case in which the FTP server is not tried.
                tryFtp = false;
            }
        }
    }
    if (tryFtp)
    {
        const std::pair<const wchar_t*, const wchar_t*> required[] = {
            {L"REALTIME_FTP_ADDRESS", L"Загрузка на ftp-сервер не возможна - не указан адрес"},
            {L"REALTIME_FTP_DIRECTORY", L"Загрузка на ftp-сервер не возможна - не указана папка назначения"},
            {L"REALTIME_FTP_USER", L"Загрузка на ftp-сервер не возможна - не указано имя пользователя"},
            {L"REALTIME_FTP_PASSWORD", L"Загрузка на ftp-сервер не возможна - не указан пароль"},
        };
        // Finds the first empty option in the order of the table, so only one is reported: with
        // folder and user both empty, the log names just the folder.
        const auto missing = std::find_if(std::begin(required), std::end(required),
                                          [](const auto& option) { return ExportOption(option.first).empty(); });
        if (missing != std::end(required))
        {
            status = VOverstepPackage::UploadDisabled;
            skipFtp = true;
            skipWeb = true;
            Both(exportLog, missing->second, LogLevelError);
        }
        // The name is cleaned as for the local copies: a "/" or ".." from a way text must not lead the file into
        // another folder of the server.
        else if (UploadFtp(text, VFileName::SanitizeName(package.MakeOverstepPackageName()), exportLog))
        {
            status = VOverstepPackage::ExportedFtp;
            Both(exportLog, L"Отступление загружено на ftp-сервер", LogLevelInfo);
        }
        else
        {
            // Also reached when UploadFtp passes the upload over because of skipFtp, so the rows
            // after a failed connection end as Failed too.
            status = VOverstepPackage::Failed;
            Both(exportLog, L"Не удалось загрузить отступление на ftp-сервер", LogLevelError);
        }
    }
    exportLog.Write(VLogRecord(std::wstring(58, L'-'), LogLevelDebug));
    return status;
}

// True means only that an answer arrived; ExportPackage judges its content. Each failure sets
// skipWeb, so the remaining packages do not wait for the same dead service again.
bool VKespLimExportList::PostHttp(const std::string& text, std::string& answer, VProgramLog& exportLog)
{
    if (skipWeb)
    {
        exportLog.Write(VLogRecord(L"Загрузка отступления на web-службу пропущена по результатам предыдущих операций",
                                   LogLevelInfo));
        return false;
    }
    std::wstring address = ExportOption(L"REALTIME_HTTP_ADDRESS");
    if (address.empty())
    {
        skipWeb = true;
        Both(exportLog, L"Не указан адрес web-службы", LogLevelError);
        return false;
    }
    // An https address stays as it is: there is no TLS client here, and the package is not sent to it in clear.
    if (address.compare(0, 8, L"https://") == 0)
    {
        skipWeb = true;
        Both(exportLog, L"Отправка по https не поддерживается: " + address, LogLevelError);
        return false;
    }
    if (address.compare(0, 7, L"http://") != 0)
        address = L"http://" + address;
    exportLog.Write(VLogRecord(L"Загрузка отступления на web-службу " + address, LogLevelInfo));
    VHttpAddress parts;
    // An address that cannot be parsed is handled like a failed connection. The leading :: selects
    // the free function instead of this method.
    const VHttpPostResult result = ParseHttpAddress(WStringToUtf8(address), parts)
                                       ? ::PostHttp(parts, "text/xml;charset=utf-8", text, answer)
                                       : VHttpPostResult::NoConnection;
    if (result == VHttpPostResult::NoConnection)
    {
        skipWeb = true;
        Both(exportLog, L"Не удалось соединиться с web-службой: " + address, LogLevelError);
        return false;
    }
    if (result == VHttpPostResult::NoAnswer)
    {
        skipWeb = true;
        Both(exportLog, L"Не удалось получить ответ web-службы: " + address, LogLevelError);
        return false;
    }
    return true;
}

// Every package gets its own session. Only a missing address or a failed connection sets skipFtp;
// a failure with the folder or the file concerns this package alone, and the next one tries again.
bool VKespLimExportList::UploadFtp(const std::string& text, const std::wstring& name, VProgramLog& exportLog)
{
    if (skipFtp)
    {
        exportLog.Write(VLogRecord(L"Загрузка отступления на ftp-сервер пропущена по результатам предыдущих операций",
                                   LogLevelInfo));
        return false;
    }
    const std::wstring address = ExportOption(L"REALTIME_FTP_ADDRESS");
    if (address.empty())
    {
        skipFtp = true;
        Both(exportLog, L"Не указан адрес ftp-сервера", LogLevelError);
        return false;
    }
    // The server is the address up to a port or a path; user and password go to the session as they are, never
    // through an address text that a "@" or ":" in them would split wrongly.
    const std::wstring server = address.substr(0, address.find_first_of(L":/"));
    const std::wstring user = ExportOption(L"REALTIME_FTP_USER");
    const std::wstring folder = ExportOption(L"REALTIME_FTP_DIRECTORY");
    // Server, user and folder are logged; the password is left out and must stay out.
    exportLog.Write(VLogRecord(L"Загрузка отступления на ftp-сервер " + server + L": имя пользователя " + user +
                                   L"; папка " + folder,
                               LogLevelInfo));
    VFtpSession session;
    if (!session.Connect(WStringToUtf8(server), ftpPort.load(), WStringToUtf8(user),
                         WStringToUtf8(ExportOption(L"REALTIME_FTP_PASSWORD"))))
    {
        skipFtp = true;
        Both(exportLog, L"Не удалось соединиться с ftp-сервером " + server, LogLevelError);
        return false;
    }
    Both(exportLog, L"Установлено соединение с ftp-сервером " + server, LogLevelInfo);
    // The added slash makes the path start at the server's root: "in" becomes "/in", whatever
    // folder the login opens in.
    if (!session.ChangeFolder(WStringToUtf8(L"/" + folder)))
    {
        Both(exportLog, L"Не найден каталог на сервере", LogLevelError);
        return false;
    }
    if (!session.OpenUpload(WStringToUtf8(name)))
    {
        Both(exportLog, L"Не удалось открыть выходной поток", LogLevelError);
        return false;
    }
    if (!session.Write(text))
    {
        Both(exportLog, L"Не удалось загрузить файл", LogLevelError);
        return false;
    }
    Both(exportLog, L"Файл успешно загружен", LogLevelInfo);
    return true;
}
