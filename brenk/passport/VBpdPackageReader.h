#pragma once

// One entity of a GORS passport-database package, read row by row as it streams from its numbered files
// NAME.00.xml, NAME.01.xml and so on (NAME the entity): each file's root "objects" carries version_bpd, the road
// code dor, its own number package_num (counted from 1) and package_count; its children are the rows, elements
// named after the entity with the fields as attributes of lower-case names.

#include "brenk/passport/VPackageKeys.h"
#include "brenk/passport/VXmlRowStream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

// How an attribute name is looked up: as given, or turned to lower case first (the package documentation writes
// the names in capitals, the files in lower case).
enum class VNameCase
{
    Exact,
    LowerCase,
};

// A further file of a package whose rows are not taken.
enum class VPackageFileFault
{
    // Absent from the folder.
    Missing,
    // Not well-formed to its end, cut off, or without a correct header and rows.
    Broken,
    // Its package_num is not its place in the package (a file left over from another package).
    Stale,
};

struct VPackageFileProblem
{
    // The file's name in the folder ("CAT.01.xml").
    std::wstring file;
    VPackageFileFault fault;
    // What the program log says of it.
    std::wstring reason;
    // The package_num that the file's place asks for, and the one that a stale file carries.
    std::int32_t expected = 0;
    std::int32_t number = 0;
};

class VBpdPackageReader
{
public:
    // Which rows a caller counts, looked at on the reader standing on the row.
    using VRowTest = bool (*)(const VBpdPackageReader& row);

    // Reads every file of the package once to its end (so that a file is trusted only whole), counting the rows
    // of the files taken on the way (those that counts takes, all without it), then stands on the
    // first row. The files are NAME.00.xml up to the suffix package_count - 1 of the first file; the one with the
    // suffix NN must carry package_num NN + 1. The reader is invalid when the first file cannot be opened, has no
    // correct header and row (ReadHeader) or breaks off before its end; it logs nothing about the first file.
    // A further file that is missing, breaks off or carries another number is left out: its rows are never given
    // (Problems). The reader logs none of it: the caller tells the problems where its work reaches the package, on
    // its own thread, however early the package was read on another. The walk ends at a missing file that the next one
    // does not follow either. With key names, the check notes the values of those attributes (lower case; empty where a
    // row lacks one) of the rows that it counts, each set of values once, in the order of its first row (Keys). A stop
    // asked for meanwhile (the run's end) ends the check at its next row with a std::runtime_error: nothing half read
    // is given. The files are checked on up to CheckThreads threads at once (the caller's one of them), each taking the
    // next file in turn; what the check gives is what one walk over the files in their order finds. With a test of the
    // rows kept apart (apart), the key of a counted row that it refuses is noted with one more value, empty, so that
    // the runs of the key's other rows (KeyRows) leave that row out.
    VBpdPackageReader(const std::wstring& folder, const std::wstring& entity, VRowTest counts = nullptr,
                      std::vector<std::wstring> keyNames = {}, const std::stop_token& stop = std::stop_token(),
                      VRowTest apart = nullptr);

    bool IsValid() const { return valid; }
    // Steps to the next row: the next row element of the file, else the first row of the next whole file.
    bool Next();
    // Reads the package again from its first file; the result is the new valid flag.
    bool Rewind();
    // The further files left out, in their order; none when the package is whole.
    const std::vector<VPackageFileProblem>& Problems() const { return problems; }
    // Whether a file of the package is left out or broke off while it was read.
    bool Failed() const { return !problems.empty() || failed; }
    // Whether a file that the check took broke off, or no longer opened whole, at the walk since the last Rewind.
    bool BrokeOff() const { return failed; }
    // The rows that the walks of Next from the first row give, as the construction found them, and those of
    // them that its test counts.
    std::int32_t GetRowCount() const { return rowCount; }
    std::int32_t GetCountedRows() const { return countedRows; }
    // The sets of the key attributes' values of the counted rows of the files taken, in the order of their first
    // rows; none without key names.
    const std::vector<std::vector<std::wstring>>& Keys() const { return keys; }
    // The runs of each key's rows (as Keys) among the counted rows of the walk, from 0, in their order.
    const std::vector<std::vector<VPackageKeys::VRowRun>>& KeyRows() const { return keyRows; }

    // An attribute of the current row; none when the row lacks it or there is no current row.
    std::optional<std::wstring> GetAttribute(const std::wstring& name, VNameCase nameCase = VNameCase::LowerCase) const;
    bool HasAttribute(const std::wstring& name, VNameCase nameCase = VNameCase::LowerCase) const;
    // The attribute with its first comma turned into a point.
    std::optional<std::wstring> GetNumberText(const std::wstring& name,
                                              VNameCase nameCase = VNameCase::LowerCase) const;

