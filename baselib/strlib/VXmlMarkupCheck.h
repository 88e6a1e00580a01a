#pragma once

// The one way outside XML text reaches a parser. The parsers' own work grows with the square of an element's
// attributes (each new one is compared with those before it), a document that declares entities can make a short text
// expand without bound, and a push parser scans an unfinished token again for every piece it is given.
//
// The check decodes the text to UTF-8 itself (VXmlTextDecoder), reads its markup in those characters (start tags with
// their quoted attribute values, end tags, comments, CDATA sections, processing instructions, declarations) and
// hands on the same characters, in pieces that end where a piece of markup ends. The parser is told they are UTF-8
// and to ignore the declaration's encoding, so it reads exactly the characters the check read. A document with an
// internal DTD subset ("<!DOCTYPE r [ … ]>": entities, attribute defaults) is refused: no exchange format needs one.
// No real exchange file comes near these limits: a passport row has a few dozen attributes.

#include "baselib/strlib/VXmlTextDecoder.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// More attributes than any real element carries.
constexpr int MaxXmlAttributes = 500;
// Longer than any piece of markup a parser takes: libxml2 refuses an attribute value, a comment, a CDATA section or a
// processing instruction of more than 10,000,000 bytes. The check holds a piece of markup whole until it ends, so
// one that never ends would otherwise be held to the end of the text.
constexpr std::size_t MaxXmlMarkupBytes = std::size_t{16} << 20;

struct VXmlMarkupLimits
{
    int attributes = MaxXmlAttributes;
    // The bytes of one piece of markup (a start or end tag, a comment, a CDATA section, a processing instruction,
    // a declaration), from its '<' to its '>'.
    std::size_t markupBytes = MaxXmlMarkupBytes;
    // Elements open inside each other at most; 0 leaves the nesting to the parser.
    int depth = 0;
};

class VXmlMarkupCheck
{
public:
    explicit VXmlMarkupCheck(const VXmlMarkupLimits& limits = VXmlMarkupLimits(), VXmlInput input = VXmlInput::Bytes)
        : limits(limits), decoder(input)
    {
    }

    // Takes the next bytes of the text and appends to the text the characters checked, as UTF-8, up to the end of
    // the last markup among them (a '>' outside quotes) or of the character data after it; the rest of a piece of
    // markup waits for the bytes that end it. False once the text has broken a limit, then and ever after.
    bool Feed(std::string_view bytes, std::string& text);
    // At the end of the bytes: appends the characters that wait.
    bool Finish(std::string& text);
    // What the text broke, empty while it broke nothing: "у элемента больше 500 атрибутов",
    // "вложенность элементов глубже N", InternalSubsetFailure, "текст содержит символ с кодом 0", "нет конца
    // разметки: начальный тег <row из строки 3 длиннее 16777216 байт" (what was open, where it opened), or the
    // decoder's refusal of the text's encoding.
    const std::wstring& Failure() const { return failure; }

private:
    enum class State
    {
        Text,
        Open,
        StartTag,
        StartTagQuoted,
        EndTag,
        Bang,
        Comment,
        CData,
        Instruction,
        Declaration,
        DeclarationQuoted,
    };

    void Step(char byte);
    void StepBang(char byte);
    void StepDeclaration(char byte);
    void Fail(std::wstring text);
    // The failure of markup that has not ended within its limit.
    std::wstring UnclosedMarkup() const;

    VXmlMarkupLimits limits;
    VXmlTextDecoder decoder;
    // The characters decoded and not yet handed on; the first `stepped` of them are checked.
    std::string characters;
    std::size_t stepped = 0;
    State state = State::Text;
    std::wstring failure;
    char quote = 0;
    // The byte before this one inside a start tag ('/' before '>' closes the element at once).
    char previous = 0;
    int attributes = 0;
    int depth = 0;
    // The line of the character being checked, the line where the markup open now began, its bytes so far and, of a
    // start tag, the first bytes of its name.
    std::size_t line = 1;
    std::size_t markupLine = 0;
    std::size_t markupLength = 0;
    std::string name;
    // The bytes after "<!" while they may still open a comment ("--") or a CDATA section ("[CDATA[").
    std::string bang;
    // Consecutive closing bytes seen: '-' of a comment's "-->", ']' of a CDATA section's "]]>", '?' of "?>".
    int closing = 0;
};

extern const wchar_t* const InternalSubsetFailure;

// The whole text checked into its UTF-8 characters: empty when it keeps within the limits, else what it broke.
std::wstring CheckedXmlText(std::string_view bytes, std::string& text,
                            const VXmlMarkupLimits& limits = VXmlMarkupLimits(), VXmlInput input = VXmlInput::Bytes);

// The whole file's characters into the text as UTF-8, checked as they are read. False when the file cannot be read to
// its end (failure empty) or its text breaks a limit (failure says which, and the rest is not read).
bool ReadCheckedXmlFile(const std::filesystem::path& path, std::string& text, std::wstring& failure,
                        const VXmlMarkupLimits& limits = VXmlMarkupLimits());
