/*
 * Converts text between wide strings, one element per code point, and UTF-8, UTF-16 or CP1251, and
 * adds small parsing, trimming and searching services. The UTF-8 functions share one set of
 * surrogate and byte tests, with AppendUtf8 for writing and Utf8ContinuationBytes for reading.
 * Where input is bad, the local code page pair puts "?" and the explicit UTF-8 and UTF-16
 * functions put U+FFFD. Cp1251ToWString decodes through iconv; the decode table is built from it
 * on first use and the encode table from that one, so Cp1251ToWString must not come to depend on
 * either table.
 */
#include "baselib/strlib/Strings.h"

#include "baselib/platform/PlatformLocale.h"
#include "baselib/strlib/VException.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <locale>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace
{
constexpr wchar_t ReplacementCharacter = 0xFFFD;

// Surrogates are halves of a UTF-16 pair and no characters by themselves, yet a 32-bit wide string
// can hold such values, so the conversions have to test for them.
bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Takes the shortest form for the value: the lead byte carries the top bits and each further byte
// six more under the mark 10xxxxxx. U+20AC gives E2 82 AC. Callers filter out surrogates and
// values above U+10FFFF first, because nothing here rejects them.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The number of continuation bytes (1 to 3) that a lead byte of 0x80 or more announces, with the value bits
// it carries; -1 for a byte that leads no sequence (a continuation byte, C0, C1, F5 to FF).
int Utf8ContinuationBytes(unsigned char lead, std::uint32_t& bits)
{
    // C0 and C1 could only begin overlong two-byte forms and F5 upwards only values above
    // U+10FFFF, so they keep -1, and bits stays untouched.
    int count = -1;
    if (lead >= 0xC2 && lead <= 0xDF)
        count = 1, bits = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        count = 2, bits = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        count = 3, bits = lead & 0x07;
    return count;
}

// The code point of the well-formed UTF-8 sequence at pos and its length in bytes; 0 when the bytes there do
// not begin one (a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF); -1 when
// the text ends inside an otherwise well-formed sequence.
int DecodeUtf8Sequence(const std::string& text, std::size_t pos, std::uint32_t& cp)
{
    // The caller guarantees pos < text.size(). cp is also changed on the failing paths, so it
    // counts only when the result is positive.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
    {
        cp = lead;
        return 1;
    }
    const int needed = Utf8ContinuationBytes(lead, cp);
    if (needed < 0)
        return 0;
    for (int k = 1; k <= needed; ++k)
    {
        // The end of the text is tested before the byte is read; -1 therefore means that every
        // byte present after the lead was a continuation byte.
        if (pos + k >= text.size())
            return -1;
        const auto byte = static_cast<unsigned char>(text[pos + k]);
        if (!IsContinuation(byte))
            return 0;
        // Each byte adds six low bits: for D0 9F the lead leaves 0x10, and (0x10 << 6) | 0x1F is
        // U+041F.
        cp = (cp << 6) | (byte & 0x3F);
    }
    // The length test catches overlong forms: E0 80 80 decodes to 0, which needs one byte and not
    // the three that were read.
    if (cp > 0x10FFFF || IsSurrogate(cp) || Utf8Length(cp) != needed + 1)
        return 0;
    return needed + 1;
}

// An iconv descriptor that closes itself.
class VIconv
{
public:
    VIconv(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~VIconv()
    {
        if (IsOpen())
            iconv_close(handle);
    }
    // A copy would close the same descriptor a second time.
    VIconv(const VIconv&) = delete;
    VIconv& operator=(const VIconv&) = delete;
    // iconv_open reports failure with the value -1, not with a null pointer.
    bool IsOpen() const { return handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return handle; }

private:
    iconv_t handle;
};

// The character of every byte above 0x7F; 0 where the page leaves the byte undefined.
const std::array<wchar_t, 128>& Cp1251DecodeTable()
{
    // Filled once, on the first call. Each byte is decoded in a call of its own, so a byte that
    // the page does not define fails alone and keeps the 0 that value initialization gave it.
    static const std::array<wchar_t, 128> table = [] {
        std::array<wchar_t, 128> result{};
        for (int byte = 0x80; byte <= 0xFF; ++byte)
        {
            try
            {
                const std::wstring decoded = Cp1251ToWString(std::string(1, static_cast<char>(byte)));
                if (decoded.size() == 1)
                    result[byte - 0x80] = decoded[0];
            }
            catch (const std::runtime_error&)
            {
                // A byte the page leaves undefined has no character.
            }
        }
        return result;
    }();
    return table;
}

// CP1251 code of every character above 0x7F that the page defines.
const std::unordered_map<wchar_t, char>& Cp1251EncodeTable()
{
    static const std::unordered_map<wchar_t, char> table = [] {
        std::unordered_map<wchar_t, char> result;
        const auto& decode = Cp1251DecodeTable();
        for (int byte = 0x80; byte <= 0xFF; ++byte)
        {
            // An undefined byte must not enter the map, or the zero character would get a code
            // from the upper half.
            if (decode[byte - 0x80] != 0)
                result.emplace(decode[byte - 0x80], static_cast<char>(byte));
        }
        return result;
    }();
    return table;
}
}

std::string WStringToString(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    for (const wchar_t unit : text)
    {
        const auto cp = static_cast<std::uint32_t>(unit);
        // wchar_t is signed on Linux; as an unsigned value a negative unit becomes a huge number
        // and is caught by the upper limit too.
        if (IsSurrogate(cp) || cp > 0x10FFFF)
            result += '?';
        else
            AppendUtf8(result, cp);
    }
    return result;
}

std::string WCharsToString(const wchar_t* text) { return text ? WStringToString(text) : std::string(); }

std::wstring StringToWString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[pos]);
        // Unlike Utf8ToWString, which keeps a zero byte as a character, this conversion ends at
        // it.
        if (lead == 0)
            break;
        std::uint32_t cp = 0;
        const int length = DecodeUtf8Sequence(text, pos, cp);
        if (length > 0)
        {
            result += static_cast<wchar_t>(cp);
            pos += static_cast<std::size_t>(length);
        }
        else
        {
            if (length == 0)
                result += L'?';
            // After a failure only the lead byte is skipped, so the bytes behind it are examined
            // afresh. With E2 82 at the end of the text, E2 vanishes and 82 gives "?".
            ++pos;
        }
    }
    return result;
}

