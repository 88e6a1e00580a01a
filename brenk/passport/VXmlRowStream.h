#pragma once

// The rows of an XML file streamed one element at a time, so that memory stays flat however large the file. The file's
// bytes pass the markup check (VXmlMarkupCheck), which decodes them to UTF-8 and hands them on in pieces that end
// where markup ends; libxml2's push parser takes each piece whole, so it never scans an unfinished token again (its
// text reader feeds it 512 bytes at a time, and one long attribute value full of '>' cost the square of its length).
// The file is parsed without the network and without loading a DTD: a reference to an outside entity is never
// fetched. The parser's messages are kept, not printed. An element of more attributes than any real row, or a
// DOCTYPE with an internal subset, ends the walk with the check's message.

#include "baselib/strlib/VXmlMarkupCheck.h"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _xmlParserCtxt xmlParserCtxt;
typedef unsigned char xmlChar;

// The fields of one row: name to value, the first of two equal names wins; names compare as exact texts.
using VXmlRow = std::map<std::wstring, std::wstring>;

class VXmlRowStream
{
public:
    VXmlRowStream() = default;
    VXmlRowStream(const VXmlRowStream&) = delete;
    VXmlRowStream& operator=(const VXmlRowStream&) = delete;
    ~VXmlRowStream();

    // Opens the file and steps onto its root element; false when the file cannot be opened or the parse ends
    // (at an error or at the end of an empty file) before a root element.
    bool Open(const std::wstring& path);
    void Close();

    // Steps to the next element of the depth (the root has depth 0) inside the element that holds the current
    // one, skipping the rest of the current element, texts and comments; false when the holding element ends,
    // at the end of the file or at a parse error.
    bool NextElement(int depth);
    // The qualified name of the current element.
    std::wstring Name() const;
    bool IsEmptyElement() const;
    // The attributes of the current element into the row (cleared first).
    void ReadAttributes(VXmlRow& row);
    // The attributes of the current element in their order (none when it is no element's start), without copying
    // them.
    const std::vector<std::pair<std::wstring, std::wstring>>& Attributes() const;
    // The value of the current element's attribute of the name (the first of two equal names), without copying
    // the others; none when the element lacks it.
    const std::wstring* Attribute(const std::wstring& name) const;
    // The child elements of the current element with their text contents into the row (cleared first); the walk
    // then stands at the element's end.
    void ReadChildTexts(VXmlRow& row);

    // What the parser reports from now on is its elements without their attributes, and no texts: for a walk that
    // only counts elements. The attributes of the names given (without a prefix) are kept, for a walk that gathers
    // a few fields of the rows it counts.
    void KeepElementsOnly(std::vector<std::string> attributes = {})
    {
        everything = false;
        kept = std::move(attributes);
    }

    // A parse error ended the walk: the parser's first message with its line; empty otherwise.
    bool Failed() const { return !error.empty(); }
    const std::wstring& Error() const { return error; }

    // The parser's work on the file so far: the pieces it was handed and their characters.
    struct VFed
    {
        std::size_t pieces = 0;
        std::size_t characters = 0;
    };
    const VFed& Fed() const { return fed; }
    // The characters handed to the parsers of every stream of the program so far (what a run parses, however many
    // streams it opens).
    static std::size_t FedToAll();

private:
    // A node of the walk as the parser reports it: an element's start (its end too when written "<e/>"), an
    // element's end, or characters. The root's start has depth 0, the characters inside it and its end depth 1 and 0.
    struct VNode
    {
        enum class Kind
        {
            Start,
            End,
            Text,
        };
        Kind kind = Kind::Text;
        int depth = 0;
        bool empty = false;
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
        std::wstring text;
    };

    // Onto the next node; false at the end or at an error.
    bool Read();
    // Past the rest of the current element onto the node after it.
    bool Skip();
    // The parser handed pieces until it has reported nodes (or, to the end, until the file has ended) or the file
    // has ended.
    bool Fill(bool toEnd = false);
    void Parse(const std::string& piece, bool last);
    void End();
    void NoteError(const char* message, int line);
    static void OnError(void* self, struct _xmlError* error);
    static void OnStart(void* self, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                        const xmlChar** namespaces, int attributeCount, int defaulted, const xmlChar** attributes);
    static void OnEnd(void* self, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri);
    static void OnText(void* self, const xmlChar* text, int length);

    xmlParserCtxt* parser = nullptr;
    int descriptor = -1;
    VXmlMarkupCheck check;
    // The nodes reported and not yet walked, the node the walk stands on, and whether it stands on one.
    std::deque<VNode> nodes;
    VNode current;
    bool onNode = false;
    // For each element open in the parser: whether it was written "<e/>".
    std::vector<bool> open;
    std::wstring error;
    VFed fed;
    // The parser was handed the last piece.
    bool parsedAll = false;
    // The current node is a start element that the walk has not entered.
    bool atStart = false;
    bool everything = true;
    // The attributes kept besides the elements when not everything is (UTF-8 names).
    std::vector<std::string> kept;
};
