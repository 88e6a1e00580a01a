#include "uilib/lists/ListCache.h"

#include <future>

#include <boost/make_shared.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/VTagTree.h"
#include "uilib/lists/DescriptionCache.h"
#include "uilib/lists/VCacheRecords.h"
#include "uilib/lists/VListFiles.h"
#include "uilib/lists/VListStations.h"

namespace
{
const wchar_t* const VersionKey = L"cacheVersion";

template <typename List> bool ReadCacheOf(List& list, const std::wstring& folder, const std::wstring& cacheName)
{
    using Description = typename List::Item::element_type;
    const VFileName file(folder, cacheName);
    if (!file.Exists())
        return false;
    VCacheRecords cache;
    if (!cache.ReadFile(file.GetFullName()))
    {
        VLogStream(LogLevelWarn) << L"Не прочитан кэш-файл " << file.GetFullName();
        return false;
    }
    const std::int64_t version = cache.GetInt(VersionKey, 0);
    if (version != ListCacheVersion)
    {
        VLogStream(LogLevelWarn) << L"Пропущен кэш-файл версии " << version << L": " << file.GetFullName();
        return false;
    }
    // Every record holds several entries: a count beyond the entries is a damaged file, not a long list.
    const std::int64_t count = cache.GetRecordCount();
    if (count < 0 || static_cast<std::uint64_t>(count) > cache.GetSize())
    {
        VLogStream(LogLevelWarn) << L"Не прочитан кэш-файл " << file.GetFullName();
        return false;
    }
    auto& items = list.GetItems();
    items.clear();
    for (std::int64_t i = 0; i < count; ++i)
    {
        auto description = boost::make_shared<Description>();
        description->ReadCache(VCacheRecordReader(cache, static_cast<std::size_t>(i)));
        description->SetFolder(folder);
        items.push_back(description);
    }
    return true;
}

template <typename List>
bool WriteCacheOf(const List& list, const std::wstring& folder, const std::wstring& cacheName)
{
    VListCacheWriter cache(list.GetCount());
    for (const auto& item : list.GetItems())
        cache.Add(*item);
    return cache.Write(folder, cacheName);
}
} // namespace

bool ReadListCache(VListFiles& list, const std::wstring& folder, const std::wstring& cacheName)
{
    return ReadCacheOf(list, folder, cacheName);
}

bool ReadListCache(VListStations& list, const std::wstring& folder, const std::wstring& cacheName)
{
    return ReadCacheOf(list, folder, cacheName);
}

bool WriteListCache(const VListFiles& list, const std::wstring& folder, const std::wstring& cacheName)
{
    return WriteCacheOf(list, folder, cacheName);
}

bool WriteListCache(const VListStations& list, const std::wstring& folder, const std::wstring& cacheName)
{
    return WriteCacheOf(list, folder, cacheName);
}

VListCacheWriter::VListCacheWriter(std::size_t count)
{
    tree.SetInt(VersionKey, ListCacheVersion);
    tree.SetRecordCount(static_cast<std::int64_t>(count));
}

void VListCacheWriter::Add(const VFileDescription& description)
{
    description.WriteCache(tree, records++);
}

void VListCacheWriter::Add(const VStationDescription& description)
{
    description.WriteCache(tree, records++);
}

bool VListCacheWriter::Write(const std::wstring& folder, const std::wstring& cacheName) const
{
    // The report is made beside the cache file: both only read the tree, and each is a file of its own. The
    // future waits for the report even when the cache file's write throws, and passes on what the report threw;
    // without a thread to be had, the report is made here at get().
    const std::wstring report = VFileName(folder, ListCacheReportName).GetFullName();
    std::future<bool> reported = std::async(std::launch::async | std::launch::deferred, [this, &report]
                                            { return tree.SaveHtml(report, L"", L"", VTagDumpForm::HtmlTable); });
    const bool written = tree.SaveToFile(VFileName(folder, cacheName).GetFullName());
    reported.get();
    return written;
}
