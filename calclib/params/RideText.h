#pragma once

// The texts a ride file stores (the comment, the decoding options, history lines, curve comments, header texts):
// UTF-8 when the bytes are valid UTF-8, else CP1251 read leniently, a byte the page does not define as U+FFFD and
// the text ending at a zero byte. A damaged byte never loses the text or fails the load.

#include <string>

#include "baselib/strlib/Strings.h"

inline std::wstring DecodeRideText(const std::string& bytes)
{
    return IsUtf8Text(bytes) ? Utf8ToWString(bytes) : Cp1251ToWStringReplacing(bytes, L'\uFFFD');
}
