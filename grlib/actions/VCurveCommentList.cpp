#include "grlib/actions/VCurveCommentList.h"

#include <fstream>
#include <system_error>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"

VCurveCommentList::VCurveCommentList(std::filesystem::path file) : file(std::move(file))
{
    VFileLines stream(this->file);
    std::string line;
    while (stream.Next(line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            comments.insert(line);
    }
    std::error_code error;
    // A file there but not read to its end keeps its comments: the first part alone is neither offered nor written
    // back over the whole.
    if (std::filesystem::exists(this->file, error) && !(stream.IsOpen() && stream.ReadToEnd()))
    {
        comments.clear();
        unread = true;
        WriteLog(LogLevelError, L"Не удалось прочитать комментарии кривых: " + platform::ToWide(this->file));
    }
}

VCurveCommentList::~VCurveCommentList()
{
    if (unread)
        return;
    std::wstring refusal;
    const bool written = ReplaceFile(
        file,
        [this](const std::filesystem::path& temporary)
        {
            std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
            for (const std::string& comment : comments)
                stream << comment << '\n';
            stream.close();
            return !stream.fail();
        },
        &refusal);
    if (!written)
        WriteLog(LogLevelError, L"Не удалось сохранить комментарии кривых: " + refusal);
}

std::filesystem::path VCurveCommentList::DefaultFile()
{
    return WStringToString(VFileName(VDirectory::Instance().GetConfigDir(), L".curve_comments").GetFullName());
}

void VCurveCommentList::Add(const std::wstring& comment)
{
    comments.insert(WStringToString(comment));
}