std::wstring CharsToWString(const char* text) { return text ? StringToWString(text) : std::wstring(); }

std::ostream& WriteWString(std::ostream& out, const std::wstring& text) { return out << WStringToString(text); }

std::ostream& WriteWChars(std::ostream& out, const wchar_t* text) { return out << WCharsToString(text); }

std::string WStringToUtf8(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    AppendAsUtf8(result, text);
    return result;
}

// Appends without clearing result, so several pieces can be gathered in one string. Unlike
// WStringToString it joins a surrogate pair held in two elements into one character.
void AppendAsUtf8(std::string& result, std::wstring_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto unit = static_cast<std::uint32_t>(text[i]);
        if (IsHighSurrogate(unit))
        {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600, written as F0 9F 98 80.
            if (i + 1 < text.size() && IsLowSurrogate(static_cast<std::uint32_t>(text[i + 1])))
                AppendUtf8(result, 0x10000 + ((unit & 0x3FF) << 10) + (static_cast<std::uint32_t>(text[i + 1]) & 0x3FF));
            else
                AppendUtf8(result, ReplacementCharacter);
            // A high surrogate consumes the unit after it, paired or not.
            ++i;
        }
        else if (IsLowSurrogate(unit) || unit > 0x10FFFF)
            AppendUtf8(result, ReplacementCharacter);
        else
            AppendUtf8(result, unit);
    }
}

std::wstring Utf8ToWString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[pos++]);
        if (lead < 0x80)
        {
            result += static_cast<wchar_t>(lead);
            continue;
        }
        std::uint32_t cp = 0;
        const int needed = Utf8ContinuationBytes(lead, cp);
        if (needed < 0)
        {
            result += ReplacementCharacter;
            continue;
        }
        // Remembered so that a sequence that is complete in form but invalid in value can be read
        // again from just behind its lead byte.
        const size_t firstContinuation = pos;
        bool broken = false;
        for (int k = 0; k < needed; ++k)
        {
            if (pos >= text.size())
            {
                broken = true;
                break;
            }
            const auto byte = static_cast<unsigned char>(text[pos++]);
            if (!IsContinuation(byte))
            {
                broken = true;
                break;
            }
            cp = (cp << 6) | (byte & 0x3F);
        }
        // The whole broken sequence, with the byte that interrupted it, gives a single U+FFFD;
        // reading goes on behind that byte.
        if (broken)
        {
            result += ReplacementCharacter;
            continue;
        }
        if (cp > 0x10FFFF || IsSurrogate(cp) || Utf8Length(cp) != needed + 1)
        {
            // Each continuation byte is read again as a lead byte of its own.
            result += ReplacementCharacter;
            // E0 80 80 thus yields three U+FFFD: one for the lead and one for each 80, which leads
            // no sequence.
            pos = firstContinuation;
            continue;
        }
        result += static_cast<wchar_t>(cp);
    }
    return result;
}

