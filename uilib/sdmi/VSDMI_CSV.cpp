/*
 * Turns values into the fields of the SDMI text files and supplies the stream that writes them.
 * Text stays wide until the file buffer of the stream passes it through the conversion facet,
 * which encodes the characters and expands line ends together. The formatting functions work apart
 * from the stream and return finished wide text, so a writer opens the file, checks it, then
 * inserts the fields.
 */
#include "uilib/sdmi/VSDMI_CSV.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/SharedConstants.h"

namespace
{

// Wide text to Windows-1251 bytes, one byte a character ('?' for one the page lacks), "\n" as CR LF: the
// text-mode files that ЕКАСУИ СДМИ reads.
class VCp1251Conversion : public std::codecvt<wchar_t, char, std::mbstate_t>
{
protected:
    result do_out(std::mbstate_t&, const wchar_t* from, const wchar_t* fromEnd, const wchar_t*& fromNext, char* to,
                  char* toEnd, char*& toNext) const override
    {
        // Every character gives exactly one byte of the page, so byte i belongs to character i.
        const std::string bytes = WStringToCp1251(std::wstring(from, fromEnd));
        // A full buffer ends the loop early with partial, and fromNext tells the file buffer where
        // to resume. With room for 3 bytes, "a\nb" gives a, CR, LF and resumes at b.
        std::size_t i = 0;
        toNext = to;
        for (; i < bytes.size(); ++i)
        {
            const std::ptrdiff_t room = toEnd - toNext;
            if (bytes[i] == '\n')
            {
                // CR and LF go out together or not at all, since a resumed call could not tell
                // that the CR was already written.
                if (room < 2)
                    break;
                *toNext++ = '\r';
            }
            else if (room < 1)
                break;
            *toNext++ = bytes[i];
        }
        fromNext = from + i;
        return fromNext == fromEnd ? ok : partial;
    }
    result do_unshift(std::mbstate_t&, char* to, char*, char*& toNext) const override
    {
        toNext = to;
        return noconv;
    }
    bool do_always_noconv() const noexcept override { return false; }
    // Zero means a varying number of bytes per character: a line end takes two, any other
    // character one.
    int do_encoding() const noexcept override { return 0; }
    int do_max_length() const noexcept override { return 2; }
};

std::wstring Degrees(bool present, double radians)
{
    // An exact zero gives the short "0", not "0.000000"; pi/4 gives "45.000000;".
    if (!present || radians == 0)
        return L"0;";
    return FormatSdmi("%.6f;", radians * 180 / 3.141592653589793);
}

} // namespace

const std::locale& GetSdmiExportLocale()
{
    // The locale owns the facet and deletes it. The facet inherits the id of std::codecvt, so it
    // replaces the standard conversion.
    static const std::locale locale(NO_GROUPING_LOCALE, new VCp1251Conversion);
    return locale;
}

VSDMI_CSV::VSDMI_CSV(const std::wstring& path)
{
    // The locale goes in before the open, while the file buffer can still take a new conversion.
    imbue(GetSdmiExportLocale());
    open(WStringToString(path), std::ios::out | std::ios::trunc);
}

std::wstring FormatLatLonAlt(const VGpsRecord& gps, bool trailingSeparator)
{
    std::wstring text = Degrees(gps.hasLatitude, gps.latitude) + Degrees(gps.hasLongitude, gps.longitude);
    // Unlike the angles, a present altitude of 0 is written as "0.000000".
    text += gps.hasAltitude ? FormatSdmi("%.6f", gps.altitude) : L"0";
    if (trailingSeparator)
        text += L";";
    return text;
}

void CheckSdmiFileCreated(const std::wios& stream, const std::wstring& name)
{
    if (!stream)
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось создать файл " + name);
}

void CheckSdmiFileCreated(const std::ios& stream, const std::wstring& name)
{
    if (!stream)
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось создать файл " + name);
}

std::wstring SdmiCsvText(std::wstring text)
{
    // Replaced one for one, so a CR LF pair leaves two spaces.
    for (wchar_t& c : text)
        if (c == L';' || c == L'\r' || c == L'\n')
            c = L' ';
    return text;
}

std::wstring SdmiSideText(std::int64_t side)
{
    switch (side)
    {
    case -1:
        return L"Левая";
    case 0:
        return L"Обе";
    case 1:
        return L"Правая";
    default:
        return L"";
    }
}

std::wstring SdmiOverstepSideText(std::int64_t side)
{
    // Empty text is the sign of an unknown side, so SdmiSideText must keep a non-empty name for
    // each known one.
    const std::wstring text = SdmiSideText(side);
    if (!text.empty())
        return text;
    GetProgramLog().Write(VLogRecord(L"Ошибочная сторона отступления!", LogLevelError));
    return L"ERROR";
}
