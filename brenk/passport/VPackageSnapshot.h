#pragma once

// The copy of a package folder that an import reads: the folder's own XML files copied once into a temporary
// folder of the import's own, so that what the import checked whole is what it imports, whatever happens to the
// package's files while it runs. The copy is removed with the snapshot. While the snapshot lives its process holds
// a lock on the copy; a copy that nobody holds locked was left by an import that did not end (its process was
// killed) and is removed when the next snapshot is taken.

#include <filesystem>
#include <string>

class VPackageSnapshot
{
public:
    // Copies the regular files of the folder whose names end in ".xml" (any letter case), under their names;
    // throws VSimpleException when the folder cannot be read or a file not copied.
    explicit VPackageSnapshot(const std::filesystem::path& folder);
    VPackageSnapshot(const VPackageSnapshot&) = delete;
    VPackageSnapshot& operator=(const VPackageSnapshot&) = delete;
    ~VPackageSnapshot();

    const std::filesystem::path& Folder() const { return copy; }

private:
    std::filesystem::path copy;
    // The descriptor of the copy that holds its lock, -1 before the copy is made.
    int lock = -1;
};

// While it lives, an import's folder name names the snapshot's copy; then the package's folder again.
class VSnapshotFolderName
{
public:
    VSnapshotFolderName(std::wstring& folder, const VPackageSnapshot& snapshot);
    VSnapshotFolderName(const VSnapshotFolderName&) = delete;
    VSnapshotFolderName& operator=(const VSnapshotFolderName&) = delete;
    ~VSnapshotFolderName();

private:
    std::wstring& folder;
    std::wstring package;
};
