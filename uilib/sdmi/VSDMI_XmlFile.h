#pragma once

// An XML file of an SDMI packet (info.xml, route.xml): written in memory through libxml2's text writer, UTF-8 with
// two spaces of indentation, then saved in one piece, so that a file that cannot be written fails its part.

#include <memory>
#include <string>

#include <libxml/xmlwriter.h>

class VSDMI_XmlFile
{
public:
    // Starts the document with the XML declaration of version 1.0 and encoding UTF-8.
    VSDMI_XmlFile();
    VSDMI_XmlFile(const VSDMI_XmlFile&) = delete;
    VSDMI_XmlFile& operator=(const VSDMI_XmlFile&) = delete;

    xmlTextWriterPtr Writer() const { return writer.get(); }
    // Ends the document and writes it at the path, replacing a file there; VSimpleException "Ошибка" /
    // "Не удалось создать файл " and the name when the document or the file cannot be written.
    void Save(const std::wstring& path, const std::wstring& name);

private:
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer;
    std::unique_ptr<xmlTextWriter, void (*)(xmlTextWriterPtr)> writer;
};
