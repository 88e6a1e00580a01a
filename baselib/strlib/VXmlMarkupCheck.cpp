#include "baselib/strlib/VXmlMarkupCheck.h"

#include "baselib/strlib/RussianCounts.h"

#include <fstream>
#include <string>

namespace
{
constexpr std::string_view CommentOpen = "--";
constexpr std::string_view CDataOpen = "[CDATA[";
constexpr std::string_view EntityOpen = "<!ENTITY";
constexpr std::string_view AttributeListOpen = "<!ATTLIST";
constexpr std::string_view DeclarationCommentOpen = "<!--";
// The bytes of an entity declaration kept up to its value: its name and the word that makes it an outside one.
constexpr std::size_t MaxEntityHead = 256;

bool IsQuote(char byte)
{
    return byte == '"' || byte == '\'';
}
} // namespace

// The characters of a text are the bytes' own in UTF-8 and the single-byte code pages; in other encodings the
// decoder gives them as UTF-8, whose bytes of a character outside ASCII are never markup.
bool VXmlMarkupCheck::Feed(std::string_view bytes)
{
    if (!failure.empty())
        return false;
    characters.clear();
    if (!decoder.Decode(bytes, characters))
    {
        Fail(decoder.Failure());
        return false;
    }
    for (const char byte : characters)
    {
        if (!failure.empty())
            return false;
        Step(byte);
    }
    return failure.empty();
}

void VXmlMarkupCheck::Fail(std::wstring text)
{
    failure = std::move(text);
}

void VXmlMarkupCheck::Step(char byte)
{
    switch (state)
    {
    case State::Text:
        if (byte == '<')
            state = State::Open;
        break;
    case State::Open:
        if (byte == '!')
        {
            state = State::Bang;
            bang.clear();
        }
        else if (byte == '?')
        {
            state = State::Instruction;
            closing = 0;
        }
        else if (byte == '/')
            state = State::EndTag;
        else
        {
            state = State::StartTag;
            attributes = declared;
            previous = byte;
            if (limits.depth > 0 && ++depth > limits.depth)
                Fail(L"вложенность элементов глубже " + std::to_wstring(limits.depth));
        }
        break;
    case State::StartTag:
        if (IsQuote(byte))
        {
            quote = byte;
            state = State::StartTagQuoted;
        }
        // Outside quotes a start tag holds '=' only between an attribute's name and its value.
        else if (byte == '=' && ++attributes > limits.attributes)
            Fail(L"у элемента больше " + CountedText(limits.attributes, {L"атрибута", L"атрибутов", L"атрибутов"}));
        else if (byte == '>')
        {
            if (previous == '/')
                --depth;
            state = State::Text;
        }
        previous = byte;
        break;
    case State::StartTagQuoted:
        if (byte == quote)
        {
            state = State::StartTag;
            previous = byte;
        }
        break;
    case State::EndTag:
        if (byte == '>')
        {
            --depth;
            state = State::Text;
        }
        break;
    case State::Bang:
        StepBang(byte);
        break;
    case State::Comment:
        if (byte == '>' && closing >= 2)
            state = State::Text;
        closing = byte == '-' ? closing + 1 : 0;
        break;
    case State::CData:
        if (byte == '>' && closing >= 2)
            state = State::Text;
        closing = byte == ']' ? closing + 1 : 0;
        break;
    case State::Instruction:
        if (byte == '>' && closing > 0)
            state = State::Text;
        closing = byte == '?' ? 1 : 0;
        break;
    case State::Declaration:
    case State::DeclarationQuoted:
    case State::DeclarationComment:
        StepDeclaration(byte);
        break;
    }
}

// After "<!": a comment, a CDATA section or a declaration, told apart by their first bytes.
void VXmlMarkupCheck::StepBang(char byte)
{
    bang += byte;
    if (bang == CommentOpen)
    {
        state = State::Comment;
        closing = 0;
    }
    else if (bang == CDataOpen)
    {
        state = State::CData;
        closing = 0;
    }
    else if (!CommentOpen.starts_with(bang) && !CDataOpen.starts_with(bang))
    {
        // A declaration: "<!DOCTYPE …>" with its internal subset, or one of the subset's own. Its first bytes are
        // read again as a declaration's, "<!" already matched of "<!ENTITY".
        state = State::Declaration;
        brackets = 0;
        matched = 2;
        listMatched = 2;
        commentMatched = 2;
        for (const char first : std::string(std::move(bang)))
            StepDeclaration(first);
        bang.clear();
    }
}

