#pragma once

// Structured texts (INI, JSON, XML) flattened into a tag tree whose keys are paths: names of nested sections,
// members and elements joined by "/", an XML attribute joined to its element by ".", siblings that share a
// name numbered "#0", "#1"... with their count under "<parent>/<name><recCount>". Values are stored as texts
// trimmed of white space, and only when not empty; the counts are integers.

#include <boost/property_tree/ptree.hpp>

#include <optional>
#include <string>

class VTagTree;

// Reserved keys of a loaded tree.
inline const std::wstring FormatImportedKey = L"<formatImported>";
inline const std::wstring ErrorMessageKey = L"<errorMessage>";
inline const std::wstring RecordCountSuffix = L"<recCount>";

// Each replaces the whole content of the tree by the entries of the text. "<formatImported>" names the loader
// ("ini", "json", "xml") also after a failure; a text that cannot be parsed gives false with the parser's message
// (naming the line) under "<errorMessage>" and no other entry. A JSON or XML text nested deeper than 64 levels, an
// XML text that declares entities or has an element of more attributes than any real one is refused the same way,
// before it is parsed, with the reason ("вложенность элементов глубже 64", "текст объявляет свои сущности").
bool LoadIniText(VTagTree& tree, const std::wstring& text);
bool LoadJsonText(VTagTree& tree, const std::wstring& text);
// Read by libxml2 with the network and the loading of outside entities and DTDs off; text and CDATA of an
// element are joined into its value, attributes are children of a child named "<xmlattr>", comments children
// named "<xmlcomment>".
bool LoadXmlText(VTagTree& tree, const std::wstring& text);

// Adds the entries of the children of a parsed node under the prefix; attribute mode joins them by ".".
void AddPropertyTree(VTagTree& tree, const std::wstring& prefix, bool attributeMode,
                     const boost::property_tree::ptree& node);

// The whole file as UTF-8 text up to its first zero byte (invalid bytes become U+FFFD); an empty text for a missing
// file, nothing for one that exists but cannot be read to its end.
std::optional<std::wstring> ReadFileText(const std::wstring& fileName);
