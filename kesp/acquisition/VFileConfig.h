#pragma once

// A tag tree bound to a file of INI text: loaded when made, written back by Save as lines of key "=" value.
// Keys of INI sections are "section/key"; Save writes them as they are, without sections, and they read back
// as the same keys.

#include "baselib/tagtree/VTagTree.h"

#include <cstdint>
#include <string>
#include <vector>

class VFileConfig
{
public:
    // Loads the file; a missing file gives an empty tree; one that cannot be read ("Не удалось прочитать файл …")
    // or is rejected is logged and is never overwritten by Save.
    explicit VFileConfig(const std::wstring& fileName);

    // The entries in key order, without the reserved keys, each a line "key=text" (nothing after "=" for an
    // entry that is not a text), after the UTF-8 byte-order mark. False, and nothing written, for an empty
    // tree or one that holds a parse error; the reason then in refusal when given.
    bool Save(std::wstring* refusal = nullptr) const;

    VTagTree tree;
    std::wstring path;
};

// Typed reads of text entries: true when the key holds a text. Not found: the default goes to the output
// (a null output only tests the key). Found: the text, read for numbers by a wide string stream (decimal;
// a bool from "0" or "1"); a text that is not a number leaves what the stream extraction leaves.
bool ReadTextInt(const VTagTree& tree, const std::wstring& key, std::int32_t* value, std::int32_t defaultValue);
bool ReadTextBool(const VTagTree& tree, const std::wstring& key, bool* value, bool defaultValue);
bool ReadText(const VTagTree& tree, const std::wstring& key, std::wstring* value, const std::wstring& defaultValue);

bool HasText(const VTagTree& tree, const std::wstring& key);
// The text of the key; one shared empty text when the key is missing or holds another kind.
const std::wstring& GetTextRef(const VTagTree& tree, const std::wstring& key);
// Every key, in the order of their UTF-16 code units.
std::vector<std::wstring> GetKeys(const VTagTree& tree);