// The decoders compare this with the number of bytes they read to find overlong forms. There is no
// upper limit here: a value above U+10FFFF also gives 4, so they test the range separately.
int Utf8Length(std::uint32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    return 4;
}

bool IsUtf8Text(const std::string& bytes)
{
    // A byte order mark settles the answer; the bytes after it are not examined.
    if (bytes.size() > 2 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return true;
    size_t pos = 0;
    while (pos < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[pos++]);
        if (lead < 0x80)
            continue;
        int needed = 0;
        // Only the pattern of lead and continuation bytes is tested, not the decoded value. Empty
        // and pure ASCII texts pass. Russian CP1251 text usually fails early: in CF F0 E8 ("При")
        // the lead CF asks for a continuation byte, and F0 is none.
        if ((lead & 0xE0) == 0xC0)
            needed = 1;
        else if ((lead & 0xF0) == 0xE0)
            needed = 2;
        else if ((lead & 0xF8) == 0xF0)
            needed = 3;
        else
            return false;
        for (int k = 0; k < needed; ++k)
        {
            if (pos >= bytes.size() || !IsContinuation(static_cast<unsigned char>(bytes[pos])))
                return false;
            ++pos;
        }
    }
    return true;
}

void StripUtf8Bom(std::string& bytes)
{
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
}

std::u16string WStringToUtf16(const std::wstring& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t ch : text)
    {
        const auto cp = static_cast<std::uint32_t>(ch);
        if (cp >= 0x10000 && cp <= 0x10FFFF)
        {
            // The high unit takes the upper ten bits after 0x10000 is subtracted. The low unit
            // needs no subtraction, since 0x10000 has no bits in the lowest ten: U+1F600 gives
            // D83D DE00.
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else if (cp > 0x10FFFF)
            units += static_cast<char16_t>(ReplacementCharacter);
        else
            units += static_cast<char16_t>(cp);
    }
    return units;
}

std::wstring Utf16ToWString(const std::u16string& units)
{
    std::wstring text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        const std::uint32_t unit = units[i];
        // The index test comes first, so a high surrogate at the very end is not paired with a
        // unit beyond the string; it falls through to U+FFFD.
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
        {
            text += static_cast<wchar_t>(0x10000 + ((unit & 0x3FF) << 10) + (units[i + 1] & 0x3FF));
            ++i;
        }
        else if (IsSurrogate(unit))
            text += ReplacementCharacter;
        else
            text += static_cast<wchar_t>(unit);
    }
    return text;
}

