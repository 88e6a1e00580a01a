#pragma once

// Reading back an XML file of an SDMI packet parsed by libxml2: the text of a node, its element children and
// their names.

#include <string>
#include <vector>

#include <libxml/tree.h>

inline std::string Text(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

inline std::vector<const xmlNode*> Children(const xmlNode* node)
{
    std::vector<const xmlNode*> result;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            result.push_back(child);
    return result;
}

inline std::vector<std::string> Names(const std::vector<const xmlNode*>& nodes)
{
    std::vector<std::string> names;
    for (const xmlNode* node : nodes)
        names.push_back(reinterpret_cast<const char*>(node->name));
    return names;
}
