#pragma once

// What info.xml of an SDMI packet says: the header texts of the ride, and the files of the current part with
// their columns and the blocks of data-section files.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VSDMI_Processor;

// The header texts of the ride, each named after the info.xml element that carries it.
struct VSDMI_HeaderTexts
{
    std::wstring date;
    std::wstring time;
    std::wstring device;
    std::wstring deviceid;
    std::wstring manufacturer;
    std::wstring instruction;
    std::wstring type;
    std::wstring railwaydb;
    std::wstring direction;
    std::wstring way;
    std::wstring park;
    std::wstring assetnum;
    std::wstring km_begin;
    std::wstring m_begin;
    std::wstring km_end;
    std::wstring m_end;
    std::wstring km_next;
    std::wstring m_next;
    std::wstring softname = L"ВЕЛТА";
    std::wstring softver;
    std::wstring nachvag;
    std::wstring soprov;
    std::wstring dver = L"2";
};

struct VSDMI_Column
{
    std::wstring name;
    std::wstring description;
};

struct VSDMI_FileDescription
{
    std::wstring fileName;
    std::wstring objectDescription;
    std::wstring objectName;
    std::vector<VSDMI_Column> columns;
};

// One data-section file of a block, for example ikar_12_0_0.dat, "Файл данных по плавности хода", "dat", "Данные".
struct VSDMI_FileBlockEntry
{
    std::wstring name;
    std::wstring object;
    std::wstring extension;
    std::wstring type;
};

class VSDMI_ExportContext
{
public:
    // The processor gives the packet name and the repair section that info.xml states.
    explicit VSDMI_ExportContext(const VSDMI_Processor& processor) : processor(processor) {}
    VSDMI_ExportContext(const VSDMI_ExportContext&) = delete;
    VSDMI_ExportContext& operator=(const VSDMI_ExportContext&) = delete;

    // Forgets the described files and the file blocks; the header texts stay.
    void Reset();
    // The ride gives no next point: info.xml then carries neither km_next nor m_next.
    void ClearNextCoord()
    {
        header.km_next.clear();
        header.m_next.clear();
    }
    // A new file description after the others; the column operations add to it. A column added before any file
    // since the last reset throws VSimpleException.
    void AddFile(const std::wstring& fileName, const std::wstring& objectDescription, const std::wstring& objectName);
    void AddColumn(const std::wstring& name) { AddColumn(name, L""); }
    void AddColumn(const std::wstring& name, const std::wstring& description);
    void AddLatLonAltColumns();
    // The block of the key (a km number), created empty when absent.
    std::vector<VSDMI_FileBlockEntry>& GetFileBlock(std::int32_t key) { return fileBlocks[key]; }
    void AddFileBlockEntry(std::int32_t key, const std::wstring& name, const std::wstring& object,
                           const std::wstring& extension, const std::wstring& type);
    // Writes info.xml of the part of the kind ("grk", "prof"…) at the path, UTF-8 with two spaces of indentation;
    // VSimpleException "Ошибка" / "Не удалось создать файл info.xml" when it cannot be written.
    void WriteInfoXml(const std::wstring& kind, const std::wstring& path) const;

    const std::vector<VSDMI_FileDescription>& GetFiles() const { return files; }
    const std::map<std::int32_t, std::vector<VSDMI_FileBlockEntry>>& GetFileBlocks() const { return fileBlocks; }

    VSDMI_HeaderTexts header;

private:
    const VSDMI_Processor& processor;
    std::vector<VSDMI_FileDescription> files;
    std::map<std::int32_t, std::vector<VSDMI_FileBlockEntry>> fileBlocks;
};
