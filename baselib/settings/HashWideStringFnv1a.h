#pragma once

// The 64-bit FNV-1a hash over the 16-bit UTF-16 code units of a text, each unit taken whole, by which the
// option sets find their options by key and compare option values. Not the octet-wise FNV-1a of the bytes.

#include <cstdint>

std::uint64_t HashWideStringFnv1a(const wchar_t* text);
