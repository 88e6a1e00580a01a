/*
 * Streams the rows of one XML export in either of two layouts, which differ in where the rows
 * stand and how deep. FindFirstRow opens the file afresh, finds the container and sets rowDepth,
 * which Next then relies on. A parse failure is returned as false by Load and First, but thrown by
 * the constructor and Next.
 */
#include "brenk/passport/VGorsXmlReader.h"

#include "baselib/strlib/VException.h"

VGorsXmlReader::VGorsXmlReader(const std::wstring& path, const std::wstring& rowName)
    : rowName(rowName.empty() ? std::wstring(L"z:row") : rowName), objectsLayout(!rowName.empty())
{
    if (!Load(path))
        ThrowParseError();
}

void VGorsXmlReader::ThrowParseError() const
{
    // With the path "a.xml" and the parser message "bad tag" the details end in "a.xml (bad tag)";
    // without a message the brackets are left out.
    const std::wstring reason = stream.Error().empty() ? std::wstring() : L" (" + stream.Error() + L")";
    throw VSIMPLE_EXCEPTION(L"Ошибка разбора XML", L"Ошибка разбора файла " + path + reason);
}

bool VGorsXmlReader::Load(const std::wstring& newPath)
{
    path = newPath;
    return FindFirstRow();
}

bool VGorsXmlReader::First()
{
    return FindFirstRow() && hasRow;
}

bool VGorsXmlReader::FindFirstRow()
{
    hasRow = false;
    row.clear();
    roadCode.clear();
    if (!stream.Open(path))
        return false;
    if (objectsLayout)
    {
        if (stream.Name() != L"objects")
            return true;
        VXmlRow root;
        stream.ReadAttributes(root);
        if (const auto dor = root.find(L"dor"); dor != root.end())
            roadCode = dor->second;
        rowDepth = 1;
    }
    else
    {
        rowDepth = 2;
        bool container = false;
        while (!container && stream.NextElement(1))
            container = stream.Name() == L"rs:data";
        // A file read to its end without the container is well-formed but has no rows, which
        // counts as success.
        if (!container)
            return !stream.Failed();
    }
    // Only the first element is compared with rowName: if it has another name the file gives no
    // rows, even where later ones would match.
    if (stream.NextElement(rowDepth) && stream.Name() == rowName)
    {
        hasRow = true;
        stream.ReadAttributes(row);
    }
    return !stream.Failed();
}

bool VGorsXmlReader::Next()
{
    if (!hasRow)
        return false;
    hasRow = stream.NextElement(rowDepth);
    if (stream.Failed())
    {
        row.clear();
        ThrowParseError();
    }
    if (hasRow)
        stream.ReadAttributes(row);
    else
        row.clear();
    return hasRow;
}

std::optional<std::wstring> VGorsXmlReader::GetAttribute(const std::wstring& name) const
{
    const auto found = row.find(name);
    if (!hasRow || found == row.end())
        return std::nullopt;
    return found->second;
}
