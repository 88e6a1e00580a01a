#include "uilib/sdmi/VSDMI_XmlFile.h"

#include <fstream>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"

VSDMI_XmlFile::VSDMI_XmlFile() : buffer(xmlBufferCreate(), xmlBufferFree), writer(nullptr, xmlFreeTextWriter)
{
    if (buffer)
        writer.reset(xmlNewTextWriterMemory(buffer.get(), 0));
    if (!writer)
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось создать XML-документ");
    xmlTextWriterSetIndent(writer.get(), 1);
    xmlTextWriterSetIndentString(writer.get(), reinterpret_cast<const xmlChar*>("  "));
    xmlTextWriterStartDocument(writer.get(), "1.0", "UTF-8", nullptr);
}

void VSDMI_XmlFile::Save(const std::wstring& path, const std::wstring& name)
{
    const bool ended = xmlTextWriterEndDocument(writer.get()) >= 0;
    // The writer flushes into the buffer only when it is freed.
    writer.reset();
    std::ofstream file(platform::ToPath(path), std::ios::binary | std::ios::trunc);
    if (ended && file)
        file.write(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
    file.close();
    if (!ended || !file)
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось создать файл " + name);
}
