#pragma once

// A settings file of the toolkit's form (groups of "key=value" lines) that several programs change at once: the
// database registrations every program reads and writes, a program's own settings when two of its windows or two
// copies of it run. The file is read whole when the object is made. A flush reads it again under its lock, makes on
// what it holds now the changes this object made since its last flush (writes, deletions and renames, in their
// order) and puts the result in its place through the one way to replace a file, so that another program's changes
// of the other keys stay; a file that already holds that is left alone. A file that is not UTF-8 is written back in
// the encoding it was read in, so that the lines the flush does not change stay byte for byte.
//
// A file that exists but cannot be read (a read error, a folder at its name, a NUL byte in it) is logged ("Не удалось
// прочитать файл …"), read as empty and never written over: its flushes write nothing and answer false.

#include <string>
#include <vector>

#include <wx/fileconf.h>

class VSettingsFile : public wxFileConfig
{
public:
    explicit VSettingsFile(const std::wstring& path);
    // Flushes what is left, as the toolkit's file does.
    ~VSettingsFile() override;
    VSettingsFile(const VSettingsFile&) = delete;
    VSettingsFile& operator=(const VSettingsFile&) = delete;

    // False, with a line in the program log, when the file cannot be read again or replaced; the changes then stay
    // for the next flush. Afterwards the object reads what the file holds, the keys other programs wrote since it was
    // made too; a flush without changes only reads the file again, so that a key numbered after the last one
    // (another registered database) is numbered after the file's last one rather than the object's.
    bool Flush(bool currentOnly = false) override;

    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;
    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override;
    bool DeleteGroup(const wxString& key) override;
    bool DeleteAll() override;

protected:
    // Every typed write of the toolkit (numbers, yes/no, binary) ends here.
    bool DoWriteString(const wxString& key, const wxString& value) override;

private:
    // The file's bytes as read when the object is made, and the stream the toolkit reads them from.
    struct VRead;
    VSettingsFile(const std::wstring& path, VRead&& bytes);

    enum class VKind
    {
        Write,
        DeleteEntry,
        DeleteEntryAndEmptyGroup,
        DeleteGroup,
        DeleteAll,
        RenameEntry,
        RenameGroup,
    };
    // One change as the file's own object made it: the key or group by its full path (a rename's group and old
    // name), the value written or the new name.
    struct VChange
    {
        VKind kind;
        wxString path;
        wxString text;
    };

    wxString FullPath(const wxString& key) const;
    static void Apply(const VChange& change, wxFileConfig& to);
    // Makes what the object reads the settings given, the file as read again, without counting that as changes.
    void Take(wxFileConfig& from);
    void TakeGroup(wxFileConfig& from, const wxString& group);

    std::wstring path;
    bool read = true;
    std::vector<VChange> changes;
};
