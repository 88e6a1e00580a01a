#include "dblib/dblib/ReadOnlyEscapes.h"

#include <cctype>
#include <cstddef>
#include <vector>

namespace
{
bool IsWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsWordPart(char c)
{
    return IsWordStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '$';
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

private:
    void Next()
    {
        const char c = text[at];
        if (c == '\'' || c == '"')
            Quoted(c);
        else if (text.compare(at, 2, "--") == 0)
            SkipPast("\n");
        else if (text.compare(at, 2, "/*") == 0)
            SkipPast("*/");
        else if (IsWordStart(c))
            Word();
        else
        {
            if (std::isspace(static_cast<unsigned char>(c)) == 0)
                tokens.emplace_back(1, c);
            ++at;
        }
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
        tokens.push_back(quote == '"' ? content : "'");
    }

    void Word()
    {
        std::string word;
        for (; at < text.size() && IsWordPart(text[at]); ++at)
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
        if (word == "Q" && at + 1 < text.size() && text[at] == '\'')
        {
            // Q'<text>' ends at the closing delimiter followed by the quote.
            const std::string end = {ClosingOf(text[at + 1]), '\''};
            at += 2;
            SkipPast(end);
            tokens.emplace_back("'");
            return;
        }
        tokens.push_back(word);
    }

    void SkipPast(const std::string& end)
    {
        const std::size_t found = text.find(end, at);
        at = found == std::string::npos ? text.size() : found + end.size();
    }

    const std::string& text;
    std::size_t at = 0;
    std::vector<std::string> tokens;
};

bool Follows(const std::vector<std::string>& tokens, std::size_t i, const std::vector<std::string>& words)
{
    for (std::size_t k = 0; k < words.size(); ++k)
        if (i + k >= tokens.size() || tokens[i + k] != words[k])
            return false;
    return true;
}
} // namespace

bool EscapesReadOnly(const std::string& text)
{
    const VTokens tokens(text);
    const std::vector<std::string>& list = tokens.Get();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (Follows(list, i, {"GEN_ID", "("}) || Follows(list, i, {"NEXT", "VALUE", "FOR"}) ||
            Follows(list, i, {"EXECUTE", "STATEMENT"}))
            return true;
    return false;
}
