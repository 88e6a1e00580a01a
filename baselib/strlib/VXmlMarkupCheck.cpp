/*
 * Walks decoded XML one byte at a time through a state machine and hands on only what it has
 * walked. Feed decodes into a waiting string, Step moves the state for each byte and leaves what
 * follows "<!" to StepBang and StepDeclaration, and Feed then cuts the string where the last
 * markup ended. A non-empty failure is the stop flag they share. Feed may be called many times,
 * Finish once after the last bytes; CheckedXmlText and ReadCheckedXmlFile run that sequence over a
 * string and a file.
 */
#include "baselib/strlib/VXmlMarkupCheck.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"

#include <fstream>
#include <string>

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to this file.
const wchar_t* const InternalSubsetFailure =
    L"документ содержит внутреннюю часть DTD (объявления сущностей или атрибутов), обменные форматы её не допускают";

namespace
{
constexpr std::string_view CommentOpen = "--";
constexpr std::string_view CDataOpen = "[CDATA[";
// The bytes of a start tag's name that a failure names.
constexpr std::size_t NamedBytes = 64;

bool IsQuote(char byte)
{
    return byte == '"' || byte == '\'';
}

bool IsNameEnd(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '/' || byte == '>' || byte == '=';
}
} // namespace

// The decoder's characters are UTF-8, whose bytes of a character outside ASCII are never markup.
bool VXmlMarkupCheck::Feed(std::string_view bytes, std::string& text)
{
    if (!failure.empty())
        return false;
    if (!decoder.Decode(bytes, characters))
    {
        Fail(decoder.Failure());
        return false;
    }
    std::size_t complete = 0;
    // stepped outlives the call, so a byte that waits is not stepped again when more bytes come.
    // With "x<b>y<c" complete becomes 4 at the '>': "x<b>" is handed on, "y<c" stays and stepped
    // drops from 7 to 3.
    for (; stepped < characters.size() && failure.empty(); ++stepped)
    {
        const State before = state;
        Step(characters[stepped]);
        if (before != State::Text && state == State::Text)
            complete = stepped + 1;
    }
    if (!failure.empty())
        return false;
    // Character data goes on as it comes: a parser reads it as far as it is given, and a long text is not held here.
    if (state == State::Text)
        complete = stepped;
    text.append(characters, 0, complete);
    characters.erase(0, complete);
    stepped -= complete;
    return true;
}

bool VXmlMarkupCheck::Finish(std::string& text)
{
    if (!failure.empty())
        return false;
    // A text under four bytes still sits in the decoder. It is released into characters here, and
    // the empty Feed steps it and picks up a refusal the decoder may have made meanwhile.
    decoder.Finish(characters);
    if (!Feed({}, text))
        return false;
    // What is left is markup without its end; it is passed on as it stands, so the parser meets
    // the cut itself.
    text += characters;
    characters.clear();
    stepped = 0;
    return true;
}

void VXmlMarkupCheck::Fail(std::wstring text)
{
    failure = std::move(text);
}

std::wstring VXmlMarkupCheck::UnclosedMarkup() const
{
    std::wstring what;
    switch (state)
    {
    case State::Text:
    case State::Open:
    case State::StartTag:
    case State::StartTagQuoted:
        what = L"начальный тег <" + Utf8ToWString(name);
        break;
    case State::EndTag:
        what = L"конечный тег";
        break;
    case State::Comment:
        what = L"комментарий";
        break;
    case State::CData:
        what = L"раздел CDATA";
        break;
    case State::Instruction:
        what = L"инструкция обработки";
        break;
    case State::Bang:
    case State::Declaration:
    case State::DeclarationQuoted:
        what = L"объявление";
        break;
    }
    return L"нет конца разметки: " + what + L" из строки " + std::to_wstring(markupLine) + L" длиннее " +
           ByteCountFromText(limits.markupBytes);
}

