#pragma once

// The cache file of a list of ride-file descriptions: a tag-tree file in the data folder holding the version, the
// record count and one record per description in list order, so that the folder's files need not be opened again.
// Each write also leaves the tree's HTML table in "cacheReport.html" beside it, for people to read.

#include <cstdint>
#include <string>

class VListFiles;
class VListStations;

// The only version read.
inline constexpr std::int64_t ListCacheVersion = 20;
inline constexpr const wchar_t* ListCacheReportName = L"cacheReport.html";

// The items become the cached descriptions, each given the folder. False, the items unchanged, when the cache file
// is missing, unreadable or of another version; a cache file that is there and not taken leaves a log line.
bool ReadListCache(VListFiles& list, const std::wstring& folder, const std::wstring& cacheName);
bool ReadListCache(VListStations& list, const std::wstring& folder, const std::wstring& cacheName);

// Replaces the cache file and the report; false when the cache file could not be written.
bool WriteListCache(const VListFiles& list, const std::wstring& folder, const std::wstring& cacheName);
bool WriteListCache(const VListStations& list, const std::wstring& folder, const std::wstring& cacheName);
