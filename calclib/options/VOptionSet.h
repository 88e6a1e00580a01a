#pragma once

// A set of options (VOptionVar) in table order, indexed by key hash, with its option file.
//
// The option file is UTF-8 text of two lines per option, CR LF line ends, no byte-order mark:
//   "// " section " : " title [" [" choice ";" choice ... "]"]
//   key "=" value
// The same text with LF line ends is what a ride file keeps as its decoding-mode options.

#include "calclib/options/VOptionVar.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

class VBaseDataFile;

enum class VLineEnd
{
    CrLf, // option files
    Lf,   // option text held in memory and in ride files
};

class VOptionSet
{
public:
    // Empty: no file name, no variables, no sections, an empty load status.
    VOptionSet() = default;
    VOptionSet(const VOptionSet&) = default;
    VOptionSet(VOptionSet&&) = default;
    VOptionSet& operator=(const VOptionSet&) = default;
    VOptionSet& operator=(VOptionSet&&) = default;
    // A plain set writes nothing when it goes; the four option classes write their files.
    ~VOptionSet() = default;

    void AddSection(const std::wstring& section) { sections.push_back(section); }
    const std::vector<std::wstring>& GetSections() const { return sections; }

    // Appends a copy; a key added twice stays twice in the list and lookups find the later one.
    void AddVar(const VOptionVar& var);
    // Raise "Переменная %1% отсутствует в списке." / "Переменная отсутствует в списке." when absent.
    const VOptionVar& GetVar(const std::wstring& key) const;
    VOptionVar& GetVar(const std::wstring& key);
    const VOptionVar& GetVarByHash(std::uint64_t keyHash) const;
    VOptionVar& GetVarByHash(std::uint64_t keyHash);
    bool HasVar(const std::wstring& key) const { return index.contains(OptionHash(key)); }
    size_t GetVarCount() const { return vars.size(); }
    // Raise std::out_of_range for a position not below the count.
    const VOptionVar& GetVarAt(size_t position) const { return vars.at(position); }
    VOptionVar& GetVarAt(size_t position) { return vars.at(position); }

    const std::wstring& GetFileName() const { return fileName; }

    // Reads the values an option file names; the others keep theirs. A missing file is a debug log line only, one that
    // cannot be read an error line ("Не удалось прочитать файл конфигурации %1%"). A read
    // of the set's own file is what the set last read of it: its values are no changes of the set's own.
    void Load(const std::wstring& file);
    // Makes the file the set's own, then reads it.
    void LoadFile(const std::wstring& file);
    // Writes every variable to the file. The old file is replaced only by a complete new one: a failure raises
    // "Не удалось записать файл конфигурации %1%" ("Недостаточно места на диске для файла конфигурации %1%" when the
    // disk or the quota is full) and leaves the old file as it was.
    void Save(const std::wstring& file) const;
    // Writes the set to its own file when it has one: the file as it is now, read under the file's lock, with the
    // values this set changed since it last read or wrote the file, so that another program's changes of the other
    // options stay; nothing is written when that is what the file holds. A file that cannot be read is never written
    // over: "Не удалось прочитать файл конфигурации %1%: …" is raised.
    void Save() const;

    // Reads the option text stored as a block of the ride file; false with the reason in the load status.
    bool LoadFromBlock(VBaseDataFile& file, std::uint32_t dataType);
    const std::wstring& GetLoadStatus() const { return loadStatus; }
    void ResetLoadStatus();

    void ResetToDefaults();
    // Replaces every "%KEY%" (letter case ignored) by the key's value, the variables taken in list order.
    std::wstring ExpandVariables(const std::wstring& text) const;
    // The folder for saved documents by SAVE_MODE and SAVE_FOLDER.
    std::wstring GetSaveFolder() const;
    // The folder a folder option names; a missing folder is created together with its missing parents. The users of
    // the option ask for it where they read or write there, so the folder appears on its first use; one that cannot
    // be created is passed over, and the reading or writing there fails with its own message.
    std::wstring UseFolder(const std::wstring& key) const;

    // The option text of every variable in list order, then the lines of the options the last read text held that
    // the set does not know.
    std::string GetText(VLineEnd lineEnd) const;
    // Reads option text; source names the text in the log lines about lines it leaves out. A folder or file option
    // that names a path on a drive letter ("D:\...") gets its default, with a log line.
    void ReadText(std::istream& input, const std::wstring& source);

protected:
    // For the destructors of the option classes: Save() that reports a failure in the log instead of throwing.
    void SaveOnDestruction() const noexcept;

private:
    std::wstring fileName;
    std::vector<VOptionVar> vars;
    std::unordered_map<std::uint64_t, size_t> index;
    std::vector<std::wstring> sections;
    std::wstring loadStatus;
    // The lines of the options of the last text read that the set does not know (another release's, with the comment
    // line before each), written after the set's own so that a save keeps them.
    std::vector<std::string> otherLines;
    // The values of the own file as the set last read or wrote them, by key hash.
    mutable std::unordered_map<std::uint64_t, std::wstring> fileValues;

    void KeepFileValues() const;
};

// The path of an option file (".calcoptions" ...) in the user's settings folder.
std::wstring GetOptionFilePath(const std::wstring& fileName);

// Start-up of a program: the set of class T is built from the file, copied into T's singleton (file name
// included) and the singleton marked initialised. The file-built set then goes and rewrites the file in the
// form of the current table when the file differs from it.
template <class T> void InstallOptionSingleton(const std::wstring& file)
{
    const T fromFile(file);
    T::Instance() = fromFile;
    T::SetInitialized();
}

// The two lines of one variable, LF line ends.
std::ostream& operator<<(std::ostream& output, const VOptionVar& var);
// The whole set, LF line ends.
std::ostream& operator<<(std::ostream& output, const VOptionSet& set);
std::istream& operator>>(std::istream& input, VOptionSet& set);
