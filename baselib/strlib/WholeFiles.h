#pragma once

// Files read whole, and files written whole or not at all (ReplaceFile), with the reason of a failure for the caller
// to show.

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The file's bytes, read to its end; nothing when it cannot be opened or the system refuses a read of it (a folder
// named like the file, a damaged disk or share): a file not read to its end is never taken as its first part.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// The file's bytes as ReadWholeFile reads them; an empty text when no file is at the name (before the read, or after
// a read that failed as the file went), so that a missing file is told from one the system refuses to read: nothing
// then.
std::optional<std::string> ReadWholeFileIfAny(const std::filesystem::path& path);

// A file read line by line, for files too large to hold whole: the lines count only once ReadToEnd tells that the
// file was read to its end, for a read the system refuses part way (a damaged disk or share) ends the lines as the
// file's end does.
class VFileLines
{
public:
    explicit VFileLines(const std::filesystem::path& path);
    bool IsOpen() const { return in.is_open(); }
    // The next line without its "\n" (a "\r" before it stays); false at the file's end or a refused read.
    bool Next(std::string& line);
    // After Next answered false: whether the file was read to its end rather than stopped by a refused read.
    bool ReadToEnd() const { return in.eof() && !in.bad(); }

private:
    std::ifstream in;
};

// The file's lines (as VFileLines gives them) read to its end; nothing when it cannot be opened or read to its end.
std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& path);

// Replaces the file with the bytes: the old file stays whole until the new one is, and the new one keeps its mode
// and owners. False when any step fails (the new file is removed), with the text naming the file and why in reason
// and errno of the failed write of the bytes in error (0 when another step failed), when given.
bool ReplaceFileContents(const std::filesystem::path& target, const std::string& bytes, std::wstring* reason = nullptr,
                         int* error = nullptr);

// The bytes as a new file at the target, written whole beside it and put there only while no file (nor link) has
// its name, never over one: 0 when it is in place; EEXIST when the name is taken, the file there untouched; else
// errno of the failed step, with the text naming the file and why in reason.
int CreateFileContents(const std::filesystem::path& target, const std::string& bytes, std::wstring& reason);

// The writer writes the whole file at the temporary path it is given and answers whether it succeeded; the file then
// takes the target's place. VSimpleException "Не удалось сохранить файл" with the target and the reason when the
// replacement is refused (a read-only file, a leftover that stays) or the writer fails; the file at the target stays
// as it was. An exception of the writer passes on.
void ReplaceWholeFile(const std::wstring& target,
                      const std::function<bool(const std::filesystem::path& temporary)>& writer);

// The bytes as the whole content of the file, or VSimpleException as ReplaceWholeFile.
void WriteWholeFile(const std::wstring& target, const std::string& bytes);
