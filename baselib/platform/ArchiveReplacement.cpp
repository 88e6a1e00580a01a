/*
 * Builds a ZIP archive in a libzip memory buffer and copies the finished bytes to the descriptor
 * of a file replacement. The constructor opens the archive over the buffer, the caller adds
 * entries, and Place closes it, has WriteClosed copy the bytes and lets the replacement take the
 * target's name. The buffer must outlive the close, so the object holds a reference of its own to
 * it.
 */
#include "baselib/platform/ArchiveReplacement.h"

#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "baselib/strlib/Strings.h"

namespace
{
// The end record of an archive without entries: libzip writes nothing for one and drops its memory.
constexpr unsigned char EmptyArchive[22] = {'P', 'K', 5, 6};
constexpr std::size_t Chunk = 1 << 16;

std::wstring Named(const std::filesystem::path& path)
{
    return StringToWString(path.string());
}

std::wstring ZipText(zip_error_t* error)
{
    return Utf8ToWString(zip_error_strerror(error));
}

// Writes the bytes whole at the descriptor; 0 or errno.
int WriteAll(int file, const unsigned char* bytes, std::size_t count)
{
    // A write may take fewer bytes than it was given, so the rest is offered again.
    while (count > 0)
    {
        const ssize_t written = ::write(file, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and could repeat forever, so it counts as an I/O error.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}
} // namespace

VArchiveReplacement::VArchiveReplacement(const std::filesystem::path& target)
    : replacement(target, VReplacementRules{.followLink = false})
{
    if (replacement.Failed())
    {
        refusal = replacement.Refusal();
        return;
    }
    zip_error_t error;
    zip_error_init(&error);
    buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer != nullptr)
        archive = zip_open_from_source(buffer, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
    {
        refusal = L"Не удалось создать архив " + Named(replacement.Replaced()) + L": " + ZipText(&error);
        // A failed open leaves the buffer with its caller; after a successful one the archive owns
        // that reference.
        if (buffer != nullptr)
            zip_source_free(buffer);
        buffer = nullptr;
    }
    else
    {
        // The second reference: closing or discarding the archive gives up only the first.
        zip_source_keep(buffer);
    }
    zip_error_fini(&error);
}

VArchiveReplacement::~VArchiveReplacement()
{
    // Still open means never closed by Place: its entries are dropped unwritten. The replacement,
    // destroyed after this body, removes its unplaced file.
    if (archive != nullptr)
        zip_discard(archive);
    if (buffer != nullptr)
        zip_source_free(buffer);
}

bool VArchiveReplacement::Refuse(const std::wstring& text)
{
    // The first reason stays. After a failed constructor, Place still reports why the archive
    // could not be begun.
    if (refusal.empty())
        refusal = text;
    return false;
}

bool VArchiveReplacement::Place()
{
    if (archive == nullptr)
        return Refuse(L"Архив " + Named(replacement.Replaced()) + L" не создан");
    if (zip_close(archive) != 0)
    {
        // The error lives in the archive, so its text is taken before the discard frees it. A
        // failed close leaves the archive open, hence the discard.
        const std::wstring text =
            L"Не удалось записать архив " + Named(replacement.Replaced()) + L": " + ZipText(zip_get_error(archive));
        zip_discard(archive);
        archive = nullptr;
        return Refuse(text);
    }
    // A successful close has freed the handle; null keeps the destructor off it and makes a second
    // Place refuse.
    archive = nullptr;
    if (!WriteClosed())
        return false;
    if (!replacement.Place())
        return Refuse(replacement.Refusal());
    return true;
}

// The closed archive's bytes, from memory to the beside-file.
bool VArchiveReplacement::WriteClosed()
{
    const int file = replacement.Descriptor();
    const std::wstring name = Named(replacement.Replaced());
    if (zip_source_is_deleted(buffer))
    {
        if (const int error = WriteAll(file, EmptyArchive, sizeof EmptyArchive); error != 0)
            return Refuse(L"Не удалось записать архив " + name + L": " + StringToWString(std::strerror(error)));
        return true;
    }
    if (zip_source_open(buffer) != 0)
        return Refuse(L"Не удалось прочитать архив " + name + L": " + ZipText(zip_source_error(buffer)));
    std::vector<unsigned char> chunk(Chunk);
    int error = 0;
    zip_int64_t read = 0;
    // Ends at a failed write, at the end of the data (0) or at a failed read (negative); the
    // checks below tell these apart.
    while (error == 0 && (read = zip_source_read(buffer, chunk.data(), chunk.size())) > 0)
        error = WriteAll(file, chunk.data(), static_cast<std::size_t>(read));
    zip_source_close(buffer);
    if (error != 0)
        return Refuse(L"Не удалось записать архив " + name + L": " + StringToWString(std::strerror(error)));
    if (read < 0)
        return Refuse(L"Не удалось прочитать архив " + name + L": " + ZipText(zip_source_error(buffer)));
    return true;
}
