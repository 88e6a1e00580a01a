/*
 * Builds element trees, formats their numbers and turns a document into text. The text is
 * completed in memory before the file is touched, so a document that cannot be serialised throws
 * without any writing.
 */
#include "admin/commands/XmlOutput.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include <wx/mstream.h>

#include "baselib/strlib/WholeFiles.h"


wxXmlNode* AddElement(wxXmlNode* parent, const wxString& name,
                      std::initializer_list<std::pair<wxString, wxString>> attributes)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    for (const auto& [key, value] : attributes)
        node->AddAttribute(key, value);
    // The parent takes ownership of the node. Without a parent it stays unattached, and the caller
    // has to place it in a document or delete it.
    if (parent != nullptr)
        parent->AddChild(node);
    return node;
}

wxXmlNode* AddTextElement(wxXmlNode* parent, const wxString& name, const wxString& text)
{
    wxXmlNode* node = AddElement(parent, name);
    node->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
    return node;
}

wxString FormatFixed(double value, int digits)
{
    std::ostringstream text;
    // Keeps a global locale from bringing in a decimal comma or digit grouping: 1234.5 with two
    // digits is 1234.50.
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(digits) << value;
    return wxString::FromAscii(text.str().c_str());
}

std::string XmlDocumentText(const wxXmlDocument& document)
{
    wxMemoryOutputStream out;
    if (!document.Save(out, 2))
        throw std::runtime_error("XML document not written");
    std::string text(out.GetSize(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

void SaveXmlDocument(const wxXmlDocument& document, const std::wstring& path)
{
    WriteWholeFile(path, XmlDocumentText(document));
}
