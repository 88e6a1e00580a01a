#include "uilib/sdmi/VSDMI_XmlFile.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"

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
    if (!ended)
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось создать файл " + name);
    // Written whole beside the file and put in its place: a full disk leaves an earlier file as it was.
    std::wstring reason;
    const std::string bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                            static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    if (!ReplaceFileContents(platform::ToPath(path), bytes, &reason))
        throw VSIMPLE_EXCEPTION(L"Ошибка", L"Не удалось создать файл " + name + L": " + reason);
}
