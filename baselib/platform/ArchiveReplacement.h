#pragma once

// A ZIP archive saved all or nothing through the one way to replace a file (VFileReplacement). The archive is built
// in memory, never at a name of the disk: libzip's own close of an archive opened by its name writes a temporary
// file beside it and renames that over the name, which keeps neither the mode nor the owner of the file it replaces.
// Here the whole archive is written at the replacement's beside-name and takes the target's name only when whole
// and synced, with the mode and owners of the file it replaces. A link at the target is replaced itself, never the
// file it leads to. Every refusal names the file and why.

#include <filesystem>
#include <string>

#include "baselib/platform/FileReplacement.h"

struct zip;

class VArchiveReplacement
{
public:
    explicit VArchiveReplacement(const std::filesystem::path& target);
    ~VArchiveReplacement();
    VArchiveReplacement(const VArchiveReplacement&) = delete;
    VArchiveReplacement& operator=(const VArchiveReplacement&) = delete;

    // The archive the entries are added to (zip_file_add, zip_dir_add); null when it could not be begun, Refusal
    // telling why.
    zip* Archive() const { return archive; }

    // Closes the archive, which reads the sources of its entries, writes it whole at the beside-name and puts it in
    // the target's place. False, with the target untouched and the reason in Refusal, when any of it fails.
    bool Place();
    const std::wstring& Refusal() const { return refusal; }

private:
    bool Refuse(const std::wstring& text);
    bool WriteClosed();

    VFileReplacement replacement;
    // The memory the archive is closed into, kept past the close.
    struct zip_source* buffer = nullptr;
    zip* archive = nullptr;
    std::wstring refusal;
};
