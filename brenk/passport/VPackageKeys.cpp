#include "brenk/passport/VPackageKeys.h"

#include <utility>

void VPackageKeys::Note(VFileKeys& file, const VKey& key)
{
    // The node of the last key stays while the file's order holds it, and a key in the set never changes: it is read
    // without the lock.
    const std::uint32_t row = file.rows++;
    if (file.last != nullptr && *file.last == key)
    {
        file.lastRows[file.lastPlace] = row;
        return;
    }
    const std::lock_guard lock(mutex);
    auto found = keys.find(key);
    if (found == keys.end())
        found = keys.emplace(key, VNamings()).first;
    file.last = &found->first;
    // Files checked at once that name one key in turns note it again: each noting counts, so that every drop
    // matches one.
    if (found->second.lastFile == file.file && found->second.files > 0)
    {
        file.lastPlace = found->second.place;
        file.lastRows[file.lastPlace] = row;
        return;
    }
    found->second.lastFile = file.file;
    ++found->second.files;
    found->second.place = file.order.size();
    file.lastPlace = file.order.size();
    file.order.push_back(found);
    file.lastRows.push_back(row);
}

void VPackageKeys::Drop(VFileKeys& file)
{
    const std::lock_guard lock(mutex);
    for (const VSet::iterator& key : file.order)
        if (--key->second.files == 0)
            keys.erase(key);
    file.order = {};
    file.lastRows = {};
    file.last = nullptr;
}

std::vector<VPackageKeys::VKey> VPackageKeys::Take(const std::vector<VFileKeys*>& taken,
                                                   std::vector<std::int64_t>* lastRows)
{
    const std::lock_guard lock(mutex);
    std::vector<VSet::iterator> order;
    std::vector<std::int64_t> last;
    std::int64_t before = 0;
    for (VFileKeys* file : taken)
    {
        for (std::size_t i = 0; i < file->order.size(); ++i)
        {
            const VSet::iterator& key = file->order[i];
            if (!std::exchange(key->second.taken, true))
            {
                key->second.given = order.size();
                order.push_back(key);
                last.push_back(0);
            }
            // The files go in their order, each file's rows of a key later at a later place of its order.
            last[key->second.given] = before + file->lastRows[i];
        }
        before += file->rows;
        file->order = {};
        file->lastRows = {};
        file->last = nullptr;
    }
    if (lastRows != nullptr)
        *lastRows = std::move(last);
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
