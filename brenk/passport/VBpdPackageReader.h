#pragma once

// One entity of a GORS passport-database package, read row by row as it streams from its numbered files
// NAME.00.xml, NAME.01.xml and so on (NAME the entity): each file's root "objects" carries version_bpd, the road
// code dor, its own number package_num (counted from 1) and package_count; its children are the rows, elements
// named after the entity with the fields as attributes of lower-case names.

#include "brenk/passport/VXmlRowStream.h"

#include <cstdint>
#include <optional>
#include <string>

// How an attribute name is looked up: as given, or turned to lower case first (the package documentation writes
// the names in capitals, the files in lower case).
enum class VNameCase
{
    Exact,
    LowerCase,
};

class VBpdPackageReader
{
public:
    // Opens NAME.00.xml in the folder and positions on its first row; the reader is invalid when that file cannot
    // be opened, is not well-formed before its first row or has no correct header and row (ReadHeader). It logs
    // nothing about the first file.
    VBpdPackageReader(const std::wstring& folder, const std::wstring& entity);

    bool IsValid() const { return valid; }
    // Steps to the next row: the next row element of the file (comments are none), else, unless the file's
    // package_num has reached its package_count, the first row of the next file, named after the current file's
    // package_num. The package ends (false) after its last file, at a further file that is missing or breaks off
    // ("Не удалось загрузить файл PATH" in the log), at one without a correct header or rows, and at one whose
    // package_num is not the one after the file before it (logged), so that a stuck number never loops.
    bool Next();
    // Reads the package again from its first file; the result is the new valid flag.
    bool Rewind();
    // Whether the package ended at a fault (above) instead of after the last row of its last file.
    bool Failed() const { return failed; }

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

private:
    // The path of the file with the two-digit suffix.
    std::wstring FilePath(std::int32_t suffix) const;
    // Opens the file; false when it cannot be opened or is not well-formed before its root.
    bool OpenFile(std::int32_t suffix);
    // The root "objects" (any case) with whole numbers in package_num and package_count, and a first row named
    // after the entity (any case), whose attributes are read.
    bool ReadHeader();
    // The package ends at a fault of the file: logged with the reason, the row dropped.
    bool EndAtFault(const std::wstring& message);

    std::wstring folder;
    std::wstring entity;
    VXmlRowStream stream;
    std::wstring currentPath;
    VXmlRow row;
    std::wstring version;
    std::wstring roadCode;
    std::int32_t packageNumber = 0;
    std::int32_t packageCount = 0;
    bool hasRow = false;
    bool valid = false;
    bool failed = false;
};
