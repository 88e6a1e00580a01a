#pragma once

// Outside XML documents that cost a parser far more than their size, or that a reader would hold whole, for the tests
// of every reader of outside XML: each is refused by the markup check, or read in one pass.

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/VXmlMarkupCheck.h"

#include <cstddef>
#include <string>
#include <vector>

struct VHostileXml
{
    const char* name;
    std::string bytes;
    // A part of the message it is refused with before a parser sees it; empty when it is read, its row's attribute
    // "a" holding LongValueSize characters.
    std::wstring failure;
};

constexpr std::size_t LongValueSize = std::size_t{2} << 20;

namespace hostile_xml
{
inline std::string Row(const std::string& row, const std::string& open)
{
    std::string text = open + row;
    for (int i = 0; i < 50000; ++i)
        text += " a" + std::to_string(i) + "='1'";
    return text + "/>";
}

// The ASCII text in UTF-16 of the byte order.
inline std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string bytes;
    for (const char c : text)
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}
} // namespace hostile_xml

// The documents with the root and row elements of a reader's format, the root's start tag holding the attributes;
// the long value shorter where the reader takes less.
inline std::vector<VHostileXml> HostileXmlDocuments(const std::string& root, const std::string& row,
                                                    const std::string& rootAttributes = "",
                                                    std::size_t valueSize = LongValueSize)
{
    using namespace hostile_xml;
    const std::string open = "<" + root + rootAttributes + ">";
    const std::string close = "</" + root + ">";
    const std::string entity = "<!DOCTYPE " + root + " [<!ENTITY e \"" + Row(row, "<") + "\">]>" + open + "&e;" + close;
    const std::string referenced =
        "<!DOCTYPE " + root + " [<!ENTITY e \"" + Row(row, "&#60;") + "\">]>" + open + "&e;" + close;
    const std::string body = "?>" + open + Row(row, "<") + close;
    const std::string endless(MaxXmlMarkupBytes, 'x');
    const auto unclosed = [&](const std::wstring& what)
    { return L"нет конца разметки: " + what + L" из строки 1 длиннее " + ByteCountFromText(MaxXmlMarkupBytes); };
    const std::wstring rowName(row.begin(), row.end());
    return {
        {"an entity of 50,000 attributes", entity, InternalSubsetFailure},
        {"its '<' a character reference", referenced, InternalSubsetFailure},
        {"in UTF-16", "\xFF\xFE" + Utf16(entity, false), InternalSubsetFailure},
        {"an encoding switch", "\xFF\xFE" + Utf16("<?xml version='1.0' encoding='UTF-16BE'", false) + Utf16(body, true),
         L"кодировка UTF-16BE в объявлении XML не совпадает с кодировкой UTF-16LE"},
        {"a long value of '>'", open + "<" + row + " a='" + std::string(valueSize, '>') + "'/>" + close, L""},
        {"a start tag that never ends", open + "<" + row + " a='" + endless, unclosed(L"начальный тег <" + rowName)},
        {"a comment that never ends", open + "<!--" + endless, unclosed(L"комментарий")},
        {"a CDATA section that never ends", open + "<![CDATA[" + endless, unclosed(L"раздел CDATA")},
        {"an instruction that never ends", open + "<?pi " + endless, unclosed(L"инструкция обработки")},
    };
}
