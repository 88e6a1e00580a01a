#pragma once

// The key values (a direction and a way, say) that the check of a package notes of the rows it counts, each set of
// values held once however many files name it, in one set that the threads checking the package's files fill
// together. Each file keeps the order in which its rows first name its keys, as places in the set. A file found not
// whole gives its keys up again at once: a key that no other file names leaves the set, so that a left-out file's rows
// never count as present. Once the package's walk is known, the keys of the files taken come out in the order of
// their first rows along the files, moved out of the set, never copied, with the place of each one's first row among
// the rows noted along the files, and of its last row.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class VPackageKeys
{
public:
    using VKey = std::vector<std::wstring>;

private:
    // How many file orders hold the key, and which file noted it last (a file that names a key again on a later row
    // notes nothing).
    struct VNamings
    {
        std::uint32_t files = 0;
        std::int32_t lastFile = -1;
        // Its place in the order of the file that noted it last.
        std::size_t place = 0;
        // Given out already by Take, at this place among the keys given.
        bool taken = false;
        std::size_t given = 0;
    };
    using VSet = std::map<VKey, VNamings>;

public:
    // The keys of one file in the order of their first rows. Only the thread checking the file touches it.
    class VFileKeys
    {
    public:
        explicit VFileKeys(std::int32_t file) : file(file) {}

        std::int32_t File() const { return file; }
        std::size_t Size() const { return order.size(); }

    private:
        friend class VPackageKeys;
        std::int32_t file;
        std::vector<VSet::iterator> order;
        // The file's row (of those noted, from 0) that last named each key of order there, while no other file noted
        // it between.
        std::vector<std::uint32_t> lastRows;
        // The rows noted.
        std::uint32_t rows = 0;
        // The key that the file noted last, and its place in order: a run of rows of one key takes the set's lock once.
        const VKey* last = nullptr;
        std::size_t lastPlace = 0;
    };

    VPackageKeys() = default;
    VPackageKeys(const VPackageKeys&) = delete;
    VPackageKeys& operator=(const VPackageKeys&) = delete;

    // Notes a key of a counted row of the file: the set keeps its only copy, made when no file had named it. Any
    // thread, each file on one thread.
    void Note(VFileKeys& file, const VKey& key);
    // The file is not taken: its keys leave the set unless another file still names them; its order is emptied.
    void Drop(VFileKeys& file);
    // The keys of the files taken (in the package's order), each once, in the order of their first rows along them;
    // the set is left empty, the files' orders too. Once every thread noting keys has ended. With lastRows, each key's
    // last row there too: its place among the rows noted along the files taken, from 0.
    std::vector<VKey> Take(const std::vector<VFileKeys*>& taken, std::vector<std::int64_t>* lastRows = nullptr);
    // How many keys the set holds.
    std::size_t Size();

private:
    std::mutex mutex;
    VSet keys;
};
