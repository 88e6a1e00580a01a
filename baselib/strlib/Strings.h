#pragma once

// Conversions between wide text and its narrow forms, and the small text services the suite shares.
//
// Wide text is std::wstring with 32-bit wchar_t: one element per code point. Stored formats that hold
// 16-bit UTF-16 code units (ride-file blocks, hashes of option keys) convert explicitly with
// WStringToUtf16 / Utf16ToWString.
//
// The local code page of the suite on Linux is UTF-8 whatever the process locale says: file names, exception
// texts and narrow stream output are UTF-8 also under the C locale that a program has before (or without)
// choosing one, so that a path with Cyrillic letters names the same file in every process.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Wide text to the local code page (UTF-8); a unit that is no character (a surrogate, a value above U+10FFFF)
// becomes "?".
std::string WStringToString(const std::wstring& text);
std::string WCharsToString(const wchar_t* text);
// Local code page (UTF-8) to wide text, byte by byte as the C library's conversion steps: stops at a zero
// byte; a byte that begins no well-formed character becomes "?"; the lead byte of a character cut off by the
// end of the text is dropped (its continuation bytes then give "?").
std::wstring StringToWString(const std::string& text);
std::wstring CharsToWString(const char* text);
std::ostream& WriteWString(std::ostream& out, const std::wstring& text);
std::ostream& WriteWChars(std::ostream& out, const wchar_t* text);

// UTF-8; what cannot be represented becomes U+FFFD.
std::string WStringToUtf8(const std::wstring& text);
// The text in UTF-8 as WStringToUtf8 makes it, appended to out.
void AppendAsUtf8(std::string& out, std::wstring_view text);
std::wstring Utf8ToWString(const std::string& text);
// Bytes that UTF-8 needs for a code point: 1 to 4.
int Utf8Length(std::uint32_t codePoint);
bool IsUtf8Text(const std::string& bytes);
void StripUtf8Bom(std::string& bytes);

// UTF-16 code units as stored formats keep them; lone surrogates decode to U+FFFD.
std::u16string WStringToUtf16(const std::wstring& text);
std::wstring Utf16ToWString(const std::u16string& units);

// CP1251 by name. Decoding throws the location error "iconv error" on a byte the page does not define;
// encoding turns a character the page cannot hold into "?".
std::wstring Cp1251ToWString(const std::string& bytes);
std::string WStringToCp1251(const std::wstring& text);
// CP1251 for texts from outside (old files, server texts) where one bad byte must not lose the whole text:
// a byte the page does not define becomes the replacement character; decoding stops at a zero byte.
std::wstring Cp1251ToWStringReplacing(const std::string& bytes, wchar_t replacement);
// UTF-8 when the bytes are valid UTF-8, else CP1251.
std::wstring DecodeText(const std::string& bytes);

// Number with an optional decimal comma; throws boost::bad_lexical_cast.
double StringToDouble(const std::wstring& text);
// Leading integer in the user's locale conventions; 0 when the text does not begin with one.
std::int32_t TextToInt(const std::wstring& text);
// Strict integer; throws boost::bad_lexical_cast.
std::int32_t LexicalCastToInt(const std::wstring& text);

// The CSV field separator of the user's regional settings.
std::wstring GetListSeparator();

std::wstring Trim(const std::wstring& text);
// Every byte but the unreserved ones of a URL and "/" as %XX: the path of a file URL and of a trash record.
std::string PercentEncodePath(const std::string& path);
// True when every character is an ASCII letter or digit; true for an empty text.
bool IsAlphaNumeric(const std::wstring& text);
// Whether word occurs in text as a whole word (bounded by white space or the ends).
bool WStringFindLocale(const std::wstring& text, const std::wstring& word);
