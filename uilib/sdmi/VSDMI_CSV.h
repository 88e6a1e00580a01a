#pragma once

// The text files of the SDMI export: Windows-1251 without byte-order mark, CR LF line ends, numbers with '.' and
// no grouping, whatever the user's locale says.

#include <cstdint>
#include <fstream>
#include <locale>
#include <string>

#include <boost/format.hpp>

#include "baselib/strlib/Strings.h"

struct VGpsRecord;

// The user's default locale with the punctuation of no_th_sep (NO_GROUPING_LOCALE) and the Windows-1251
// conversion of the files; built on first use and only read afterwards.
const std::locale& GetSdmiExportLocale();

// A CSV file of an SDMI part. Opening truncates an existing file; a failed open leaves the stream failed and
// throws nothing: the writer that owns it checks and reports. Every "\n" written reaches the file as CR LF.
class VSDMI_CSV : public std::wofstream
{
public:
    explicit VSDMI_CSV(const std::wstring& path);
};

// Throws VSimpleException "Ошибка" / "Не удалось создать файл " and the name when the stream's file did not open.
void CheckSdmiFileCreated(const std::wios& stream, const std::wstring& name);
void CheckSdmiFileCreated(const std::ios& stream, const std::wstring& name);

// The text as a field of a ';' file, which knows no quoting: every ';', CR and LF becomes a space.
std::wstring SdmiCsvText(std::wstring text);

// "Левая", "Обе", "Правая" for the sides -1, 0 and 1; empty for another side.
std::wstring SdmiSideText(std::int64_t side);
// The side of an overstep as SdmiSideText names it; "ERROR", logged as an error, for a side that names none.
std::wstring SdmiOverstepSideText(std::int64_t side);

// "lat;lon;alt": latitude and longitude in degrees ("%.6f"), "0" for one that is absent or exactly 0; the
// altitude in metres ("%.6f") when present, else "0"; a final ';' only when asked for.
std::wstring FormatLatLonAlt(const VGpsRecord& gps, bool trailingSeparator);

// One value in a printf format ("%0.0f", "%.6f", "%d"…) with the C numeric conventions, whatever the global locale.
template <class T> std::wstring FormatSdmi(const char* format, const T& value)
{
    return StringToWString(boost::str(boost::format(format, std::locale::classic()) % value));
}
