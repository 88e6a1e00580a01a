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

// Log files are mostly ASCII: runs of it are widened directly, each run of other bytes goes through the
// UTF-8 decoder of the base library. An ASCII byte never belongs to a multi-byte sequence, so a run of the
// other bytes decodes on its own.
void AppendDecodedUtf8(std::wstring& text, std::string_view bytes)
{
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size)
    {
        std::size_t end = i;
        while (end < size && IsAscii(bytes[end]))
            ++end;
        const std::size_t start = text.size();
        text.resize(start + (end - i));
        wchar_t* out = text.data() + start;
        for (; i < end; ++i)
            *out++ = static_cast<wchar_t>(bytes[i]);
        while (end < size && !IsAscii(bytes[end]))
            ++end;
        if (end > i)
            text += Utf8ToWString(std::string(bytes.substr(i, end - i)));
        i = end;
    }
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
