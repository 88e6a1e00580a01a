/*
 * Packs recent logs and a fixed set of settings files into one ZIP file. ArchiveLogFiles gets the
 * list from CollectArchiveFiles, queues each file as an entry of the archive held by a
 * VArchiveReplacement, and ends with Place, without which nothing is saved. A refusal of the
 * archive itself is logged and shown in a box; a single file that cannot be queued is just logged.
 */
#include "uilib/logview/LogArchive.h"

#include <zip.h>

#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/ArchiveReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

namespace
{
void ShowArchiveFailure(wxWindow* parent, const std::wstring& reason)
{
    wxMessageBox(wxString::FromUTF8("Не удалось создать ZIP-файл!\n") + wxString(reason), wxMessageBoxCaptionStr,
                 wxOK | wxCENTRE, parent);
}

// "log/name" or "config/name": the file's own folder name, then its name.
std::string EntryName(const VFileName& file)
{
    const std::vector<std::wstring>& folders = file.GetFolders();
    // back() on an empty vector is undefined, so a name without folders gets an empty folder part
    // and becomes "/name".
    const std::wstring folder = folders.empty() ? std::wstring() : folders.back();
    return WStringToUtf8(folder + L"/" + file.GetName());
}
} // namespace

const std::vector<std::wstring>& ArchivedSettingsFiles()
{
    static const std::vector<std::wstring> names = {
        L".calcoptions", L".detectoptions", L".exportoptions", L".reportoptions", L".debug", L".kespdebug",
        L".ui",          L".update_dialog",
    };
    return names;
}

std::vector<VFileName> CollectArchiveFiles(int days)
{
    const VDirectory& directory = VDirectory::Instance();
    std::vector<VFileName> files = ListFolderFilesFiltered(directory.GetLogDir().GetFullName(), L"*.log", days);
    for (const std::wstring& name : ArchivedSettingsFiles())
    {
        const VFileName file(directory.GetConfigDir(), name);
        // The name serves as the search mask. Settings files that do not exist are left out here,
        // so they cause no error in the log later.
        if (!ListFolderFiles(directory.GetConfigDir().GetFullName(), name).empty())
            files.push_back(file);
    }
    return files;
}

bool ArchiveLogFiles(wxWindow* parent, const std::wstring& archivePath, int days)
{
    const std::vector<VFileName> files = CollectArchiveFiles(days);
    // Saved whole or not at all: a failure leaves an archive of the name as it was.
    VArchiveReplacement zip(platform::ToPath(archivePath));
    zip_t* archive = zip.Archive();
    if (archive == nullptr)
    {
        GetProgramLog().Write(VLogRecord(zip.Refusal(), LogLevelError));
        ShowArchiveFailure(parent, zip.Refusal());
        return false;
    }
    // Both folders get entries of their own, so they are in the archive even when no file goes
    // into them.
    zip_dir_add(archive, "log", ZIP_FL_ENC_UTF_8);
    zip_dir_add(archive, "config", ZIP_FL_ENC_UTF_8);
    for (const VFileName& file : files)
    {
        // Start 0 and length -1 mean the whole file.
        zip_source_t* source = zip_source_file(archive, WStringToString(file.GetFullName()).c_str(), 0, -1);
        if (source == nullptr || zip_file_add(archive, EntryName(file).c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
        {
            GetProgramLog().Write(VLogRecord(L"Не удалось добавить в архив файл " + file.GetFullName(), LogLevelError));
            // libzip owns the source once zip_file_add succeeds; after a failed add it still
            // belongs to the caller. Freeing it after a success would free it twice.
            if (source != nullptr)
                zip_source_free(source);
        }
    }
    // The files are read only now; a save that fails leaves no new archive, and the user must know that and why.
    if (!zip.Place())
    {
        GetProgramLog().Write(VLogRecord(zip.Refusal(), LogLevelError));
        ShowArchiveFailure(parent, zip.Refusal());
        return false;
    }
    return true;
}
