#pragma once

// Human-readable views of a measurement file: the information table of the file-information command,
// the CSV dump with one line per frame, and the short names of the corrupt bits.

#include <cstdint>
#include <functional>
#include <locale>
#include <ostream>
#include <string>

class VInmReader;

// The names of the set bits, each followed by a blank, in the order of their table.
// The main corrupt word (32 bits).
std::wstring GetInmParameterShortName(std::uint32_t word);
// The frame's 16-bit rail-profile corrupt word.
std::wstring GetFramePprParameterShortName(std::uint16_t word);
// The extended corrupt word of a ride's data set (32 bits).
std::wstring GetInmPprParameterShortName(std::uint32_t word);

enum class VInfoTableForm
{
    Html,
    Plain,
};

// Appends the rows of the information table of a loaded reader.
void WriteInmFileInfoHtml(const VInmReader& reader, VInfoTableForm form, std::wostream& out);

// The locale of the user's regional settings, in which the CSV dump writes its numbers.
std::locale GetUserNumberLocale();
// The header line for the frame version, line feed included.
std::wstring MakeInmCsvHeader(std::uint32_t version);
// The line of one frame (512 bytes) with its index in the file, line feed included; the columns are those
// of the frame's own version.
std::wstring MakeInmCsvLine(const std::uint8_t* frame, std::uint64_t index,
                            const std::locale& numbers = GetUserNumberLocale());

// Frames converted so far and frames in the file, after each block.
using VInmProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Writes the CSV dump of a measurement file, replacing the file once written (ReplaceFile); false when either file
// cannot be opened or a block cannot be read (lines written until then stay), or the dump cannot be written whole
// (the file then as it was, and the reason in refusal when given).
bool ConvertInmFileToCsv(const std::wstring& inmPath, const std::wstring& csvPath, const VInmProgress& progress,
                         std::wstring* refusal = nullptr);
