#include "dblib/dblib/VIBBlobData.h"

#include "baselib/digest/Base64.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"

#include <cstring>
#include <fstream>

VIBBlobData::VIBBlobData(const void* bytes, std::uint64_t length)
    : length(length), data(std::make_shared<unsigned char[]>(length))
{
    if (length > 0)
        std::memcpy(data.get(), bytes, length);
}

void VIBBlobData::LoadFromStream(std::istream& stream)
{
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    stream.seekg(0, std::ios::beg);
    const std::uint64_t size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    auto bytes = std::make_shared<unsigned char[]>(size);
    stream.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size));
    length = static_cast<std::uint64_t>(std::max<std::streamsize>(stream.gcount(), 0));
    data = std::move(bytes);
}

std::string VIBBlobData::ToBase64() const
{
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(data.get()), data ? length : 0));
}

void VIBBlobData::SaveToFile(const std::wstring& fileName) const
{
    // Written whole beside the file and put in its place: a full disk leaves an earlier file as it was.
    std::wstring reason;
    const std::string bytes(reinterpret_cast<const char*>(data.get()), data ? length : 0);
    if (!ReplaceFileContents(platform::ToPath(fileName), bytes, &reason))
        throw VSIMPLE_EXCEPTION(L"Не удалось записать BLOB в файл.", reason);
}
