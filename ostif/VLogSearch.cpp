// The record search of VLogData: one regular expression over the UTF-8 texts of all records.
//
// PCRE2 in UTF mode with Unicode properties: a "." is one character (one Cyrillic letter too) and letter case
// is folded by Unicode rules, not only for ASCII. The request is the user's own text, so matching is bounded:
// a pattern that backtracks beyond the limit on any record ends the search with an error instead of freezing
// the program over millions of records. As in the Perl syntax of Boost.Regex, a "." also matches the line
// ends that join the lines of a message, and "^" and "$" match at every line.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <new>
#include <string>

#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "ostif/VLogData.h"

namespace
{
// Backtracking steps per record; an ordinary expression over a log line needs a few hundred.
constexpr std::uint32_t MatchLimit = 1000000;
// Kibibytes of backtracking memory per record for the interpreter.
constexpr std::uint32_t HeapLimit = 20000;
// Bytes of the compiled matcher's stack; the default 32 KiB stops nested groups early.
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMaximum = 4 * 1024 * 1024;
// The bar moves every so many records; a repaint per record would cost more than the matching.
constexpr std::size_t ProgressStride = 4096;

struct CodeFree
{
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree
{
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree
{
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct JitStackFree
{
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

std::wstring Pcre2Message(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof(buffer)) < 0)
        return L"PCRE2 error " + std::to_wstring(code);
    return Utf8ToWString(reinterpret_cast<const char*>(buffer));
}
// Appends the UTF-8 form of the text: characters below U+10000 that are no surrogates are encoded here, a
// run of any other characters goes whole to the encoder of the base library.
void AppendUtf8(std::string& out, const std::wstring& text)
{
    const std::size_t size = text.size();
    const std::size_t start = out.size();
    // Three bytes per character at most on the fast path.
    out.resize(start + 3 * size);
    char* narrow = out.data() + start;
    std::size_t i = 0;
    while (i < size)
    {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c < 0x80)
            *narrow++ = static_cast<char>(c);
        else if (c < 0x800)
        {
            *narrow++ = static_cast<char>(0xC0 | (c >> 6));
            *narrow++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF))
        {
            *narrow++ = static_cast<char>(0xE0 | (c >> 12));
            *narrow++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *narrow++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            std::size_t end = i;
            while (end < size && static_cast<std::uint32_t>(text[end]) >= 0x80)
                ++end;
            const std::size_t written = static_cast<std::size_t>(narrow - out.data());
            out.resize(written);
            out += WStringToUtf8(text.substr(i, end - i));
            const std::size_t encoded = out.size();
            out.resize(encoded + 3 * (size - end));
            narrow = out.data() + encoded;
            i = end;
            continue;
        }
        ++i;
    }
    out.resize(static_cast<std::size_t>(narrow - out.data()));
}
} // namespace

void VLogData::PrepareSearchTexts()
{
    if (searchTextsReady)
        return;
    searchTexts.clear();
    searchOffsets.clear();
    std::size_t records = 0;
    std::size_t characters = 0;
    for (const LogPtr& log : allLogs)
    {
        records += log->records.size();
        for (const RecordPtr& record : log->records)
            characters += record->text.size();
    }
    searchOffsets.reserve(records + 1);
    searchTexts.reserve(characters + characters / 2);
    for (const LogPtr& log : allLogs)
    {
        for (const RecordPtr& record : log->records)
        {
            searchOffsets.push_back(searchTexts.size());
            AppendUtf8(searchTexts, record->text);
        }
    }
    searchOffsets.push_back(searchTexts.size());
    searchTextsReady = true;
}

void VLogData::Search(const std::wstring& request, VProgressInterface* progress)
{
    ProgressSetMessage(progress, 0, L"Подготовка");
    std::size_t total = 0;
    for (const LogPtr& log : allLogs)
        total += log->records.size();
    ProgressSetRange(progress, 0, static_cast<unsigned>(total));
    ProgressSetPosition(progress, 0, 0);
    searchResults.clear();

    const std::string pattern = WStringToUtf8(request);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    const std::unique_ptr<pcre2_code, CodeFree> code(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_DOTALL | PCRE2_MULTILINE, &errorCode, &errorOffset, nullptr));
    if (!code)
    {
        // The offset counts bytes; the user sees characters.
        const std::size_t position = Utf8ToWString(pattern.substr(0, errorOffset)).size();
        throw VSimpleException(L"Ошибка в выражении поиска",
                               Pcre2Message(errorCode) + L" (позиция " + std::to_wstring(position + 1) + L")");
    }
    // Without a JIT the interpreter runs the same expression, only slower.
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    const std::unique_ptr<pcre2_match_context, MatchContextFree> context(pcre2_match_context_create(nullptr));
    const std::unique_ptr<pcre2_match_data, MatchDataFree> match(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    const std::unique_ptr<pcre2_jit_stack, JitStackFree> stack(
        pcre2_jit_stack_create(JitStackStart, JitStackMaximum, nullptr));
    if (!context || !match || !stack)
        throw std::bad_alloc();
    pcre2_set_match_limit(context.get(), MatchLimit);
    pcre2_set_heap_limit(context.get(), HeapLimit);
    pcre2_jit_stack_assign(context.get(), nullptr, stack.get());

    PrepareSearchTexts();
    const auto* texts = reinterpret_cast<PCRE2_SPTR>(searchTexts.data());
    std::size_t examined = 0;
    for (const LogPtr& log : allLogs)
    {
        ProgressSetMessage(progress, 0, log->key + L"/" + log->name);
        for (const RecordPtr& record : log->records)
        {
            const std::size_t begin = searchOffsets[examined];
            const std::size_t length = searchOffsets[examined + 1] - begin;
            // The texts were made by the UTF-8 encoder and are valid.
            const int result =
                pcre2_match(code.get(), texts + begin, length, 0, PCRE2_NO_UTF_CHECK, match.get(), context.get());
            if (result >= 0)
                searchResults.push_back(SearchResult{log->key, log->name, record});
            else if (result != PCRE2_ERROR_NOMATCH)
            {
                searchResults.clear();
                throw VSimpleException(L"Поиск остановлен: выражение слишком сложное", Pcre2Message(result));
            }
            if (++examined % ProgressStride == 0)
                ProgressSetPosition(progress, 0, static_cast<unsigned>(examined));
        }
    }
    ProgressSetPosition(progress, 0, static_cast<unsigned>(examined));
}
