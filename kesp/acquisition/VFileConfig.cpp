/*
 * Loads INI text into a tag tree, reads typed values out of it and writes it back as sorted lines.
 * The constructor leaves ErrorMessageKey in the tree when loading fails, and Save refuses to write
 * while that key is there. The typed reads all rest on HasText and GetTextRef, which tell a text
 * entry from a missing one or one of another kind.
 */
#include "kesp/acquisition/VFileConfig.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "kesp/acquisition/ConfigTextLoaders.h"

#include <map>
#include <sstream>

namespace
{
template <class T> bool ReadThroughStream(const VTagTree& tree, const std::wstring& key, T* value, T defaultValue)
{
    if (!HasText(tree, key))
    {
        if (value != nullptr)
            *value = defaultValue;
        return false;
    }
    if (value != nullptr)
    {
        // The result stays true whatever the extraction does: "12abc" gives 12 and "abc" gives 0,
        // while a blank text stores nothing and leaves the caller's value, not the default.
        std::wistringstream stream(GetTextRef(tree, key));
        stream >> *value;
    }
    return true;
}
} // namespace

VFileConfig::VFileConfig(const std::wstring& fileName) : path(fileName)
{
    WriteLog(LogLevelDebug, L"Импорт конфигурации из файла " + fileName);
    const std::optional<std::wstring> text = ReadFileText(fileName);
    if (!text)
    {
        // Marked as a rejected file: the settings are not taken as empty and Save never writes over the file.
        const std::wstring told = L"Не удалось прочитать файл " + fileName;
        WriteLog(LogLevelError, told);
        tree.SetString(ErrorMessageKey, told);
        return;
    }
    if (!LoadIniText(tree, *text))
        WriteLog(LogLevelError, L"Ошибка импорта файла " + fileName + L": " + GetTextRef(tree, ErrorMessageKey));
}

bool VFileConfig::Save(std::wstring* refusal) const
{
    // Writing in either state would replace the file's settings with an incomplete set.
    if (tree.GetSize() == 0 || tree.Contains(ErrorMessageKey))
    {
        if (refusal)
            *refusal = L"Файл " + path + L" не записан: настройки не прочитаны";
        return false;
    }
    VTextFileWriter writer;
    for (const std::wstring& key : GetKeys(tree))
    {
        if (key == ErrorMessageKey || key == FormatImportedKey)
            continue;
        writer << key << L"=" << GetTextRef(tree, key) << L"\n";
    }
    // The lines only collect in the writer until here; the file is touched in this one call.
    return writer.SaveToFile(path, VByteOrderMark::Written, refusal);
}

bool ReadTextInt(const VTagTree& tree, const std::wstring& key, std::int32_t* value, std::int32_t defaultValue)
{
    return ReadThroughStream(tree, key, value, defaultValue);
}

bool ReadTextBool(const VTagTree& tree, const std::wstring& key, bool* value, bool defaultValue)
{
    return ReadThroughStream(tree, key, value, defaultValue);
}

bool ReadText(const VTagTree& tree, const std::wstring& key, std::wstring* value, const std::wstring& defaultValue)
{
    const bool found = HasText(tree, key);
    if (value != nullptr)
    {
        if (found)
            *value = GetTextRef(tree, key);
        else if (value != &defaultValue)
            *value = defaultValue;
    }
    return found;
}

bool HasText(const VTagTree& tree, const std::wstring& key)
{
    // An entry holding an empty text counts as found, so ReadText returns the empty text and not
    // the default.
    return tree.Find(key).GetKind() == VTagKind::String;
}

const std::wstring& GetTextRef(const VTagTree& tree, const std::wstring& key)
{
    // Static so that the returned reference outlives the call; a reference to a found text points
    // into the tree and lasts only as long as that entry.
    static const std::wstring empty;
    const auto* text = std::get_if<std::wstring>(&tree.Find(key).data);
    return text != nullptr ? *text : empty;
}

std::vector<std::wstring> GetKeys(const VTagTree& tree)
{
    // Wide characters beyond U+FFFF would sort apart from their UTF-16 surrogates, so the order is taken on
    // the UTF-16 form.
    std::map<std::u16string, std::wstring> ordered;
    // For example, U+1F600 starts with the surrogate D83D and so comes before U+FF5E.
    for (const auto& entry : tree.GetEntries())
        ordered.emplace(WStringToUtf16(entry.first), entry.first);
    std::vector<std::wstring> keys;
    keys.reserve(ordered.size());
    for (auto& entry : ordered)
        keys.push_back(std::move(entry.second));
    return keys;
}
