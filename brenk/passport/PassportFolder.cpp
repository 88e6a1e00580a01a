/*
 * Empties the import's working folder, streams the XML entries of a ZIP package into it and finds
 * a file of a folder by name. An entry passes its gates in turn: its path, its bare name, the
 * sizes the archive states, and then the bytes really read, which UnpackEntry counts. A bad path
 * costs only that entry; another failed gate ends the run with ok still false, and
 * UnpackPassportZip then removes the files finished so far. VOutputFile removes an entry's file
 * unless Keep succeeded, so a half-written one goes with its object.
 */
#include "brenk/passport/PassportFolder.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportText.h"

#include <zip.h>

#include <array>
#include <memory>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
using VZip = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using VZipFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

fs::path UnpackFolder(const VDirectory& folders)
{
    return platform::ToPath(folders.GetEkasuiDir().GetFullName());
}

// Why an entry may not be written, or empty when it may: a path that climbs out of the folder, an absolute path,
// a drive, a Windows separator or a link.
std::wstring Refusal(const std::string& name, zip_t* zip, zip_uint64_t index)
{
    // The walk below splits at '/' only, so a name like "..\a.xml" would pass it as a single part.
    if (name.find('\\') != std::string::npos)
        return L"обратная косая черта в имени";
    // front() needs a name that is not empty; UnpackEntries has turned empty ones away before.
    if (name.front() == '/')
        return L"абсолютный путь";
    if (name.size() >= 2 && name[1] == ':')
        return L"имя диска в пути";
    std::size_t start = 0;
    // Each part between slashes is compared whole: "a/../b.xml" is refused at its second part,
    // while "a..b/c.xml" passes. After the last part end is the name's size, so start moves past
    // it and the loop ends.
    while (start <= name.size())
    {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return L"выход за пределы папки";
        start = end + 1;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // The upper 16 bits are taken as a Unix file mode only when the entry says it was made on
    // Unix; for other systems they are not read as one.
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
        ((attributes >> 16) & S_IFMT) == S_IFLNK)
        return L"символическая ссылка";
    return {};
}

