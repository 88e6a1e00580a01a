#include "baselib/strlib/VXmlTextDecoder.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include <iconv.h>

namespace
{
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view DeclarationOpen = "<?xml";
// A declaration longer than this is no declaration a parser reads an encoding from.
constexpr std::size_t MaxDeclaration = 512;
constexpr std::size_t MaxEncodingName = 64;

bool IsQuote(char byte)
{
    return byte == '"' || byte == '\'';
}

bool IsSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The encoding the declaration names when it ends with its name's closing quote: `encoding = "NAME"`; empty
// otherwise. A name is a letter, then letters, digits, '.', '_' and '-'.
std::string NamedEncoding(const std::string& declaration)
{
    const char quote = declaration.back();
    const std::size_t open = declaration.find_last_of(quote, declaration.size() - 2);
    if (open == std::string::npos || open + 2 >= declaration.size())
        return {};
    const std::string name = declaration.substr(open + 1, declaration.size() - open - 2);
    if (name.size() > MaxEncodingName || !std::isalpha(static_cast<unsigned char>(name[0])) ||
        !std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; }))
        return {};
    std::size_t at = open;
    while (at > 0 && IsSpace(declaration[at - 1]))
        --at;
    if (at == 0 || declaration[--at] != '=')
        return {};
    while (at > 0 && IsSpace(declaration[at - 1]))
        --at;
    constexpr std::string_view Word = "encoding";
    return at >= Word.size() && declaration.compare(at - Word.size(), Word.size(), Word) == 0 ? name : std::string();
}

// The name without its case, dashes and underscores: "utf-16le" and "UTF_16LE" name one encoding.
std::string Plain(const std::string& name)
{
    std::string plain;
    for (const char c : Upper(name))
        if (c != '-' && c != '_')
            plain += c;
    return plain;
}

// Whether a declaration's encoding names the encoding the first bytes show: its family without a byte order, or
// the very encoding.
bool Agrees(const std::string& declared, const std::string& detected)
{
    const std::string plain = Plain(declared);
    const std::string family = Plain(detected).substr(0, 5);
    return plain == Plain(detected) || plain == family || (family == "UTF32" && plain == "UCS4");
}
} // namespace

void VXmlTextDecoder::VConverterClose::operator()(void* converter) const
{
    iconv_close(static_cast<iconv_t>(converter));
}

bool VXmlTextDecoder::Decode(std::string_view bytes, std::string& output)
{
    if (!failure.empty())
        return false;
    if (mode == Mode::Detect)
    {
        pending.append(bytes);
        if (pending.size() < 4)
            return true;
        const std::string first = std::move(pending);
        pending.clear();
        const std::size_t mark = Detect(first);
        if (failure.empty())
            Take(std::string_view(first).substr(mark), output);
    }
    else
        Take(bytes, output);
    return failure.empty();
}

// The families of the XML rules' appendix on telling an encoding. Expat reads "<" followed by a zero byte as
// UTF-16 already, without the "?" libxml2 looks for. Returns the length of the byte order mark, which the parsers
// read as no character.
std::size_t VXmlTextDecoder::Detect(std::string_view first)
{
    const auto starts = [first](std::string_view bytes) { return first.starts_with(bytes); };
    mode = Mode::Bytes;
    const char* encoding = nullptr;
    if (starts(std::string_view("\x00\x00\xFE\xFF", 4)) || starts(std::string_view("\x00\x00\x00<", 4)))
        encoding = "UTF-32BE";
    else if (starts(std::string_view("\xFF\xFE\x00\x00", 4)) || starts(std::string_view("<\x00\x00\x00", 4)))
        encoding = "UTF-32LE";
    else if (starts("\xFE\xFF") || (first[0] == 0 && first[1] != 0))
        encoding = "UTF-16BE";
    else if (starts("\xFF\xFE") || (first[0] == '<' && first[1] == 0 && first[2] != 0))
        encoding = "UTF-16LE";
    else if (first[0] == 0 || first[1] == 0 || starts("\x4C\x6F\xA7\x94"))
    {
        // UCS-4 in an unusual byte order, EBCDIC: no exchange file comes in them.
        failure = L"текст в кодировке, которую проверка разметки не читает";
        return 0;
    }
    if (encoding == nullptr)
    {
        if (!starts(Utf8Mark))
            return 0;
        detected = "UTF-8";
        return Utf8Mark.size();
    }
    detected = encoding;
    OpenConverter(encoding);
    const bool marked = starts("\xFE\xFF") || starts("\xFF\xFE") || starts(std::string_view("\x00\x00\xFE\xFF", 4));
    return marked ? (encoding[4] == '3' ? 4 : 2) : 0;
}

