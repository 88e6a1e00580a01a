#include "grlib/actions/VCurveCommentList.h"

#include <fstream>
#include <optional>
#include <system_error>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/VFileUpdateLock.h"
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
    // Unguarded where the lock is not had: the comment still goes to the file as it is now.
    const VFileUpdateLock held(file);
    std::optional<std::set<std::string>> stored = ReadComments(file);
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