    // The header of the file read last.
    const std::wstring& GetVersion() const { return version; }
    const std::wstring& GetRoadCode() const { return roadCode; }
    std::int32_t GetPackageNumber() const { return packageNumber; }
    std::int32_t GetPackageCount() const { return packageCount; }
    // The number of files of the package, as its first file says.
    std::int32_t GetFileCount() const { return fileCount; }

    // How many threads at most check a package's files at once.
    static constexpr std::size_t CheckThreads = 8;

private:
    struct VFileCheck;
    struct VFileClaims;

    // A reader of the package that the checked reader checks, standing on no file: it checks some of the package's
    // files for that reader's check, on a thread of its own.
    VBpdPackageReader(const VBpdPackageReader& checked, VRowTest counts);

    // The path and the name of the file with the two-digit suffix.
    std::wstring FileName(std::int32_t suffix) const;
    std::wstring FilePath(std::int32_t suffix) const;
    // Opens the file; false when it cannot be opened or is not well-formed before its root.
    bool OpenFile(std::int32_t suffix);
    // The root "objects" (any case) with whole numbers in package_num and package_count, and a first row named
    // after the entity (any case), whose attributes are read.
    bool ReadHeader();
    // The two halves of the header: the root with its numbers, then the first row.
    bool ReadNumbers();
    bool ReadFirstRow();
    // Onto the file's next row, its fields read where the walk reads them; false at the file's end or break.
    bool NextInFile();
    std::wstring LoadFailure(const std::wstring& path) const;
    // Opens the next file after the current one that the check took and stands on its first row; false after the
    // last file, or when that file is no longer whole (failed).
    bool OpenNextFile();
    // A file left out: logged and noted, with the package_num of the header read last before its end.
    void NoteProblem(std::int32_t suffix, VPackageFileFault fault, const std::wstring& reason, std::int32_t number);
    // The check of the construction: every file to its end, its rows counted, on the threads of the check.
    void Check(VRowTest counts, const std::stop_token& stop);
    // The files that the check's threads found, each checked once, by their suffixes: those up to the walk's end
    // at least.
    std::vector<VFileCheck> CheckFiles(VRowTest counts, VPackageKeys& found, const std::stop_token& stop);
    // On one of the check's threads: checks the files it takes in turn until none is left before the walk's end.
    void CheckClaimed(VFileClaims& claims, VRowTest counts, VPackageKeys& found, std::vector<VFileCheck>& done,
                      const std::stop_token& stop);
    // Opens the further file and checks it to its end.
    VFileCheck CheckFile(std::int32_t file, VRowTest counts, VPackageKeys& found, const std::stop_token& stop);
    // The rows of the file that the reader stands on, from its current row to its end; a file that breaks off is
    // Broken, its keys given up.
    void CheckRows(VFileCheck& check, VRowTest counts, VPackageKeys& found, const std::stop_token& stop);

    std::wstring folder;
    std::wstring entity;
    VXmlRowStream stream;
    VXmlRow row;
    std::wstring version;
    std::wstring roadCode;
    std::int32_t packageNumber = 0;
    std::int32_t packageCount = 0;
    // The first file's package_count: the number of files.
    std::int32_t fileCount = 0;
    // The files up to the one where the check's walk ended (a missing file that the next one does not follow
    // either): the walk of Next looks for none after it.
    std::int32_t walkEnd = 0;
    std::int32_t suffix = 0;
    std::vector<VPackageFileProblem> problems;
    std::set<std::int32_t> leftOut;
    std::int32_t rowCount = 0;
    std::int32_t countedRows = 0;
    std::vector<std::wstring> keyNames;
    // The counted rows whose keys are noted apart.
    VRowTest apart = nullptr;
    std::vector<std::vector<std::wstring>> keys;
    std::vector<std::vector<VPackageKeys::VRowRun>> keyRows;
    // The rows' fields are read as the walk steps onto them: not while a check counts every row.
    bool readsFields = true;
    bool hasRow = false;
    bool valid = false;
    // A file read whole before broke off at a later walk.
    bool failed = false;
};

// Every package of the folder (each NAME.00.xml, any letter case, with the files that it counts) read to its end:
// the files that are not whole, a first file that the reader refuses among them (Broken, by its name in the
// folder). None when every package is whole.
std::vector<VPackageFileProblem> CheckPackageFolder(const std::wstring& folder);
