#pragma once

// The UTF-8 writer behind the suite's HTML pages, CSV tables and text dumps. Values are inserted as into a
// wide stream; each piece is converted to UTF-8 at once and either kept in memory (buffered mode, saved at
// the end with a byte-order mark) or written straight to an open file (direct mode). Every line feed is
// stored in a file as CR LF.

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <sstream>
#include <string>

// Which locale formats the numbers: the classic one, or the process's global stream locale (which the
// suite never changes from the classic one either).
enum class VWriterLocale
{
    Classic,
    Current,
};

// Whether a saved file starts with the UTF-8 byte-order mark.
enum class VByteOrderMark
{
    Written,
    Omitted,
};

class VTextFileWriter
{
public:
    explicit VTextFileWriter(VWriterLocale locale = VWriterLocale::Current);
    VTextFileWriter(const VTextFileWriter&) = delete;
    VTextFileWriter& operator=(const VTextFileWriter&) = delete;
    // A page built by one routine is handed to its caller by value.
    VTextFileWriter(VTextFileWriter&&) = default;
    VTextFileWriter& operator=(VTextFileWriter&&) = default;

    // Opens (truncating) the file at a replacement's temporary path (ReplaceFile) and writes EF BB BF; from then on
    // the writer is in direct mode. False, and nothing changed, when the file cannot be opened.
    bool OpenFile(const std::wstring& temporary);
    // Ends direct mode: closes the file; false when a write to it or its close failed.
    bool CloseFile();

    // Anything a wide stream takes, with the formatting state (notation, precision, width, fill) kept
    // from one insertion to the next.
    template <class T>
    requires requires(std::wostream& out, const T& value) { out << value; }
    VTextFileWriter& operator<<(const T& value)
    {
        stream << value;
        FlushLine();
        return *this;
    }
    // Each byte becomes the character of the same value, so only ASCII comes out as written.
    VTextFileWriter& operator<<(const char* text);
    VTextFileWriter& operator<<(std::wostream& (*manipulator)(std::wostream&));
    VTextFileWriter& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

    void WriteLineEnds(int count);
    void WriteTabs(int count);
    // The text as UTF-8 straight into the file or the buffer, past the formatting stream: for long dumps made of
    // texts that need no formatting. The same bytes as inserting it.
    void WriteText(const std::wstring& text);
    // Moves what the formatting stream holds, as UTF-8, into the file or the buffer.
    void FlushLine();

    // Writes EF BB BF (unless omitted) and the whole buffer as the file's new content, all or nothing: built
    // beside it and renamed over it when whole (ReplaceFile); on a failure the file keeps what it held. The
    // buffer is kept. The reason of a failure in refusal when given.
    bool SaveToFile(const std::wstring& name, VByteOrderMark mark = VByteOrderMark::Written,
                    std::wstring* refusal = nullptr) const;
    // Appends the buffer to the file, without a byte-order mark.
    bool AppendToFile(const std::wstring& name) const;
    // Direct mode: bytes written to the file, the mark included; buffered mode: bytes in the buffer.
    std::int64_t GetSize();
    // The UTF-8 bytes gathered in buffered mode, with line feeds as written.
    const std::string& GetBuffer() const { return buffer; }
    void ClearBuffer() { buffer.clear(); }

private:
    void Put(const std::string& bytes);

    std::wostringstream stream;
    std::string buffer;
    std::ofstream file;
};

void WriteUtf8Bom(std::ostream& out);
// U+2713 for yes, the empty text for no.
std::wstring CheckMarkText(bool checked);
