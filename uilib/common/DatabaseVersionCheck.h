#pragma once

// The structure version of a database against the one this release works with: the largest VERSION of
// SRV_VERSION must be 1395; 1000 to 1394 can be upgraded, anything lower is refused.

#include <string>

class VIBDatabase;
class wxConfigBase;

inline constexpr int RequiredDatabaseVersion = 1395;
inline constexpr int LowestUpgradableDatabaseVersion = 1000;

// What to do with a database that is older than required but can be upgraded.
enum class VUpgradableDatabase
{
    ReportToCaller, // true, nothing shown: the caller offers the update
    ShowBox,        // the box "Требуется обновление базы данных", false
};

// True only for an upgradable database with ReportToCaller. A missing connection, a database too old or too
// new and (with ShowBox) an upgradable one are told to the user in a plain box; the current version is
// silent. Errors of the version query reach the caller.
bool CheckDatabaseVersion(VIBDatabase& database, VUpgradableDatabase upgradable);

// The maker's support site, where the instructions for moving a database to Firebird 3 are published: the
// setting "SupportSite" of a program's settings file, this address when it is absent or empty.
inline constexpr const wchar_t* SupportSite = L"https://www.velta.ru";
inline constexpr const wchar_t* SupportSiteKey = L"SupportSite";
std::wstring ReadSupportSite(const wxConfigBase& settings);
// The notice shown when a program connects to a Firebird 2.1 server, ending with the support site.
std::wstring Firebird21Notice(const std::wstring& site = SupportSite);
