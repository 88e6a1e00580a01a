// SQL script files and texts, cut into statements at the terminator, which "SET TERM" changes.

#include "dblib/dblib/VIBSqlScript.h"
#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "dblib/dblib/VIBTrace.h"

#include <boost/format.hpp>

#include <algorithm>
#include <locale>
#include <optional>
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

template <class Char> bool IsLineBreak(Char c)
{
    return c == Char('\n') || c == Char('\r');
}

// The end of the quoted text that starts at begin (one past its closing quote, or the end of the text). A doubled
// quote inside reads as the end of one quoted text and the start of the next, which comes to the same.
template <class Text> size_t QuotedEnd(const Text& text, size_t begin)
{
    const size_t close = text.find(text[begin], begin + 1);
    return close == Text::npos ? text.size() : close + 1;
}

// The end of the "/*" comment that starts at begin (one past its "*/", or the end of the text when it never closes).
template <class Text> size_t BlockCommentEnd(const Text& text, size_t begin)
{
    using Char = typename Text::value_type;
    const Char close[] = {Char('*'), Char('/'), Char(0)};
    const size_t found = text.find(close, begin + 2);
    return found == Text::npos ? text.size() : found + 2;
}

template <class Text> bool StartsAt(const Text& text, size_t pos, char first, char second)
{
    using Char = typename Text::value_type;
    return pos + 1 < text.size() && text[pos] == Char(first) && text[pos + 1] == Char(second);
}

// The end of the "--" comment that starts at begin: its line break, or the end of the text.
template <class Text> size_t LineCommentEnd(const Text& text, size_t begin)
{
    size_t end = begin + 2;
    while (end < text.size() && !IsLineBreak(text[end]))
        ++end;
    return end;
}

// The end of the comment of either kind that starts at pos; pos itself when none starts there.
size_t CommentEnd(const std::string& text, size_t pos)
{
    if (StartsAt(text, pos, '/', '*'))
        return BlockCommentEnd(text, pos);
    if (StartsAt(text, pos, '-', '-'))
        return LineCommentEnd(text, pos);
    return pos;
}

// Whether the text holds nothing but white space and comments.
bool IsBlankOrComment(const std::string& text)
{
    const std::locale global;
    for (size_t pos = 0; pos < text.size();)
    {
        if (std::isspace(text[pos], global))
            ++pos;
        else if (const size_t end = CommentEnd(text, pos); end != pos)
            pos = end;
        else
            return false;
    }
    return true;
}
} // namespace

std::wstring RemoveScriptComments(const std::wstring& script)
{
    std::wstring result;
    result.reserve(script.size());
    for (size_t pos = 0; pos < script.size();)
    {
        const wchar_t c = script[pos];
        if (c == L'\'' || c == L'"')
        {
            const size_t end = QuotedEnd(script, pos);
            result.append(script, pos, end - pos);
            pos = end;
        }
        else if (StartsAt(script, pos, '-', '-'))
        {
            const size_t end = LineCommentEnd(script, pos);
            pos = end < script.size() ? end + 1 : end;
        }
        else if (StartsAt(script, pos, '/', '*'))
        {
            // A comment that spans lines, or never closes, stays as it is.
            const size_t end = BlockCommentEnd(script, pos);
            const bool closed = StartsAt(script, end - 2, '*', '/') && end - 2 >= pos + 2;
            const bool spansLines = std::any_of(script.begin() + static_cast<std::ptrdiff_t>(pos),
                                                script.begin() + static_cast<std::ptrdiff_t>(end),
                                                [](wchar_t ch) { return IsLineBreak(ch); });
            if (spansLines || !closed)
                result.append(script, pos, end - pos);
            pos = end;
        }
        else
        {
            result += c;
            ++pos;
        }
    }
    return result;
}

size_t FindScriptTerminator(const std::string& text, const std::string& terminator, size_t start)
{
    for (size_t pos = start; pos < text.size();)
    {
        if (text.compare(pos, terminator.size(), terminator) == 0)
            return pos;
        const char c = text[pos];
        if (c == '\'' || c == '"')
            pos = QuotedEnd(text, pos);
        else if (const size_t end = CommentEnd(text, pos); end != pos)
            pos = end;
        else
            ++pos;
    }
    return std::string::npos;
}

void VIBDatabase::RunSqlFile(VIBTransaction& transaction, const std::string& path, VScriptErrors errors)
{
    // Read whole before any statement runs: a script cut short by a refused read would run its first part.
    const std::optional<std::string> file = ReadWholeFile(path);
    if (!file)
        LOCATION_ERROR(boost::str(boost::wformat(L"Не удалось открыть файл (%1%)") % StringToWString(path)));
    const std::string& bytes = *file;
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
    static const std::regex setTerm(R"([Ss][Ee][Tt]\s+[Tt][Ee][Rr][Mm]\s+)", std::regex::ECMAScript);
    const std::string text = WStringToString(RemoveScriptComments(script));
    std::string terminator = ";";
    size_t start = 0;
    for (;;)
    {
        const size_t found = FindScriptTerminator(text, terminator, start);
        if (found == std::string::npos)
        {
            // A statement without its terminator may be cut short (a file that was not saved whole): it is
            // reported, never run and never dropped silently.
            const std::string rest = TrimSpace(text.substr(start));
            if (IsBlankOrComment(rest))
                return;
            const VSimpleException unterminated = VSIMPLE_EXCEPTION(
                L"Команда в конце скрипта не завершена разделителем " + StringToWString(terminator) + L".",
                StringToWString(rest));
            if (errors == VScriptErrors::Stop)
                throw unterminated;
            DbLog(VDbLogLevel::Error, unterminated.GetText());
            return;
        }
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
