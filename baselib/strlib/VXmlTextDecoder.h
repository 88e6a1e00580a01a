#pragma once

// The characters of an XML text as UTF-8, for a check of its markup that reads bytes and for the parser, which is
// handed these very characters. The encoding is told as the XML rules say: by a byte order mark or the first
// characters' pattern (UTF-16, UTF-32), else by the XML declaration's encoding, which a parser switches to right
// after the name's closing quote. In UTF-16 a letter such as
// U+4E22 holds the byte of '"': read byte by byte, such a text would hide its markup from the check. Encodings are
// converted by the C library's iconv; an encoding it does not know, and a text whose declaration names another
// encoding than its byte order mark or first characters show, are refused (a parser stops there too, or switches to
// the declared encoding and reads what no check read).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// What a decoder is given: the bytes of a document, or its characters in UTF-8 already (a text the program holds as
// characters), whose declaration names the encoding it was once in.
enum class VXmlInput
{
    Bytes,
    Utf8Characters,
};

class VXmlTextDecoder
{
public:
    explicit VXmlTextDecoder(VXmlInput input = VXmlInput::Bytes) : scanning(input == VXmlInput::Bytes) {}

    // Appends the characters of the text's next bytes to the output; false once the text is refused, then and ever
    // after: also at bytes of no character of the encoding, which would otherwise vanish from the text.
    bool Decode(std::string_view bytes, std::string& output);
    // At the end of the text: the characters of a text shorter than the bytes that tell its encoding.
    void Finish(std::string& output);
    // Why the text was refused, empty while it was not.
    const std::wstring& Failure() const { return failure; }

private:
    enum class Mode
    {
        // Fewer than the four first bytes that tell the encoding have come.
        Detect,
        // The bytes are the characters' own.
        Bytes,
        // The bytes pass the converter.
        Convert,
    };

    struct VConverterClose
    {
        void operator()(void* converter) const;
    };

    std::size_t Detect(std::string_view first);
    void Take(std::string_view bytes, std::string& output);
    void Convert(std::string_view bytes, std::string& output);
    // One character byte of the XML declaration, while the text may still be in it.
    void ScanDeclaration(char byte);
    void Switch(const std::string& encoding);
    // Into Convert mode, or the text refused when the C library does not know the encoding.
    void OpenConverter(const std::string& encoding);

    Mode mode = Mode::Detect;
    // The encoding the byte order mark or the first bytes show (UTF-8 only by its mark), empty when they show none:
    // the declaration must name the same.
    std::string detected;
    // The encoding the converter reads.
    std::string source;
    std::unique_ptr<void, VConverterClose> converter;
    // The first bytes before the encoding is told; after, the bytes of a character not yet whole.
    std::string pending;
    // The XML declaration's characters so far; scanning ends with it or on the first sign of no declaration.
    std::string declaration;
    bool scanning;
    std::wstring failure;
};
