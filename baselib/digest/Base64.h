#pragma once

// Base64 of RFC 4648 with the standard alphabet; byte strings are narrow strings used as bytes.

#include <string>
#include <string_view>

// No line breaks; an empty input gives an empty text.
std::string Base64Encode(std::string_view bytes);
// Groups of four characters; a last group of two or three characters without "=" gives one or two bytes.
// White space (the line breaks of XML texts) is skipped. A character outside the alphabet, a misplaced
// "=" or a last group of a single character raises the location error "Invalid Base64 text".
std::string Base64Decode(std::string_view text);