// A file created for the entry: never through a link left in the folder, never over another file.
class VOutputFile
{
public:
    explicit VOutputFile(const fs::path& path) : path(path)
    {
        std::error_code ignored;
        // O_EXCL below fails on an existing name, so the old file goes first; remove deletes a
        // link itself and leaves its target.
        fs::remove(path, ignored);
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    VOutputFile(const VOutputFile&) = delete;
    VOutputFile& operator=(const VOutputFile&) = delete;
    ~VOutputFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        if (!kept)
        {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }

    bool IsOpen() const { return descriptor >= 0; }
    bool Write(const char* data, std::size_t size)
    {
        while (size > 0)
        {
            const ssize_t written = ::write(descriptor, data, size);
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }
    // Closes the whole file; a file not kept is removed when the object goes.
    bool Keep()
    {
        // close can report a write error that came late, so only its success keeps the file. The
        // descriptor is cleared either way, or the destructor would close it again.
        kept = ::close(descriptor) == 0;
        descriptor = -1;
        return kept;
    }

private:
    fs::path path;
    int descriptor = -1;
    bool kept = false;
};

enum class VEntryResult
{
    Written,
    Failed,
};

// Streams one entry into its file, counting the bytes against the size the archive gives and the package's limit.
VEntryResult UnpackEntry(zip_t* zip, zip_uint64_t index, const std::string& name, zip_uint64_t size,
                         const fs::path& target, std::uint64_t& total, const VUnpackLimits& limits)
{
    const VZipFile entry(zip_fopen_index(zip, index, 0), zip_fclose);
    if (!entry)
    {
        WriteLog(LogLevelError, L"Ошибка обработки ZIP: невозможно открыть архивированный файл");
        WriteLog(LogLevelDebug, Utf8ToWString(zip_strerror(zip)));
        return VEntryResult::Failed;
    }
    VOutputFile file(target);
    if (!file.IsOpen())
    {
        WriteLog(LogLevelError, L"Не удалось распаковать на диск файл " + Utf8ToWString(name));
        return VEntryResult::Failed;
    }
    std::array<char, 1 << 16> buffer;
    std::uint64_t written = 0;
    for (;;)
    {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (read < 0)
        {
            WriteLog(LogLevelError, L"Ошибка обработки ZIP: невозможно прочитать архивированный файл");
            return VEntryResult::Failed;
        }
        if (read == 0)
            break;
        written += static_cast<std::uint64_t>(read);
        total += static_cast<std::uint64_t>(read);
        // Checked before the write, so the chunk that goes over is not put on disk. For a stated
        // size of 100000, reads of 65536 and 34464 bytes pass and one more byte fails. total runs
        // on across the entries of the package.
        if (written > size || total > limits.bytes)
        {
            WriteLog(LogLevelError, L"Ошибка обработки ZIP: архив распаковывается в слишком большой объём данных");
            return VEntryResult::Failed;
        }
        if (!file.Write(buffer.data(), static_cast<std::size_t>(read)))
        {
            WriteLog(LogLevelError, L"Не удалось распаковать на диск файл " + Utf8ToWString(name));
            return VEntryResult::Failed;
        }
    }
    // Too many bytes ended the loop above; this catches an entry that ends short of its stated
    // size.
    if (written != size)
    {
        WriteLog(LogLevelError, L"Ошибка обработки ZIP: невозможно прочитать архивированный файл");
        return VEntryResult::Failed;
    }
    if (!file.Keep())
    {
        WriteLog(LogLevelError, L"Не удалось распаковать на диск файл " + Utf8ToWString(name));
        return VEntryResult::Failed;
    }
    return VEntryResult::Written;
}
} // namespace

bool EmptyUnpackFolder(const VDirectory& folders)
{
    const fs::path folder = UnpackFolder(folders);
    std::error_code error;
    // is_directory would accept a link to a folder, hence the separate link test. A missing folder
    // fails here too; it is not created.
    if (fs::is_symlink(folder, error) || !fs::is_directory(folder, error))
    {
        WriteLog(LogLevelError, L"Не удалось открыть пользовательскую папку: " + platform::ToWide(folder));
        return false;
    }
    // A package is unpacked under the bare names of its files, so only the files and links of the folder itself are
    // its; the folders below it are the suite's own (the option tables of "data") and are left as they are. Links
    // are removed, never followed.
    std::wstring notes;
    // Problems of the listing and of each removal gather in notes; a file that stays does not stop
    // the removal of the others, and any note makes the whole call fail.
    for (const VWalkedEntry& entry : FolderEntries(folder, notes))
        if (!S_ISDIR(entry.facts.st_mode))
            notes += RemoveFileIfThere(entry.path);
    if (!notes.empty())
    {
        WriteLog(LogLevelError, L"Не удалось очистить пользовательскую папку " + platform::ToWide(folder) + L": " +
                                    notes);
        return false;
    }
    return true;
}

namespace
{
VUnpackResult UnpackEntries(const std::wstring& zipPath, const fs::path& folder, const VUnpackLimits& limits);
} // namespace

VUnpackResult UnpackPassportZip(const std::wstring& zipPath, const VDirectory& folders, const VUnpackLimits& limits)
{
    if (!EmptyUnpackFolder(folders))
        return {};
    VUnpackResult result = UnpackEntries(zipPath, UnpackFolder(folders), limits);
    if (result.ok)
        return result;
    // A package refused whole leaves nothing of it behind.
    std::error_code ignored;
    // files names only finished entries; the one that failed was removed by its VOutputFile. The
    // refused list stays in the result.
    for (const fs::path& file : result.files)
        fs::remove(file, ignored);
    result.files.clear();
    return result;
}

namespace
{
VUnpackResult UnpackEntries(const std::wstring& zipPath, const fs::path& folder, const VUnpackLimits& limits)
{
    VUnpackResult result;
    int code = 0;
    const VZip zip(zip_open(platform::ToPath(zipPath).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code), zip_discard);
    if (!zip)
    {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        WriteLog(LogLevelError, L"Ошибка при открытии ZIP: " + Utf8ToWString(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return result;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.entries)
    {
        WriteLog(LogLevelError,
                 L"Ошибка обработки ZIP: в архиве слишком много файлов (" + std::to_wstring(count) + L")");
        return result;
    }
    std::set<std::wstring> names;
    std::uint64_t total = 0;
    // Entries may share their compressed bytes, and many entries of less than ratioFree each pass the entry ratio:
    // what the XML entries say they unpack to together is held to the ratio over the archive's own size.
    std::error_code sizeError;
    const std::uint64_t archiveBytes = fs::file_size(platform::ToPath(zipPath), sizeError);
    std::uint64_t declared = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), index, ZIP_FL_ENC_GUESS, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0 || stat.name == nullptr || *stat.name == '\0')
        {
            WriteLog(LogLevelError, L"Ошибка обработки ZIP: невозможно получить данные архивированного файла");
            return result;
        }
        const std::string name = stat.name;
        const std::wstring wideName = Utf8ToWString(name);
        // Entries passed over here still count towards limits.entries, but not towards the size
        // limits.
        if (!LowerCase(wideName).ends_with(L"xml"))
            continue;
        if (const std::wstring refusal = Refusal(name, zip.get(), index); !refusal.empty())
        {
            const std::wstring line = L"Файл " + wideName + L" не распакован: " + refusal;
            WriteLog(LogLevelError, L"Ошибка обработки ZIP: " + line);
            // A refused entry takes no name and adds no bytes, and the package can still end with
            // ok true.
            result.refused.push_back(line);
            continue;
        }
        // With no slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept;
        // "a/b/Way.xml" becomes "Way.xml".
        const std::string bareName = name.substr(name.rfind('/') + 1);
        // The folders are dropped, so "a/Way.xml" and "b/WAY.XML" collide here.
        if (!names.insert(LowerCase(Utf8ToWString(bareName))).second)
        {
            WriteLog(LogLevelError,
                     L"Ошибка обработки ZIP: в архиве несколько файлов с именем " + Utf8ToWString(bareName));
            return result;
        }
        // With the default limits an entry of 50000000 bytes packed into 200000 is refused, as 200
        // * 200000 is 40000000; one of up to 1048576 bytes is not measured.
        if (stat.size > limits.ratioFree &&
            ((stat.valid & ZIP_STAT_COMP_SIZE) == 0 || stat.size > limits.ratio * stat.comp_size))
        {
            WriteLog(LogLevelError, L"Ошибка обработки ZIP: файл " + wideName + L" распаковывается из " +
                                        ByteCountFromText(stat.comp_size) + L" в " + std::to_wstring(stat.size) +
                                        L", больше чем в " + std::to_wstring(limits.ratio) + L" раз");
            return result;
        }
        // Subtracting from the limit avoids an overflowing sum, and min keeps the unsigned
        // difference from wrapping below zero.
        if (stat.size > limits.bytes - std::min(total, limits.bytes))
        {
            WriteLog(LogLevelError, L"Ошибка обработки ZIP: архив распаковывается в слишком большой объём данных");
            return result;
        }
        declared += stat.size;
        // By default an archive of 1000000 bytes may state 200000000 in all: entries of 900000
        // each are below ratioFree, and the 223rd brings the sum to 200700000 and ends the run.
        // file_size gives no usable size on an error, so sizeError is asked first.
        if (declared > limits.ratioFree && (sizeError || declared > limits.ratio * archiveBytes))
        {
            WriteLog(LogLevelError, L"Ошибка обработки ZIP: архив распаковывается из " + ByteCountFromText(archiveBytes) +
                                        L" в " + std::to_wstring(declared) + L", больше чем в " +
                                        std::to_wstring(limits.ratio) + L" раз");
            return result;
        }
        const fs::path target = folder / bareName;
        if (UnpackEntry(zip.get(), index, name, stat.size, target, total, limits) != VEntryResult::Written)
            return result;
        result.files.push_back(target);
    }
    result.ok = true;
    return result;
}
} // namespace

std::optional<fs::path> FindPackageFile(const fs::path& folder, const std::wstring& name)
{
    const std::wstring wanted = LowerCase(name);
    std::optional<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // A folder of that name is passed over and does not count as a second match.
        if (LowerCase(platform::ToWide(it->path().filename())) != wanted || !it->is_regular_file(error))
            continue;
        // On a disk that tells letter cases apart both "way.xml" and "WAY.XML" can exist; the
        // order of the listing is not fixed, so neither is picked.
        if (found)
            return std::nullopt;
        found = it->path();
    }
    return found;
}