void VXmlMarkupCheck::Step(char byte)
{
    // A parser told that its input is UTF-8 would still take "<\0?\0" for UTF-16; U+0000 is no XML character.
    if (byte == 0)
        return Fail(L"текст содержит символ с кодом 0");
    if (byte == '\n')
        ++line;
    // The closing '>' counts too: with a limit of 4 bytes "<ab>" passes and "<abc>" fails at its
    // '>'.
    if (state != State::Text && ++markupLength > limits.markupBytes)
        return Fail(UnclosedMarkup());
    switch (state)
    {
    case State::Text:
        if (byte == '<')
        {
            state = State::Open;
            markupLine = line;
            markupLength = 1;
        }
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
            attributes = 0;
            previous = byte;
            name.assign(1, byte);
            // The count rises only when a depth limit is set. With a limit of 2, "<a><b><c" fails
            // at the 'c', before that tag is complete.
            if (limits.depth > 0 && ++depth > limits.depth)
                Fail(L"вложенность элементов глубже " + std::to_wstring(limits.depth));
        }
        break;
    // markupLength - 2 equals the name's size only while no byte has been left out. At the 'o' of
    // "<row id" it is 3 - 2 = 1, the size of "r"; the blank is not added, so at the 'i' it is 6 -
    // 2 = 4 against 3, and the name stays as it is.
    case State::StartTag:
        // The name goes on to the first blank, '/' or '>' (a character outside ASCII is kept whole).
        if (name.size() == markupLength - 2 && !IsNameEnd(byte) &&
            (name.size() < NamedBytes || (static_cast<unsigned char>(byte) & 0xC0) == 0x80))
            name += byte;
        if (IsQuote(byte))
        {
            // Only the same quote ends the value, so the apostrophe in a="it's" is plain data, as
            // is a '>' or '=' between the quotes.
            quote = byte;
            state = State::StartTagQuoted;
        }
        // Outside quotes a start tag holds '=' only between an attribute's name and its value.
        else if (byte == '=' && ++attributes > limits.attributes)
            Fail(L"у элемента больше " + CountedText(limits.attributes, {L"атрибута", L"атрибутов", L"атрибутов"}));
        else if (byte == '>')
        {
            // For "<a b='x/'>" previous is the quote, not the '/', because bytes inside quotes
            // never reach it; the element stays open.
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
        // The '>' is tested before closing is updated, as the update resets it. More than two
        // dashes also end the comment: "--->" arrives here with closing at 3.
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
        // The dashes that opened the comment do not count towards its end, so "<!-->" leaves it
        // open.
        closing = 0;
    }
    else if (bang == CDataOpen)
    {
        state = State::CData;
        closing = 0;
    }
    else if (!CommentOpen.starts_with(bang) && !CDataOpen.starts_with(bang))
    {
        // A declaration ("<!DOCTYPE …>"): its first bytes are read again as a declaration's.
        state = State::Declaration;
        // The bytes held back may matter to a declaration: in "<![x" the '[' looked like the start
        // of CDATA until the 'x', and reading it again refuses the internal subset.
        for (const char first : std::string(std::move(bang)))
            StepDeclaration(first);
        // A moved-from string has an unspecified value, hence the clear.
        bang.clear();
    }
}

// A declaration outside quotes opens its internal subset with '['; its outside identifiers are quoted.
void VXmlMarkupCheck::StepDeclaration(char byte)
{
    // Inside quotes only the matching quote counts, so a '[' or '>' in an identifier neither
    // refuses the document nor ends the declaration.
    if (state == State::DeclarationQuoted)
    {
        if (byte == quote)
            state = State::Declaration;
    }
    else if (IsQuote(byte))
    {
        quote = byte;
        state = State::DeclarationQuoted;
    }
    else if (byte == '[')
        Fail(InternalSubsetFailure);
    else if (byte == '>')
        state = State::Text;
}

// bytes must not view into text, which is emptied before they are read. On a failure the pieces
// already appended are dropped, so the caller gets the whole text or none.
std::wstring CheckedXmlText(std::string_view bytes, std::string& text, const VXmlMarkupLimits& limits, VXmlInput input)
{
    text.clear();
    VXmlMarkupCheck check(limits, input);
    if (!check.Feed(bytes, text) || !check.Finish(text))
        text.clear();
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
    std::string bytes(Piece, '\0');
    while (file)
    {
        // The last read usually comes up short and sets both eof and fail; gcount still tells how
        // many bytes arrived, and they are fed before the loop ends.
        file.read(bytes.data(), static_cast<std::streamsize>(Piece));
        if (!check.Feed(std::string_view(bytes).substr(0, static_cast<std::size_t>(file.gcount())), text))
        {
            failure = check.Failure();
            return false;
        }
    }
    // A read that stopped before the end leaves the check's failure empty, which is how the caller
    // tells it from a broken limit.
    if (!file.eof() || file.bad() || !check.Finish(text))
    {
        failure = check.Failure();
        return false;
    }
    return true;
}
