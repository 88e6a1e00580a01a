#pragma once

// The conversions of CSV measurement files of other recording systems into measurement files (.inm, 512-byte
// frames): REZOZ, ИНФОТРАНС, a measuring trolley (ТЕЛЕЖКА) and ВНИИЖТ. Each layout has its separators, the least
// number of fields of a row it uses, the mapping of columns to frame fields and the coordinate it makes up.
// Rows are split at every separator, so an empty field keeps its place; numbers are read in the classic "C" form,
// the whole field a number. The output is the CSV file's path with the extension "inm", replaced only by a complete
// conversion: an existing file survives a failed one.

#include <cstdint>
#include <string>

class wxWindow;

enum class VCsvLayout
{
    Rezoz,
    Infotrans,
    Trolley,
    Vniizht,
};

// The path with its extension replaced by "inm".
std::wstring InmPathOf(const std::wstring& csvPath);

// Converts the file (its first line a header) into InmPathOf(csvPath); the number of frames written. A row with
// too few fields is skipped; a field that is not a number skips its row, except in the REZOZ layout, where it is
// the VSimpleException "Ошибка преобразования числа" naming the line and field and nothing is written. A file
// that cannot be read or an output that cannot be written is a VSimpleException too.
std::uint64_t ConvertCsvToInm(const std::wstring& csvPath, VCsvLayout layout);

// The menu command: the open dialog "Выберите файл CSV" over the parent, then the conversion; its error in an error
// box. Nothing is shown on success. True when a file was written.
bool ConvertCsvToInmCommand(wxWindow* parent, VCsvLayout layout);

// The short-wave test of a REZOZ file: the CSV file, then the page of its wave irregularities in a save dialog
// (proposed beside the CSV file with ".html"); errors in an error box. True when the page was written.
bool ShortWaveTestCommand(wxWindow* parent);
