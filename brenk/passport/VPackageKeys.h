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
#include <utility>
#include <vector>

class VPackageKeys
{
public:
    using VKey = std::vector<std::wstring>;
    // A run of a key's rows one after the other among the rows noted along the files taken, from 0: its first and
    // its last.
    struct VRowRun
    {
        std::int64_t first = 0;
        std::int64_t last = 0;
    };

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
        // Where each run of the file's rows of one key begins (of the rows noted, from 0), and the key's place in
        // order; a run ends where the next begins.
        std::vector<std::pair<std::size_t, std::uint32_t>> runs;
        // The rows noted.
        std::uint32_t rows = 0;
        // The key that the file noted last: a run of rows of one key takes the set's lock once.
        const VKey* last = nullptr;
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
    // the set is left empty, the files' orders too. Once every thread noting keys has ended. With runs, the runs of
    // each key's rows there too, in their order.
    std::vector<VKey> Take(const std::vector<VFileKeys*>& taken, std::vector<std::vector<VRowRun>>* runs = nullptr);
    // How many keys the set holds.
    std::size_t Size();

private:
    std::mutex mutex;
    VSet keys;
};
