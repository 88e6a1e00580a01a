#include "brenk/passport/VBpdPackageReader.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/passport/PassportText.h"

#include <cstdio>

VBpdPackageReader::VBpdPackageReader(const std::wstring& folder, const std::wstring& entity)
    : folder(folder), entity(entity)
{
    Rewind();
}

std::wstring VBpdPackageReader::FilePath(std::int32_t suffix) const
{
    wchar_t number[16];
    std::swprintf(number, sizeof(number) / sizeof(number[0]), L"%02d", static_cast<int>(suffix));
    return platform::ToWide(platform::ToPath(folder) / platform::ToPath(entity + L"." + number + L".xml"));
}

bool VBpdPackageReader::OpenFile(std::int32_t suffix)
{
    currentPath = FilePath(suffix);
    return stream.Open(currentPath);
}

bool VBpdPackageReader::Rewind()
{
    failed = false;
    valid = OpenFile(0) && ReadHeader();
    return valid;
}

bool VBpdPackageReader::ReadHeader()
{
    hasRow = false;
    row.clear();
    if (!EqualIgnoringCase(stream.Name(), L"objects"))
        return false;
    VXmlRow root;
    stream.ReadAttributes(root);
    auto text = [&root](const wchar_t* name)
    {
        const auto found = root.find(name);
        return found == root.end() ? std::wstring() : found->second;
    };
    version = text(L"version_bpd");
    roadCode = text(L"dor");
    const auto number = ParseWholeInt32(text(L"package_num"));
    const auto count = ParseWholeInt32(text(L"package_count"));
    if (!number || !count)
        return false;
    packageNumber = *number;
    packageCount = *count;
    if (!stream.NextElement(1) || !EqualIgnoringCase(stream.Name(), entity))
        return false;
    stream.ReadAttributes(row);
    hasRow = true;
    return true;
}

bool VBpdPackageReader::EndAtFault(const std::wstring& message)
{
    VLogStream(LogLevelError) << message;
    failed = true;
    hasRow = false;
    row.clear();
    return false;
}

bool VBpdPackageReader::Next()
{
    if (!hasRow)
        return false;
    if (stream.NextElement(1))
    {
        stream.ReadAttributes(row);
        return true;
    }
    if (stream.Failed())
        return EndAtFault(L"Не удалось загрузить файл " + currentPath + L" (" + stream.Error() + L")");
    hasRow = false;
    row.clear();
    if (packageNumber >= packageCount)
        return false;
    const std::int32_t previous = packageNumber;
    if (!OpenFile(previous))
        return EndAtFault(L"Не удалось загрузить файл " + currentPath);
    if (!ReadHeader())
    {
        failed = true;
        return false;
    }
    if (packageNumber != previous + 1)
        return EndAtFault(L"Номер пакета " + std::to_wstring(packageNumber) + L" в файле " + currentPath +
                          L" не следует за номером " + std::to_wstring(previous) + L" предыдущего файла");
    return true;
}

std::optional<std::wstring> VBpdPackageReader::GetAttribute(const std::wstring& name, VNameCase nameCase) const
{
    const auto found = row.find(nameCase == VNameCase::LowerCase ? LowerCase(name) : name);
    if (!hasRow || found == row.end())
        return std::nullopt;
    return found->second;
}

bool VBpdPackageReader::HasAttribute(const std::wstring& name, VNameCase nameCase) const
{
    return GetAttribute(name, nameCase).has_value();
}

std::optional<std::wstring> VBpdPackageReader::GetNumberText(const std::wstring& name, VNameCase nameCase) const
{
    auto value = GetAttribute(name, nameCase);
    if (value)
        *value = CommaToPoint(*value);
    return value;
}
