#include "grlib/actions/VCurveCommentList.h"

#include <fstream>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/strlib/Strings.h"

VCurveCommentList::VCurveCommentList(std::filesystem::path file) : file(std::move(file))
{
    std::ifstream stream(this->file, std::ios::binary);
    std::string line;
    while (std::getline(stream, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            comments.insert(line);
    }
}

VCurveCommentList::~VCurveCommentList()
{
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