void VXmlMarkupCheck::StepDeclaration(char byte)
{
    if (state == State::DeclarationQuoted)
    {
        if (byte == quote)
            state = State::Declaration;
        return;
    }
    if (state == State::DeclarationComment)
    {
        if (byte == '>' && closing >= 2)
            state = State::Declaration;
        closing = byte == '-' ? closing + 1 : 0;
        return;
    }
    // The subset's comments may hold quotes and brackets of their own.
    commentMatched = byte == DeclarationCommentOpen[commentMatched] ? commentMatched + 1 : (byte == '<' ? 1 : 0);
    if (commentMatched == DeclarationCommentOpen.size())
    {
        state = State::DeclarationComment;
        closing = 0;
        commentMatched = 0;
        matched = 0;
        listMatched = 0;
        return;
    }
    StepEntityHead(byte);
    StepAttributeList(byte);
    if (IsQuote(byte))
    {
        quote = byte;
        state = State::DeclarationQuoted;
    }
    else if (byte == '[')
        ++brackets;
    else if (byte == ']')
        --brackets;
    else if (byte == '>' && brackets <= 0)
        state = State::Text;
}

// An entity declared with its value in quotes (not SYSTEM or PUBLIC: an outside one, which no reader here fetches)
// expands where it is referred to.
void VXmlMarkupCheck::StepEntityHead(char byte)
{
    if (entityHead && (IsQuote(byte) || byte == '>'))
    {
        entityHead = false;
        const bool internal =
            IsQuote(byte) && head.find("SYSTEM") == std::string::npos && head.find("PUBLIC") == std::string::npos;
        const std::size_t name = head.find_first_not_of(" \t\r\n");
        if (internal && name != std::string::npos && head[name] == '%')
            Fail(L"текст объявляет параметрические сущности");
        else if (internal && !limits.internalEntities)
            Fail(L"текст объявляет свои сущности");
    }
    else if (entityHead && head.size() < MaxEntityHead)
        head += byte;
    matched = byte == EntityOpen[matched] ? matched + 1 : (byte == '<' ? 1 : 0);
    if (matched == EntityOpen.size())
    {
        entityHead = true;
        head.clear();
        matched = 0;
    }
}

// An attribute list's quotes hold only default values (its types and the words #REQUIRED, #IMPLIED and #FIXED have
// none): each quote that opens one is an attribute the parsers add.
void VXmlMarkupCheck::StepAttributeList(char byte)
{
    if (inAttributeList && IsQuote(byte) && ++declared > limits.attributes)
        Fail(L"у элемента больше " + CountedText(limits.attributes, {L"атрибута", L"атрибутов", L"атрибутов"}));
    else if (inAttributeList && byte == '>')
        inAttributeList = false;
    listMatched = byte == AttributeListOpen[listMatched] ? listMatched + 1 : (byte == '<' ? 1 : 0);
    if (listMatched == AttributeListOpen.size())
    {
        listMatched = 0;
        if (!limits.attributeDeclarations)
            Fail(L"текст объявляет атрибуты");
        inAttributeList = true;
    }
}

std::wstring XmlMarkupFailure(std::string_view text, const VXmlMarkupLimits& limits)
{
    VXmlMarkupCheck check(limits);
    check.Feed(text);
    return check.Failure();
}

bool ReadCheckedXmlFile(const std::filesystem::path& path, std::string& text, std::wstring& failure,
                        const VXmlMarkupLimits& limits)
{
    text.clear();
    failure.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    VXmlMarkupCheck check(limits);
    constexpr std::size_t Piece = std::size_t{1} << 16;
    while (file)
    {
        const std::size_t at = text.size();
        text.resize(at + Piece);
        file.read(text.data() + at, static_cast<std::streamsize>(Piece));
        text.resize(at + static_cast<std::size_t>(file.gcount()));
        if (!check.Feed(std::string_view(text).substr(at)))
        {
            failure = check.Failure();
            return false;
        }
    }
    return file.eof() && !file.bad();
}