void VXmlTextDecoder::OpenConverter(const std::string& encoding)
{
    const iconv_t opened = iconv_open("UTF-8", encoding.c_str());
    if (opened == reinterpret_cast<iconv_t>(-1))
    {
        failure = L"текст в неизвестной кодировке " + Utf8ToWString(encoding);
        return;
    }
    converter.reset(opened);
    source = encoding;
    mode = Mode::Convert;
}

void VXmlTextDecoder::Take(std::string_view bytes, std::string& output)
{
    while (!bytes.empty() && failure.empty())
    {
        if (mode == Mode::Convert)
            return Convert(bytes, output);
        if (!scanning)
        {
            output.append(bytes);
            return;
        }
        // Byte by byte while in the declaration: the rest may be in the encoding it names.
        output += bytes.front();
        ScanDeclaration(bytes.front());
        bytes.remove_prefix(1);
    }
}

void VXmlTextDecoder::Convert(std::string_view bytes, std::string& output)
{
    pending.append(bytes);
    char* in = pending.data();
    std::size_t inLeft = pending.size();
    std::array<char, 4096> buffer;
    while (inLeft > 0 && failure.empty())
    {
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(static_cast<iconv_t>(converter.get()), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        for (const char* at = buffer.data(); at != out && scanning; ++at)
            ScanDeclaration(*at);
        output.append(buffer.data(), out);
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        // A character cut at the end of these bytes waits for the next ones.
        if (error == EINVAL)
            break;
        failure = L"текст содержит байты, которые не составляют символа кодировки " + Utf8ToWString(source);
    }
    pending.erase(0, pending.size() - inLeft);
}

void VXmlTextDecoder::ScanDeclaration(char byte)
{
    declaration += byte;
    if (declaration.size() <= DeclarationOpen.size())
    {
        scanning = DeclarationOpen.starts_with(declaration);
        return;
    }
    // "<?xml-stylesheet" and the like are other instructions: the declaration's name ends in white space.
    if (byte == '>' || declaration.size() > MaxDeclaration ||
        (declaration.size() == DeclarationOpen.size() + 1 && !IsSpace(byte)))
        scanning = false;
    else if (IsQuote(byte))
    {
        if (const std::string name = NamedEncoding(declaration); !name.empty())
        {
            scanning = false;
            Switch(name);
        }
    }
    if (!scanning)
        declaration = std::string();
}

// The byte order mark or the first bytes and the declaration must name one encoding: a parser that believed the
// declaration would read other characters than the check, in another byte order or width.
void VXmlTextDecoder::Switch(const std::string& encoding)
{
    if (!detected.empty() && !Agrees(encoding, detected))
        failure = L"кодировка " + Utf8ToWString(encoding) + L" в объявлении XML не совпадает с кодировкой " +
                  Utf8ToWString(detected) + L", которую показывают первые байты текста";
    else if (detected.empty() && Plain(encoding).starts_with("UTF16"))
        failure = L"текст объявляет кодировку " + Utf8ToWString(encoding) + L", но записан в 8-битной";
    else if (detected.empty() && Plain(encoding) != "UTF8")
        OpenConverter(encoding);
}

void VXmlTextDecoder::Finish(std::string& output)
{
    if (mode != Mode::Detect || !failure.empty())
        return;
    // A text of fewer than four bytes: no encoding but 8 bits makes a document of them.
    mode = Mode::Bytes;
    const std::string first = std::move(pending);
    pending.clear();
    Take(first, output);
}
