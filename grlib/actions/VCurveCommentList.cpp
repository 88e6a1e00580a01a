#include "grlib/actions/VCurveCommentList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <system_error>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"

namespace
{
// The comments of the file, none when it is missing; nothing when it is there but cannot be read to its end.
std::optional<std::set<std::string>> ReadComments(const std::filesystem::path& file)
{
    VFileLines stream(file);
    std::set<std::string> comments;
    std::string line;
    while (stream.Next(line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            comments.insert(line);
    }
    std::error_code error;
    if (std::filesystem::exists(file, error) && !(stream.IsOpen() && stream.ReadToEnd()))
        return std::nullopt;
    return comments;
}

// The comment file held under an exclusive lock while one change is read, merged and written: the file at its name
// when the lock was taken, since a change of another list replaces the file by a new one and a lock of the file
// replaced guards nothing. Not held when the file can be neither opened nor created (a folder in its place).
class VHeldCommentFile
{
public:
    explicit VHeldCommentFile(const std::filesystem::path& file)
    {
        for (;;)
        {
            descriptor = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            if (descriptor < 0)
                return;
            struct stat held
            {
            };
            struct stat named
            {
            };
            if (::flock(descriptor, LOCK_EX) != 0)
                break;
            if (::fstat(descriptor, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return;
            ::close(descriptor);
        }
        ::close(descriptor);
        descriptor = -1;
    }
    ~VHeldCommentFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    VHeldCommentFile(const VHeldCommentFile&) = delete;
    VHeldCommentFile& operator=(const VHeldCommentFile&) = delete;

    bool Held() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

bool WriteComments(const std::filesystem::path& file, const std::set<std::string>& comments, std::wstring& refusal)
{
    return ReplaceFile(
        file,
        [&comments](const std::filesystem::path& temporary)
        {
            std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
            for (const std::string& comment : comments)
                stream << comment << '\n';
            stream.close();
            return !stream.fail();
        },
        &refusal);
}
} // namespace

VCurveCommentList::VCurveCommentList(std::filesystem::path file) : file(std::move(file))
{
    // A file there but not read to its end keeps its comments: its first part alone is neither offered nor written
    // back over the whole.
    if (std::optional<std::set<std::string>> read = ReadComments(this->file))
        comments = std::move(*read);
    else
    {
        unread = true;
        WriteLog(LogLevelError, L"Не удалось прочитать комментарии кривых: " + platform::ToWide(this->file));
    }
}

std::filesystem::path VCurveCommentList::DefaultFile()
{
    return WStringToString(VFileName(VDirectory::Instance().GetConfigDir(), L".curve_comments").GetFullName());
}

void VCurveCommentList::Add(const std::wstring& comment)
{
    const std::string text = WStringToString(comment);
    comments.insert(text);
    if (unread)
        return;
    const VHeldCommentFile held(file);
    std::optional<std::set<std::string>> stored = held.Held() ? ReadComments(file) : std::nullopt;
    if (!stored)
    {
        WriteLog(LogLevelError, L"Не удалось прочитать комментарии кривых: " + platform::ToWide(file));
        return;
    }
    comments.insert(stored->begin(), stored->end());
    if (text.empty() || !stored->insert(text).second)
        return;
    std::wstring refusal;
    if (!WriteComments(file, *stored, refusal))
        WriteLog(LogLevelError, L"Не удалось сохранить комментарии кривых: " + refusal);
}
