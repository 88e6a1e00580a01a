/*
 * Writes one package text twice, differing only in the byte-order mark.
 * WriteRestrictionNoticeFiles makes the text once, and WriteCopy puts it into each folder and
 * reports failure by its result and the log.
 */
#include "kesp/ui/RestrictionNoticeFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "kesp/chain/VOverstepPackage.h"

namespace fs = std::filesystem;

namespace
{
std::string WithCrLf(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (char c : text)
    {
        // Expects bare LF: a line already ending in CR LF would come out with two CRs.
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

bool WriteCopy(const fs::path& folder, const std::wstring& name, const std::string& bytes)
{
    std::error_code error;
    // An error here is not examined; without the folder the open below fails and is logged.
    fs::create_directories(folder, error);
    const std::wstring path = VFileName(folder.wstring(), name).GetFullName();
    // Binary mode keeps the bytes exactly as composed.
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closed before the test, since buffered bytes may fail only when flushed.
    out.close();
    if (out.fail())
    {
        GetProgramLog().Write(VLogRecord(L"Не удалось сохранить файл: " + path, LogLevelError));
        return false;
    }
    return true;
}
} // namespace

std::wstring NoticeRootFolder(const std::wstring& exportFolder, const std::wstring& rideFolder)
{
    return exportFolder.find_first_of(L"\\/") != std::wstring::npos ? exportFolder : rideFolder;
}

bool WriteRestrictionNoticeFiles(const VOverstepPackage& package, const std::wstring& rootFolder)
{
    const fs::path notices = fs::path(rootFolder) / L"Ограничения (XML)";
    const std::wstring name = package.MakeOverstepPackageName();
    const std::string text = WithCrLf(WStringToUtf8(package.WriteOverstepXmlPackage()));
    // Each copy has its own variable, so a failed first one does not skip the second.
    const bool ftp = WriteCopy(notices / L"Для FTP", name, text);
    const bool web = WriteCopy(notices / L"Для WEB-службы", name, "\xEF\xBB\xBF" + text);
    return ftp && web;
}
