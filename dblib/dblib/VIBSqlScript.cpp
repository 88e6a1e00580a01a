// SQL script files and texts, cut into statements at the terminator, which "SET TERM" changes.

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBTrace.h"

#include <boost/format.hpp>

#include <fstream>
#include <iterator>
#include <locale>
#include <regex>

namespace
{
std::string TrimSpace(const std::string& text)
{
    const std::locale global;
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(text[begin], global))
        ++begin;
    while (end > begin && std::isspace(text[end - 1], global))
        --end;
    return text.substr(begin, end - begin);
}
} // namespace

void VIBDatabase::RunSqlFile(VIBTransaction& transaction, const std::string& path, VScriptErrors errors)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        LOCATION_ERROR(boost::str(boost::wformat(L"Не удалось открыть файл (%1%)") % StringToWString(path)));
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Read as a text file is read on the suite's other platform: CR LF arrives as LF.
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    }
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (!bom && !IsUtf8Text(text))
        LOCATION_ERROR(boost::str(boost::wformat(L"Требуется файл SQL в UTF-8 (%1%)") % StringToWString(path)));
    StripUtf8Bom(text);
    RunSqlScript(transaction, DecodeText(text), errors);
}

void VIBDatabase::RunSqlScript(VIBTransaction& transaction, const std::wstring& script, VScriptErrors errors)
{
    static const std::wregex comments(LR"((--.*[\n\r])|(--.*$)|(/[*].*[*]/))", std::regex::ECMAScript);
    static const std::regex setTerm(R"([Ss][Ee][Tt]\s+[Tt][Ee][Rr][Mm]\s+)", std::regex::ECMAScript);
    const std::string text = WStringToString(std::regex_replace(script, comments, L""));
    std::string terminator = ";";
    size_t start = 0;
    for (;;)
    {
        const size_t found = text.find(terminator, start);
        if (found == std::string::npos)
            return;
        const std::string statement = text.substr(start, found - start);
        start = found + terminator.size();
        std::smatch match;
        if (std::regex_search(statement, match, setTerm))
        {
            const std::string next = TrimSpace(match.suffix().str());
            if (next.empty())
                LOCATION_ERROR(L"SET TERM без нового разделителя: " + StringToWString(statement));
            terminator = next;
            continue;
        }
        try
        {
            ExecuteImmediate(transaction, statement.c_str());
        }
        catch (const VSimpleException&)
        {
            if (errors == VScriptErrors::Stop)
                throw;
            DbLog(VDbLogLevel::Error, StringToWString(GetErrorText()));
        }
    }
}
