#include "brenk/passport/VPackageKeys.h"

#include <utility>

void VPackageKeys::Note(VFileKeys& file, const VKey& key)
{
    // The node of the last key stays while the file's order holds it, and a key in the set never changes: it is read
    // without the lock.
    const std::uint32_t row = file.rows++;
    if (file.last != nullptr && *file.last == key)
        return;
    const std::lock_guard lock(mutex);
    auto found = keys.find(key);
    if (found == keys.end())
        found = keys.emplace(key, VNamings()).first;
    file.last = &found->first;
    // Files checked at once that name one key in turns note it again: each noting counts, so that every drop
    // matches one.
    if (found->second.lastFile == file.file && found->second.files > 0)
    {
        file.runs.emplace_back(found->second.place, row);
        return;
    }
    found->second.lastFile = file.file;
    ++found->second.files;
    found->second.place = file.order.size();
    file.runs.emplace_back(file.order.size(), row);
    file.order.push_back(found);
}

void VPackageKeys::Drop(VFileKeys& file)
{
    const std::lock_guard lock(mutex);
    for (const VSet::iterator& key : file.order)
        if (--key->second.files == 0)
            keys.erase(key);
    file.order = {};
    file.runs = {};
    file.last = nullptr;
}

std::vector<VPackageKeys::VKey> VPackageKeys::Take(const std::vector<VFileKeys*>& taken,
                                                   std::vector<std::vector<VRowRun>>* runs)
{
    const std::lock_guard lock(mutex);
    std::vector<VSet::iterator> order;
    std::vector<std::vector<VRowRun>> rows;
    std::int64_t before = 0;
    for (VFileKeys* file : taken)
    {
        for (const VSet::iterator& key : file->order)
            if (!std::exchange(key->second.taken, true))
            {
                key->second.given = order.size();
                order.push_back(key);
                rows.emplace_back();
            }
        // The files go in their order, and their runs in the order of their rows.
        for (std::size_t i = 0; i < file->runs.size(); ++i)
        {
            const auto& [place, first] = file->runs[i];
            const std::uint32_t end = i + 1 < file->runs.size() ? file->runs[i + 1].second : file->rows;
            rows[file->order[place]->second.given].push_back({before + first, before + end - 1});
        }
        before += file->rows;
        file->order = {};
        file->runs = {};
        file->last = nullptr;
    }
    if (runs != nullptr)
        *runs = std::move(rows);
    std::vector<VKey> given;
    given.reserve(order.size());
    for (const VSet::iterator& key : order)
        given.push_back(std::move(keys.extract(key).key()));
    keys.clear();
    return given;
}

std::size_t VPackageKeys::Size()
{
    const std::lock_guard lock(mutex);
    return keys.size();
}
