#include "uilib/program/VSettingsFile.h"

#include <filesystem>
#include <optional>

#include <wx/convauto.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/VFileUpdateLock.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"

namespace
{
void TellNotRead(const std::wstring& file)
{
    VLogStream(LogLevelError) << L"Не удалось прочитать файл " << file
                              << L"; он не перезаписывается, изменения настроек не сохранены.";
}

// Whether the bytes begin with the byte order mark of UTF-16 or UTF-32, whose letters hold NUL bytes.
bool IsWideText(const std::string& bytes)
{
    return bytes.compare(0, 2, "\xff\xfe") == 0 || bytes.compare(0, 2, "\xfe\xff") == 0 ||
           bytes.compare(0, 4, std::string("\0\0\xfe\xff", 4)) == 0;
}

// The text of the file's bytes in UTF-8, read in the encoding the toolkit tells from them (UTF-8, UTF-16 or UTF-32 by
// their mark, else its 8-bit one). Nothing when they cannot be read as text or hold a NUL letter (a damaged disk's):
// the toolkit would read such a file only up to that letter, and a file written from that would lose all after it.
std::optional<std::string> Utf8Of(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return std::nullopt;
    if (IsUtf8Text(*bytes))
    {
        if (bytes->find('\0') != std::string::npos)
            return std::nullopt;
        std::string text = *bytes;
        StripUtf8Bom(text);
        return text;
    }
    const wxConvAuto encoding;
    std::size_t length = 0;
    const wxWCharBuffer wide = encoding.cMB2WC(bytes->data(), bytes->size(), &length);
    if (!wide.data() || length == wxCONV_FAILED)
        return std::nullopt;
    std::wstring text(wide.data(), length);
    if (text.find(L'\0') != std::wstring::npos)
        return std::nullopt;
    if (!text.empty() && text.front() == L'\xfeff')
        text.erase(0, 1);
    return WStringToUtf8(text);
}

// The text the toolkit writes of the settings, in the encoding of the file as it was read when that is of 8 bits:
// UTF-8, or the one the toolkit tells from the bytes of a file that is not (the Windows Cyrillic code page, UTF-8 cut
// in a letter), so that the lines of another program stay as they were, byte for byte. Wide text (UTF-16 with its
// mark) becomes UTF-8. Nothing when a new value has no form in the file's encoding.
std::optional<std::string> TextOf(wxFileConfig& settings, const std::string& read)
{
    wxMemoryOutputStream out;
    settings.Save(out, wxConvUTF8);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    if (IsUtf8Text(read) || IsWideText(read))
        return text;
    const wxConvAuto encoding;
    encoding.cMB2WC(read.data(), read.size(), nullptr);
    const wxString wide = wxString::FromUTF8(text.data(), text.size());
    std::size_t length = 0;
    const wxCharBuffer bytes = encoding.cWC2MB(wide.wc_str(), wide.length(), &length);
    if (length == 0 && !wide.empty())
        return std::nullopt;
    return std::string(bytes.data(), length);
}
} // namespace

struct VSettingsFile::VRead
{
    explicit VRead(const std::wstring& path)
        : bytes(ReadWholeFileIfAny(platform::ToPath(path))), text(Utf8Of(bytes)),
          stream(text ? text->data() : "", text ? text->size() : 0)
    {
    }

    // The toolkit's remarks on lines it cannot parse go to no box while the text is parsed: a box of the toolkit's
    // log opens only when its queue is flushed (at the program's end, over no window), and the file's own failures
    // are told in the program log.
    wxLogNull quiet;
    // As the file holds them, and their text in UTF-8.
    std::optional<std::string> bytes;
    std::optional<std::string> text;
    wxMemoryInputStream stream;
};

VSettingsFile::VSettingsFile(const std::wstring& path) : VSettingsFile(path, VRead(path)) {}

VSettingsFile::VSettingsFile(const std::wstring& path, VRead&& bytes)
    : wxFileConfig(bytes.stream, wxConvUTF8), path(path), read(bytes.text.has_value())
{
    if (!read)
        TellNotRead(path);
}

VSettingsFile::~VSettingsFile()
{
    if (!changes.empty())
        Flush();
}

wxString VSettingsFile::FullPath(const wxString& key) const
{
    const wxConfigPathChanger at(this, key);
    return GetPath() + wxCONFIG_PATH_SEPARATOR + at.Name();
}

bool VSettingsFile::DoWriteString(const wxString& key, const wxString& value)
{
    changes.push_back({VKind::Write, FullPath(key), value});
    return wxFileConfig::DoWriteString(key, value);
}

