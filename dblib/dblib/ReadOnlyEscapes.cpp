#include "dblib/dblib/ReadOnlyEscapes.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace
{
// The server's lexer classes characters by their ASCII codes whatever the locale: every byte above 127 stands
// apart, so that it never joins a word.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsWordStart(char c)
{
    return IsLetter(c) || c == '_';
}

bool IsWordPart(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// The blanks between tokens: space, tab, line feed, form feed and carriage return.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The closing delimiter of a Q'…' literal: a bracket closes with its pair, any other character with itself.
char ClosingOf(char open)
{
    switch (open)
    {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    case '<':
        return '>';
    default:
        return open;
    }
}

// Reads the text as the server's lexer does as far as words go: the words in capitals and every other character
// but blanks as a token of its own.
class VTokens
{
public:
    explicit VTokens(const std::string& text) : text(text)
    {
        while (at < text.size())
            Next();
    }

    const std::vector<std::string>& Get() const { return tokens; }
    // Whether the token is a quoted name: a name whatever its letters, never a keyword that opens a statement.
    bool IsQuotedName(std::size_t i) const { return quotedNames[i]; }

private:
    void Next()
    {
        const char c = text[at];
        if (c == '\'' || c == '"')
            Quoted(c);
        else if (text.compare(at, 2, "--") == 0)
            LineComment();
        else if (text.compare(at, 2, "/*") == 0)
        {
            // The closing star is not the opening one: "/*/" opens a comment and does not close it.
            at += 2;
            SkipPast("*/");
        }
        else if (IsWordStart(c))
            Word();
        else
        {
            if (!IsBlank(c))
                Push(std::string(1, c));
            ++at;
        }
    }

    // A line comment ends at the line's end, which is a carriage return, a line feed or both.
    void LineComment()
    {
        const std::size_t end = text.find_first_of("\r\n", at + 2);
        at = end == std::string::npos ? text.size() : end + 1;
    }

    // A literal, one token that matches no word, or a quoted name, a word as written; a doubled quote stands for
    // one inside it.
    void Quoted(char quote)
    {
        std::string content;
        for (++at; at < text.size(); ++at)
        {
            if (text[at] == quote)
            {
                if (at + 1 >= text.size() || text[at + 1] != quote)
                    break;
                ++at;
            }
            content += text[at];
        }
        ++at;
        Push(quote == '"' ? content : "'", quote == '"');
    }

    void Word()
    {
        std::string word;
        for (; at < text.size() && IsWordPart(text[at]); ++at)
            word += text[at] >= 'a' && text[at] <= 'z' ? static_cast<char>(text[at] - 'a' + 'A') : text[at];
        if (word == "Q" && at + 3 < text.size() && text[at] == '\'')
        {
            // Q'<text>' ends at the closing delimiter followed by the quote; without one the server reads the Q as
            // a word and the quote as the start of a plain literal.
            const std::string end = {ClosingOf(text[at + 1]), '\''};
            const std::size_t found = text.find(end, at + 2);
            if (found != std::string::npos)
            {
                at = found + end.size();
                Push("'");
                return;
            }
        }
        Push(word);
    }

    void Push(std::string token, bool quotedName = false)
    {
        tokens.push_back(std::move(token));
        quotedNames.push_back(quotedName);
    }

    void SkipPast(const std::string& end)
    {
        const std::size_t found = text.find(end, at);
        at = found == std::string::npos ? text.size() : found + end.size();
    }

    const std::string& text;
    std::size_t at = 0;
    std::vector<std::string> tokens;
    std::vector<bool> quotedNames;
};

bool Follows(const std::vector<std::string>& tokens, std::size_t i, const std::vector<std::string>& words)
{
    for (std::size_t k = 0; k < words.size(); ++k)
        if (i + k >= tokens.size() || tokens[i + k] != words[k])
            return false;
    return true;
}

bool RunsStatementText(const VTokens& text, std::size_t i)
{
    return Follows(text.Get(), i, {"EXECUTE", "STATEMENT"});
}

bool Escapes(const VTokens& text, std::size_t i)
{
    const std::vector<std::string>& tokens = text.Get();
    return Follows(tokens, i, {"GEN_ID", "("}) || Follows(tokens, i, {"NEXT", "VALUE", "FOR"}) ||
           RunsStatementText(text, i);
}

// The words that open a change of rows, also inside a block; reserved, so never a bare name (a quoted one is a
// name). A select's FOR UPDATE, with a lock or not, changes no row.
bool ChangesRows(const VTokens& text, std::size_t i)
{
    const std::vector<std::string>& tokens = text.Get();
    if (text.IsQuotedName(i))
        return false;
    const std::string& word = tokens[i];
    const bool selectForUpdate = i > 0 && tokens[i - 1] == "FOR" && !text.IsQuotedName(i - 1);
    return word == "INSERT" || (word == "UPDATE" && !selectForUpdate) || word == "DELETE" || word == "MERGE" ||
           Follows(tokens, i, {"EXECUTE", "PROCEDURE"});
}

bool AnyToken(const std::string& text, bool (*found)(const VTokens&, std::size_t))
{
    const VTokens tokens(text);
    for (std::size_t i = 0; i < tokens.Get().size(); ++i)
        if (found(tokens, i))
            return true;
    return false;
}
} // namespace

bool EscapesReadOnly(const std::string& text)
{
    return AnyToken(text, Escapes);
}

bool MayWrite(const std::string& text)
{
    return AnyToken(text, [](const VTokens& tokens, std::size_t i)
                    { return RunsStatementText(tokens, i) || ChangesRows(tokens, i); });
}
