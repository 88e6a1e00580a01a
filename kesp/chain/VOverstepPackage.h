#pragma once

// One overstep with a speed restriction prepared for the railway's incident service: a small XML document, its file
// name, its export status and the two local copies that are written right after it is made. The record is copied by
// value into the export list; copies share the overstep.
//
// Every value that comes from outside (place texts, option values, the overstep's texts) is escaped in the XML
// text, so a quote or an ampersand in a way number or a chief's name cannot break the document.

#include <cstdint>
#include <string>

#include "baselib/time/VDateTime.h"
#include "calclib/overstep/VBasicOverstep.h"

struct VOverstepPackage
{
    enum ExportStatus : std::int32_t
    {
        NotExported = 0,
        Exporting = 1,
        Failed = 2,
        ExportedWeb = 3,
        ExportedFtp = 4,
        UploadDisabled = 5,
    };

    std::int32_t status = NotExported;
    // Local time of making.
    VDateTime created;
    // The ride's date and time as the ride description held it when the package was made.
    VDateTime rideTime;
    // Texts of the current section.
    std::wstring directionCode;
    std::wstring pathText;
    std::wstring siteId;
    // The ЕКАСУИ way code; may be empty.
    std::wstring pathId;
    VBasicOverstepPtr overstep;
    // Degrees; both flags true when the ride holds a position for the overstep's metre.
    double latitude = 0;
    double longitude = 0;
    bool latitudeValid = false;
    bool longitudeValid = false;
    std::uint64_t packageNum = 0;
    // 0 "Рабочий", 1 "Контрольный", 2 "Сверочный", 3 "Дополнительный", 4 "Отладочный".
    std::uint32_t rideKind = 0;
    // 0 for the network source.
    std::uint32_t sourceKind = 0;

    // The package text, lines ending with a line feed; the detection options VPS_VENDOR, VPS_EKASUI and CHIEF and
    // the local date of writing go into its header.
    std::wstring WriteOverstepXmlPackage() const;
    // "<direction>-<way> <km>KM <m>M <type> <degree> <value> <length> <yyyy-mm-dd hh.mm.ss>.xml", not cleaned for a
    // file system.
    std::wstring MakeOverstepPackageName() const;
    // The display text of the status; empty for a value outside the table.
    std::wstring GetStatusText() const;
    // "<direction>-<way>".
    std::wstring GetSectionText() const;
};

// An overstep found during the ride that becomes a package: it restricts a speed and is no express overstep.
bool NeedsOverstepPackage(const VBasicOverstep& overstep);

// The folders of the two local copies under a base folder.
inline constexpr const wchar_t* PackageFolder = L"Ограничения (XML)";
inline constexpr const wchar_t* PackageFtpFolder = L"Для FTP";
inline constexpr const wchar_t* PackageWebFolder = L"Для WEB-службы";

// Stores the two local copies of a package, as the main window does right after making it: under the export option
// REALTIME_LOCAL_DIRECTORY, or the section folder when that names no folder, in "Ограничения (XML)/Для FTP" as
// UTF-8 and in "Ограничения (XML)/Для WEB-службы" as UTF-8 with a byte order mark, both with CR LF line ends, under
// the package name cleaned for the file system. A name already taken in a folder (another package of the same kind,
// place and second) gets " (2)", " (3)"... before ".xml", so no package replaces another. A package without a ЕКАСУИ
// way code is stored all the same with a warning in the program log; a copy that cannot be written is an error line
// "Не удалось сохранить файл: <path>" (both copies).
void StoreOverstepPackage(const VOverstepPackage& package, const std::wstring& sectionFolder);
