#pragma once

// A check of outside XML text as its bytes pass, before a parser builds anything of it. The parsers' own work grows
// with the square of an element's attributes (each new one is compared with those before it: libxml2's start tag,
// wxWidgets' property list), and a document that declares entities can make a short text expand without bound.
// No real exchange file comes near these limits: a passport row has a few dozen attributes.
//
// The check reads the text's characters in its own encoding (VXmlTextDecoder): start tags with their quoted
// attribute values, end tags, comments, CDATA sections, processing instructions and declarations. Attributes a DOCTYPE
// declares with a default value ("<!ATTLIST r a CDATA '1'>") are given by the parsers to every element they name,
// one by one as if written in its start tag: they count to the attributes of every element. A parameter entity with
// a value of its own ("<!ENTITY % p '…'>") could hide such declarations from the check; no reader needs one, and
// the text is refused.

#include "baselib/strlib/VXmlTextDecoder.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// More attributes than any real element carries.
constexpr int MaxXmlAttributes = 500;

struct VXmlMarkupLimits
{
    int attributes = MaxXmlAttributes;
    // Elements open inside each other at most; 0 leaves the nesting to the parser.
    int depth = 0;
    // Whether the text may declare entities with a value of its own (a DOCTYPE's "<!ENTITY name 'value'>"), whose
    // references expand where they stand; an outside entity (SYSTEM, PUBLIC), which no reader fetches, may be.
    bool internalEntities = true;
    // Whether the text may declare attributes ("<!ATTLIST …>"); no exchange format needs to.
    bool attributeDeclarations = true;
};

class VXmlMarkupCheck
{
public:
    explicit VXmlMarkupCheck(const VXmlMarkupLimits& limits = VXmlMarkupLimits()) : limits(limits) {}

    // Takes the next bytes of the text; false once the text has broken a limit, then and ever after.
    bool Feed(std::string_view bytes);
    // What the text broke, empty while it broke nothing: "у элемента больше 500 атрибутов",
    // "вложенность элементов глубже N", "текст объявляет свои сущности", "текст объявляет параметрические сущности",
    // "текст объявляет атрибуты", or the decoder's refusal of the text's encoding.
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
        DeclarationComment,
    };

    void Step(char byte);
    void StepBang(char byte);
    void StepDeclaration(char byte);
    void Fail(std::wstring text);
    void StepEntityHead(char byte);
    void StepAttributeList(char byte);

    VXmlMarkupLimits limits;
    VXmlTextDecoder decoder;
    // The characters of the bytes fed last, as the decoder gives them.
    std::string characters;
    State state = State::Text;
    std::wstring failure;
    char quote = 0;
    // The byte before this one inside a start tag ('/' before '>' closes the element at once).
    char previous = 0;
    int attributes = 0;
    int depth = 0;
    // The bytes after "<!" while they may still open a comment ("--") or a CDATA section ("[CDATA[").
    std::string bang;
    // Bytes of a declaration matched so far of "<!ENTITY", of "<!ATTLIST" and of a comment's "<!--".
    std::size_t matched = 0;
    std::size_t listMatched = 0;
    std::size_t commentMatched = 0;
    // Inside "<!ATTLIST …>", and the default values declared so far: each is an attribute of some element.
    bool inAttributeList = false;
    int declared = 0;
    // After "<!ENTITY": the bytes up to the declaration's first quote, which tell an outside entity.
    bool entityHead = false;
    std::string head;
    // Brackets open inside a declaration (a DOCTYPE's internal subset).
    int brackets = 0;
    // Consecutive closing bytes seen: '-' of a comment's "-->", ']' of a CDATA section's "]]>", '?' of "?>".
    int closing = 0;
};

// The whole text checked: empty when it keeps within the limits, else what it broke.
std::wstring XmlMarkupFailure(std::string_view text, const VXmlMarkupLimits& limits = VXmlMarkupLimits());

// The whole file's bytes into the text, checked as they are read. False when the file cannot be read to its end
// (failure empty) or its text breaks a limit (failure says which, and the rest is not read).
bool ReadCheckedXmlFile(const std::filesystem::path& path, std::string& text, std::wstring& failure,
                        const VXmlMarkupLimits& limits = VXmlMarkupLimits());