std::wstring Cp1251ToWString(const std::string& bytes)
{
    VIconv converter("WCHAR_T", "CP1251");
    if (!converter.IsOpen())
        LOCATION_ERROR(L"iconv_open error");
    std::vector<char> input;
    std::vector<wchar_t> output;
    try
    {
        input.assign(bytes.begin(), bytes.end());
        // The terminator is converted with the text, which lets the result be built from a plain
        // pointer below. It also means that a zero byte inside the input ends the returned text.
        input.push_back('\0');
        // Each CP1251 byte gives at most one wide character, so one element per byte and one for
        // the terminator are enough.
        output.assign(bytes.size() + 1, L'\0');
    }
    catch (const std::bad_alloc&)
    {
        BAD_ALLOCATION_ERROR;
    }
    char* in = input.data();
    size_t inLeft = input.size();
    // iconv counts in bytes and moves the pointers itself, so the wide buffer is passed as char*
    // and its room given in bytes.
    char* out = reinterpret_cast<char*>(output.data());
    size_t outLeft = output.size() * sizeof(wchar_t);
    while (inLeft > 0)
    {
        if (iconv(converter.Get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            LOCATION_ERROR(L"iconv error");
    }
    return std::wstring(output.data());
}

std::string WStringToCp1251(const std::wstring& text)
{
    const auto& table = Cp1251EncodeTable();
    std::string result;
    result.reserve(text.size());
    for (const wchar_t ch : text)
    {
        // The unsigned cast keeps a negative wchar_t out of the ASCII branch, where it would be
        // cut down to some unrelated byte.
        if (static_cast<std::uint32_t>(ch) < 0x80)
            result += static_cast<char>(ch);
        else if (const auto found = table.find(ch); found != table.end())
            result += found->second;
        else
            result += '?';
    }
    return result;
}

std::wstring Cp1251ToWStringReplacing(const std::string& bytes, wchar_t replacement)
{
    const auto& decode = Cp1251DecodeTable();
    std::wstring text;
    text.reserve(bytes.size());
    for (const char ch : bytes)
    {
        // Without the unsigned conversion, bytes from 0x80 up would be negative where char is
        // signed, and the table index below would be wrong.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == 0)
            break;
        if (byte < 0x80)
            text += static_cast<wchar_t>(byte);
        else
            text += decode[byte - 0x80] != 0 ? decode[byte - 0x80] : replacement;
    }
    return text;
}

std::wstring DecodeText(const std::string& bytes)
{
    // A byte order mark is not removed: the result then begins with U+FEFF unless the caller has
    // used StripUtf8Bom.
    return IsUtf8Text(bytes) ? Utf8ToWString(bytes) : Cp1251ToWString(bytes);
}

double StringToDouble(const std::wstring& text)
{
    std::wstring copy = text;
    // Only the first comma becomes a point: "1,5" reads as 1.5, while "1,234,5" becomes "1.234,5"
    // and the cast throws.
    if (const auto comma = copy.find(L','); comma != std::wstring::npos)
        copy[comma] = L'.';
    return boost::lexical_cast<double>(copy);
}

std::int32_t TextToInt(const std::wstring& text)
{
    // Plain digits too few to overflow read the same in every locale, without a stream.
    if (!text.empty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    {
        // Nine digits reach at most 999999999, below the limit of 2147483647, so the sum cannot
        // overflow.
        std::int32_t value = 0;
        for (const wchar_t c : text)
            value = value * 10 + (c - L'0');
        return value;
    }
    std::wistringstream stream(text);
    stream.imbue(platform::UserLocale());
    std::int32_t value = 0;
    // The stream skips leading blanks and stops at the first character that does not belong to the
    // number, so "12 km" gives 12. A value out of range makes the extraction fail and gives 0 as
    // well.
    if (!(stream >> value))
        return 0;
    return value;
}

std::int32_t LexicalCastToInt(const std::wstring& text) { return boost::lexical_cast<std::int32_t>(text); }

std::wstring GetListSeparator() { return platform::ListSeparator(); }

std::string PercentEncodePath(const std::string& path)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : path)
    {
        const auto byte = static_cast<unsigned char>(c);
        // The ranges are spelled out so that no locale can widen the set of letters. Encoding goes
        // byte by byte: a space becomes %20 and a UTF-8 "П" becomes %D0%9F.
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
        {
            result += c;
        }
        else
        {
            result += '%';
            result += Hex[byte >> 4];
            result += Hex[byte & 0x0F];
        }
    }
    return result;
}

std::wstring Trim(const std::wstring& text)
{
    static const wchar_t* const blanks = L" \t\n\v\f\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return {};
    // A character that is not blank was found above, so this search succeeds too. For "  ab "
    // first is 2, last is 3 and two characters are kept.
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool IsAlphaNumeric(const std::wstring& text)
{
    for (const wchar_t ch : text)
    {
        const bool ok = (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9');
        if (!ok)
            return false;
    }
    return true;
}

bool WStringFindLocale(const std::wstring& text, const std::wstring& word)
{
    // An empty word would be found at every position without moving the search on, and the loop
    // below might never end.
    if (word.empty())
        return false;
    static const std::wstring blanks = L" \t\n\v\f\r";
    const auto isBlank = [](wchar_t ch) { return blanks.find(ch) != std::wstring::npos; };
    size_t from = 0;
    while (true)
    {
        const size_t at = text.find(word, from);
        if (at == std::wstring::npos)
            return false;
        const size_t end = at + word.size();
        // The ends of the text count as boundaries, and the tests on at and end keep both index
        // reads inside it. "cat" in "concat cat" is refused at 3, after "n", and accepted at 7.
        const bool before = at == 0 || isBlank(text[at - 1]);
        const bool after = end == text.size() || isBlank(text[end]);
        if (before && after)
            return true;
        from = end;
    }
}
