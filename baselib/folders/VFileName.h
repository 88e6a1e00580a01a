#pragma once

// File and folder names of the suite: a folder as a list of components plus a name, with the rules that
// keep names usable on every file system the suite meets, and the file-system operations on a name.

#include <cstdint>
#include <string>
#include <vector>

// Times in seconds since 1970-01-01 UTC, size in bytes.
struct FileTimes
{
    std::int64_t creationTime = -1;
    std::int64_t lastWriteTime = -1;
    std::int64_t size = -1;
};

// A name part never holds ":", "*", "?", the double quote, "<", ">", "|", "/" or "\": each becomes "_".
// Folder components are cleaned the same way, except a first component that is a drive ("C:").
// Paths are read with "/" and "\" alike and written with "/".
class VFileName
{
public:
    // The user profile folder, with an empty name.
    VFileName();
    VFileName(const VFileName& other) = default;
    VFileName& operator=(const VFileName& other) = default;
    // The folder's components, followed by its name when that is not empty; then the name.
    VFileName(const VFileName& folder, const std::wstring& name);
    VFileName(const std::wstring& folderPath, const std::wstring& name);
    // The name is the base name followed by the extension (".c4f"): a dot inside the base name stays.
    VFileName(const std::wstring& folderPath, const std::wstring& baseName, const std::wstring& extension);
    explicit VFileName(const std::wstring& fullName);
    explicit VFileName(const wchar_t* fullName);

    static const std::wstring& GetSeparator();
    static std::wstring SanitizeName(const std::wstring& name);

    // Splits at the last separator: what follows is the name, what precedes goes to SetFolder.
    void SetFullName(const std::wstring& path);
    // Splits at every separator; an empty component between two separators is kept, a trailing one dropped.
    void SetFolder(const std::wstring& path);
    void SetFolderText(const wchar_t* path);
    void SetName(const std::wstring& name);
    // Replaces the text from the last "." of the name (ext includes its dot), or appends ext.
    void SetExtension(const std::wstring& ext);
    void SetUserProfileFolder();

    const std::wstring& GetName() const { return name; }
    const std::vector<std::wstring>& GetFolders() const { return folders; }
    std::wstring GetFullName() const;
    // Each component followed by the separator; empty without components.
    std::wstring GetPath() const;
    std::wstring GetFullNameWithoutExtension() const;
    // The file name without folder and extension.
    std::wstring GetBaseName() const;
    bool IsEmpty() const { return name.empty(); }

    // The name ends in ext (its dot included), compared without regard to case.
    bool HasExtension(const std::wstring& ext) const;
    bool IsC4F() const;
    bool IsS4F() const;
    bool IsInm() const;

    bool operator==(const VFileName& other) const;
    bool operator<(const VFileName& other) const;

    bool Exists() const;
    // Creates the folder named by the full name with every missing parent; true when it exists afterwards.
    bool CreateFolder() const;
    // Bytes of a regular file; -1 when the name does not exist or is no regular file. Throws
    // std::filesystem::filesystem_error "file_size" when the size cannot be read.
    std::int64_t GetFileSize() const;
    // False, with all three values -1, when the name does not exist or cannot be examined; the size is -1
    // for anything but a regular file and the creation time 0 where the file system does not keep it.
    bool GetFileTimes(FileTimes* times) const;
    // True when removed, false when there was nothing; throws std::filesystem::filesystem_error "remove".
    bool Remove() const;
    // Moves the file into the user's trash, so that it can be restored; a plain removal where there is no
    // trash to take it. True on success.
    bool MoveToRecycleBin() const;

private:
    void SanitizeFolders();
    // The full name in the local code page, as the file system takes it.
    std::string NativePath() const;

    std::vector<std::wstring> folders;
    std::wstring name;
};

// The user profile folder as a full path (its last component as the name); empty when it is not known.
VFileName GetUserProfileFolder();
// The running program file.
VFileName GetProgramFileName();
// Two characters: an ASCII letter and ":".
bool IsDriveSpec(const std::wstring& text);
// Creates the folder with its missing parents; true when it exists afterwards.
bool CreateFolders(const std::wstring& path);
// The same, and made tells whether this call made the folder itself: of programs that make one folder at once, one
// made it, and only that one may take it away with all it holds.
bool CreateFolders(const std::wstring& path, bool& made);

// Digits 0-9a-z, most significant first; empty for 0 and negative numbers.
std::wstring FormatBase36(std::int64_t number);
std::wstring ToBase36String(std::int64_t number);
// The same for the whole unsigned range (hardware addresses of up to eight bytes).
std::wstring FormatBase36Unsigned(std::uint64_t number);

// "prefix[YYYYMMDD.hhmmss.pid].extension" from the current local time and the process id.
std::wstring MakeStampedFileName(const std::wstring& prefix, const std::wstring& extension);
// "prefix_first_second_<base-36 number>.extension" ("_" after the prefix only when there is one).
std::wstring FormatPartFileName(const std::wstring& prefix, const std::wstring& first, const std::wstring& second,
                                std::int64_t number, const std::wstring& extension);
// "YYYY.MM.DD hh.mm.ss first-second" of the current local time, cleaned as a name.
std::wstring FormatWorkName(const std::wstring& first, const std::wstring& second);

// Regular files (or links to them) directly in the folder whose names match the mask as a whole ("*" any text), in
// the order of the walk; empty when the path is not a folder or is a link. A folder that cannot be read whole is told
// in the log with its name, and the files read before stay listed.
std::vector<VFileName> ListFolderFiles(const std::wstring& folder, const std::wstring& mask);
// The same, only files last written strictly later than the given number of days ago; a folder that cannot be read
// whole throws std::filesystem::filesystem_error.
std::vector<VFileName> ListFolderFilesFiltered(const std::wstring& folder, const std::wstring& mask, int days);
// Removes the files "prefix*.log" of the folder last written more than 30 days ago; their full names.
std::vector<std::wstring> RemoveOldLogs(const VFileName& folder, const std::wstring& prefix);
