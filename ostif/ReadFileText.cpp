#include "ostif/ReadFileText.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>

#include "baselib/strlib/Strings.h"

namespace
{
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsAscii(char byte)
{
    return static_cast<unsigned char>(byte) < 0x80;
}
} // namespace

std::optional<std::string> TryReadFileBytes(const std::wstring& path)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(WStringToString(path).c_str(), "rb"));
    if (!file)
        return std::nullopt;
    std::string bytes;
    struct stat status
    {
    };
    if (::fstat(::fileno(file.get()), &status) == 0 && status.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;)
    {
        const std::size_t read = std::fread(buffer, 1, sizeof(buffer), file.get());
        bytes.append(buffer, read);
        if (read < sizeof(buffer))
            break;
    }
    if (std::ferror(file.get()))
        return std::nullopt;
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);
    return bytes;
}

// Log texts are ASCII and Cyrillic: ASCII is widened and well-formed two- and three-byte sequences are
// decoded here, without a temporary per word; from the first other byte on, the rest of a run of non-ASCII
// bytes goes to the UTF-8 decoder of the base library, which decides what is invalid. An ASCII byte never
// belongs to a multi-byte sequence, so a run of the other bytes decodes on its own.
void AppendDecodedUtf8(std::wstring& text, std::string_view bytes)
{
    const std::size_t size = bytes.size();
    const std::size_t start = text.size();
    // One character per byte at most.
    text.resize(start + size);
    wchar_t* out = text.data() + start;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    auto continues = [&](std::size_t at) { return at < size && (byte(at) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = byte(i);
        if (lead < 0x80)
        {
            *out++ = static_cast<wchar_t>(lead);
            ++i;
        }
        else if (lead >= 0xC2 && lead <= 0xDF && continues(i + 1))
        {
            *out++ = static_cast<wchar_t>(((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F));
            i += 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF && continues(i + 1) && continues(i + 2) &&
                 (lead != 0xE0 || byte(i + 1) >= 0xA0) && (lead != 0xED || byte(i + 1) < 0xA0))
        {
            *out++ = static_cast<wchar_t>(((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F));
            i += 3;
        }
        else
        {
            std::size_t end = i;
            while (end < size && !IsAscii(bytes[end]))
                ++end;
            const std::wstring decoded = Utf8ToWString(std::string(bytes.substr(i, end - i)));
            const std::size_t written = static_cast<std::size_t>(out - text.data());
            text.resize(written);
            text += decoded;
            // The decoder gives at most one character per byte as well.
            text.resize(written + decoded.size() + (size - end));
            out = text.data() + written + decoded.size();
            i = end;
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

std::optional<std::wstring> TryReadFileText(const std::wstring& path)
{
    const std::optional<std::string> bytes = TryReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    std::wstring text;
    text.reserve(bytes->size());
    AppendDecodedUtf8(text, *bytes);
    return text;
}

std::wstring ReadFileText(const std::wstring& path)
{
    return TryReadFileText(path).value_or(std::wstring());
}
