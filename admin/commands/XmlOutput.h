#pragma once

// The XML documents of the exports, built whole with the toolkit's document classes and written as UTF-8 under an
// XML declaration with an indentation step of two blanks; a file is replaced only when the whole text is written.

#include <initializer_list>
#include <string>
#include <utility>

#include <wx/xml/xml.h>

// A new element appended to the parent's children, with the attributes in the order given.
wxXmlNode* AddElement(wxXmlNode* parent, const wxString& name,
                      std::initializer_list<std::pair<wxString, wxString>> attributes = {});
// A new element holding only the text.
wxXmlNode* AddTextElement(wxXmlNode* parent, const wxString& name, const wxString& text);
// The value with the digits after a point in the classic "C" form, whatever the user's locale: "%.6f" and the like.
wxString FormatFixed(double value, int digits);
// The document's text: declaration, two-blank indentation, UTF-8.
std::string XmlDocumentText(const wxXmlDocument& document);
// The document's text as the whole content of the file (WriteWholeFile).
void SaveXmlDocument(const wxXmlDocument& document, const std::wstring& path);
