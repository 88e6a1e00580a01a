#pragma once

// Reading the documents the exports write back with libxml2: the elements of a path and their attributes in
// document order.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/tests/FileBytes.h"

namespace xml_test
{
struct VDocumentFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using VDocument = std::unique_ptr<xmlDoc, VDocumentFree>;

inline VDocument ParseDocument(const std::string& text)
{
    return VDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET));
}

inline VDocument ReadDocument(const std::filesystem::path& path)
{
    return ParseDocument(ReadFileBytes(path));
}

// The messages of validating the document against the schema file: empty when the document is valid.
inline std::string SchemaErrors(const xmlDoc* document, const std::filesystem::path& schemaFile)
{
    std::string messages;
    // The error's type differs between libxml2 versions (pointer or pointer to const).
    const auto collect = [](void* sink, auto error) {
        if (error->message != nullptr)
            *static_cast<std::string*>(sink) += error->message;
    };
    xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(schemaFile.c_str());
    xmlSchema* schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (schema == nullptr)
        return "the schema " + schemaFile.string() + " cannot be read";
    xmlSchemaValidCtxt* validation = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(validation, collect, &messages);
    const int result = xmlSchemaValidateDoc(validation, const_cast<xmlDoc*>(document));
    xmlSchemaFreeValidCtxt(validation);
    xmlSchemaFree(schema);
    if (result != 0 && messages.empty())
        messages = "invalid (" + std::to_string(result) + ")";
    return messages;
}

inline std::string Name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

// The element children of the node, in order.
inline std::vector<xmlNode*> Children(const xmlNode* node, const std::string& name = std::string())
{
    std::vector<xmlNode*> found;
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (name.empty() || Name(child) == name))
            found.push_back(child);
    return found;
}

// The only child of the name; null when there is none or more than one.
inline xmlNode* Child(const xmlNode* node, const std::string& name)
{
    const std::vector<xmlNode*> found = Children(node, name);
    return found.size() == 1 ? found.front() : nullptr;
}

inline std::string Attribute(const xmlNode* node, const std::string& name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name.c_str()));
    if (value == nullptr)
        return "<none>";
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

// The text content of the node; "" for an empty element.
inline std::string Text(const xmlNode* node)
{
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}
} // namespace xml_test
