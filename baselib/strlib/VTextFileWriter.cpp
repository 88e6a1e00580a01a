/*
 * Collects formatted text as UTF-8 and writes it out with CR LF line ends. Output passes through
 * the wide stream for formatting, FlushLine converts it, and Put sends it to the open file or,
 * when none is open, to the memory buffer. SaveToFile and AppendToFile write only that buffer, so
 * text that went straight to an open file is not in it.
 */
#include "baselib/strlib/VTextFileWriter.h"

#include <filesystem>
#include <locale>
#include <ostream>

#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

namespace
{
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// Text-mode line ends, as the stored files keep them.
void WriteWithCrLf(std::ostream& out, const std::string& bytes)
{
    // Line feeds become CR LF here, so the target must be a binary stream. "a\nb" goes out as "a",
    // CR LF and then the tail "b".
    std::size_t start = 0;
    for (std::size_t feed = bytes.find('\n'); feed != std::string::npos; feed = bytes.find('\n', start))
    {
        out.write(bytes.data() + start, static_cast<std::streamsize>(feed - start));
        out.write("\r\n", 2);
        start = feed + 1;
    }
    out.write(bytes.data() + start, static_cast<std::streamsize>(bytes.size() - start));
}

// False also when not all of it was written: a full disk shows only when the stream's buffer goes out.
bool WriteNewFile(const std::filesystem::path& temporary, VByteOrderMark mark, const std::string& bytes)
{
    std::ofstream out(temporary, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open())
        return false;
    if (mark == VByteOrderMark::Written)
        out.write(Utf8Bom, 3);
    WriteWithCrLf(out, bytes);
    out.close();
    return !out.fail();
}
} // namespace

VTextFileWriter::VTextFileWriter(VWriterLocale locale)
{
    if (locale == VWriterLocale::Classic)
        stream.imbue(std::locale::classic());
}

bool VTextFileWriter::OpenFile(const std::wstring& temporary)
{
    std::ofstream opened(WStringToString(temporary), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!opened.is_open())
        return false;
    // The member is replaced only after a successful opening, so a failure leaves the writer as it
    // was. Text already in the buffer stays there and does not reach the file.
    file = std::move(opened);
    WriteUtf8Bom(file);
    file.flush();
    return true;
}

bool VTextFileWriter::CloseFile()
{
    // Must come before the close; afterwards Put would send the pending text to the buffer.
    FlushLine();
    file.close();
    return !file.fail();
}

VTextFileWriter& VTextFileWriter::operator<<(const char* text)
{
    if (text != nullptr)
    {
        // Each byte becomes the character of the same value, with no UTF-8 decoding, so this suits
        // ASCII literals.
        for (; *text != '\0'; ++text)
            stream.put(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    }
    FlushLine();
    return *this;
}

VTextFileWriter& VTextFileWriter::operator<<(std::wostream& (*manipulator)(std::wostream&))
{
    manipulator(stream);
    FlushLine();
    return *this;
}

VTextFileWriter& VTextFileWriter::operator<<(std::ios_base& (*manipulator)(std::ios_base&))
{
    manipulator(stream);
    FlushLine();
    return *this;
}

void VTextFileWriter::WriteLineEnds(int count)
{
    for (int i = 0; i < count; ++i)
        stream << std::endl;
    FlushLine();
}

void VTextFileWriter::WriteTabs(int count)
{
    for (int i = 0; i < count; ++i)
        stream << L'\t';
    FlushLine();
}

void VTextFileWriter::WriteText(const std::wstring& text)
{
    // Pending formatted text has to go out first to keep the order, since this text bypasses the
    // stream and its formatting.
    FlushLine();
    Put(WStringToUtf8(text));
}

void VTextFileWriter::FlushLine()
{
    Put(WStringToUtf8(stream.str()));
    // Only the text is cleared; flags, precision and locale set by manipulators stay in force.
    stream.str(std::wstring());
}

void VTextFileWriter::Put(const std::string& bytes)
{
    if (file.is_open())
    {
        WriteWithCrLf(file, bytes);
        file.flush();
    }
    else
    {
        buffer += bytes;
    }
}

bool VTextFileWriter::SaveToFile(const std::wstring& name, VByteOrderMark mark, std::wstring* refusal) const
{
    return ReplaceFile(
        platform::ToPath(name),
        [&](const std::filesystem::path& temporary) { return WriteNewFile(temporary, mark, buffer); }, refusal);
}

bool VTextFileWriter::AppendToFile(const std::wstring& name) const
{
    std::ofstream out(WStringToString(name), std::ios::out | std::ios::app | std::ios::binary);
    if (!out.is_open())
        return false;
    // No byte order mark is added, and the buffer is kept, so a second call appends the same text
    // again.
    WriteWithCrLf(out, buffer);
    out.close();
    return !out.fail();
}

std::int64_t VTextFileWriter::GetSize()
{
    // The file position counts the mark and both bytes of each line end; the buffer counts a line
    // end as one byte.
    if (file.is_open())
        return static_cast<std::int64_t>(file.tellp());
    return static_cast<std::int64_t>(buffer.size());
}

void WriteUtf8Bom(std::ostream& out)
{
    out.write(Utf8Bom, 3);
}

std::wstring CheckMarkText(bool checked)
{
    return checked ? std::wstring(1, L'\u2713') : std::wstring();
}
