#pragma once

// The rows of an XML file as libxml2's text reader streams them: one element at a time, so that memory stays flat
// however large the file. The file is parsed without the network, without loading a DTD, without default
// attributes of a DTD and without substituting entities: a reference to an outside entity is never fetched.
// The parser's messages are kept, not printed. The bytes pass a markup check on their way to the parser: an element
// of more attributes than any real row, or a DOCTYPE that declares attributes, ends the walk with the check's message.

#include "baselib/strlib/VXmlMarkupCheck.h"

#include <map>
#include <string>

typedef struct _xmlTextReader xmlTextReader;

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
    // The child elements of the current element with their text contents into the row (cleared first); the walk
    // then stands at the element's end.
    void ReadChildTexts(VXmlRow& row);

    // A parse error ended the walk: the parser's first message with its line; empty otherwise.
    bool Failed() const { return !error.empty(); }
    const std::wstring& Error() const { return error; }

private:
    // One step of the parser; false at the end or at an error.
    bool Read();
    void NoteError(const char* message, int line);
    static void OnError(void* self, struct _xmlError* error);
    // The parser's input: the file's next bytes, checked; -1 at a read error or a broken limit.
    static int OnRead(void* self, char* buffer, int length);

    xmlTextReader* reader = nullptr;
    int descriptor = -1;
    VXmlMarkupCheck check;
    std::wstring error;
    // The current node is a start element that the walk has not entered.
    bool atStart = false;
};
