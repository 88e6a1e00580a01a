#pragma once

// The messages that libxml2's HTML parser gives for a page: the oracle of the page tests for markup that a
// browser would have to repair.

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>

#include <string>
#include <vector>

inline std::vector<std::string> HtmlParseErrors(const std::string& page)
{
    std::vector<std::string> errors;
    xmlSetStructuredErrorFunc(&errors,
                              [](void* context, xmlErrorPtr error) {
                                  static_cast<std::vector<std::string>*>(context)->push_back(
                                      error->message != nullptr ? error->message : "?");
                              });
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    htmlDocPtr document =
        htmlCtxtReadMemory(context, page.data(), static_cast<int>(page.size()), "page.html", "UTF-8", HTML_PARSE_NONET);
    if (document == nullptr)
        errors.push_back("no document");
    xmlFreeDoc(document);
    htmlFreeParserCtxt(context);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return errors;
}
