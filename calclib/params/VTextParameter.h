#pragma once

// A text of a ride stored as one block: the comment (COMMENT, block type 133) and the decoding options
// (OPTIONS, block type 221). It counts as loaded when its text is not empty.

#include <cstdint>
#include <string>

class VBaseDataFile;

class VTextParameter
{
public:
    // Reads the block's bytes up to the first zero byte, as UTF-8 when they form valid UTF-8, else CP1251.
    // A text already held succeeds without reading.
    bool Load(VBaseDataFile& file, std::int32_t dataType);
    // Writes the text as UTF-8 with a terminating zero byte.
    bool Save(VBaseDataFile& file, std::int32_t dataType);
    void Unload();
    bool IsLoaded() const { return !text.empty(); }

    std::wstring text;
    std::wstring message = NotLoadedText();

private:
    static std::wstring NotLoadedText();
};
