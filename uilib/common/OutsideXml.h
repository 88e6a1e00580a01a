#pragma once

// XML from outside the suite (a file of another system, a web service's reply) read into a wxWidgets document.
// The document frees its element tree recursively, one stack frame a level: a file nested deeply enough would end the
// program in a stack overflow, and a parser's work grows with the square of an element's attributes. The text is
// checked first (VXmlMarkupCheck); then one pass of the parser over the whole text builds the tree, and refuses a
// document nested deeper than any real one before it builds the level.

#include <filesystem>
#include <string>

class wxXmlDocument;

// No real exchange file nests this deep; a few dozen levels are already rare.
constexpr int MaxOutsideXmlDepth = 256;

// Loads the XML text into the document. False when the text is nested deeper than MaxOutsideXmlDepth (failure:
// "вложенность элементов глубже 256"), has an element of more than MaxXmlAttributes attributes (failure:
// "у элемента больше 500 атрибутов"), has an internal DTD subset (InternalSubsetFailure), declares an encoding its
// first bytes do not show, or is not XML the document can
// read (failure empty: the parser's own complaint is kept out of the user's way).
bool LoadOutsideXml(wxXmlDocument& document, const std::string& text, std::wstring& failure);

// Loads the XML file into the document as LoadOutsideXml does its text; false, with the failure empty, also when the
// file cannot be read to its end.
bool LoadOutsideXmlFile(wxXmlDocument& document, const std::filesystem::path& path, std::wstring& failure);