bool VSettingsFile::DeleteEntry(const wxString& key, bool groupIfEmptyAlso)
{
    changes.push_back({groupIfEmptyAlso ? VKind::DeleteEntryAndEmptyGroup : VKind::DeleteEntry, FullPath(key), {}});
    return wxFileConfig::DeleteEntry(key, groupIfEmptyAlso);
}

bool VSettingsFile::DeleteGroup(const wxString& key)
{
    changes.push_back({VKind::DeleteGroup, FullPath(key), {}});
    return wxFileConfig::DeleteGroup(key);
}

bool VSettingsFile::DeleteAll()
{
    changes.push_back({VKind::DeleteAll, {}, {}});
    return wxFileConfig::DeleteAll();
}

bool VSettingsFile::RenameEntry(const wxString& oldName, const wxString& newName)
{
    changes.push_back({VKind::RenameEntry, FullPath(oldName), newName});
    return wxFileConfig::RenameEntry(oldName, newName);
}

bool VSettingsFile::RenameGroup(const wxString& oldName, const wxString& newName)
{
    changes.push_back({VKind::RenameGroup, FullPath(oldName), newName});
    return wxFileConfig::RenameGroup(oldName, newName);
}

void VSettingsFile::Apply(const VChange& change, wxFileConfig& to)
{
    // A rename names its entries within the group of the old name.
    const auto renamed = [&](bool group)
    {
        const wxConfigPathChanger at(&to, change.path);
        if (group)
            to.RenameGroup(at.Name(), change.text);
        else
            to.RenameEntry(at.Name(), change.text);
    };
    switch (change.kind)
    {
    case VKind::Write:
        to.Write(change.path, change.text);
        break;
    case VKind::DeleteEntry:
        to.DeleteEntry(change.path, false);
        break;
    case VKind::DeleteEntryAndEmptyGroup:
        to.DeleteEntry(change.path, true);
        break;
    case VKind::DeleteGroup:
        to.DeleteGroup(change.path);
        break;
    case VKind::DeleteAll:
        to.DeleteAll();
        break;
    case VKind::RenameEntry:
        renamed(false);
        break;
    case VKind::RenameGroup:
        renamed(true);
        break;
    }
}

void VSettingsFile::Take(wxFileConfig& from)
{
    const wxString at = GetPath();
    wxFileConfig::DeleteAll();
    SetPath(wxString(wxCONFIG_PATH_SEPARATOR));
    from.SetExpandEnvVars(false);
    TakeGroup(from, wxString());
    SetPath(at.empty() ? wxString(wxCONFIG_PATH_SEPARATOR) : at);
}

void VSettingsFile::TakeGroup(wxFileConfig& from, const wxString& group)
{
    if (!group.empty())
        wxFileConfig::DoWriteString(group + wxCONFIG_PATH_SEPARATOR, wxString());
    from.SetPath(group.empty() ? wxString(wxCONFIG_PATH_SEPARATOR) : group);
    wxString name;
    long index = 0;
    for (bool more = from.GetFirstEntry(name, index); more; more = from.GetNextEntry(name, index))
        wxFileConfig::DoWriteString(group + wxCONFIG_PATH_SEPARATOR + name, from.Read(name, wxString()));
    std::vector<wxString> groups;
    for (bool more = from.GetFirstGroup(name, index); more; more = from.GetNextGroup(name, index))
        groups.push_back(name);
    for (const wxString& inner : groups)
        TakeGroup(from, group + wxCONFIG_PATH_SEPARATOR + inner);
}

bool VSettingsFile::Flush(bool /*currentOnly*/)
{
    if (!read)
    {
        if (changes.empty())
            return true;
        TellNotRead(path);
        return false;
    }
    if (changes.empty())
    {
        // Nothing to write: the file is only read again. A file replaced meanwhile is read whole or not at all.
        VRead now(path);
        if (now.text)
        {
            wxFileConfig current(now.stream, wxConvUTF8);
            Take(current);
        }
        return true;
    }
    const std::filesystem::path file = platform::ToPath(path);
    const VFileUpdateLock held(file);
    VRead now(path);
    if (!now.text)
    {
        TellNotRead(path);
        return false;
    }
    wxFileConfig merged(now.stream, wxConvUTF8);
    for (const VChange& change : changes)
        Apply(change, merged);
    const std::optional<std::string> text = TextOf(merged, *now.bytes);
    if (!text)
    {
        VLogStream(LogLevelError) << L"Не удалось записать файл настроек " << path
                                  << L": новые значения не передаются в его кодировке; файл не изменён.";
        return false;
    }
    std::wstring reason;
    if (*text != *now.bytes && !ReplaceFileContents(file, *text, &reason))
    {
        VLogStream(LogLevelError) << L"Не удалось записать файл настроек " << path << L": " << reason;
        return false;
    }
    changes.clear();
    Take(merged);
    return true;
}
