#pragma once

// The cache file of a list of ride-file descriptions: a tag-tree file in the data folder holding the version, the
// record count and one record per description in list order, so that the folder's files need not be opened again.
// Each write also leaves the tree's HTML table in "cacheReport.html" beside it, for people to read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "baselib/tagtree/VTagTree.h"

class VFileDescription;
class VListFiles;
class VListStations;
class VStationDescription;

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

// The cache of a list of a known length, its records added one after the other in list order: a scan adds each
// description as soon as it is read, while the next ones are still being read. The file's bytes follow the order in
// which the tree took its keys, so the tree takes them as WriteListCache has it take them.
class VListCacheWriter
{
public:
    explicit VListCacheWriter(std::size_t count);

    // The description as the next record.
    void Add(const VFileDescription& description);
    void Add(const VStationDescription& description);
    // The records added so far.
    std::size_t GetRecordCount() const { return records; }

    // Replaces the cache file and the report as WriteListCache does.
    bool Write(const std::wstring& folder, const std::wstring& cacheName) const;

private:
    VTagTree tree;
    std::size_t records = 0;
};
