/*
 * Collects the descriptions of exported files and their columns, along with file blocks grouped by
 * a number, and writes them with the header fields into info.xml. The Add methods fill two
 * containers in memory, and nothing reaches the XML writer until WriteInfoXml walks them. Order
 * matters while collecting: a column belongs to the file added last, so each file must be added
 * before its columns.
 */
#include "uilib/sdmi/VSDMI_ExportContext.h"

#include <libxml/xmlwriter.h>

#include "baselib/strlib/VException.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/VSDMI_XmlFile.h"

namespace
{

// The pointer lives only as long as the string. A temporary passed straight into a writer call
// lasts until that call returns, but a stored result would dangle.
const xmlChar* X(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

void Attribute(xmlTextWriterPtr writer, const char* name, const std::wstring& value)
{
    xmlTextWriterWriteAttribute(writer, X(name), X(WStringToUtf8(value)));
}

// An element with escaped text content; an empty text still gives the element.
void Element(xmlTextWriterPtr writer, const char* name, const std::wstring& text)
{
    xmlTextWriterStartElement(writer, X(name));
    xmlTextWriterWriteString(writer, X(WStringToUtf8(text)));
    xmlTextWriterEndElement(writer);
}

void Item(xmlTextWriterPtr writer, const std::wstring& name, const std::wstring& description, const std::wstring& text)
{
    xmlTextWriterStartElement(writer, X("item"));
    Attribute(writer, "name", name);
    // Attributes must come before the text, because the writer closes the start tag at the first
    // content.
    if (!description.empty())
        Attribute(writer, "desc", description);
    xmlTextWriterWriteString(writer, X(WStringToUtf8(text)));
    xmlTextWriterEndElement(writer);
}

// One fileblock element for each key, with its entries one after another in the order they were
// added. The key only sorts and is not written: keys 12 and 13 give the block of 13 first.
void WriteFileBlocks(xmlTextWriterPtr writer, const std::map<std::int32_t, std::vector<VSDMI_FileBlockEntry>>& blocks)
{
    // Descending keys: the last km first.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
    {
        xmlTextWriterStartElement(writer, X("fileblock"));
        for (const VSDMI_FileBlockEntry& entry : block->second)
        {
            Element(writer, "name", entry.name);
            Element(writer, "object", entry.object);
            xmlTextWriterStartElement(writer, X("attributes"));
            Item(writer, L"FileExt", L"", entry.extension);
            Item(writer, L"FileTyp", L"", entry.type);
            xmlTextWriterEndElement(writer);
        }
        xmlTextWriterEndElement(writer);
    }
}

void WriteFiles(xmlTextWriterPtr writer, const std::vector<VSDMI_FileDescription>& files)
{
    for (const VSDMI_FileDescription& file : files)
    {
        xmlTextWriterStartElement(writer, X("file"));
        Element(writer, "name", file.fileName);
        xmlTextWriterStartElement(writer, X("object"));
        Attribute(writer, "desc", file.objectDescription);
        xmlTextWriterWriteString(writer, X(WStringToUtf8(file.objectName)));
        xmlTextWriterEndElement(writer);
        xmlTextWriterStartElement(writer, X("attributes"));
        // The column name serves as both the name attribute and the text: Lat gives an item named
        // Lat, described as Широта, with the text Lat.
        for (const VSDMI_Column& column : file.columns)
            Item(writer, column.name, column.description, column.name);
        xmlTextWriterEndElement(writer);
        xmlTextWriterEndElement(writer);
    }
}

} // namespace

// Empties only the collected files and blocks; the header keeps its values for the next use.
void VSDMI_ExportContext::Reset()
{
    files.clear();
    fileBlocks.clear();
}

void VSDMI_ExportContext::AddFile(const std::wstring& fileName, const std::wstring& objectDescription,
                                  const std::wstring& objectName)
{
    files.push_back({fileName, objectDescription, objectName, {}});
}

void VSDMI_ExportContext::AddColumn(const std::wstring& name, const std::wstring& description)
{
    // Without this check, back() on an empty vector would be undefined behaviour.
    if (files.empty())
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Столбец " + name + L" описан прежде файла");
    files.back().columns.push_back({name, description});
}

// The same order as the fields of FormatLatLonAlt, so the described columns match the written
// values.
void VSDMI_ExportContext::AddLatLonAltColumns()
{
    AddColumn(L"Lat", L"Широта");
    AddColumn(L"Lon", L"Долгота");
    AddColumn(L"Alt", L"Высота");
}

void VSDMI_ExportContext::AddFileBlockEntry(std::int32_t key, const std::wstring& name, const std::wstring& object,
                                            const std::wstring& extension, const std::wstring& type)
{
    // The first entry of a key creates its block, later ones append to it; repeated entries are
    // kept.
    fileBlocks[key].push_back({name, object, extension, type});
}

// Leaves the collected data unchanged. The kind goes into the dtype element and also selects the
// packet name.
void VSDMI_ExportContext::WriteInfoXml(const std::wstring& kind, const std::wstring& path) const
{
    VSDMI_XmlFile file;
    xmlTextWriterPtr w = file.Writer();
    xmlTextWriterStartElement(w, X("result"));
    Element(w, "date", header.date);
    Element(w, "deviceid", header.deviceid);
    Element(w, "device", header.device);
    Element(w, "time", header.time);
    Element(w, "instruction", header.instruction);
    Element(w, "manufacturer", header.manufacturer);
    Element(w, "type", header.type);
    Element(w, "railwaydb", header.railwaydb);
    Element(w, "direction", header.direction);
    Element(w, "way", header.way);
    // Left out altogether when empty, whereas the other plain header fields give an empty element.
    if (!header.park.empty())
        Element(w, "park", header.park);
    Element(w, "Assetnum", header.assetnum);
    // A set repair section replaces all four bounds of the header together, so the two sources
    // never mix. Its metres are rounded to whole numbers: 499.6 becomes "500".
    const VSDMI_RepairSection& repair = processor.repair;
    Element(w, "km_begin", repair.set ? FormatSdmi("%d", repair.startKm) : header.km_begin);
    Element(w, "m_begin", repair.set ? FormatSdmi("%.0f", repair.startM) : header.m_begin);
    Element(w, "km_end", repair.set ? FormatSdmi("%d", repair.endKm) : header.km_end);
    Element(w, "m_end", repair.set ? FormatSdmi("%.0f", repair.endM) : header.m_end);
    // The kilometre alone decides for the pair: with km_next empty, m_next is dropped even if it
    // has a value.
    if (!header.km_next.empty())
    {
        Element(w, "km_next", header.km_next);
        Element(w, "m_next", header.m_next);
    }
    Element(w, "filename", processor.GetPacketName(kind));
    Element(w, "softname", header.softname);
    Element(w, "softver", header.softver);
    Element(w, "nachvag", header.nachvag);
    Element(w, "soprov", header.soprov);
    Element(w, "dtype", kind);
    Element(w, "dver", header.dver);
    xmlTextWriterStartElement(w, X("files"));
    WriteFileBlocks(w, fileBlocks);
    WriteFiles(w, files);
    file.Save(path, L"info.xml");
}
