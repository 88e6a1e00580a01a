// The record search of VLogData: one regular expression over the texts of all records.
//
// Boost.Regex in its Perl syntax over the wide texts as they are held: a "." is one character (one Cyrillic letter
// too), a "." also matches the line ends that join the lines of a message, and "^" and "$" match at every line.
// Letter case is folded by the rules of a UTF-8 locale, whatever locale the process runs under, so that Cyrillic
// letters fold as well as Latin ones. The request is the user's own text, so matching is bounded: Boost.Regex ends
// a match whose work grows beyond its bound with an error instead of freezing the program over millions of records;
// that record is passed over and counted, and the others are searched.
//
// A request without any character of the expression syntax is a plain word: it is looked for in the case-folded
// texts, made once after loading, which is an order of magnitude faster than running an expression.

#include <boost/regex.hpp>

#include <algorithm>
#include <functional>
#include <locale>
#include <stdexcept>
#include <string>

#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "ostif/VLogData.h"

namespace
{
// The bar moves every so many records; a repaint per record would cost more than the matching.
constexpr std::size_t ProgressStride = 4096;

// A locale whose character classes and case mappings cover the whole of Unicode.
std::locale UnicodeLocale()
{
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "ru_RU.UTF-8"})
    {
        try
        {
            return std::locale(name);
        }
        catch (const std::runtime_error&)
        {
        }
    }
    return std::locale();
}

const std::locale& SearchLocale()
{
    static const std::locale locale = UnicodeLocale();
    return locale;
}

std::wstring Folded(const std::wstring& text)
{
    std::wstring folded = text;
    std::use_facet<std::ctype<wchar_t>>(SearchLocale()).tolower(folded.data(), folded.data() + folded.size());
    return folded;
}

bool IsPlainWord(const std::wstring& request)
{
    return !request.empty() && request.find_first_of(L"\\^$.|?*+()[]{}") == std::wstring::npos;
}

boost::wregex CompileRequest(const std::wstring& request)
{
    boost::wregex expression;
    expression.imbue(SearchLocale());
    try
    {
        expression.assign(request, boost::regex_constants::perl | boost::regex_constants::icase);
    }
    catch (const boost::regex_error& error)
    {
        throw VSimpleException(L"Ошибка в выражении поиска",
                               Utf8ToWString(error.what()) + L" (позиция " + std::to_wstring(error.position() + 1) +
                                   L")");
    }
    return expression;
}
} // namespace

void VLogData::PrepareFoldedTexts()
{
    if (!foldedOffsets.empty())
        return;
    for (const LogPtr& log : allLogs)
        for (const RecordPtr& record : log->records)
        {
            foldedOffsets.push_back(foldedTexts.size());
            // UTF-8 keeps the copy small; a UTF-8 word is found in UTF-8 text exactly where the wide word stands.
            foldedTexts += WStringToUtf8(Folded(record->text));
        }
    foldedOffsets.push_back(foldedTexts.size());
}

std::size_t VLogData::Search(const std::wstring& request, VProgressInterface* progress)
{
    ProgressSetMessage(progress, 0, L"Подготовка");
    std::size_t total = 0;
    for (const LogPtr& log : allLogs)
        total += log->records.size();
    ProgressSetRange(progress, 0, static_cast<unsigned>(total));
    ProgressSetPosition(progress, 0, 0);
    searchResults.clear();

    const bool plain = IsPlainWord(request);
    const std::string word = plain ? WStringToUtf8(Folded(request)) : std::string();
    const std::boyer_moore_horspool_searcher searcher(word.begin(), word.end());
    const boost::wregex expression = plain ? boost::wregex() : CompileRequest(request);
    if (plain)
        PrepareFoldedTexts();
    std::size_t examined = 0;
    std::size_t passedOver = 0;
    for (const LogPtr& log : allLogs)
    {
        ProgressSetMessage(progress, 0, log->key + L"/" + log->name);
        for (const RecordPtr& record : log->records)
        {
            bool found = false;
            try
            {
                if (plain)
                {
                    const char* begin = foldedTexts.data() + foldedOffsets[examined];
                    const char* end = foldedTexts.data() + foldedOffsets[examined + 1];
                    found = std::search(begin, end, searcher) != end;
                }
                else
                    found = boost::regex_search(record->text, expression);
            }
            catch (const std::runtime_error&)
            {
                // Too complex or too deep for the bound on this record: the others may still match.
                ++passedOver;
            }
            if (found)
                searchResults.push_back(SearchResult{log->key, log->name, record});
            if (++examined % ProgressStride == 0)
            {
                ProgressSetPosition(progress, 0, static_cast<unsigned>(examined));
                // Only read: a cancel (the program asked to end) may stop it anywhere, with the hits so far.
                if (ProgressIsCancelled(progress))
                    return passedOver;
            }
        }
    }
    ProgressSetPosition(progress, 0, static_cast<unsigned>(examined));
    return passedOver;
}
